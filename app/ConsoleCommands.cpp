#include "ConsoleCommands.h"

#include "PavonaVersion.h"
#include "book/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <cstdio>
#include <cstring>

namespace
{

const char *const kHelp[] = {"--help", "-h"};
const char *const kVersion = "--version";

QString usage()
{
    return QString(
               "Usage: pavona                     open the settings dialog\n"
               "       pavona --root [--folder DIR]\n"
               "       pavona --window-id ID [--folder DIR]\n"
               "       pavona /s | /p ID\n"
               "       pavona --help | --version\n"
               "\n"
               "A screen saver: a book of your pictures lying open in 3D, turning a page every\n"
               "four seconds.\n"
               "\n"
               "Options of the screen-saver daemons (also with one dash, as -root):\n"
               "  --root                      draw into the daemon's window named by\n"
               "                              XSCREENSAVER_WINDOW, or full screen without it\n"
               "  --window-id ID              draw a preview into window ID (0x... or decimal)\n"
               "  --folder DIR                show the pictures of DIR for this run; a picture\n"
               "                              file stands for its folder, ~/ for your home\n"
               "Modes of the Windows command line:\n"
               "  /s                          full screen; a key, a button or moving the mouse\n"
               "                              ends it\n"
               "  /p ID                       a preview inside window ID\n"
               "Information:\n"
               "  -h, --help                  show this text\n"
               "  --version                   show the version and licence\n"
               "\n"
               "Settings file (the picture folder, written by the dialog):\n"
               "  %1\n")
        .arg(QDir::toNativeSeparators(
            SettingsFile::location(QCoreApplication::applicationDirPath())));
}

QString version()
{
    return "Pavona " PAVONA_RELEASE_TEXT "\n" PAVONA_LEGAL_COPYRIGHT "\n"
           "Pavona is free software under the GNU General Public License, version 3 or later\n"
           "(GPL-3.0-or-later): you may pass it on and change it under its terms.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

bool is(const char *_pArgument, const char *_pName)
{
    return std::strcmp(_pArgument, _pName) == 0;
}

} // namespace

bool ConsoleCommands::isConsoleCommand(int _iArgc, char **_pArgv)
{
    if (_iArgc < 2)
        return false;
    const char *pFirst = _pArgv[1];
    return is(pFirst, kHelp[0]) || is(pFirst, kHelp[1]) || is(pFirst, kVersion);
}

int ConsoleCommands::run(int _iArgc, char **_pArgv)
{
    // The core application alone: paths and arguments, no connection to a display.
    QCoreApplication application(_iArgc, _pArgv);
    QCoreApplication::setApplicationName("Pavona");
    const char *pFirst = _pArgv[1];
    std::fputs(qPrintable(is(pFirst, kVersion) ? version() : usage()), stdout);
    return 0;
}
