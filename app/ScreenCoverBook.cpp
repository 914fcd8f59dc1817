/*
 * Opens a further book on another screen and passes its key, button and mouse-move events to the
 * saver's window, doing nothing else with them.
 */
#include "ScreenCoverBook.h"

#include "app/ScreenCover.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

ScreenCoverBook::ScreenCoverBook(QScreen *_pScreen, QWidget &_saver, const SaverSettings &_settings,
                                 const int &_iStartPage)
    : pScreen(_pScreen), saver(_saver)
{
    // What the saver's book shows, daemon options included; only the start differs.
    setSaverSettings(_settings);
    setStartPage(_iStartPage);
    ScreenCover::placeOnScreen(*this, pScreen);
}

void ScreenCoverBook::keyPressEvent(QKeyEvent *event)
{
    // sendEvent() delivers before it returns and does not take over the event.
    QCoreApplication::sendEvent(&saver, event);
}

void ScreenCoverBook::mousePressEvent(QMouseEvent *event)
{
    QCoreApplication::sendEvent(&saver, event);
}

void ScreenCoverBook::mouseMoveEvent(QMouseEvent *event)
{
    QCoreApplication::sendEvent(&saver, event);
}
