#pragma once
// Per-user settings (the registry on the original platform) and the
// read-only installation settings file.

#include <QSettings>
#include <QString>

#include <memory>

// The per-user settings store: one INI file for the whole system under the
// user's config folder, keys in groups named after the registry keys.
std::unique_ptr<QSettings> OpenUserSettings();
// Writes what was set to the settings file (whole or not at all: the file
// as it was stays when the write fails). False when it could not be written
// (a full disk, a folder that cannot be written).
bool SaveUserSettings(QSettings &settings);
