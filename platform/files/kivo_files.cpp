/*
 * Saves files through a QSaveFile, checking each step from the write to the sync of the folder,
 * and opens files for reading only when they are regular files. Both save entry points go to Save,
 * which differs between them only in whether QSaveFile may write in place; the byte-array form
 * wraps its data in a write function. ReplaceFileWith follows the same order as Save's commit:
 * sync the data, rename, then sync the folder. OpenRegularFile opens a raw descriptor first,
 * checks its kind and size with fstat, and only then gives it to the QFile; ReadRegularFile builds
 * on it.
 */
#include "platform/files/kivo_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The device's own reason, or the system's when the device has none (a
// failure Qt does not describe still leaves errno set).
QString DeviceReason(const QFileDevice &file, int err)
{
    // Qt reports "Unknown error" for failures it cannot describe, so that text is passed over and
    // the errno reason is shown instead; when errno is also 0 the reason given is that of EIO.
    if (file.error() != QFileDevice::NoError) {
        const QString text = file.errorString();
        if (!text.isEmpty() && text != QLatin1String("Unknown error"))
            return text;
    }
    return SystemReason(err ? err : EIO);
}

} // namespace

QString ShownFileName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString SaveFileSafely(const QString &fileName, const QByteArray &data, TFileFailure *failure)
{
    return SaveFileSafely(
        fileName,
        [&data](QIODevice &device) {
            // write may take fewer bytes than asked, so the loop goes on from where it stopped; a
            // return of 0 or -1 abandons the save instead of looping for ever.
            qint64 done = 0;
            while (done < data.size()) {
                const qint64 n = device.write(data.constData() + done, data.size() - done);
                if (n <= 0)
                    return false;
                done += n;
            }
            return true;
        },
        failure);
}

namespace {
// Syncs the folder that holds path; 0 on success or where the file system
// cannot sync a folder, else the error.
int SyncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno; // a folder the user may write but not read
    int err = 0;
    // EINVAL, EROFS and ENOTSUP mean the file system cannot sync a folder, and they count as
    // success.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        err = errno;
    ::close(fd);
    return err;
}

QString Save(const QString &fileName, const std::function<bool(QIODevice &)> &write, bool directFallback,
            TFileFailure *failure)
{
    // fail stores the reason and error number in failure when one is given, and builds the
    // message, where %1 takes the shown file name and %2 the reason.
    const auto fail = [&](const QString &what, const QString &reason, int err) {
        if (failure)
            *failure = {reason, err};
        return what.arg(ShownFileName(fileName), reason);
    };
    const QString cannotWrite = QStringLiteral("Cannot write the file %1: %2");
    QSaveFile file(fileName);
    file.setDirectWriteFallback(directFallback);
    // errno is cleared before each step so that a value left by an earlier call is not reported as
    // this step's cause.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int err = errno;
        return fail(QStringLiteral("Cannot create the file %1: %2"), DeviceReason(file, err), err);
    }
    bool written = false;
    QString thrown;
    errno = 0;
    // An exception from write is caught so that the temporary file is still cancelled; its text
    // becomes the reason, and the error number is reported as 0 because errno says nothing about
    // it.
    try {
        written = write(file);
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    int err = errno;
    // A write function that returns true is not enough: an error the device recorded during the
    // writes also abandons the save.
    if (!thrown.isEmpty() || !written || file.error() != QFileDevice::NoError) {
        const QString reason = !thrown.isEmpty() ? thrown : DeviceReason(file, err);
        file.cancelWriting();
        return fail(cannotWrite, reason, thrown.isEmpty() ? err : 0);
    }
    errno = 0;
    // Buffered bytes reach the file only at flush, so a full disk can fail here even after every
    // write call succeeded.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        err = errno;
        const QString reason = DeviceReason(file, err);
        file.cancelWriting();
        return fail(cannotWrite, reason, err);
    }
    // The data must be on the disk before the rename makes it the file.
    const int fd = file.handle();
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        err = errno;
        file.cancelWriting();
        return fail(cannotWrite, SystemReason(err), err);
    }
    errno = 0;
    // commit renames the temporary file over fileName; from this point on, nothing can be
    // cancelled.
    if (!file.commit()) {
        err = errno;
        return fail(QStringLiteral("Cannot save the file %1: %2"), DeviceReason(file, err), err);
    }
    // The rename lives in the folder: only once the folder is on the disk
    // too does the new file survive a power cut.
    err = SyncFolderOf(fileName);
    // The new file already has its name here, yet a failed folder sync is still reported as a
    // failed save.
    if (err != 0)
        return fail(QStringLiteral("Cannot save the file %1: %2"), SystemReason(err), err);
    return QString();
}
} // namespace

QString SaveFileSafely(const QString &fileName, const std::function<bool(QIODevice &)> &write,
                       TFileFailure *failure)
{
    // Without the direct-write fallback, a folder that cannot hold the temporary file makes the
    // save fail instead of writing in place.
    return Save(fileName, write, false, failure);
}

QString SaveFileDirectFallback(const QString &fileName, const std::function<bool(QIODevice &)> &write)
{
    return Save(fileName, write, true, nullptr);
}

QString ReplaceFileWith(const QString &source, const QString &target)
{
    const auto fail = [&](int err) {
        return QStringLiteral("Cannot save the file %1: %2").arg(ShownFileName(target), SystemReason(err));
    };
    // The data first, then the rename, then the folder that records it.
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(errno);
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    ::close(fd);
    // Both paths are in the same folder, so rename replaces target in one step and leaves source
    // and target as they were when it fails.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno);
    if (const int err = SyncFolderOf(target))
        return fail(err);
    return QString();
}

bool IsRegularFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString OpenRegularFile(const QString &path, QFile &file, qint64 maxSize, TFileFailure *failure)
{
    // setFileName has no effect on an open file, so the file is closed first.
    if (file.isOpen())
        file.close();
    file.setFileName(path);
    const auto fail = [&](const QString &reason, int err = 0) {
        if (failure)
            *failure = {reason, err};
        return QStringLiteral("Cannot open the file %1: %2").arg(ShownFileName(path), reason);
    };
    // An empty path is reported as ENOENT, the same as a missing file.
    if (path.isEmpty())
        return fail(SystemReason(ENOENT), ENOENT);
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for
    // a writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        return fail(SystemReason(err), err);
    }
    struct stat st {};
    // fstat checks the very file that was opened, which a stat by path could not guarantee if the
    // path changed between the calls.
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(SystemReason(err), err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder, not a file")
                                        : QStringLiteral("it is not a regular file"));
    }
    if (maxSize >= 0 && st.st_size > maxSize) {
        ::close(fd);
        return fail(QStringLiteral("the file is too large (%1 bytes, at most %2)").arg(st.st_size).arg(maxSize));
    }
    // O_NONBLOCK is cleared again so that later reads of the regular file behave as usual; if
    // F_GETFL fails, the flag stays set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // AutoCloseHandle gives the descriptor to the QFile, which closes it with the file; when open
    // fails, the descriptor is closed here instead.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return QString();
}

QString ReadRegularFile(const QString &path, QByteArray &data, qint64 maxSize)
{
    QFile file;
    const QString error = OpenRegularFile(path, file, maxSize);
    if (!error.isEmpty())
        return error;
    qint64 want = file.size() + 1; // one more, to see a file that grew past its limit
    if (maxSize >= 0)
        want = std::min(want, maxSize + 1);
    QByteArray bytes = file.read(want);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read the file %1: %2").arg(ShownFileName(path), file.errorString());
    // For a file of 50 bytes at open and maxSize 50, want is min(51, 51) = 51; if the file has
    // grown since the open, 51 bytes come back and 51 > 50 refuses it.
    if (maxSize >= 0 && bytes.size() > maxSize)
        return QStringLiteral("Cannot open the file %1: the file is too large (at most %2 bytes)")
            .arg(ShownFileName(path))
            .arg(maxSize);
    data = std::move(bytes);
    return QString();
}
