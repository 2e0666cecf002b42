#pragma once
// The activity dialogs: the mat picture with its grid, where clicks make
// squares targets, the list of the targets in their stored order, the
// activity's type, instructions, start square and heading, sum answer and
// spoken instructions.
//
// TEditActivityFrm edits an activity the mat holds, TNewTaskFrm makes a new
// one; both share TActivityDlg. The edit dialog works on the mat's own
// activity: the start square, the heading, the audio and the sum answer are
// written into it as soon as they are set, and Cancel leaves them so; the
// text, the axes, the type and the target squares are written by Apply
// (modal result 1). The new dialog works on a scratch activity, which Apply
// lets BuildActivity copy into a new activity of the mat; Cancel leaves the
// mat as it was.

#include "common/model/uKVCommands.h"
#include "common/dialogs/uPictureDlg.h"
#include "common/dialogs/uSquarePicture.h"

#include <QImage>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class TImageView;
class TMediaPlayer;
class TPaintLayer;

class TActivityDlg : public TPictureDlg {
    Q_OBJECT
public:
    ~TActivityDlg() override;

    // The row text of a target list row: "Visit square ", "Avoid square " or
    // "Pause on square " and the square's name ("A1" the bottom-left square),
    // '' for any other action.
    static QString RowText(TSquareAction action, int col, int row);
    // The stored type of the checked type item.
    TActivityType CheckedType() const;
    // The instructions typed in, each line break as stored files hold it
    // (CR LF).
    QString MemoText() const;

    // True when the dialog can be shown: its mat picture was read and laid out.
    bool IsUsable() const { return m_usable; }
    // Why it cannot ('' when it can).
    QString LoadError() const { return m_loadError; }

    // Controls.
    QFrame *Panel = nullptr;
    TImageView *Pic = nullptr;
    TPaintBox *XPic = nullptr, *YPic = nullptr;
    QPlainTextEdit *memo = nullptr;
    QLabel *SpTBXLabel1 = nullptr, *SpTBXLabelItem1 = nullptr;
    QListWidget *TaskLB = nullptr;
    QToolBar *ToolBar = nullptr, *ListToolBar = nullptr;
    QSplitter *Splitter = nullptr;
    QAction *UpBtn = nullptr, *DnBtn = nullptr;
    QToolButton *ApplyBtn = nullptr; // CancelBtn is the base's
    QToolButton *Task1 = nullptr;
    QMenu *Task1Menu = nullptr;
    QActionGroup *TypeGroup = nullptr;
    QAction *Random1 = nullptr, *Sequence1 = nullptr, *NumberSum1 = nullptr, *Spelling1 = nullptr;
    QAction *SumTotal = nullptr, *RotateCW = nullptr, *RotateACW = nullptr, *HelpBtn = nullptr;
    QCheckBox *HomeChk = nullptr, *AxesChk = nullptr;
    QToolButton *Sound1 = nullptr;
    QMenu *Sound1Menu = nullptr;
    QAction *AddSoundFile = nullptr, *RecordSoundFile = nullptr, *PlaySound = nullptr, *DeleteAudio = nullptr;

    // State.
    // The activity worked on: the mat's own in the edit dialog, the scratch
    // one in the new dialog.
    TActivity *Activity() const { return m_activity; }
    TKVMat *Mat() const { return m_mat; }
    const TSquareArray &SquareTable() const { return m_squares; }
    TMediaPlayer *MediaPlayer = nullptr;
    void SetMatKind(TMatKind kind);
    TMatKind MatKind() const { return m_matKind; }
    // The audio folder of the mat's kind, ending with "/".
    QString AudioFolder() const;
    // Where the robot is drawn in Pic (empty when it is not).
    QRect RobotRect() const { return m_robotRect; }
    // The entry index each row of TaskLB carries.
    int RowSquare(int row) const;
    int SquareAt(int x, int y) const { return SquareAtPoint(m_squares, x, y); }

    // Event handlers.
    void PicMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void UpdateListButtons();
    void UpBtnClick(QAction *sender);
    void TypeItemClick();
    void SumTotalClick();
    void RotateClick(QAction *sender);
    void Sound1Popup();
    void AddSoundFileClick();
    void RecordSoundFileClick();
    void PlaySoundClick();
    void DeleteAudioClick();
    void HelpBtnClick();
    void CancelBtnClick();
    virtual void ApplyBtnClick() = 0;

    void reject() override { CancelBtnClick(); }

protected:
    TActivityDlg(QWidget *owner, const QImage &robotPicture, bool newActivity);
    void showEvent(QShowEvent *e) override;
    void done(int result) override;

    // Loads and lays out the mat's picture and builds the table: True when
    // the dialog can be used.
    bool SetUpPicture(const QString &picturePath);
    void LoadActivitySquares();
    void FillTargetList();
    // The activity's squares from the rows, in row order.
    void BuildSquares(TActivity &target) const;
    void SetCheckedType(TActivityType type);

    TKVMat *m_mat = nullptr;
    // The activity worked on, and the dialog's own one (the new dialog's,
    // or the edit dialog's stand-in while it has no activity to edit).
    TActivity *m_activity = nullptr;
    std::unique_ptr<TActivity> m_scratch;
    QString m_loadError;

private:
    // The controls, made by concern: the toolbar (with the type and sound
    // menus), the picture panel, the instructions and targets, then what
    // they call.
    void CreateControls();
    void CreateToolBar(const QString &form);
    void CreateTypeMenu();
    void CreateSoundMenu(const QString &form);
    void CreatePicturePanel();
    void CreateInstructionsAndTargets(const QString &form);
    void ConnectControls();
    void SetTexts();
    void PaintGridLayer(QImage &buffer);
    void PaintRobotLayer(QImage &buffer);
    void RefreshTargetList();
    void AddSpellingRow(int square);
    void RemoveSpellingRows(int square);
    void AppendRow(int square);
    int FirstRowOf(int square) const;
    void SelectLastRow();
    void OpenSquareProps(int square);
    // The activity's start square, found and set on the mat's grid (which
    // the picture shows), whatever grid the activity's own record names.
    void HomeSquare(int &col, int &row) const;
    void SetHomeSquare(int square);

    bool m_new;
    QImage m_robot;
    TSquareArray m_squares;
    TPaintLayer *m_gridLayer = nullptr;
    TPaintLayer *m_robotLayer = nullptr;
    QRect m_robotRect;
    TMatKind m_matKind = mkBuiltIn;
    bool m_usable = false;
};

class TEditActivityFrm : public TActivityDlg {
    Q_OBJECT
public:
    // For the mat's activity of that index. robotPicture: the robot seen
    // from above, facing up.
    TEditActivityFrm(QWidget *owner, int activityIndex, TKVMat *mat, const QImage &robotPicture);

    // Writes what the dialog holds into the activity: text, axes, type and
    // target squares.
    void ApplyToActivity();
    void ApplyBtnClick() override;
};

class TNewTaskFrm : public TActivityDlg {
    Q_OBJECT
public:
    explicit TNewTaskFrm(QWidget *owner, const QImage &robotPicture = QImage());
    // The mat and its picture; False (reported by LoadError) when the
    // picture cannot be shown.
    bool SetupForMat(const QString &picturePath, TKVMat *mat);
    // The new activity, added to the mat (after Apply).
    TActivity *BuildActivity(TKVMat *mat);
    void ApplyBtnClick() override;
};
