/*
 * Answers requests for help, the version or a change to the xscreensaver list with text on the
 * terminal and an exit code. isConsoleCommand() has to be asked first, since run() reads argument
 * 1 without checking that it is there. The help takes its setting lines from
 * SaverSettings::rows(), the table that DaemonOptions parses by, so both follow a change to a row.
 * List edits go to XscreensaverList, whose outcome picks the output stream and the exit code.
 */
#include "ConsoleCommands.h"

#include "PavonaVersion.h"
#include "XscreensaverList.h"
#include "settings/model/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace
{

// isConsoleCommand() compares with these two entries by index, so a further spelling needs a
// comparison there as well.
const char *const kHelp[] = {"--help", "-h"};
const char *const kVersion = "--version";
const char *const kAdd = "--add-to-xscreensaver";
// The usage text spells these option names out again, so a renamed one has to change there too.
const char *const kRemove = "--remove-from-xscreensaver";

// One line for each setting's option: what the settings file would say for this run.
QString settingOptions()
{
    QString sLines;
    for (const SaverSettings::Row &row : SaverSettings::rows()) {
        const bool bValue = row.optionTakesValue();
        const QString sOption = "--" + row.sOption + (bValue ? " " + row.optionValueName() : "");
        // A plain flag shows the choice that DaemonOptions will set for it: iOptionChoice 2 gives
        // textOf(2), while a negative one falls back to choice 1.
        const QString sValue = !bValue ? row.textOf(row.iOptionChoice >= 0 ? row.iOptionChoice : 1)
                               : row.kind == SaverSettings::Row::Kind::Number
                                   ? QString("N (%1 to %2)").arg(row.iMin).arg(row.iMax)
                                   : row.optionValueName();
        // The width -28 pads on the right, in line with the fixed help text: "--shuffle" has 9
        // characters, so 19 blanks follow and the key starts after 2 + 28 = 30. A longer option is
        // not cut.
        sLines += QString("  %1%2=%3\n").arg(sOption, -28).arg(row.sKey, sValue);
        // The opposite option stands for choice 0, the value that takeSettings() stores for it.
        if (!row.sOptionOff.isEmpty())
            sLines +=
                QString("  %1%2=%3\n").arg("--" + row.sOptionOff, -28).arg(row.sKey, row.textOf(0));
    }
    return sLines;
}

QString usage()
{
    // Both texts go in with one arg() call, so a "%2" inside the settings path stays as it is. The
    // path needs applicationDirPath(), and so the application object that run() makes first.
    return QString(
               "Usage: pavona                     open the settings dialog\n"
               "       pavona --root [--folder DIR] [SETTING...]\n"
               "       pavona --window-id ID [--folder DIR] [SETTING...]\n"
               "       pavona /s | /p ID\n"
               "       pavona --add-to-xscreensaver | --remove-from-xscreensaver\n"
               "       pavona --help | --version\n"
               "\n"
               "A screen saver: a book of your pictures lying open in 3D, turning a page every\n"
               "four seconds.\n"
               "\n"
               "Options of the screen-saver daemons (also with one dash, as -root); a setting's\n"
               "option wins over the settings file for the run:\n"
               "  --root                      draw into the daemon's window named by\n"
               "                              XSCREENSAVER_WINDOW, or full screen without it\n"
               "  --window-id ID              draw a preview into window ID (0x... or decimal)\n"
               "  --folder DIR                show the pictures of DIR for this run; a picture\n"
               "                              file stands for its folder, ~/ for your home\n"
               "%2"
               "Modes of the Windows command line:\n"
               "  /s                          full screen; a key, a button or moving the mouse\n"
               "                              ends it\n"
               "  /p ID                       a preview inside window ID\n"
               "xscreensaver:\n"
               "  --add-to-xscreensaver       add Pavona at the end of the list of savers in\n"
               "                              ~/.xscreensaver (written from xscreensaver's\n"
               "                              defaults when missing)\n"
               "  --remove-from-xscreensaver  take it out of that list again\n"
               "  -h, --help                  show this text\n"
               "  --version                   show the version and licence\n"
               "\n"
               "Settings file (the picture folder and the settings, written by the dialog):\n"
               "  %1\n")
        .arg(QDir::toNativeSeparators(
                 SettingsFile::location(QCoreApplication::applicationDirPath())),
             settingOptions());
}

QString version()
{
    // Neighbouring literals are joined at compile time, which works only while both macros are
    // string literals.
    return "Pavona " PAVONA_RELEASE_TEXT "\n" PAVONA_LEGAL_COPYRIGHT "\n"
           "Pavona is free software under the GNU General Public License, version 3 or later\n"
           "(GPL-3.0-or-later): you may pass it on and change it under its terms.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

QString userName()
{
    const passwd *pUser = ::getpwuid(::getuid());
    // A user id without a password entry gives null. The name is copied here because the entry
    // lies in storage that a later lookup may overwrite.
    return pUser && pUser->pw_name ? QString::fromLocal8Bit(pUser->pw_name) : QString("<unknown>");
}

int editXscreensaver(const bool &_bAdd)
{
    // Without the daemon a list of savers would run nothing.
    const QString sAppDefaults = QStandardPaths::findExecutable("xscreensaver").isEmpty()
                                     ? QString()
                                     : XscreensaverList::findAppDefaults();
    const XscreensaverList list(QDir::homePath() + "/.xscreensaver", sAppDefaults, userName());
    const XscreensaverList::Outcome outcome = _bAdd ? list.add() : list.remove();
    // The message is an argument and not the format, so a percent sign in it prints as it is.
    std::fprintf(outcome.bOk ? stdout : stderr, "Pavona: %s\n", qPrintable(outcome.sMessage));
    return outcome.bOk ? 0 : 1;
}

bool is(const char *_pArgument, const char *_pName)
{
    return std::strcmp(_pArgument, _pName) == 0;
}

} // namespace

bool ConsoleCommands::isConsoleCommand(int _iArgc, char **_pArgv)
{
    // Without this check, a start with no arguments would compare a null pointer.
    if (_iArgc < 2)
        return false;
    const char *pFirst = _pArgv[1];
    return is(pFirst, kHelp[0]) || is(pFirst, kHelp[1]) || is(pFirst, kVersion) ||
           is(pFirst, kAdd) || is(pFirst, kRemove);
}

int ConsoleCommands::run(int _iArgc, char **_pArgv)
{
    // The core application alone: paths and arguments, no connection to a display.
    QCoreApplication application(_iArgc, _pArgv);
    const char *pFirst = _pArgv[1];
    if (is(pFirst, kAdd) || is(pFirst, kRemove))
        return editXscreensaver(is(pFirst, kAdd));
    // Whatever is neither an edit nor the version gets the usage text, which is how both help
    // spellings are served.
    std::fputs(qPrintable(is(pFirst, kVersion) ? version() : usage()), stdout);
    return 0;
}
