#include "ScreenCover.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWindow>

ScreenCover::ScreenCover(QScreen *_pScreen, QWidget &_saver)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), pScreen(_pScreen),
      saver(_saver)
{
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setCursor(QCursor(Qt::BlankCursor));
    setAttribute(Qt::WA_MouseTracking, true);
    placeOnScreen(*this, pScreen);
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

void ScreenCover::keyPressEvent(QKeyEvent *event)
{
    forward(event);
}

void ScreenCover::mousePressEvent(QMouseEvent *event)
{
    forward(event);
}

void ScreenCover::mouseMoveEvent(QMouseEvent *event)
{
    forward(event);
}

void ScreenCover::forward(QEvent *_pEvent)
{
    QCoreApplication::sendEvent(&saver, _pEvent);
}
