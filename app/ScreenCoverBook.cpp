#include "ScreenCoverBook.h"

#include "app/SaverInputForwarder.h"
#include "app/ScreenCover.h"

ScreenCoverBook::ScreenCoverBook(QScreen *_pScreen, QWidget &_saver, const SaverSettings &_settings,
                                 const int &_iStartPage)
{
    // The book fills this window alone: its frames need no composition. Before the window
    // is made, which then gets what these frames need.
    setDirectFrames(true);
    // What the saver's book shows, daemon options included; only the start differs.
    setSaverSettings(_settings);
    setStartPage(_iStartPage);
    new SaverInputForwarder(*this, _saver);
    ScreenCover::placeOnScreen(*this, _pScreen);
}
