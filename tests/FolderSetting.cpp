#include "FolderSetting.h"

#include "settings/model/SettingsFile.h"

QString FolderSetting::read(const QString &_sIniFile)
{
    return SettingsFile::read(_sIniFile).sFilePath;
}

bool FolderSetting::write(const QString &_sIniFile, const QString &_sFilePath)
{
    SaverSettings settings;
    settings.sFilePath = _sFilePath;
    return SettingsFile::write(_sIniFile, settings, settings);
}
