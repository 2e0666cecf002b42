#pragma once
// Checked saving and regular-file opening, shared by every reader and writer
// of user files.
//
// SaveFileSafely writes through a QSaveFile and checks every step: that all
// bytes were taken, the flush, the sync to disk and the commit. On any
// failure the temporary file is dropped and the previous file stays exactly
// as it was. (QSaveFile::commit() alone can rename an empty temporary file
// over the old one after a failed buffered write on a full disk.)
//
// OpenRegularFile opens a file for reading only when it is a regular file: a
// named pipe, a device or a folder is refused without blocking.

#include <QByteArray>
#include <QString>
#include <functional>

class QFile;
class QIODevice;

// Why a save or an open failed: the reason alone (without the file's name)
// and the system's error number (0 when there is none).
struct TFileFailure {
    QString Reason;
    int SystemError = 0;
};

// Writes data to fileName atomically. Returns an empty string on success,
// otherwise a message naming the file and the system's reason.
QString SaveFileSafely(const QString &fileName, const QByteArray &data, TFileFailure *failure = nullptr);

// As above, with the contents produced by write on the open device. write
// returns false (or throws) to abandon the save; the reason and the system's
// error number of a failure also go to failure, when given.
QString SaveFileSafely(const QString &fileName, const std::function<bool(QIODevice &)> &write,
                       TFileFailure *failure = nullptr);

// As above, but when the temporary file cannot be made beside fileName (its
// folder is not writable while the file itself is), writes the file in place
// instead. Only for files that are not the user's work (an installed
// library): a failed direct write can leave the file incomplete.
QString SaveFileDirectFallback(const QString &fileName, const std::function<bool(QIODevice &)> &write);

// Makes the finished file source (in the same folder) the file target in one
// step, replacing target when it exists, and syncs the folder. Returns an
// empty string on success, otherwise a message naming target and the
// reason; source and target are then as they were.
QString ReplaceFileWith(const QString &source, const QString &target);

// No size limit for OpenRegularFile.
constexpr qint64 AnyFileSize = -1;

// Opens path read-only into file when it is a regular file of at most maxSize
// bytes (AnyFileSize: any). Never blocks on a pipe. Returns an empty string
// on success, otherwise a message naming the file and the reason; file is
// then closed.
QString OpenRegularFile(const QString &path, QFile &file, qint64 maxSize = AnyFileSize,
                        TFileFailure *failure = nullptr);

// True when path names a regular file (following links) that a reader may
// open; pipes, devices, sockets and folders are not.
bool IsRegularFile(const QString &path);

// Reads a whole regular file of at most maxSize bytes into data. Returns an
// empty string on success, otherwise the reason (naming the file).
QString ReadRegularFile(const QString &path, QByteArray &data, qint64 maxSize);

// The path as shown to the user in messages.
QString ShownFileName(const QString &path);
