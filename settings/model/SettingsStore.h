#pragma once

#include "settings/model/SaverSettings.h"

#include <QString>

// The settings in use and the settings file they came from, which the saver reads and the
// dialog writes back. It remembers what the file gave, so that a value the user did not change
// stays in the file as it was written.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &_sIniFile);

    // Full path of the settings file, also for telling the user which file could not be
    // written.
    const QString &iniFile() const { return sIniFile; }
    const SaverSettings &settings() const { return settingsNow; }
    void setSettings(const SaverSettings &_settings) { settingsNow = _settings; }
    // Takes the settings from the file, the defaults when it cannot be read.
    void read();
    // Writes the folder, and the other settings that differ from what the file held. True
    // when they reached the file.
    bool write() const;

private:
    QString sIniFile;
    SaverSettings settingsNow;
    SaverSettings settingsRead;
};
