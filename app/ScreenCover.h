#pragma once

#include <QWidget>

class QScreen;

// A plain black window over one screen that the saver's book does not show on. Its input
// goes to the saver's window, so that it ends the saver by the same rules and one count of
// mouse movements holds for all screens.
class ScreenCover : public QWidget
{
    Q_OBJECT

public:
    ScreenCover(QScreen *_pScreen, QWidget &_saver);

    // Puts the top-level _window over the whole of _pScreen; it is left to the saver's window
    // to end the program.
    static void placeOnScreen(QWidget &_window, QScreen *_pScreen);
};
