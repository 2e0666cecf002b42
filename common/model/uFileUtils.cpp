/*
 * Wraps file-system chores for user and shipped files: folder tests, listing and numbering names,
 * reducing stored names to bare names, saving with user-facing errors, spotting changes through
 * stat stamps, moving unreadable files aside, and loading pictures with readable failure text. The
 * save functions call SaveFileSafely and turn its TFileFailure into an EWriteError. That error's
 * headline depends on whether the file existed before the attempt and whether the system error
 * means there was no room. Opening and picture loading likewise turn failure records into
 * EReadError text that names the file.
 */
#include "common/model/uFileUtils.h"

#include "common/strings/kv_StrConstants.h"

#include "platform/base/kivo_shippedfiles.h"
#include "common/model/uKVStream.h"
#include "platform/files/kivo_files.h"
#include "platform/base/kivo_resample.h"

#include "common/strings/kv_StrConstants.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QImage>
#include <cerrno>
#include <cmath>
#include <optional>

#include <sys/stat.h>

bool DirExists(const QString &path)
{
    // An empty path is answered false without asking the file system.
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

QString AddTrailingBackslash(const QString &path)
{
    // Only '/' is appended, and an empty path stays empty, so "" never becomes the root "/".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool ListFiles(const QString &folder, const QString &mask, QStringList &list)
{
    if (!DirExists(folder))
        return false;
    QDir dir(folder);
    // "*.*" is widened to "*" so that names with no dot at all, folders included, are listed as
    // well.
    const QStringList filters{mask.isEmpty() || mask == QLatin1String("*.*") ? QStringLiteral("*") : mask};
    // Hidden and system entries are included, "." and ".." are left out, and names come back
    // sorted by name.
    const QStringList names = dir.entryList(filters, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    list.append(names);
    return true;
}

QString UniqueFileName(const QString &folder, const QString &prefix, const QString &ext)
{
    const QString suffix = QLatin1Char('.') + ext;
    // Numbers are zero-padded to at least three digits: prefix "mat", ext "kvm" and n = 7 give
    // "mat007.kvm"; n = 1000 gives "mat1000.kvm".
    auto nameFor = [&](int n) { return prefix + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + suffix; };
    if (!DirExists(folder))
        return nameFor(1);
    QStringList found;
    QDir dir(folder);
    found = dir.entryList({QStringLiteral("*") + suffix}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QSet<QString> taken;
    // Names are compared in lower case, so with MAT001.KVM and mat002.kvm present the loop below
    // yields mat003.kvm.
    for (const QString &f : found)
        taken.insert(f.toLower());
    // The set of taken names is finite, so the first number missing from it always ends the loop.
    for (int n = 1;; ++n) {
        const QString candidate = nameFor(n);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

QString BareFileName(const QString &name)
{
    QString s = name;
    // Backslashes become '/' first so that Windows-style stored names are cut as well:
    // C:\mats\a.kvm becomes C:/mats/a.kvm, then a.kvm.
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = s.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        s = s.mid(slash + 1);
    // A drive prefix with no separator, as in "C:a.kvm", is cut at the last colon.
    const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        s = s.mid(colon + 1);
    // A name left as "." or ".." would denote a folder, so it yields empty, as "dir/.." does.
    if (s == QLatin1String(".") || s == QLatin1String(".."))
        return QString();
    return s;
}

QString FindShippedFile(const QString &folder, const QString &relative)
{
    const QString found = FindIgnoringCase(folder, relative);
    if (!found.isEmpty())
        return found;
    // With no case-insensitive match, the fallback path still uses '/' throughout, so a relative
    // name with backslashes becomes a usable path.
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return AddTrailingBackslash(folder) + rel;
}

namespace {

// A full disk, or no room for a file this large.
bool NoRoom(int systemError)
{
    // ENOSPC is a full disk, EDQUOT an exhausted quota, and EFBIG a file beyond the allowed size.
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}

// Whether a save is about to replace a file: a failed save of one leaves it
// as it was, of a new one writes nothing at all.
bool FileIsThere(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() || info.isSymLink();
}

[[noreturn]] void ThrowSaveFailure(const QString &fileName, const TFileFailure &failure, bool existed)
{
    // Four headlines are possible: replace or new, each with or without the disk-full wording.
    const bool full = NoRoom(failure.SystemError);
    const QString &headline = existed ? (full ? rsDiskFullFileNotSaved : rsFileNotSaved)
                                      : (full ? rsDiskFullNewFileNotSaved : rsNewFileNotSaved);
    EWriteError error(headline, failure.Reason);
    error.SetFile(fileName);
    throw error;
}

} // namespace

void SaveUserFile(const QString &fileName, const QByteArray &data)
{
    // Checked before saving, because afterwards the answer could no longer tell a replaced file
    // from a new one.
    const bool existed = FileIsThere(fileName);
    TFileFailure failure;
    // A non-empty result means failure, with failure filled in with the reason and the system
    // error.
    if (!SaveFileSafely(fileName, data, &failure).isEmpty())
        ThrowSaveFailure(fileName, failure, existed);
}

TFileStamp StampOfFile(const QString &fileName)
{
    TFileStamp stamp;
    if (fileName.isEmpty())
        return stamp;
    // Path is set before stat, so a file that is missing still yields its path, with Exists false.
    stamp.Path = QFileInfo(fileName).absoluteFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Size = st.st_size;
    // Seconds and nanoseconds are joined into one count: 12 s and 500000000 ns give 12500000000.
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    return stamp;
}

bool ChangedSince(const QString &fileName, const TFileStamp &known)
{
    // False when nothing is known, when the file was known not to exist, or when fileName resolves
    // to a different path.
    if (known.Path.isEmpty() || !known.Exists || QFileInfo(fileName).absoluteFilePath() != known.Path)
        return false;
    const TFileStamp now = StampOfFile(fileName);
    // A file that is gone now also gives false; only a present file that differs in size, time,
    // device or inode counts as changed.
    return now.Exists && !now.SameFileState(known);
}

void SaveUserFile(const QString &fileName, const QByteArray &data, qint64 maxSize)
{
    // A negative maxSize means no limit; 5000 bytes against 4096 throws, with both numbers in the
    // message, before anything is written.
    if (maxSize >= 0 && data.size() > maxSize) {
        EWriteError tooLarge(rsFileTooLargeToSave.arg(data.size()).arg(maxSize));
        tooLarge.SetFile(fileName);
        throw tooLarge;
    }
    SaveUserFile(fileName, data);
}

void SaveUserFile(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    // An error of the writer itself keeps its own words and detail.
    const bool existed = FileIsThere(fileName);
    // Only EKivoError is caught; it is kept here, and the writer reports false so that the save is
    // abandoned.
    std::optional<EKivoError> thrown;
    TFileFailure failure;
    const QString error = SaveFileSafely(
        fileName,
        [&](QIODevice &device) {
            try {
                write(device);
            } catch (const EKivoError &e) {
                thrown = e;
                return false;
            }
            return true;
        },
        &failure);
    if (error.isEmpty())
        return;
    // A no-room system error wins over the writer's words, so a full disk always gets the
    // disk-full headline.
    if (thrown && !NoRoom(failure.SystemError)) {
        // The writer's own words: it refused, or says what the device did;
        // of a new file nothing was written.
        const bool plain = thrown->Headline() == rsFileNotSaved;
        // Only the plain headline is swapped for the new-file one; any more specific headline from
        // the writer is kept as it is.
        EWriteError own(plain && !existed ? rsNewFileNotSaved : thrown->Headline(), thrown->Detail());
        own.SetFile(fileName);
        throw own;
    }
    ThrowSaveFailure(fileName, failure, existed);
}

QString DamagedBackupName(const QString &fileName, const QDateTime &when)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(QStringLiteral("%1 damaged %2.%3")
                                   .arg(info.completeBaseName(), when.toString(QStringLiteral("yyyy-MM-dd hhmmss")),
                                        info.suffix()));
}

QString KeepDamagedFileAside(const QString &fileName, QString *tried)
{
    // The time is stamped to the second, so a second attempt within the same second finds this
    // name already taken.
    const QString first = DamagedBackupName(fileName, QDateTime::currentDateTime());
    QString backup = first;
    // Each retry builds on the first name, not the previous one: "a damaged T.kvm" is followed by
    // "a damaged T (2).kvm", then "(3)", never "(2) (3)".
    for (int n = 2; FileIsThere(backup); ++n) {
        const QFileInfo f(first);
        backup = f.dir().filePath(QStringLiteral("%1 (%2).%3").arg(f.completeBaseName()).arg(n).arg(f.suffix()));
    }
    // tried gets the last candidate even when the rename fails, so the caller can name it in an
    // error.
    if (tried)
        *tried = backup;
    return QFile::rename(fileName, backup) ? backup : QString();
}

void OpenUserFile(const QString &fileName, QFile &file, qint64 maxSize)
{
    TFileFailure failure;
    // An empty result means the file is open and checked.
    if (OpenRegularFile(fileName, file, maxSize, &failure).isEmpty())
        return;
    EReadError error(rsFileNotOpened, failure.Reason);
    error.SetFile(fileName);
    throw error;
}

QString PictureErrorText(const QString &fileName, const TPictureFailure &failure)
{
    QString headline = rsPictureNotRead, detail = failure.Reason;
    switch (failure.Kind) {
    case TPictureFailure::TKind::TooLarge: {
        // The allowed side is the square root of the pixel limit, truncated: a limit of 100000000
        // would give 10000 by 10000.
        const int side = int(std::sqrt(double(MaxPicturePixels())));
        headline = rsPictureTooLarge.arg(side).arg(side).arg(failure.Size.width()).arg(failure.Size.height());
        // The headline already carries both sizes, so no separate detail is shown.
        detail.clear();
        break;
    }
    case TPictureFailure::TKind::Open:
        headline = rsFileNotOpened;
        break;
    case TPictureFailure::TKind::None:
    case TPictureFailure::TKind::Unreadable:
        break;
    }
    EReadError error(headline, detail);
    error.SetFile(fileName);
    return error.Message();
}

QImage LoadUserPicture(const QString &fileName, QString *error)
{
    TPictureFailure failure;
    QImage picture = LoadPicture(fileName, nullptr, &failure);
    // error is written only when loading fails and the caller asked for it; on success it is left
    // untouched.
    if (picture.isNull() && error)
        *error = PictureErrorText(fileName, failure);
    return picture;
}

QImage LoadUserPictureScaled(const QString &fileName, const QSize &size, QString *error)
{
    TPictureFailure failure;
    QImage picture = LoadPictureScaled(fileName, size, nullptr, &failure);
    if (picture.isNull() && error)
        *error = PictureErrorText(fileName, failure);
    return picture;
}
