#include "SettingsFile.h"

#include <QFile>
#include <QSettings>

namespace
{
const char *const kFilePathKey = "FilePath";
} // namespace

QString SettingsFile::readFilePath(const QString &_sIniFile)
{
    // Never create the file just by looking for it.
    if (!QFile::exists(_sIniFile))
        return QString();
    // A stray malformed line elsewhere in the file does not spoil a value that was read.
    const QSettings settings(_sIniFile, QSettings::IniFormat);
    return settings.value(kFilePathKey).toString();
}

bool SettingsFile::writeFilePath(const QString &_sIniFile, const QString &_sFilePath)
{
    QSettings settings(_sIniFile, QSettings::IniFormat);
    settings.setValue(kFilePathKey, _sFilePath);
    settings.sync();
    // A malformed old file is still rewritten with the new value; only a failed read or
    // write of the file itself means the value did not get there.
    return settings.status() != QSettings::AccessError;
}
