#include "ScreenCover.h"

#include "app/SaverInputForwarder.h"

#include <QCursor>
#include <QPalette>
#include <QScreen>
#include <QWindow>

ScreenCover::ScreenCover(QScreen *_pScreen, QWidget &_saver)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setCursor(QCursor(Qt::BlankCursor));
    setAttribute(Qt::WA_MouseTracking, true);
    new SaverInputForwarder(*this, _saver);
    placeOnScreen(*this, _pScreen);
}

void ScreenCover::placeOnScreen(QWidget &_window, QScreen *_pScreen)
{
    // The saver's window alone decides when the program ends.
    _window.setAttribute(Qt::WA_QuitOnClose, false);
    // Screens of separate X screens all start at (0, 0), so a position alone does not say
    // which one is meant: the window is made (winId) and put on its screen first.
    _window.winId();
    _window.windowHandle()->setScreen(_pScreen);
    _window.setGeometry(_pScreen->geometry());
}
