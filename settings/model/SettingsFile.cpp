#include "settings/model/SettingsFile.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace
{
const char *const kFilePathKey = "FilePath";
const QString kFileName = "Pavona.ini";

// The text of "FilePath" as it stands in the file: the last such line at top level or in
// "[General]", without the quotes around it or a comment after it.
QString writtenValue(const QByteArray &_content)
{
    QString sContent = QString::fromUtf8(_content);
    if (sContent.startsWith(QChar::ByteOrderMark))
        sContent.remove(0, 1);
    QString sValue;
    bool bTopLevel = true;
    for (const QString &sLine : sContent.split('\n')) {
        const QString sTrimmed = sLine.trimmed();
        if (sTrimmed.startsWith('[')) {
            bTopLevel = sTrimmed.startsWith("[General]");
            continue;
        }
        const int iEquals = sTrimmed.indexOf('=');
        if (!bTopLevel || iEquals < 0 || sTrimmed.left(iEquals).trimmed() != kFilePathKey)
            continue;
        const QString sText = sTrimmed.mid(iEquals + 1).trimmed();
        const bool bQuoted = sText.size() >= 2 && sText.startsWith('"') && sText.endsWith('"');
        sValue = bQuoted ? sText.mid(1, sText.size() - 2) : sText.section(';', 0, 0).trimmed();
    }
    return sValue;
}

// Whether a quote opened on _sLine is left open: QSettings then reads the lines after it as
// part of one value, and loses the keys there.
bool hasOpenQuote(const QByteArray &_sLine)
{
    bool bOpen = false;
    for (int i = 0; i < _sLine.size(); ++i) {
        if (_sLine.at(i) == '\\')
            ++i;
        else if (_sLine.at(i) == '"')
            bOpen = !bOpen;
    }
    return bOpen;
}

// The lines of _content that QSettings parses as they were meant: blank lines, comments,
// whole section headers and keys with their values; a stray line (junk, a header never closed,
// a quote left open) is left out, so that it cannot spoil the keys around it.
QByteArray parsableLines(const QByteArray &_content)
{
    const QByteArray kByteOrderMark("\xef\xbb\xbf");
    const QByteArray content =
        _content.startsWith(kByteOrderMark) ? _content.mid(kByteOrderMark.size()) : _content;
    QList<QByteArray> listKept;
    for (const QByteArray &sLine : content.split('\n')) {
        const QByteArray sTrimmed = sLine.trimmed();
        const bool bKept =
            sTrimmed.isEmpty() || sTrimmed.startsWith(';') || sTrimmed.startsWith('#') ||
            (sTrimmed.startsWith('[') && sTrimmed.endsWith(']')) ||
            (sTrimmed.contains('=') && !sTrimmed.startsWith('=') && !hasOpenQuote(sTrimmed));
        if (bKept)
            listKept << sLine;
    }
    return listKept.join('\n');
}

// Whether QSettings could have written the text: it writes a backslash only as the start of
// one of its escapes, so that any other backslash was typed by hand.
bool hasOnlyQtEscapes(const QString &_sText)
{
    const QString sEscaped = "\\\"abfnrtv0x";
    for (int i = 0; i < _sText.size(); ++i) {
        if (_sText.at(i) != '\\')
            continue;
        if (i + 1 == _sText.size() || !sEscaped.contains(_sText.at(i + 1)))
            return false;
        ++i;
    }
    return true;
}

// A folder written by hand the Windows way, "C:\Users\me\Pictures", reads through QSettings'
// escapes as "C:serseictures". The text as written is meant when QSettings could not have
// written it, or when only it names a folder (as "C:\tmp\new" may, whose escapes QSettings
// reads as a tab and a new line); otherwise QSettings' reading, as the dialog wrote it.
QString meantFolder(const QString &_sRead, const QString &_sWritten)
{
    if (_sWritten.isEmpty() || _sWritten == _sRead || !_sWritten.contains('\\'))
        return _sRead;
    if (!hasOnlyQtEscapes(_sWritten))
        return _sWritten;
    return !QFileInfo(_sRead).isDir() && QFileInfo(_sWritten).isDir() ? _sWritten : _sRead;
}

// Says on standard error, once a run for each file, key and text, that a number in the file
// lies beyond its bounds and which bound is used; the file stays as it was written.
void reportOutOfBounds(const QString &_sIniFile, const SaverSettings::Row &_row,
                       const QString &_sText, const int &_iUsed)
{
    static QStringList listReported;
    const QString sWhat = QString("%1=%2 in \"%3\"").arg(_row.sKey, _sText.trimmed(), _sIniFile);
    if (listReported.contains(sWhat))
        return;
    listReported << sWhat;
    qWarning("Pavona: %s is out of bounds (%d to %d); %d is used", qPrintable(sWhat), _row.iMin,
             _row.iMax, _iUsed);
}

#ifndef Q_OS_WIN
// $HOME when it is an absolute path, else the user database's home folder, as the shell's "~"
// does; Qt would take a relative $HOME as it stands and an unset one as "/".
QString homeFolder()
{
    const QString sHome = QFile::decodeName(qgetenv("HOME"));
    if (QDir::isAbsolutePath(sHome))
        return sHome;
    const long iSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> vBuffer(iSize > 0 ? size_t(iSize) : 16384);
    passwd entry{};
    passwd *pEntry = nullptr;
    if (getpwuid_r(getuid(), &entry, vBuffer.data(), vBuffer.size(), &pEntry) == 0 && pEntry &&
        QDir::isAbsolutePath(QFile::decodeName(pEntry->pw_dir)))
        return QFile::decodeName(pEntry->pw_dir);
    return QDir::rootPath();
}

// The XDG base-directory rules: $XDG_CONFIG_HOME when it is an absolute path (a relative one is
// ignored), else ~/.config.
QString userFolder()
{
    const QString sConfig = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    const QString sBase = QDir::isAbsolutePath(sConfig) ? sConfig : homeFolder() + "/.config";
    return QDir::cleanPath(sBase + "/pavona");
}
#else
// %APPDATA%\Pavona, where Windows programs keep what belongs to the user; a saver in the
// system folder cannot write beside itself. The program is named "Pavona" before any window.
QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
#endif
} // namespace

QString SettingsFile::location(const QString &_sProgramFolder)
{
    const QString sBeside = _sProgramFolder + "/" + kFileName;
    if (QFile::exists(sBeside))
        return sBeside;
    return userFolder() + "/" + kFileName;
}

SaverSettings SettingsFile::read(const QString &_sIniFile)
{
    SaverSettings settings;
    // Never create the file just by looking for it, and read only a regular file: opening a
    // FIFO or a device waits for a writer, before any window is shown and with input ignored.
    QFile file;
    if (!RegularFile::open(_sIniFile, file))
        return settings;
    const QByteArray content = file.readAll();
    file.close();
    const QString sWritten = writtenValue(content);
    // A stray malformed line elsewhere in the file does not spoil a value that was read:
    // QSettings reads the file without it.
    const QByteArray parsable = parsableLines(content);
    QTemporaryFile cleaned;
    const bool bCleaned = parsable != content && cleaned.open() &&
                          cleaned.write(parsable) == parsable.size() && cleaned.flush();
    QSettings ini(bCleaned ? cleaned.fileName() : _sIniFile, QSettings::IniFormat);
    // Editors write UTF-8; the \x escapes of files that Qt wrote without a codec still read.
    ini.setIniCodec("UTF-8");
    settings.sFilePath = meantFolder(ini.value(kFilePathKey).toString(), sWritten);
    for (const SaverSettings::Row &row : SaverSettings::rows()) {
        // A list ("a,b") or a value of the wrong kind reads as no text, and so as absent.
        const QString sText = ini.value(row.sKey).toString();
        std::optional<int> value = row.valueOf(sText);
        if (!value && (value = row.nearestBoundOf(sText)))
            reportOutOfBounds(_sIniFile, row, sText, *value);
        if (value)
            row.set(settings, *value);
    }
    return settings;
}

bool SettingsFile::write(const QString &_sIniFile, const SaverSettings &_settingsRead,
                         const SaverSettings &_settings)
{
    // When the folder cannot be made, QSettings reports the failed write below.
    QDir().mkpath(QFileInfo(_sIniFile).absolutePath());
    QSettings ini(_sIniFile, QSettings::IniFormat);
    // Letters beyond ASCII stay readable for those who edit the file by hand.
    ini.setIniCodec("UTF-8");
    ini.setValue(kFilePathKey, _settings.sFilePath);
    for (const SaverSettings::Row &row : SaverSettings::rows()) {
        const int iValue = row.get(_settings);
        if (iValue != row.get(_settingsRead))
            ini.setValue(row.sKey, row.textOf(iValue));
    }
    ini.sync();
    // A malformed old file is still rewritten with the new value; only a failed read or
    // write of the file itself means the value did not get there.
    return ini.status() != QSettings::AccessError;
}
