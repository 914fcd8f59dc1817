#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace
{
const char *const kFilePathKey = "FilePath";
const QString kFileName = "Pavona.ini";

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
#endif
} // namespace

QString SettingsFile::location(const QString &_sProgramFolder)
{
    const QString sBeside = _sProgramFolder + "/" + kFileName;
#ifdef Q_OS_WIN
    return sBeside;
#else
    if (QFile::exists(sBeside))
        return sBeside;
    return userFolder() + "/" + kFileName;
#endif
}

QString SettingsFile::readFilePath(const QString &_sIniFile)
{
    // Never create the file just by looking for it, and read only a regular file: opening a
    // FIFO or a device waits for a writer, before any window is shown and with input ignored.
    if (!QFileInfo(_sIniFile).isFile())
        return QString();
    // A stray malformed line elsewhere in the file does not spoil a value that was read.
    QSettings settings(_sIniFile, QSettings::IniFormat);
    // Editors write UTF-8; the \x escapes of files that Qt wrote without a codec still read.
    settings.setIniCodec("UTF-8");
    return settings.value(kFilePathKey).toString();
}

bool SettingsFile::writeFilePath(const QString &_sIniFile, const QString &_sFilePath)
{
    // When the folder cannot be made, QSettings reports the failed write below.
    QDir().mkpath(QFileInfo(_sIniFile).absolutePath());
    QSettings settings(_sIniFile, QSettings::IniFormat);
    // Letters beyond ASCII stay readable for those who edit the file by hand.
    settings.setIniCodec("UTF-8");
    settings.setValue(kFilePathKey, _sFilePath);
    settings.sync();
    // A malformed old file is still rewritten with the new value; only a failed read or
    // write of the file itself means the value did not get there.
    return settings.status() != QSettings::AccessError;
}
