#pragma once
// The add-a-new-mat wizard: a name, a picture, and a grid of squares laid
// over the picture and dragged to the part that becomes the mat.
//
// Three pages: the name (letters, digits, blanks and hyphens only), the
// picture with a preview, and the picture view with the grid and the number
// of squares across and down. The caller shows it modally (1 Apply,
// 2 Cancel), then reads Cols, Rows, MatName and GetMatBitmap.
//
// The editor's build has its own caption and texts, refuses a name that a
// mat of MatList already has, keeps only the file-name part of PictureFile
// and has no speaker button.

#include "common/program/uBuild.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <functional>

class QFont;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TButtonImages;
class TImageView;
class TPaintLayer;

class TNewMatFrm : public QDialog {
    Q_OBJECT
public:
    // playHelpSound plays a help sound by name (the simulator's build).
    TNewMatFrm(QWidget *owner, const QString &programFolder, TBuild build = TBuild::Simulator,
               std::function<void(const QString &)> playHelpSound = {});
    ~TNewMatFrm() override;

    // One grid square in grid units.
    static constexpr int GridUnit = 128;
    static constexpr int MinSquares = 2, MaxSquares = 10, DefaultSquares = 5;
    // The side of every square of the mat picture for a picture of
    // bw × bh pixels cut into cols × rows squares: the source pixels per
    // square rounded to a multiple of 128 (halves to even), held to 128..512.
    static int SquarePixels(int bw, int bh, int cols, int rows);
    // The name keys: letters A-Z and a-z, digits, the blank and the hyphen.
    static bool NameCharAllowed(QChar c);

    // ---- State.
    int32_t Cols = DefaultSquares, Rows = DefaultSquares;
    QString MatName;
    QString PictureFile;
    float GridScale = 1.0f;
    QPoint GridOffset, GridOffsetMax;
    bool PanX = false, PanY = false; // the axes along which the grid can be dragged
    bool Dragging = false;
    QPoint LastMouse;
    bool IsEditorBuild() const { return m_build == TBuild::Editor; }

    // ---- Controls.
    QStackedWidget *PageControl = nullptr;
    QLabel *NameLabel = nullptr, *NameNote = nullptr, *PictureLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    QToolButton *ChoosePicBtn = nullptr;
    TImageView *Pic = nullptr;     // the 250 × 250 preview
    TImageView *ImgView = nullptr; // the picture with the grid
    TPaintLayer *GridLayer = nullptr;
    QLabel *XSizeLabel = nullptr, *YSizeLabel = nullptr;
    QSpinBox *XSizeSE = nullptr, *YSizeSE = nullptr;
    QToolBar *ButtonBar = nullptr;
    QToolButton *FwdBtn = nullptr, *BackBtn = nullptr, *ApplyBtn = nullptr, *CancelBtn = nullptr;
    QToolButton *SpeakerBtn = nullptr; // nullptr in the editor's build

    int Page() const;
    void UpdateButtons();
    // "Next" (FwdBtn) or "Back" (BackBtn).
    void FwdBtnClick(QToolButton *sender);
    // The picture-open dialog, then LoadPicture and LoadPreview.
    void ChoosePicBtnClick();
    // Loads the picture into the grid view and fits the grid; False (with
    // the reason in *error) when the file cannot be read as a picture, and
    // then nothing changes.
    bool LoadPicture(const QString &fileName, QString *error = nullptr);
    void LoadPreview(const QString &fileName);
    void FitGrid();
    void XSizeSEValueChanged();
    void SpeakerBtnClick();
    // True when a mat of MatList with a name has the name MatName, ignoring
    // case by the user's locale.
    bool NameExists() const;

    void ImgViewMouseDown(int x, int y);
    void ImgViewMouseMove(int x, int y);
    void ImgViewMouseUp();
    void ImgViewPaintStage(QImage &buffer);
    void PaintGridLayer(QImage &buffer);

    // The part of the picture under the grid, Cols × sq by Rows × sq pixels
    // (sq from SquarePixels); null without a picture.
    QImage GetMatBitmap() const;
    // The grid's source rectangle in picture pixels, clipped to the picture.
    QRect GridSourceRect() const;

    void reject() override { done(2); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts: the three pages, the toolbar under them, the
    // controls' connections, and the texts and state the dialog opens with.
    void CreateNamePage(const QFont &headingFont);
    void CreatePicturePage(const QFont &headingFont);
    void CreateGridPage();
    void CreateButtonBar(const TButtonImages &images);
    void ConnectControls();
    void FormCreate();
    void SetPage(int page);
    TBuild m_build;
    std::function<void(const QString &)> m_playHelpSound;
    QImage m_picture; // the chosen picture at full size
};
