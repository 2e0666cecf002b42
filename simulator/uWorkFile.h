#pragma once
// The simulator's work file (.kv4): its version, every mat with its command
// lists and current activity, the current mat and the robot's shell.
//
//   int32 version      3647 when written; 3645, 3646 and 3647 are read
//   int32 count        then that many mat records (ActivityIndex kept)
//   int32 current mat
//   byte  default shell 1 = default colours; 0 = one shell record follows

#include "common/model/uKVCommands.h"

#include <functional>

class QIODevice;

inline constexpr int32_t WorkFileWriteVersion = 3647;

// The mat-record version of a work-file version (3645 -> 27900,
// 3646 -> 27902, 3647 -> 27903); -1 for any other number.
int32_t WorkFileRecordVersion(int32_t workFileVersion);

struct TWorkFile {
    TMatList Mats;
    int32_t CurrentMatId = -1;
    bool DefaultShell = true;
};

// Reads a whole work file into new objects. readShell reads the shell record
// when the default-shell byte is 0. A version other than the three raises
// EBadFile("Not a valid file") before anything else is read; a file that ends
// early or holds an impossible count or length raises EReadError.
TWorkFile ReadWorkFile(QIODevice &device, const std::function<void(QIODevice &)> &readShell);
TWorkFile ReadWorkFileFromFile(const QString &fileName, const std::function<void(QIODevice &)> &readShell);

// Writes version 3647 and the rest; writeShell writes the shell record when
// defaultShell is false.
void WriteWorkFile(QIODevice &device, const TMatList &mats, int32_t currentMatId, bool defaultShell,
                   const std::function<void(QIODevice &)> &writeShell);
// The same to a file, atomically: a failed save leaves the previous file as
// it was and raises EWriteError naming the file.
void WriteWorkFileToFile(const QString &fileName, const TMatList &mats, int32_t currentMatId, bool defaultShell,
                         const std::function<void(QIODevice &)> &writeShell);

// Removes commands whose code is not one of the five (0..4) from the mat's
// own list and from every activity's list; returns how many were removed.
// A run never meets a command it cannot finish.
int RemoveUnknownCommands(TKVMat &mat);
int RemoveUnknownCommands(TMatList &mats);
