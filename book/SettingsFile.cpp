#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace
{
const char *const kFilePathKey = "FilePath";
const QString kFileName = "Pavona.ini";
} // namespace

QString SettingsFile::location(const QString &_sProgramFolder)
{
    const QString sBeside = _sProgramFolder + "/" + kFileName;
#ifdef Q_OS_WIN
    return sBeside;
#else
    if (QFile::exists(sBeside))
        return sBeside;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/pavona/" +
           kFileName;
#endif
}

QString SettingsFile::readFilePath(const QString &_sIniFile)
{
    // Never create the file just by looking for it.
    if (!QFile::exists(_sIniFile))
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
