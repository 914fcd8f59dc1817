#include "ScreenCoverBook.h"

#include "app/ScreenCover.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

ScreenCoverBook::ScreenCoverBook(QScreen *_pScreen, QWidget &_saver, const SaverSettings &_settings,
                                 const int &_iStartPage)
    : pScreen(_pScreen), saver(_saver)
{
    // The book fills this window alone: its frames need no composition. Before the window
    // is made, which then gets what these frames need.
    setDirectFrames(true);
    // What the saver's book shows, daemon options included; only the start differs.
    setSaverSettings(_settings);
    setStartPage(_iStartPage);
    ScreenCover::placeOnScreen(*this, pScreen);
}

void ScreenCoverBook::keyPressEvent(QKeyEvent *event)
{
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
