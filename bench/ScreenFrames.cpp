/*
 * Puts a view over the whole primary screen and times single paints of it.
 */
#include "ScreenFrames.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

bool ScreenFrames::show(QWidget &_view)
{
    _view.setGeometry(QGuiApplication::primaryScreen()->geometry());
    _view.showFullScreen();
    return QTest::qWaitForWindowExposed(&_view);
}

double ScreenFrames::paint(QWidget &_view)
{
    QElapsedTimer timer;
    timer.start();
    // repaint() paints before it returns, where update() would only queue the paint.
    _view.repaint();
    return timer.nsecsElapsed() / 1e6;
}
