#include "app/Pavona1F.h"
#include "app/Pavona2F.h"
#include "app/ProcessHeap.h"
#include "app/ScreenCoverSet.h"
#include "platform/SaverPlatform.h"
#include "settings/Pavona3F.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QStringList>

#include <cstdio>

namespace
{

int runLoop(QWidget &_window, const bool &_bFullScreen)
{
    if (_bFullScreen) {
        // Without a window manager X11 ignores the full-screen state; covering the screen
        // ourselves works with and without one.
        _window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        _window.showFullScreen();
    } else
        _window.show();
    return QApplication::exec();
}

int runPreview(const QString &_sHandle)
{
    const qintptr iHost = _sHandle.toInt(nullptr, 10);
    // Without a host there is nothing to draw into; say so instead of guessing a place.
    if (!SaverPlatform::hostExists(iHost)) {
        std::fprintf(stderr, "Pavona: no preview host window with handle \"%s\"\n",
                     qPrintable(_sHandle));
        return 1;
    }
    Pavona2F window(iHost);
    return runLoop(window, false);
}

} // namespace

int main(int argc, char *argv[])
{
    ProcessHeap::returnLargeBlocks();
#ifdef Q_OS_WIN
    // The book is drawn with fixed-function OpenGL, which Qt's ANGLE fallback lacks.
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
#endif
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName("Pavona");
    QApplication::setWindowIcon(QIcon(":/pavona.png"));
    SaverPlatform::silenceNativeErrors();
    const QStringList listArguments = QCoreApplication::arguments();
    const QString sMode = argc >= 2 ? listArguments.at(1).toLower() : QString();

    if (sMode == "/s") {
        Pavona1F window;
        const ScreenCoverSet covers(window);
        return runLoop(window, true);
    }
    if (sMode == "/p")
        return runPreview(argc >= 3 ? listArguments.at(2) : QString());
    Pavona3F window;
    return runLoop(window, false);
}
