#pragma once
// Spoken instructions of mats and activities: choosing a sound file, taking
// it into the audio folder of the mat's kind, playing it.

#include <QString>
#include <functional>

class QWidget;
class TMediaPlayer;

// The open dialog for sound files ("Sound file(*.mp3, *.wma)"); returns the
// chosen path, '' when cancelled. Tests replace it.
extern std::function<QString(QWidget *parent)> ChooseSoundFile;

// Takes the chosen file as the audio kept in folder: unless it is that
// folder's own file already (canonical paths compared exactly), it is copied
// there, after asking when a file of that name is there. True with the bare
// name to store; False when the user declined or the copy failed (the
// failure is reported and nothing was changed).
bool TakeSoundFile(QWidget *parent, const QString &chosen, const QString &folder, QString &name);

// Closes the player, gives it the file and starts it, when path names an
// existing file. False (and nothing done) otherwise.
bool PlayAudioFile(TMediaPlayer *player, const QString &path);
// True when path names an existing regular file.
bool AudioFileExists(const QString &path);
