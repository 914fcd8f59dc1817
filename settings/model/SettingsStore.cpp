/*
 * read() sets both copies alike; write() hands both to SettingsFile, which compares them row by
 * row.
 */
#include "settings/model/SettingsStore.h"

#include "settings/model/SettingsFile.h"

SettingsStore::SettingsStore(const QString &_sIniFile) : sIniFile(_sIniFile) {}

void SettingsStore::read()
{
    settingsNow = SettingsFile::read(sIniFile);
    settingsRead = settingsNow;
}

bool SettingsStore::write() const
{
    return SettingsFile::write(sIniFile, settingsRead, settingsNow);
}
