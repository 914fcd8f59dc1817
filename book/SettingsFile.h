#pragma once

#include <QString>

// The settings file: INI format through QSettings in UTF-8, one string key "FilePath" holding
// the image folder, written at top level (Qt places it in the section "[General]").
class SettingsFile
{
public:
    // Where the program keeps the file: "Pavona.ini" in _sProgramFolder when that file exists
    // there (a portable copy, a build tree); otherwise the user's own folder: on Windows
    // %APPDATA%\Pavona, elsewhere the configuration folder ($XDG_CONFIG_HOME, else ~/.config)
    // under "pavona".
    static QString location(const QString &_sProgramFolder);
    // The stored folder, also from a file with malformed lines beside it, and as its writer
    // meant it when it was written by hand with single backslashes; empty when the file is
    // missing, unreadable or not a regular file, or when no such key could be read.
    static QString readFilePath(const QString &_sIniFile);
    // Stores _sFilePath, also when it is empty, making the file's folder when it is missing.
    // True when the value reached the file.
    static bool writeFilePath(const QString &_sIniFile, const QString &_sFilePath);
};
