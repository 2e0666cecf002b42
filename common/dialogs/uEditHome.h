#pragma once
// The home-square dialog: the mat picture with its grid, the target squares
// of an activity and the robot on the start square. A click on a square moves
// the robot there, the two rotate buttons turn it, OK writes the start square
// and heading back to the mat or activity.
//
// The dialog works on a scratch activity and changes the mat or activity only
// in ApplyBtnClick.

#include "platform/bitmap/kivo_imageview.h"
#include "common/model/uKVCommands.h"
#include "common/dialogs/uPictureDlg.h"
#include "common/dialogs/uSquarePicture.h"

#include <QImage>
#include <QSize>

#include <memory>

class QFrame;
class QToolButton;

class TEditHomeFrm : public TPictureDlg {
    Q_OBJECT
public:
    // For the mat's own start square (activityIndex -1) or for the mat's
    // activity at that index. robotPicture is the robot seen from above,
    // facing up (item 0 of the data module's bitmap list); it is copied.
    TEditHomeFrm(QWidget *owner, TKVMat *mat, int activityIndex, const QImage &robotPicture,
                 TBuild build = TBuild::Simulator);
    ~TEditHomeFrm() override;

    // Shows the dialog modally (through the scriptable layer) and returns 1
    // for OK, 2 for Cancel. A mat without a grid, or an activity index that
    // names no activity, gives 2 without showing anything; a mat picture that
    // cannot be read is reported in a message box and gives 2. A grid too fine
    // for the picture box (squares under a pixel) also gives 2 unshown.
    int Run();

    // True when the dialog can be shown: a grid, a readable picture.
    bool IsUsable() const { return m_usable; }
    // Why the picture could not be shown ('' when it could).
    QString LoadError() const { return m_loadError; }

    // The picture box for a picture of that size on a cols × rows grid: fitted
    // into a HomePictureSize box, then cut to whole squares.
    static QSize LayoutSize(QSize picture, int cols, int rows);
    // The turned size and the quarter turns clockwise of the robot for a
    // heading and a square of width squareWidth.
    static QSize RobotSize(int heading, int squareWidth);
    static int RobotQuarterTurns(int heading);

    // Controls.
    QFrame *Panel = nullptr;
    TImageView *Pic = nullptr;
    TPaintBox *XPic = nullptr;
    TPaintBox *YPic = nullptr;
    QToolButton *RotateCW = nullptr;
    QToolButton *RotateACW = nullptr;
    QToolButton *ApplyBtn = nullptr; // OK; CancelBtn is the base's

    // State, for the callers and tests.
    TActivity *Scratch() const { return m_scratch.get(); }
    const TSquareArray &SquareArray() const { return m_squares; }
    // Where the robot is drawn in Pic, empty when it is not drawn.
    QRect RobotRect() const { return m_robotRect; }
    // The first square whose rectangle holds (x, y) of Pic, or -1.
    int SquareAt(int x, int y) const;

    // Event handlers.
    void PicMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void RotateACWClick();
    void ApplyBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void LayoutPicture();
    void CreateRobotBitmap(const QImage &robotPicture);
    void BuildSquareRects();
    void MarkTargetSquares();
    void PaintGridLayer(QImage &buffer);
    void PaintRobotLayer(QImage &buffer);
    void PaintColumnLetters();
    void PaintRowNumbers();
    void Rotate(bool clockwise);

    TKVMat *m_mat;
    TActivity *m_activity = nullptr; // the edited activity, or none for the mat
    std::unique_ptr<TActivity> m_scratch;
    QImage m_robot;
    TSquareArray m_squares;
    TPaintLayer *m_gridLayer = nullptr;
    TPaintLayer *m_robotLayer = nullptr;
    QRect m_robotRect;
    bool m_usable = false;
    bool m_gridTooFine = false;
    QString m_loadError;
};
