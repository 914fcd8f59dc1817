#include "app/ConsoleCommands.h"
#include "app/DaemonOptions.h"
#include "app/Pavona1F.h"
#include "app/Pavona2F.h"
#include "app/ScreenCoverSet.h"
#include "book/pictures/FolderWorker.h"
#include "book/pictures/PictureWorker.h"
#include "platform/ProcessHeap.h"
#include "platform/SaverPlatform.h"
#include "settings/Pavona3F.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace
{

// The daemon's options for this run, over the book's settings from the file; never written.
void takeOptions(QtBook &_book, const DaemonOptions &_options)
{
    _book.setSaverSettings(_options.applied(_book.saverSettings()));
}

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

// "/s", and a daemon's start that names no window: the book on the primary screen, every
// other screen covered, black or by a book of its own, with the daemon's options for this run
// when it gives any.
int runFullScreen(const DaemonOptions &_options = DaemonOptions())
{
    Pavona1F window;
    takeOptions(window, _options);
    const bool bAllScreens = window.saverSettings().bAllScreens;
    const ScreenCoverSet covers(window, bAllScreens ? &window : nullptr);
    return runLoop(window, true);
}

// A host that went between the first look and the embedding, or that cannot hold a drawn
// window, leaves the preview a window of its own that nothing would end.
int runInHost(Pavona2F &_window, const QString &_sHandle)
{
    if (!_window.isInHost()) {
        std::fprintf(stderr, "Pavona: the window \"%s\" cannot hold the preview\n",
                     qPrintable(_sHandle));
        return 1;
    }
    return runLoop(_window, false);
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
    return runInHost(window, _sHandle);
}

// Started by a Linux screen-saver daemon: into its window, which owns all input and whose
// size the view follows, or full screen as "/s" when it names none.
int runForDaemon(const QStringList &_listArguments)
{
    DaemonOptions options;
    if (!options.parse(_listArguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"))) {
        std::fprintf(stderr, "Pavona: %s\n", qPrintable(options.error()));
        return 1;
    }
    if (!options.hasWindow())
        return runFullScreen(options);
    if (!SaverPlatform::hostExists(options.window())) {
        std::fprintf(stderr, "Pavona: %s\n", qPrintable(options.windowError()));
        return 1;
    }
    Pavona2F window(options.window());
    SaverPlatform::followHostSize(window, options.window());
    takeOptions(window, options);
    return runInHost(window, QString("0x%1").arg(options.window(), 0, 16));
}

} // namespace

int main(int argc, char *argv[])
{
    // The saver's own helper processes; no command line of a user or a daemon looks like
    // theirs.
    if (PictureWorker::isWorkerCommandLine(argc, argv))
        return PictureWorker::run(argc, argv);
    if (FolderWorker::isWorkerCommandLine(argc, argv))
        return FolderWorker::run(argc, argv);
    // Set before any application object exists, so that it holds for the saver and for the
    // terminal's answers, which make an application object of their own.
    QCoreApplication::setApplicationName("Pavona");
    // Answered on the terminal, before anything needs a display.
    if (ConsoleCommands::isConsoleCommand(argc, argv))
        return ConsoleCommands::run(argc, argv);
    ProcessHeap::returnLargeBlocks();
    SaverPlatform::useDesktopOpenGL();
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(":/pavona.png"));
    SaverPlatform::silenceNativeErrors();
    const std::unique_ptr<QObject> pEndOnRequest = SaverPlatform::endOnTerminationRequests();
    const QStringList listArguments = QCoreApplication::arguments();
    const QString sMode = argc >= 2 ? listArguments.at(1).toLower() : QString();
    if (SaverPlatform::hasSaverDaemons() && DaemonOptions::isDaemonCommandLine(listArguments))
        return runForDaemon(listArguments);
    // A setting's option alone is no mode; opening the dialog would hide the mistake.
    const QString sStray = SaverPlatform::hasSaverDaemons()
                               ? DaemonOptions::strayOptionError(listArguments)
                               : QString();
    if (!sStray.isEmpty()) {
        std::fprintf(stderr, "Pavona: %s\n", qPrintable(sStray));
        return 1;
    }

    if (sMode == "/s")
        return runFullScreen();
    if (sMode == "/p")
        return runPreview(argc >= 3 ? listArguments.at(2) : QString());
    Pavona3F window;
    return runLoop(window, false);
}
