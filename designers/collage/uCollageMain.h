#pragma once
// The collage mat maker: a mat picture made of a grid of squares, each
// filled with a colour, a picture the user crops to a square, or a text;
// squares can be copied, pasted and swapped (Ctrl-drag). The same window
// opens the picture of an existing mat so that its squares can be changed.
//
// The result is the picture only (Bitmap()), read by the caller after Apply
// (modal result 1). The caller calls exactly one set-up routine first. The
// readers of mat-list and work files raise EBadFile of uKVStream.

#include "designers/collage/Collage.h"
#include "platform/bitmap/kivo_imageview.h"
#include "common/model/uKVStream.h"
#include "common/program/uBuild.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TButtonImages;
class TColorPalette;
class TSharedDialogs;

namespace collage {

// The picture view of the maker: the image view with the press, release and
// key handling of the collage.
class TCollageView : public TImageView {
    Q_OBJECT
public:
    using TImageView::TImageView;
    std::function<void(QMouseEvent *)> OnPress, OnRelease;
    std::function<void(QKeyEvent *)> OnKeyDown;
    std::function<void(const QPoint &globalPos)> OnPopup;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};

} // namespace collage

class TCollageMainFrm : public QDialog {
    Q_OBJECT
public:
    // playHelpSound plays a help sound by name (the simulator's build only).
    // Pictures and colours are chosen in the dialogs the program shares
    // (dialogs, or the program's own when nullptr).
    TCollageMainFrm(QWidget *owner, const QString &programFolder, TBuild build = TBuild::Simulator,
                    std::function<void(const QString &)> playHelpSound = {}, TSharedDialogs *dialogs = nullptr);
    ~TCollageMainFrm() override;

    // A new collage of cols × rows squares of 512 pixels, in the background
    // colour (a Windows colour).
    void SetupNew(int cols, int rows, uint32_t backColour);
    // The picture of an existing mat, cut into cols × rows squares. A file
    // that cannot be read, or that is too small for the grid, throws
    // EReadError and sets nothing up.
    void SetupFromFile(int cols, int rows, const QString &fileName);
    bool IsSetUp() const { return CollageModel != nullptr; }

    // The collage picture.
    const QImage &Bitmap() const { return CollagePic->Bitmap(); }

    // Controls.
    QToolBar *TopToolbar = nullptr, *BottomToolbar = nullptr;
    QToolButton *btnAddImage = nullptr, *btnAddText = nullptr, *btnFillColor = nullptr;
    QToolButton *btnCopy = nullptr, *btnPaste = nullptr, *btnClear = nullptr;
    QToolButton *btnSound = nullptr; // nullptr in the editor's build
    QToolButton *btnOK = nullptr, *btnCancel = nullptr;
    TColorPalette *ColorPalette2 = nullptr; // drop-down of btnFillColor
    QAction *MoreColors = nullptr;                   // under ColorPalette2
    QWidget *Panel = nullptr, *PicPanel = nullptr;
    collage::TCollageView *CollagePic = nullptr;
    TPaintLayer *GridLayer = nullptr;
    QMenu *PicPopup = nullptr;
    QAction *AddImage = nullptr, *CopySquare = nullptr, *PasteSquare = nullptr, *AddText = nullptr,
            *ClearSquare = nullptr, *MoreColors2 = nullptr;
    QMenu *FillColor = nullptr;
    TColorPalette *ColorPalette = nullptr; // under FillColor

    // State.
    int32_t SquareSize = 0;
    float ViewScale = 1.0f;
    int32_t Cols = 0, Rows = 0;
    QRgb GridColor = 0xFF3F3F3Fu;
    int32_t SelCol = 0, SelRow = 0;
    int32_t CopyCol = -1, CopyRow = -1;
    std::unique_ptr<collage::TCollage> CollageModel;
    QRgb BackgroundColor = 0xFFFFFFFFu;
    int32_t DragCol = -1, DragRow = -1;
    bool Dragging = false;

    // The square under a view point (may lie outside the grid).
    QPoint SquareAt(const QPointF &viewPos) const;
    int32_t SelIndex() const { return SelRow * Cols + SelCol; }
    collage::TSquare *SelectedSquare() const;

    // Event handlers and steps.
    void PanelResize();
    void PaintGrid(QImage &buffer);
    void CollagePicMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &pos);
    void CollagePicMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &pos);
    void CollagePicKeyDown(QKeyEvent *e);
    void SwapSquares(const QPointF &pos);
    void AddImageClick();
    void AddImageFromFile(const QString &fileName);
    void FillSquare(uint32_t colour);
    void MoreColorsClick();
    void ClearSquareClick();
    void CopySquareClick();
    void PasteSquareClick();
    void AddTextClick();
    void DrawTextInSquare();
    void UpdatePasteButton();
    void PicPopupPopup();
    void btnSoundClick();
    void btnOKClick(bool ok);

    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts, in their order.
    void CreateTopToolbar(const TButtonImages &images, QVBoxLayout *layout);
    void CreatePicturePanel(QVBoxLayout *layout);
    void CreateBottomToolbar(const TButtonImages &images, QVBoxLayout *layout);
    void CreatePicturePopup();
    void SetTexts();
    void ConnectSignals();
    void PlaceOnScreen();
    // The size of the toolbars' pictures in this build.
    int IconSize() const;
    // A button named name at the end of bar, with its shipped picture.
    QToolButton *AddToolButton(QToolBar *bar, const TButtonImages &images, const char *name);
    // The same button, made on parent and laid by the caller.
    QToolButton *MakeToolButton(QWidget *parent, const TButtonImages &images, const char *name);

    void SetupGrid();
    void Repaint();
    QRect SelRect() const;
    QString m_programFolder;
    TBuild m_build;
    std::function<void(const QString &)> m_playHelpSound;
    TSharedDialogs *m_dialogs;
};

class TKVMat;

// Lets the user repaint the picture of a mat in the collage maker and writes
// the result over the mat's picture file as JPEG, in one checked save. The
// picture name is used as a bare name in the mat's folder. Returns the new
// picture, or a null picture when the user cancelled. Throws EKivoError when
// the picture cannot be read or written (the file is then unchanged).
QImage EditMatPictureInMaker(QWidget *owner, const QString &programFolder, TBuild build, const TKVMat &mat,
                             std::function<void(const QString &)> playHelpSound = {});

// A new collage mat: asks for its grid, name and background colour (white
// at first), then lets the user make the picture in the collage maker, and
// hands the picture (the maker's own, valid during the call) with the grid
// and the name to add while the maker is still open. Nothing when the user
// cancels either window.
void NewCollageMatInMaker(
    QWidget *owner, const QString &programFolder, TBuild build,
    const std::function<void(const QImage &picture, int32_t cols, const QString &name, int32_t rows)> &add,
    std::function<void(const QString &)> playHelpSound = {});
