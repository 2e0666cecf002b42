#pragma once
// Per-user settings (the registry on the original platform) and the
// read-only installation settings file.

#include <QSettings>
#include <QString>

#include <memory>

// The per-user settings store: one INI file for the whole system under the
// user's config folder, keys in groups named after the registry keys.
QString UserSettingsFile();
// The settings of that file. What is set goes to the file when the settings
// are saved or let go, whole or not at all: it is written to a private copy
// first, and the copy's bytes reach the file through the checked save (the
// file as it was stays when that fails; a file that could not be read is
// never replaced).
std::unique_ptr<QSettings> OpenUserSettings();
// Writes what was set to the settings file now. False when it could not be
// written (a full disk, a folder that cannot be written, a file that could
// not be read).
bool SaveUserSettings(QSettings &settings);
