#include "platform/system/kivo_settings.h"

#include <QStandardPaths>

std::unique_ptr<QSettings> OpenUserSettings()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(dir + QStringLiteral("/Vornell/Kivo.conf"), QSettings::IniFormat);
}

bool SaveUserSettings(QSettings &settings)
{
    // QSettings writes through a temporary file that replaces the old one
    // only once it is whole (atomic sync is its default).
    settings.setAtomicSyncRequired(true);
    settings.sync();
    return settings.isWritable() && settings.status() != QSettings::AccessError;
}
