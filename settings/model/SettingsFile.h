#pragma once

#include "settings/model/SaverSettings.h"

#include <QString>

// The settings file: INI format through QSettings in UTF-8, at top level (Qt places it in the
// section "[General]"): the string key "FilePath" holding the image folder, and one key for
// each of SaverSettings::rows().
class SettingsFile
{
public:
    // Where the program keeps the file: "Pavona.ini" in _sProgramFolder when that file exists
    // there (a portable copy, a build tree); otherwise the user's own folder: on Windows
    // %APPDATA%\Pavona, elsewhere the configuration folder ($XDG_CONFIG_HOME, else ~/.config)
    // under "pavona".
    static QString location(const QString &_sProgramFolder);
    // Every setting; each that is missing, misspelt or out of bounds keeps its default, and
    // all are the defaults when the file is missing, unreadable or not a regular file. The
    // folder is read also beside malformed lines, and as its writer meant it when it was
    // written by hand with single backslashes.
    static SaverSettings read(const QString &_sIniFile);
    // Stores the folder, also when it is empty, and of the other settings only those that
    // differ from _settingsRead, so that a value the user did not change stays in the file
    // as it was written, also a misspelt one. True when the values reached the file.
    static bool write(const QString &_sIniFile, const SaverSettings &_settingsRead,
                      const SaverSettings &_settings);
};
