// The shell designer's canvas: the view and its mouse, undo, the pen and
// the fill, clearing, tiling, added pictures, the pattern, warp and print
// dialogs, and the built-in picture grid.

#include "designers/shelldesigner/uKVDesign.h"
#include "common/model/uFileUtils.h"

#include "common/strings/kv_StrConstants.h"
#include "common/board/uBoardFrm.h"
#include "common/dialogs/uSharedDialogs.h"
#include "designers/patterns/uBezierPatterns.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "designers/jacket/uKVJacket.h"
#include "designers/collage/uLoadPicture.h"
#include "designers/warp/uWarp.h"
#include "platform/base/kivo_resample.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <vector>

void TKVDesignFrm::ConnectCanvas()
{
    m_penCursor = new QCursor(TBoardFrm::LoadShippedCursor(m_programFolder, QStringLiteral("yellowpencil"),
                                                           QCursor(Qt::CrossCursor)));
    m_fillCursor = new QCursor(TBoardFrm::LoadShippedCursor(m_programFolder, QStringLiteral("floodfill"),
                                                            QCursor(Qt::PointingHandCursor)));
    pic->SetPicture(&Pic.Bitmap);
    // The canvas view's callbacks all lead back into this form; the cursors made above are the
    // ones picMouseMove shows.
    pic->OnMouseDown = [this](Qt::MouseButton b, const QPoint &p) { picMouseDown(b, p); };
    pic->OnMouseMove = [this](Qt::MouseButtons b, const QPoint &p) { picMouseMove(b, p); };
    pic->OnWheel = [this](int delta) { picWheel(delta); };
    // Space applies the canvas to the robot as its texture and closes the dialog with OK.
    pic->OnSpace = [this] {
        ApplyCanvasTexture();
        done(mrOk);
    };
    pic->OnEnter = [this] {
        // The view takes focus on hover only after the form has finished starting.
        if (!Starting)
            pic->setFocus();
    };
}

// ---------------------------------------------------------------- canvas

void TKVDesignFrm::InitCanvas()
{
    Pic.InitCanvas();
    RefreshCanvas();
}

void TKVDesignFrm::RefreshCanvas()
{
    if (pic)
        pic->Changed();
}

void TKVDesignFrm::PushUndo()
{
    Pic.PushUndo();
    UpdateToolButtons();
}

void TKVDesignFrm::PopUndo()
{
    // The view is refreshed only when a step was actually restored, but the buttons are updated
    // either way.
    if (Pic.PopUndo())
        RefreshCanvas();
    UpdateToolButtons();
}

void TKVDesignFrm::UpdateToolButtons()
{
    UndoBtn->setEnabled(!Pic.UndoList.empty());
    // Tiling is offered exactly when undo is, that is, once some drawing step has pushed an undo.
    TileBtn->setEnabled(UndoBtn->isEnabled());
    const bool drawing = HasDrawing();
    ApplyTextureBtn->setEnabled(drawing);
    WarpBtn->setEnabled(drawing);
    // Adding to My Pictures also needs a library that can be written.
    tnAddFromPic->setEnabled(drawing && !UserLib.ReadOnly);
}

double TKVDesignFrm::Zoom() const
{
    return pic->Scale();
}

void TKVDesignFrm::SetZoom(double scale)
{
    pic->SetScale(TKVCanvas::ClampZoom(scale));
}

bool TKVDesignFrm::PenActive() const
{
    return sdPenBtn->isChecked();
}

namespace {
void EnableDrawingButtons(std::initializer_list<QToolButton *> buttons)
{
    for (QToolButton *b : buttons)
        b->setEnabled(true);
}
} // namespace

void TKVDesignFrm::picMouseDown(Qt::MouseButton, const QPoint &p)
{
    Pic.LastPoint = p;
    // LastPoint is set before the square test, so it also changes for presses outside the drawing
    // square.
    if (!TKVCanvas::InSquare(p))
        return;
    // Each press inside the square pushes one undo before anything is drawn. Drag moves push none,
    // so one undo takes back the fill or the whole stroke of that press.
    PushUndo();
    // With the pen active, the press itself draws nothing; lines are drawn from picMouseMove.
    if (!PenActive())
        SymmetricFill(p);
    EnableDrawingButtons({WarpBtn, ApplyTextureBtn});
    tnAddFromPic->setEnabled(!UserLib.ReadOnly);
    SetDrawingChanged(true);
}

void TKVDesignFrm::picMouseMove(Qt::MouseButtons buttons, const QPoint &p)
{
    const bool inside = TKVCanvas::InSquare(p);
    // The tool cursor shows only over the square and the default cursor elsewhere.
    if (inside)
        pic->Surface()->setCursor(PenActive() ? *m_penCursor : *m_fillCursor);
    else
        pic->Surface()->unsetCursor();
    // A line is drawn only while the left button is held, the pen is active and the point is
    // inside the square.
    if ((buttons & Qt::LeftButton) && PenActive() && inside)
        DrawSymmetricLine(p);
}

void TKVDesignFrm::picWheel(int delta)
{
    // WheelZoom works out the new scale from the current one, and SetZoom clamps it.
    SetZoom(TKVCanvas::WheelZoom(Zoom(), delta));
}

void TKVDesignFrm::DrawSymmetricLine(const QPoint &p)
{
    TPictureLineSink sink(Pic.Bitmap, PenColor32, SDPenSizeTB->value());
    // The sink draws into the canvas bitmap with the pen's colour and size, and the view is
    // refreshed only when a line was drawn.
    if (Pic.DrawSymmetricLine(p, sdCheck->isChecked(), SDStepTB->value(), sink))
        RefreshCanvas();
}

void TKVDesignFrm::SymmetricFill(const QPoint &p)
{
    Pic.SymmetricFill(p, FillColor32, SDStepTB->value());
    RefreshCanvas();
}

void TKVDesignFrm::ColorPaletteMouseDown(uint32_t colour)
{
    // The colour is made fully opaque. The pen also keeps the palette's own value in m_penColor,
    // while the fill keeps only the QRgb form.
    const QRgb c = qRgb(ColorRed(colour), ColorGreen(colour), ColorBlue(colour)) | 0xFF000000u;
    if (PenActive()) {
        PenColor32 = c;
        m_penColor = colour;
        // The pen preview shows the pen colour, so it is redrawn at once.
        DrawPenPreview();
        sdPenBtn->update();
    } else {
        FillColor32 = c;
        sdFillBtn->update();
    }
}

void TKVDesignFrm::DrawPenPreview()
{
    sdLinePic->setPixmap(QPixmap::fromImage(TKVCanvas::PenPreview(sdLinePic->size(), SDPenSizeTB->value(), PenColor32)));
}

void TKVDesignFrm::DrawSymmetryPreview()
{
    sdSymPic->setPixmap(QPixmap::fromImage(TKVCanvas::SymmetryPreview(sdSymPic->size(), SDStepTB->value())));
}

void TKVDesignFrm::ClearCanvas(QRgb colour)
{
    // Clearing can be undone. Afterwards the canvas counts as holding no unsaved drawing.
    PushUndo();
    Pic.Clear(colour);
    RefreshCanvas();
    SetDrawingChanged(false);
    // Tile is turned off here even though the undo list now holds a step; UpdateToolButtons sets
    // it again on the next PushUndo.
    for (QToolButton *b : {ApplyTextureBtn, WarpBtn, tnAddFromPic, TileBtn})
        b->setEnabled(false);
}

void TKVDesignFrm::TilePicture(int n)
{
    PushUndo();
    Pic.TilePicture(n);
    RefreshCanvas();
    SetDrawingChanged(true);
}

void TKVDesignFrm::DrawPictureToCanvas(const QImage &picture)
{
    Pic.DrawPicture(picture);
    RefreshCanvas();
}

// ---------------------------------------------------------------- dialogs

void TKVDesignFrm::AddPicBtnClick()
{
    const QString file = m_dialogs->OpenPicDlg.Execute(this);
    // An empty name means the open dialog was cancelled.
    if (file.isEmpty())
        return;
    std::unique_ptr<TLoadPicFrm> dlg;
    try {
        // A file that cannot be opened as a picture raises EKivoError; its message is shown and
        // the canvas is left untouched.
        dlg = TLoadPicFrm::CreateForFile(this, file);
    } catch (const EKivoError &e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK, this);
        return;
    }
    if (ShowModal(dlg.get()) != mrOk)
        return;
    DrawPictureToCanvas(dlg->Bitmap());
    SetDrawingChanged(true);
    EnableDrawingButtons({WarpBtn, ApplyTextureBtn, TileBtn});
    tnAddFromPic->setEnabled(!UserLib.ReadOnly);
}

void TKVDesignFrm::bzPatternBtnClick()
{
    // The pattern dialog is made once and kept, so its settings carry over between openings.
    if (!m_patternFrm)
        m_patternFrm = std::make_unique<TbzPatternFrm>(this, m_programFolder);
    const int result = ShowModal(m_patternFrm.get());
    // Both OK and Yes draw the pattern; the flag passed to RenderTo is true only for Yes.
    if (result != mrOk && result != mrYes)
        return;
    PushUndo();
    m_patternFrm->RenderTo(Pic.Bitmap, result == mrYes);
    RefreshCanvas();
    SetDrawingChanged(true);
    EnableDrawingButtons({WarpBtn, ApplyTextureBtn});
    tnAddFromPic->setEnabled(!UserLib.ReadOnly);
}

void TKVDesignFrm::WarpBtnClick()
{
    // Undo is pushed only after OK, so a cancelled warp leaves no undo step.
    std::unique_ptr<TWarpFrm> dlg = TWarpFrm::CreateWithBitmap(this, Pic.Bitmap);
    if (ShowModal(dlg.get()) != mrOk)
        return;
    PushUndo();
    QPainter p(&Pic.Bitmap);
    // Source mode replaces every pixel, alpha included, instead of blending the warped picture
    // over the old one.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, dlg->Bitmap());
    p.end();
    RefreshCanvas();
    SetDrawingChanged(true);
    ApplyTextureBtn->setEnabled(true);
}

void TKVDesignFrm::PrintBtnClick()
{
    std::unique_ptr<TKVJacketFrm> dlg = TKVJacketFrm::CreateForPicture(this, Pic.Bitmap, m_programFolder);
    // Repeat and offset are stored on the form and read back whatever the dialog returns, so each
    // print dialog opens with the last settings.
    dlg->SetRepeat(PrintRepeat);
    dlg->YOffsetHsb->setValue(PrintOffset);
    ShowModal(dlg.get());
    PrintRepeat = dlg->GetRepeat();
    PrintOffset = dlg->YOffsetHsb->value();
}

// ---------------------------------------------------------------- grids

QTableWidget *TKVDesignFrm::ActiveGrid() const
{
    return UserTabActive() ? UserGrid : grid;
}

bool TKVDesignFrm::UserTabActive() const
{
    return GalleryPC->currentWidget() == MyTexuresTab;
}

QString TKVDesignFrm::SelectedPath(const QTableWidget *g) const
{
    const QTableWidgetItem *item = g->currentItem();
    // A current item that is not selected, or a cell holding no object, gives an empty path, which
    // callers treat as nothing selected.
    if (!item || !item->isSelected() || !CellHoldsObject(g, item->row(), item->column()))
        return QString();
    return item->data(CellPathRole).toString();
}

void TKVDesignFrm::FillGalleryGrid(const std::vector<TDesignerLoad::TPicture> &pictures)
{
    // An empty list leaves the grid, and its row count, as they were.
    if (pictures.empty())
        return;
    grid->setUpdatesEnabled(false);
    grid->setRowCount(UserGridRows(int(pictures.size())));
    // Picture i goes to row i / UserGridColumns and column i % UserGridColumns; with 5 columns,
    // picture 7 lands at row 1, column 2. A picture without a thumbnail leaves its cell empty, so
    // the other cells keep their file order.
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!pictures[i].Thumbnail.isNull())
            SetPictureCell(grid, int(i) / UserGridColumns, int(i) % UserGridColumns, pictures[i].Path,
                           pictures[i].Thumbnail, quintptr(1));
    grid->setUpdatesEnabled(true);
}

void TKVDesignFrm::LoadGridPicture(bool userGrid, int col, int row)
{
    QTableWidget *g = userGrid ? UserGrid : grid;
    // Negative indices, which come from clicks that hit no cell, and empty cells are ignored.
    if (col < 0 || row < 0 || !CellHoldsObject(g, row, col))
        return;
    const QString path = g->item(row, col)->data(CellPathRole).toString();
    // The file may have gone since the grid was filled.
    if (!QFileInfo(path).isFile())
        return;
    QString error;
    const QImage img = LoadUserPicture(path, &error);
    if (img.isNull()) {
        MessageDlg(error, TMsgDlgType::mtError, mbOK, this);
        return;
    }
    PushUndo();
    // The loaded picture replaces the whole canvas, converted to ARGB32. It already sits in a
    // library, so it does not count as an unsaved drawing.
    Pic.Bitmap = img.convertToFormat(QImage::Format_ARGB32);
    RefreshCanvas();
    SetDrawingChanged(false);
    ApplyTextureBtn->setEnabled(true);
    WarpBtn->setEnabled(true);
    UpdateThumbnailButtons();
}

void TKVDesignFrm::tnAddToPicClick()
{
    QTableWidget *g = ActiveGrid();
    const QTableWidgetItem *item = g->currentItem();
    // LoadGridPicture checks the cell again; the test here stops a current item that is not
    // selected from loading.
    if (item && !SelectedPath(g).isEmpty())
        LoadGridPicture(g == UserGrid, item->column(), item->row());
}

void TKVDesignFrm::tnAddTexBtnClick()
{
    const QString path = SelectedPath(ActiveGrid());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QString error;
    const QImage img = LoadUserPicture(path, &error);
    if (img.isNull()) {
        MessageDlg(error, TMsgDlgType::mtError, mbOK, this);
        return;
    }
    // The picture goes onto the robot as its texture; the canvas stays as it is.
    ApplyTextureBitmap(img.convertToFormat(QImage::Format_ARGB32));
}

void TKVDesignFrm::tnAddFromPicClick()
{
    try {
        AddToMyPictures();
    } catch (const EKivoError &e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK, this);
        return;
    }
    // The tab is switched only on success, so it shows the cell that AddToMyPictures has just
    // selected.
    GalleryPC->setCurrentWidget(MyTexuresTab);
    UpdateThumbnailButtons();
}

void TKVDesignFrm::UpdateThumbnailButtons()
{
    const bool holds = !SelectedPath(ActiveGrid()).isEmpty();
    tnAddToPic->setEnabled(holds);
    tnAddTexBtn->setEnabled(holds);
    // Deleting is offered only on the user's own tab and only when the library can be written.
    TnDelete->setEnabled(UserTabActive() && holds && !UserLib.ReadOnly);
    tnAddFromPic->setEnabled(UserTabActive() && HasDrawing() && !UserLib.ReadOnly);
}

void TKVDesignFrm::UserGridPUMPopup()
{
    const bool holds = !SelectedPath(ActiveGrid()).isEmpty();
    AddTNPic->setEnabled(holds);
    AddTNasTexture->setEnabled(holds);
    // These are the context-menu twins of the thumbnail buttons, with the same rules.
    DeleteThumbnail1->setEnabled(holds && UserTabActive() && !UserLib.ReadOnly);
}
