/*
 * Finds files and folders by name while ignoring case, one path component at a time.
 * FindEntryIgnoringCase tries the exact name first and lists the folder only when that misses.
 * FindIgnoringCase walks a relative path down from a base folder through it. ResolveIgnoringCase
 * recurses up to the deepest ancestor that exists, then comes back down through
 * FindEntryIgnoringCase.
 */
#include "platform/base/kivo_shippedfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString FindEntryIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (dir.exists(name))
        return dir.filePath(name);
    // Hidden entries are listed too, so names starting with a dot can match. When two entries
    // differ only in case, the first one listed is returned.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

QString FindIgnoringCase(const QString &folder, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = folder.isEmpty() ? QStringLiteral(".") : folder;
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return QString(); // a search never leaves the folder
        current = FindEntryIgnoringCase(current, part);
        if (current.isEmpty())
            return QString();
    }
    return current;
}

QString ResolveIgnoringCase(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString parent = info.path();
    // A root's path() is the root itself, so the recursion stops here. For "/Data/Kivo.3ds" with
    // only "/data/kivo.3ds" on disk, "/" exists, then "data" and "kivo.3ds" are each found
    // ignoring case.
    if (parent == path)
        return QString();
    const QString resolved = ResolveIgnoringCase(parent);
    return resolved.isEmpty() ? QString() : FindEntryIgnoringCase(resolved, info.fileName());
}
