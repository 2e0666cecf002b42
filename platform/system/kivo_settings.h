#pragma once
// Per-user settings (the registry on the original platform) and the
// read-only installation settings file.

#include <QSettings>
#include <QString>

#include <memory>

// The per-user settings store: one INI file for the whole system under the
// user's config folder, keys in groups named after the registry keys.
std::unique_ptr<QSettings> OpenUserSettings();
