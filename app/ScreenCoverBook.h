#pragma once

#include "book/QtBook.h"

class QScreen;

// A book of its own on a screen other than the saver window's, when every screen shows one.
// Like a black cover it hands its input to the saver's window, so that it ends the saver by
// the same rules and one count of mouse movements holds for all screens.
class ScreenCoverBook : public QtBook
{
    Q_OBJECT

public:
    // _iStartPage is where this screen's book opens, so that the screens show different
    // pictures.
    ScreenCoverBook(QScreen *_pScreen, QWidget &_saver, const SaverSettings &_settings,
                    const int &_iStartPage);
};
