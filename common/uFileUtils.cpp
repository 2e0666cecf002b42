/*
 * File helpers shared by both programs: folder checks and listings, numbered free file names, bare
 * names taken from paths, case-insensitive lookup of shipped files, and saving or opening user
 * files. The save and open routines turn the error text of SaveFileSafely and OpenRegularFile into
 * EWriteError and EReadError throws, so callers see failures only as exceptions. StampOfFile and
 * ChangedSince record a file's size, modification time and identity, so a later check can tell
 * whether the file was changed.
 */
#include "uFileUtils.h"

#include "kv_StrConstants.h"

#include "system/kivo_shippedfiles.h"
#include "uKVStream.h"
#include "system/kivo_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

bool DirExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

QString AddTrailingBackslash(const QString &path)
{
    // An empty path stays empty rather than becoming the root.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool ListFiles(const QString &folder, const QString &mask, QStringList &list)
{
    if (!DirExists(folder))
        return false;
    QDir dir(folder);
    // Both "*.*" and an empty mask become "*", so names without a dot are listed too. Names are
    // appended to list in name order and do not replace its contents.
    const QStringList filters{mask.isEmpty() || mask == QLatin1String("*.*") ? QStringLiteral("*") : mask};
    const QStringList names = dir.entryList(filters, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    list.append(names);
    return true;
}

QString UniqueFileName(const QString &folder, const QString &prefix, const QString &ext)
{
    const QString suffix = QLatin1Char('.') + ext;
    // Numbers are padded to at least three digits: prefix "mat" and ext "jpg" give mat001.jpg,
    // mat002.jpg and so on, and from 1000 on they get four digits. Existing names are compared
    // ignoring case.
    auto nameFor = [&](int n) { return prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + suffix; };
    if (!DirExists(folder))
        return nameFor(1);
    QStringList found;
    QDir dir(folder);
    found = dir.entryList({QStringLiteral("*") + suffix}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QSet<QString> taken;
    for (const QString &f : found)
        taken.insert(f.toLower());
    for (int n = 1;; ++n) {
        const QString candidate = nameFor(n);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

QString BareFileName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        s = s.mid(slash + 1);
    const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        s = s.mid(colon + 1);
    // Both separators count, and anything up to a drive colon is dropped: "C:\pics\a.jpg" and
    // "C:a.jpg" both give "a.jpg". A name of . or .. gives an empty string.
    if (s == QLatin1String(".") || s == QLatin1String(".."))
        return QString();
    return s;
}

QString FindShippedFile(const QString &folder, const QString &relative)
{
    const QString found = FindIgnoringCase(folder, relative);
    if (!found.isEmpty())
        return found;
    // With no case-insensitive match the path is still built, with forward slashes, so the caller
    // can test whether it exists.
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return AddTrailingBackslash(folder) + rel;
}

void SaveUserFile(const QString &fileName, const QByteArray &data)
{
    const QString error = SaveFileSafely(fileName, data);
    if (!error.isEmpty())
        throw EWriteError(error);
}

TFileStamp StampOfFile(const QString &fileName)
{
    TFileStamp stamp;
    if (fileName.isEmpty())
        return stamp;
    // The absolute path is kept even when stat fails, which leaves Exists false.
    stamp.Path = QFileInfo(fileName).absoluteFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Size = st.st_size;
    // The modification time in nanoseconds: seconds times 10^9 plus the nanosecond part.
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    return stamp;
}

bool ChangedSince(const QString &fileName, const TFileStamp &known)
{
    // A stamp of no file, or of another path, never reports a change, and neither does a file that
    // has since disappeared.
    if (known.Path.isEmpty() || !known.Exists || QFileInfo(fileName).absoluteFilePath() != known.Path)
        return false;
    const TFileStamp now = StampOfFile(fileName);
    return now.Exists && !now.SameFileState(known);
}

void SaveUserFile(const QString &fileName, const QByteArray &data, qint64 maxSize)
{
    // A negative maxSize means no limit.
    if (maxSize >= 0 && data.size() > maxSize)
        throw EWriteError(rsFileTooLargeToSave.arg(QDir::toNativeSeparators(fileName))
                              .arg(data.size())
                              .arg(maxSize));
    SaveUserFile(fileName, data);
}

void SaveUserFile(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    // The wrapper always reports success, so the callback must signal its own failures by
    // throwing.
    const QString error = SaveFileSafely(fileName, [&write](QIODevice &device) {
        write(device);
        return true;
    });
    if (!error.isEmpty())
        throw EWriteError(error);
}

void OpenUserFile(const QString &fileName, QFile &file, qint64 maxSize)
{
    const QString error = OpenRegularFile(fileName, file, maxSize);
    if (!error.isEmpty())
        throw EReadError(error);
}
