#pragma once

#include <QString>

// The image folder alone in a settings file, as a test or a benchmark sets it up and reads it
// back, through the program's own SettingsFile.
namespace FolderSetting
{

// The stored folder; empty when the file is missing or unreadable, or holds none.
QString read(const QString &_sIniFile);
// Stores _sFilePath, also when it is empty, making the file's folder when it is missing. True
// when the value reached the file.
bool write(const QString &_sIniFile, const QString &_sFilePath);

} // namespace FolderSetting
