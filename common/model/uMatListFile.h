#pragma once
// Mat-list files (.kvm): a version, a count and that many mat records.
// Written in version 27903 with every ActivityIndex stored as -1; read in
// versions 27900 to 27903.

#include "common/model/uKVCommands.h"

class QIODevice;

// Reads a whole mat list from the device and returns the new mats.
// A version other than 27900..27903 raises EBadFile(badFileMessage) before
// anything else is read ("Not a valid file" in the simulator, "Not a valid
// Kivo mat file" in the editor); a file that ends early or holds an
// impossible count or length raises EReadError. Nothing the caller holds is
// touched: the mats are new.
TMatList ReadMatList(QIODevice &device, const QString &badFileMessage);

// The largest mat list or work file a reader takes; anything larger is
// reported, not read, and never written: a save that would pass it is
// refused and the file as it was is kept. Far beyond any list of mats a
// user makes, and still well within the memory of the computers the
// programs run on.
constexpr qint64 MaxMatListFileBytes = qint64(1024) * 1024 * 1024;

// The same for a file. A file that cannot be opened, is not a regular file or
// is larger than MaxMatListFileBytes raises EReadError naming it.
TMatList ReadMatListFile(const QString &fileName, const QString &badFileMessage);

// Fills mats with the file's mats only when the whole file was read;
// otherwise raises as ReadMatListFile and leaves mats as it was.
void ReadMatListFile(const QString &fileName, const QString &badFileMessage, TMatList &mats);

// Writes version 27903, the count and each mat (KeepCurrent False).
void WriteMatList(QIODevice &device, const TMatList &mats);

// Writes the file atomically: a failed save leaves the previous file as it
// was. Raises EWriteError naming the file when it cannot be written.
void WriteMatListFile(const QString &fileName, const TMatList &mats);
