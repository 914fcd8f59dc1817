/*
 * Puts Pavona's line into the list of savers in the user's xscreensaver settings file, or takes it
 * out. Both edits have read() split the file into lines and find the line numbers of the list, its
 * savers and the settings beside it, then change those lines and write all of them back, so the
 * rest keeps its text. Where the user has no file yet, add() builds one from the app-defaults.
 * Refusals come before write(), so a refused edit leaves the file alone.
 */
#include "XscreensaverList.h"

#include "PavonaVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <ctime>

namespace
{

// newFile() writes this as the first line and read() insists on it, so a file made here can be
// edited here later.
const QByteArray kHeader = "# XScreenSaver Preferences File";
// Where Debian and other systems keep the defaults; xscreensaver reads the first it finds.
const char *const kAppDefaultsFolders[] = {"/etc/X11/app-defaults", "/usr/share/X11/app-defaults",
                                           "/usr/lib/X11/app-defaults"};

// A setting as xscreensaver 6 writes it into a new file, in its order; an empty key is a blank
// line. The value is the app-defaults resource, or the daemon's built-in default where the
// app-defaults file has none.
struct DefaultSetting {
    const char *pKey;
    const char *pResource;
    // Null where a setting that the app-defaults lack is left out of the new file.
    const char *pBuiltIn;
};
// The rows give the order of the lines in a new file. A resource can have another name than its
// key, as dpmsQuickoffEnabled for dpmsQuickOff. The "programs" row marks a place: newFile() copies
// that list whole and adds Pavona's line.
const DefaultSetting kDefaultSettings[] = {
    {"timeout", "timeout", nullptr},
    {"cycle", "cycle", nullptr},
    {"lock", "lock", nullptr},
    {"lockTimeout", "lockTimeout", nullptr},
    {"passwdTimeout", "passwdTimeout", nullptr},
    {"visualID", "visualID", nullptr},
    {"installColormap", "installColormap", nullptr},
    {"verbose", "verbose", nullptr},
    {"splash", "splash", nullptr},
    {"splashDuration", "splashDuration", nullptr},
    {"demoCommand", "demoCommand", nullptr},
    {"nice", "nice", nullptr},
    {"fade", "fade", nullptr},
    {"unfade", "unfade", nullptr},
    {"fadeSeconds", "fadeSeconds", nullptr},
    {"ignoreUninstalledPrograms", "ignoreUninstalledPrograms", nullptr},
    {"dpmsEnabled", "dpmsEnabled", nullptr},
    {"dpmsQuickOff", "dpmsQuickoffEnabled", nullptr},
    {"dpmsStandby", "dpmsStandby", nullptr},
    {"dpmsSuspend", "dpmsSuspend", nullptr},
    {"dpmsOff", "dpmsOff", nullptr},
    {"grabDesktopImages", "grabDesktopImages", nullptr},
    {"grabVideoFrames", "grabVideoFrames", nullptr},
    {"chooseRandomImages", "chooseRandomImages", nullptr},
    {"imageDirectory", "imageDirectory", nullptr},
    {"", nullptr, nullptr},
    {"mode", "mode", nullptr},
    {"selected", "selected", "-1"},
    {"", nullptr, nullptr},
    {"textMode", "textMode", nullptr},
    {"textLiteral", "textLiteral", nullptr},
    {"textFile", "textFile", nullptr},
    {"textProgram", "textProgram", nullptr},
    {"textURL", "textURL", nullptr},
    {"dialogTheme", "dialogTheme", nullptr},
    {"settingsGeom", "settingsGeom", "0,0 -1,-1"},
    {"", nullptr, nullptr},
    {"programs", "programs", nullptr},
    {"", nullptr, nullptr},
    {"pointerHysteresis", "pointerHysteresis", "10"},
    {"authWarningSlack", "authWarningSlack", nullptr},
    {"", nullptr, nullptr},
};

// Pads with tabs of eight columns, then spaces, from column _iColumn to _iTo, as xscreensaver
// lines up its file; _iColumn moves along.
QByteArray padding(int &_iColumn, const int &_iTo)
{
    QByteArray sPad;
    // Tabs go up to the last tab stop that is not beyond _iTo, and spaces do the rest: from 6 to
    // 32 four tabs, from 16 to 20 four spaces. At or past _iTo nothing is added.
    while (_iColumn < _iTo / 8 * 8) {
        sPad += '\t';
        _iColumn = (_iColumn / 8 + 1) * 8;
    }
    while (_iColumn < _iTo) {
        sPad += ' ';
        ++_iColumn;
    }
    return sPad;
}

QByteArray settingLine(const QByteArray &_sKey, const QByteArray &_sValue)
{
    // Values start at column 16. A key of 15 characters or more reaches that with its colon, so it
    // aims for column 20 instead: "installColormap:" ends at 16 and gets four spaces, while
    // "lock:" ends at 5 and gets two tabs. After the first padding the second finds its column
    // passed and adds nothing.
    int iColumn = _sKey.size() + 1;
    QByteArray sLine = _sKey + ":";
    if (_sKey.size() > 14)
        sLine += padding(iColumn, 20);
    return sLine + padding(iColumn, 16) + _sValue;
}

// Pavona's line in the list, continued like every other: an OpenGL saver, its command.
QByteArray pavonaLine(const bool &_bContinued)
{
    QByteArray sLine = "  GL: ";
    int iColumn = sLine.size();
    // The command starts at column 32 and the end mark comes after column 75, or right after a
    // command that reaches further. The mark is a backslash and an n, two characters; the extra
    // backslash of a continued line joins the next line to the value.
    sLine += padding(iColumn, 32) + XscreensaverList::entryCommand();
    iColumn += XscreensaverList::entryCommand().size();
    return sLine + padding(iColumn, 75) + (_bContinued ? " \\n\\" : " \\n");
}

QList<QByteArray> splitLines(const QByteArray &_sText)
{
    // A final newline leaves an empty last piece, dropped here because joinLines() ends each line
    // with a newline. A file without a final newline gains one, and empty text gives no lines.
    QList<QByteArray> listLines = _sText.split('\n');
    if (!listLines.isEmpty() && listLines.last().isEmpty())
        listLines.removeLast();
    return listLines;
}

QByteArray joinLines(const QList<QByteArray> &_listLines)
{
    QByteArray sText;
    for (const QByteArray &sLine : _listLines)
        sText += sLine + "\n";
    return sText;
}

bool isContinued(const QByteArray &_sLine)
{
    // The backslash must be the very last character; with a blank after it the value ends here.
    return _sLine.endsWith('\\');
}

// The settings of a file in xscreensaver's syntax: for each key, its first and last line
// (a value goes on over lines that end with a backslash).
struct Entry {
    QByteArray sKey;
    int iFirst = 0;
    int iLast = 0;
};
QList<Entry> entries(const QList<QByteArray> &_listLines)
{
    QList<Entry> listEntries;
    for (int i = 0; i < _listLines.size(); ++i) {
        Entry entry;
        entry.iFirst = i;
        // Moving i over the continuation lines keeps the colon of a saver's "GL:" from being read
        // as the end of a key. The bound stops at the last line even if that ends with a
        // backslash.
        while (isContinued(_listLines.at(i)) && i + 1 < _listLines.size())
            ++i;
        entry.iLast = i;
        const QByteArray sFirst = _listLines.at(entry.iFirst).trimmed();
        const int iColon = sFirst.indexOf(':');
        // Comment lines, blank lines and lines without a key before the colon give no entry.
        if (iColon > 0 && !QByteArray("#!;").contains(sFirst.at(0))) {
            entry.sKey = sFirst.left(iColon).trimmed();
            listEntries << entry;
        }
    }
    return listEntries;
}

// Whether one saver of the list, as written ("-" disabled, "GL:" its visual, "\"Name\"" its
// label, then its command), runs Pavona.
bool runsPavona(QByteArray _sHack)
{
    // The parts are peeled off from both ends. From - GL: "My Book" /usr/bin/pavona --root with
    // its end mark, first the mark goes, then the dash, then "GL:", whose colon stands right
    // before the first blank, then the quoted label, which leaves the command.
    _sHack = _sHack.simplified();
    if (_sHack.endsWith("\\n"))
        _sHack.chop(2);
    _sHack = _sHack.trimmed();
    if (_sHack.startsWith('-'))
        _sHack = _sHack.mid(1).trimmed();
    const int iSpace = _sHack.indexOf(' ');
    if (iSpace > 0 && _sHack.at(iSpace - 1) == ':')
        _sHack = _sHack.mid(iSpace + 1);
    if (_sHack.startsWith('"')) {
        const int iEnd = _sHack.indexOf('"', 1);
        // A label without its closing quote leaves no command, so the saver does not count as
        // Pavona.
        _sHack = iEnd < 0 ? QByteArray() : _sHack.mid(iEnd + 1).trimmed();
    }
    const QByteArray sProgram = _sHack.left(_sHack.indexOf(' '));
    // The folder does not matter, but the name must match whole. Without a slash lastIndexOf()
    // gives -1, and the comparison starts at 0.
    return sProgram.mid(sProgram.lastIndexOf('/') + 1) == "pavona";
}

} // namespace

XscreensaverList::XscreensaverList(const QString &_sFile, const QString &_sAppDefaults,
                                   const QString &_sUser)
    : sFile(_sFile), sAppDefaults(_sAppDefaults), sUser(_sUser)
{
}

QString XscreensaverList::findAppDefaults()
{
    for (const char *pFolder : kAppDefaultsFolders) {
        const QString sPath = QString(pFolder) + "/XScreenSaver";
        // The order of the folders decides when several hold the file; an empty result makes add()
        // refuse.
        if (QFileInfo(sPath).isFile())
            return sPath;
    }
    return QString();
}

XscreensaverList::Outcome XscreensaverList::failed(const QString &_sWhy) const
{
    return {false, _sWhy};
}

XscreensaverList::Parsed XscreensaverList::read() const
{
    Parsed parsed;
    QFile file(sFile);
    if (!file.open(QIODevice::ReadOnly)) {
        parsed.sError = QString("cannot read %1: %2").arg(sFile, file.errorString());
        return parsed;
    }
    parsed.listLines = splitLines(file.readAll());
    // An empty file fails here too. A filled sError is how callers learn that the rest of the
    // result must not be used.
    if (parsed.listLines.isEmpty() || parsed.listLines.first().trimmed() != kHeader) {
        parsed.sError = QString("%1 was not written by xscreensaver (its first line is not "
                                "\"%2\"); nothing changed")
                            .arg(sFile, QString(kHeader));
        return parsed;
    }
    for (const Entry &entry : entries(parsed.listLines)) {
        // Where a key occurs more than once, its last entry counts.
        if (entry.sKey == "programs") {
            parsed.iProgramsFirst = entry.iFirst;
            parsed.iProgramsLast = entry.iLast;
        } else if (entry.sKey == "selected")
            parsed.iSelectedLine = entry.iFirst;
        else if (entry.sKey == "mode")
            parsed.iModeLine = entry.iFirst;
    }
    if (parsed.iProgramsFirst < 0) {
        parsed.sError =
            QString("%1 has no list of savers (\"programs:\"); nothing changed").arg(sFile);
        return parsed;
    }
    // The savers, each ending with "\n"; a long one goes on over several lines.
    QByteArray sHack;
    Hack hack;
    for (int i = parsed.iProgramsFirst; i <= parsed.iProgramsLast; ++i) {
        QByteArray sText = parsed.listLines.at(i);
        // The first line also holds the key, and a saver may follow it directly. Only the text
        // after the colon belongs to the list.
        if (i == parsed.iProgramsFirst)
            sText = sText.mid(sText.indexOf(':') + 1);
        if (isContinued(sText))
            sText.chop(1);
        sText = sText.trimmed();
        // Empty lines before a saver belong to none, so iFirstLine is the line where its text
        // begins. A bare "programs:" with its backslash is passed over this way.
        if (sHack.isEmpty()) {
            if (sText.isEmpty())
                continue;
            hack.iFirstLine = i;
        }
        sHack += " " + sText;
        // The end mark closes a saver, and the end of the list closes one that lacks the mark. The
        // position in listHacks, from 0, is the number that renumberChosen() compares with
        // "selected".
        if (sText.endsWith("\\n") || i == parsed.iProgramsLast) {
            hack.iLastLine = i;
            hack.bPavona = runsPavona(sHack);
            parsed.listHacks << hack;
            sHack.clear();
        }
    }
    return parsed;
}

QByteArray XscreensaverList::newFile() const
{
    QFile file(sAppDefaults);
    // An empty result stands for failure, here and below when there is no list; add() turns it
    // into its message.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QList<QByteArray> listLines = splitLines(file.readAll());
    // Resources for every widget ("*name: value"), the programs with their lines as written.
    QMap<QByteArray, QList<QByteArray>> resources;
    for (const Entry &entry : entries(listLines)) {
        // Accepts "*timeout" but not a key with a second star or a dot, which names a resource of
        // particular widgets.
        if (!entry.sKey.startsWith('*') || entry.sKey.mid(1).contains('*') ||
            entry.sKey.contains('.'))
            continue;
        QList<QByteArray> listValue = listLines.mid(entry.iFirst, entry.iLast - entry.iFirst + 1);
        // Cuts at the first colon alone, so "*timeout: 0:10:00" keeps its whole time. A repeated
        // resource replaces the earlier one in the map.
        listValue.first() = listValue.first().mid(listValue.first().indexOf(':') + 1);
        resources.insert(entry.sKey.mid(1), listValue);
    }
    if (!resources.contains("programs"))
        return QByteArray();

    const std::time_t now = std::time(nullptr);
    // ctime() ends its text with a newline; trimmed() below removes it, or the header comment
    // would break in two.
    QByteArray sTime = std::ctime(&now);
    QList<QByteArray> listOut{kHeader,
                              "# Written by pavona " PAVONA_RELEASE_TEXT " for " + sUser.toUtf8() +
                                  " on " + sTime.trimmed() + ".",
                              "# https://www.jwz.org/xscreensaver/", ""};
    for (const DefaultSetting &setting : kDefaultSettings) {
        const QByteArray sKey = setting.pKey;
        if (sKey.isEmpty()) {
            listOut << QByteArray();
        } else if (sKey == "programs") {
            QList<QByteArray> listPrograms = resources.value("programs");
            listPrograms.first().prepend("programs:");
            // Without this backslash the list would end before Pavona's line, which would then
            // stand outside it.
            if (!isContinued(listPrograms.last()))
                listPrograms.last() += "\\";
            // Pavona's line is written as continued, so the empty line after it closes the value.
            listOut << listPrograms << pavonaLine(true) << QByteArray();
        } else if (resources.contains(setting.pResource)) {
            // The programs are the one value copied with all its lines; here the first line is
            // taken.
            listOut << settingLine(sKey, resources.value(setting.pResource).first().trimmed());
        } else if (setting.pBuiltIn) {
            listOut << settingLine(sKey, setting.pBuiltIn);
        }
    }
    return joinLines(listOut);
}

bool XscreensaverList::write(const QByteArray &_sContent, QString &_sError) const
{
    // QSaveFile writes through a link (a folder of dotfiles, say) and keeps the permissions.
    QSaveFile file(sFile);
    // The content goes to a temporary file that takes the place of the old one in commit(), so a
    // failed or short write leaves the old file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(_sContent) == _sContent.size() &&
        file.commit())
        return true;
    _sError = QString("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

XscreensaverList::Outcome XscreensaverList::add() const
{
    // Checked before the user's file, so even an existing list is not edited without xscreensaver.
    if (sAppDefaults.isEmpty())
        return failed("xscreensaver is not installed; nothing changed");
    QString sError;
    if (!QFileInfo::exists(sFile)) {
        const QByteArray sContent = newFile();
        if (sContent.isEmpty())
            return failed(QString("xscreensaver's defaults in %1 hold no list of savers; nothing "
                                  "changed")
                              .arg(sAppDefaults));
        if (!write(sContent, sError))
            return failed(sError);
        return {true, QString("wrote %1 with xscreensaver's defaults and \"%2\" at the end of "
                              "its list of savers")
                          .arg(sFile, QString(entryCommand()))};
    }
    Parsed parsed = read();
    if (!parsed.sError.isEmpty())
        return failed(parsed.sError);
    for (const Hack &hack : parsed.listHacks)
        if (hack.bPavona)
            return {true, QString("%1 already lists Pavona; nothing changed").arg(sFile)};
    // After the last saver: the numbers of the others, and so the chosen one, stay as they are.
    const int iAfter =
        parsed.listHacks.isEmpty() ? parsed.iProgramsFirst : parsed.listHacks.last().iLastLine;
    QByteArray &sBefore = parsed.listLines[iAfter];
    // Pavona's line takes over the ending of the line before it. If that closed the list, it gets
    // a backslash and Pavona's line closes the list instead; if it went on, say to an empty last
    // line, Pavona's line goes on too.
    const bool bContinued = isContinued(sBefore);
    if (!bContinued)
        sBefore += "\\";
    // The insertion may move the lines in memory, so sBefore must not be used after it. The line
    // numbers in parsed are out of date below this point as well.
    parsed.listLines.insert(iAfter + 1, pavonaLine(bContinued));
    if (!write(joinLines(parsed.listLines), sError))
        return failed(sError);
    return {true, QString("added \"%1\" at the end of the list of savers in %2")
                      .arg(QString(entryCommand()), sFile)};
}

XscreensaverList::Outcome XscreensaverList::remove() const
{
    if (!QFileInfo::exists(sFile))
        return {true, QString("there is no %1; nothing changed").arg(sFile)};
    Parsed parsed = read();
    if (!parsed.sError.isEmpty())
        return failed(parsed.sError);
    QList<int> listRemoved;
    for (int i = 0; i < parsed.listHacks.size(); ++i)
        if (parsed.listHacks.at(i).bPavona)
            listRemoved << i;
    if (listRemoved.isEmpty())
        return {true, QString("%1 does not list Pavona; nothing changed").arg(sFile)};
    // Deleting that line would delete the key with it. Checking the first one found is enough, as
    // later savers start on later lines; it also ensures that a line of the list precedes each
    // removed saver.
    if (parsed.listHacks.at(listRemoved.first()).iFirstLine == parsed.iProgramsFirst)
        return failed(
            QString("%1 has Pavona on the line of \"programs:\"; nothing changed").arg(sFile));

    // First the number of the chosen saver, on its own line, then the lines of the list.
    const QString sChosen = renumberChosen(parsed, listRemoved);
    for (int i = listRemoved.size() - 1; i >= 0; --i) {
        const Hack &hack = parsed.listHacks.at(listRemoved.at(i));
        // The line before goes on only if the removed saver's last line did.
        const bool bContinued = isContinued(parsed.listLines.at(hack.iLastLine));
        for (int iLine = hack.iLastLine; iLine >= hack.iFirstLine; --iLine)
            parsed.listLines.removeAt(iLine);
        QByteArray &sBefore = parsed.listLines[hack.iFirstLine - 1];
        // If the removed saver closed the list, the line before must close it now, or the setting
        // that follows would be read as part of the list. With two Pavona lines at the end this
        // passes upwards from one to the other.
        if (!bContinued && isContinued(sBefore))
            sBefore.chop(1);
    }
    QString sError;
    if (!write(joinLines(parsed.listLines), sError))
        return failed(sError);
    return {true, QString("removed Pavona from the list of savers in %1%2").arg(sFile, sChosen)};
}

// Adjusts "selected", and "mode" where needed, and returns the tail of remove()'s message, empty
// when there is nothing to tell. It must run before lines are removed, since iSelectedLine and
// iModeLine count the lines as they were read.
QString XscreensaverList::renumberChosen(Parsed &_parsed, const QList<int> &_listRemoved)
{
    if (_parsed.iSelectedLine < 0)
        return QString();
    QByteArray &sLine = _parsed.listLines[_parsed.iSelectedLine];
    bool bNumber = false;
    const int iSelected = sLine.mid(sLine.indexOf(':') + 1).trimmed().toInt(&bNumber);
    // A value that is not a number is left as it stands.
    if (!bNumber)
        return QString();
    if (_listRemoved.contains(iSelected)) {
        // The chosen saver is gone: xscreensaver's own default choice takes its place.
        sLine = settingLine("selected", "-1");
        const QByteArray sMode =
            _parsed.iModeLine < 0 ? QByteArray() : _parsed.listLines.at(_parsed.iModeLine);
        // Without a mode line sMode is empty and differs from "one", so this return also keeps the
        // negative iModeLine from being used as an index below.
        if (sMode.mid(sMode.indexOf(':') + 1).trimmed() != "one")
            return QString();
        _parsed.listLines[_parsed.iModeLine] = settingLine("mode", "random");
        return "; it was the one saver chosen, so xscreensaver now picks one at random";
    }
    // Each removed saver before the chosen one moves it up by one: with 2 and 5 removed, number 7
    // becomes 5. Removed savers after it change nothing, and neither does any removal when the
    // number is -1.
    int iShift = 0;
    for (const int &iRemoved : _listRemoved)
        iShift += iRemoved < iSelected ? 1 : 0;
    if (iShift == 0)
        return QString();
    sLine = settingLine("selected", QByteArray::number(iSelected - iShift));
    return QString("; the chosen saver stays the same, now as number %1").arg(iSelected - iShift);
}
