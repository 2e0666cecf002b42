#pragma once
#include <QString>

// The last component of a URL or path: after the last "/" when there is
// one, otherwise after the last "\" or ":".
QString UrlFileName(const QString &url);
