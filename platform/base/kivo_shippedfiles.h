#pragma once
// Case-insensitive lookup of the files shipped beside the programs: folder
// and file names are spelt in more than one case ("HTML" and "html",
// "Kivo.3ds" and "kivo.3ds"), and the file system here tells them apart.

#include <QString>

// The entry (file or folder) of folder named name, found ignoring case: its
// real path, or "" when there is none. name is one path component.
QString FindEntryIgnoringCase(const QString &folder, const QString &name);

// The real path of relative ("HTML/images/splash.png", "/" or "\" between
// components) below folder, each component found ignoring case; "" when a
// component is not there in any case, or is "..". An empty folder is the
// current folder; an empty relative gives the folder itself.
QString FindIgnoringCase(const QString &folder, const QString &relative);

// The real path of path: the parts of it that exist are kept as they are,
// each missing one is found ignoring case; "" when one is not there in any
// case.
QString ResolveIgnoringCase(const QString &path);
