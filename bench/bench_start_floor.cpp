// A program that shows a full-screen white QOpenGLWidget and nothing else, started by
// bench_start to measure what starting any such program costs on this machine.
#include "EmptyView.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    EmptyView view(Qt::white);
    view.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.setGeometry(QGuiApplication::primaryScreen()->geometry());
    view.showFullScreen();
    return application.exec();
}
