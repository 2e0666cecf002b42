#include "platform/system/kivo_settings.h"

#include <QStandardPaths>

std::unique_ptr<QSettings> OpenUserSettings()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(dir + QStringLiteral("/Vornell/Kivo.conf"), QSettings::IniFormat);
}
