/*
 * Defines the folder globals and NamePrompt, and turns registry keys into QSettings groups by
 * swapping backslashes for slashes.
 */
#include "common/strings/kv_StrConstants.h"

QString MatsFolder;
QString AudioFolder;
QString CommonFolder;
QString UserFolder;
int32_t NamePrompt = 0;
QString DocTextureFolder;
QString DocKivoFolder;

QString SettingsGroup(const QString &registryKey)
{
    QString g = registryKey;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}
