#pragma once
// Folder test, trailing separator, file listing and numbered file names.

#include <QString>
#include <QStringList>

// True when the path exists and is a folder.
bool DirExists(const QString &path);
// The path with "/" appended, unless it is empty or already ends with "/".
QString AddTrailingBackslash(const QString &path);
// Appends the bare names of the folder's entries (files and folders) that
// match mask ("*" when empty) to list; False when the folder does not exist.
// The list is not cleared first.
bool ListFiles(const QString &folder, const QString &mask, QStringList &list);
// The first free name prefix + "001." + ext, "002", … among the folder's
// files, compared without regard to case. Only computes the name.
QString UniqueFileName(const QString &folder, const QString &prefix, const QString &ext);
// A file name read from a stored file, reduced to a bare name: no folder,
// no drive, never "." or "..". Empty when nothing usable is left.
QString BareFileName(const QString &name);
// Finds a shipped file below folder, ignoring the case of every path
// component of relative ("HTML/images/splash.png"). Returns the real path,
// or folder + relative when nothing matches.
QString FindShippedFile(const QString &folder, const QString &relative);

class QByteArray;
class QDateTime;
class QFile;
class QIODevice;
#include <functional>

// Saves a user file atomically through the shared checked helper; throws
// EWriteError naming the file and the reason on any failure, leaving the
// previous file untouched.
void SaveUserFile(const QString &fileName, const QByteArray &data);
// The same for a file whose readers take at most maxSize bytes: larger data
// is refused before anything is written (EWriteError saying so), so a file
// saved can always be opened again.
void SaveUserFile(const QString &fileName, const QByteArray &data, qint64 maxSize);
void SaveUserFile(const QString &fileName, const std::function<void(QIODevice &)> &write);
// What a file was when a window read or saved it: replaced, rewritten or
// touched since, it compares unequal.
struct TFileStamp {
    QString Path;       // absolute; empty: no file known
    bool Exists = false;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    quint64 Device = 0, Inode = 0;
    bool SameFileState(const TFileStamp &other) const
    {
        return Exists == other.Exists && Size == other.Size && ModifiedNs == other.ModifiedNs &&
               Device == other.Device && Inode == other.Inode;
    }
};
TFileStamp StampOfFile(const QString &fileName);
// True when fileName is the file of known and it exists now but is no
// longer as known says: another window or program wrote it since.
bool ChangedSince(const QString &fileName, const TFileStamp &known);

// The name a file that could not be read is kept under beside itself:
// "<name> damaged <yyyy-MM-dd hhmmss>.<extension>".
QString DamagedBackupName(const QString &fileName, const QDateTime &when);
// Moves a file that could not be read aside, to DamagedBackupName for now
// (with " (2)", " (3)", ... added while that name is taken), so that
// nothing of it is lost when a new file takes its place. The name it is kept
// under, or empty when it could not be moved (it is then where it was);
// *tried gets the name in either case.
QString KeepDamagedFileAside(const QString &fileName, QString *tried = nullptr);

// Opens a file for reading when it is a regular file of at most maxSize
// bytes (-1: any); throws EReadError naming the file and the reason.
void OpenUserFile(const QString &fileName, QFile &file, qint64 maxSize = -1);

class QImage;
class QSize;
struct TPictureFailure;

// A picture file the user chose, loaded as LoadPicture and LoadPictureScaled
// load it; on failure *error says first what happened in the user's words
// (the picture is too large, and how large one may be; it cannot be read),
// then the file, then the detail.
QImage LoadUserPicture(const QString &fileName, QString *error);
QImage LoadUserPictureScaled(const QString &fileName, const QSize &size, QString *error);
// That text, for a failure of LoadPicture or LoadPictureScaled.
QString PictureErrorText(const QString &fileName, const TPictureFailure &failure);
