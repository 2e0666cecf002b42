/*
 * Returns what follows the last slash, or else the last backslash or colon; with none of them, the
 * whole text.
 */
#include "common/program/html_FileUtils.h"

QString UrlFileName(const QString &url)
{
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        return url.mid(slash + 1);
    const qsizetype cut = std::max(url.lastIndexOf(QLatin1Char('\\')), url.lastIndexOf(QLatin1Char(':')));
    return url.mid(cut + 1);
}
