#pragma once
// The recording dialog: records spoken instructions from a microphone into
// a ".wma" file in a given folder and plays the result back before the
// user takes it.
//
// The caller creates it for the folder, hands it its media player, shows it
// modally and, on Apply (modal result 1), keeps the file-name part of
// OutputFile. Creation throws TRecorderError when the recorder cannot be
// set up; no dialog is shown then.

#include "platform/recorder/kivo_recorder.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;
class TMediaPlayer;

class TSoundFrm : public QDialog {
    Q_OBJECT
public:
    // Folder: where the recorded file is written.
    TSoundFrm(QWidget *owner, const QString &folder);
    ~TSoundFrm() override;

    // Keeps the player and routes its end-of-play notification here.
    void SetMediaPlayer(TMediaPlayer *player);

    QToolBar *ToolBar = nullptr;
    QToolButton *Btn1 = nullptr, *Btn2 = nullptr, *Btn3 = nullptr, *btnApply = nullptr, *btnCancel = nullptr;
    QWidget *pnlOutputFile = nullptr, *pnlRecord = nullptr, *pnlPlayback = nullptr;
    QPushButton *btnFileName = nullptr;
    QLabel *lbFilename = nullptr;
    QLabel *lbVolume = nullptr, *lbSource = nullptr, *lbMixer = nullptr;
    QSlider *tbVolume = nullptr;
    QComboBox *DeviceCB = nullptr, *MixerCB = nullptr;
    QPushButton *btnRecord = nullptr, *btnPause = nullptr, *btnStop = nullptr;
    QGroupBox *LevelsGB = nullptr;
    QProgressBar *pbLeft = nullptr, *pbRight = nullptr;
    QPushButton *btnPlayBack = nullptr, *btnPlayPause = nullptr, *btnPlayStop = nullptr;
    QTimer *Timer1 = nullptr;

    // 0 no output file; 1 file chosen, not recording; 2 recording (also
    // paused); 3 recording again after Resume.
    uint8_t RecordState = 0;
    // Full path of the output file; empty until one is chosen.
    QString OutputFile;
    // Bit 1 playing, bit 2 paused; 0 idle.
    uint8_t PlayState = 0;
    // The caller's folder, ending with "/".
    QString Folder;

    // A level 0 to 32768 as a meter position 0 to 100 (rounded to the
    // nearest, a tie to the even one).
    static int LevelPercent(int level);
    // The page of the tag (0 output, 1 record, 2 play back).
    void ShowPage(int tag);
    int Page() const { return m_page; }
    void UpdatePageButtons();
    void UpdateRecordButtons();
    // Takes a path chosen in the save dialog: the file is always its name,
    // with ".wma", in Folder.
    void SetOutputName(const QString &chosenPath);

    void btnFileNameClick();
    void btnRecordClick();
    void btnPauseClick();
    void btnStopClick();
    void Timer1Timer();
    void btnPlayBackClick();
    void btnPlayPauseClick();
    void btnPlayStopClick();
    void PlayerNotify();
    TAudioRecorder *Recorder() const { return m_recorder.get(); }
    // The file a take is recorded into: hidden, in Folder. It replaces
    // OutputFile only on Apply; Cancel (and any other close) deletes it, so
    // the file that was there stays as it was.
    QString TakeFile() const { return m_take; }
    // The file Play back plays: the take when there is one, else OutputFile.
    QString PlayFile() const;

    // Escape and the window's close button: Cancel.
    void reject() override;

protected:
    void done(int result) override;

private:
    // The constructor's parts: the three pages, the toolbar under them, and
    // the recorder with its devices.
    void CreateOutputFilePage();
    void CreateRecordPage();
    void CreatePlaybackPage();
    void CreateToolBar();
    void OpenRecorder();
    void FillLines();
    void SetPlayButtons(bool playing);
    // Reports a failed recorder call; the recording is ended and the
    // dialog is back in state 1.
    void RecorderFailed(const std::exception &e);
    void CleanUp();
    // Makes the take the output file; false (reported) when it cannot.
    bool KeepTake();
    void DropTake();
    bool HasTake() const;
    QString RecorderText(const std::exception &e) const;

    std::unique_ptr<TAudioRecorder> m_recorder;
    TMediaPlayer *m_player = nullptr;
    std::function<void()> m_previousOnEnd;
    int m_page = 0;
    bool m_cleanedUp = false;
    QString m_take;
};

// The file a dialog of this program records a take into, in folder (ending
// with "/"): ".kivo take <pid>-<key>.wma", pid the recording process and key
// the dialog's own, in lowercase hexadecimal.
QString TakeFileName(const QString &folder, qint64 pid, quintptr key);
// Deletes the take files in folder that no recording dialog owns any more:
// those of a process that no longer runs (a program that crashed), and
// those of this process that none of its open dialogs records into. Only
// regular files of exactly that name are deleted; a take of a program
// running at once stays.
void RemoveStaleTakes(const QString &folder);

// Records an instruction into folder: shows the dialog and returns the file
// name (without folder) of the recording the user applied, or '' when the
// dialog was cancelled or could not be created (the error is shown).
QString RecordInstructions(QWidget *owner, const QString &folder, TMediaPlayer *player);
