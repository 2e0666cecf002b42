#pragma once
// The shell designer: a 3D preview of the robot, its colours and picture,
// the 256 x 256 drawing canvas with its tools, the built-in pictures and the
// user's own picture library. The simulator makes it once and shows it
// modally from its designer button; it is only hidden between uses, so
// everything stays as the user left it.
//
// Where it lives: uKVDesign.cpp (layout, life, the preview, colours,
// schemes), uKVDesign_Canvas.cpp (the canvas view, its tools and the two
// picture grids), uKVDesign_Library.cpp (the user's picture library),
// uKVDesignLoad.cpp (what it reads on helper threads as it is made).

#include "designers/shelldesigner/uKVDesignLoad.h"
#include "designers/shelldesigner/uKVDesignerHost.h"
#include "designers/shells/kvUserPicObjects.h"
#include "designers/shelldesigner/uKVCanvas.h"
#include "designers/shelldesigner/uKVRobotLook.h"

#include <QDialog>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class TButtonImages;
class TColorPalette;
class TSharedDialogs;
class TbzPatternFrm;
class TKVCanvasView;

namespace kscene {
class Camera;
class DummyCube;
class FreeFormMesh;
class Light;
class MaterialLibrary;
class Scene;
class SceneViewer;
} // namespace kscene

class TKVDesignFrm : public QDialog, public IKivoDesigner {
    Q_OBJECT
public:
    // programFolder holds the robot model, the built-in pictures, the
    // cursors and the button pictures. The user's folders come from
    // UserFolder.
    TKVDesignFrm(QWidget *owner, const QString &programFolder, TSharedDialogs *dialogs = nullptr);
    ~TKVDesignFrm() override;

    // ---- IKivoDesigner
    int ShowDesigner() override;
    bool DrawingChanged() const override { return Pic.DrawingChanged; }
    bool SchemeUnsaved() const override { return Look.Has(ssUnsaved); }
    std::unique_ptr<TKVColorScheme> GetColorScheme() const override;
    // Drawn offscreen, so it works while the window is hidden; a picture
    // made from the three colours when the view cannot be drawn.
    QImage MakeThumbnail() const override;
    QImage Canvas() const override { return Pic.Bitmap; }
    void SaveSchemeToGallery(const QString &fileName) override;
    void SaveDrawing() override { AddToMyPictures(); }

    // ---- State
    TKVRobotLook Look;
    TKVCanvas Pic;
    TUserTextureLib UserLib;
    TColor PenColor() const { return m_penColor; }
    QRgb PenColor32 = 0xFF000000u;
    QRgb FillColor32 = 0xFFFFFFFFu;
    int PrintRepeat = 6;
    int PrintOffset = 0;
    bool Starting = true;
    float LastX = 0, LastY = 0;
    void SetDrawingChanged(bool changed);
    // The picture library could not be read and is held read-only.
    bool UserLibReadOnly() const { return UserLib.ReadOnly; }
    // A message about the library waiting to be shown when the window opens.
    QString PendingLibraryMessage;

    // ---- Robot and colours
    void SetRobotColours(TColor body, TColor stripe, TColor head);
    void ApplyCanvasTexture();
    void ApplyTextureBitmap(const QImage &picture);
    void RemoveTexture();
    void ShowRobotButtons(bool visible);
    void ResetCamera();
    void UpdatePreview();
    void UpdateSchemeButtons();

    // ---- Canvas
    void InitCanvas();
    bool HasDrawing() const { return Pic.HasDrawing(); }
    void PushUndo();
    void PopUndo();
    void RefreshCanvas();
    void UpdateToolButtons();
    void UpdateThumbnailButtons();
    void SymmetricFill(const QPoint &p);
    void DrawSymmetricLine(const QPoint &p);
    void TilePicture(int n);
    void DrawPictureToCanvas(const QImage &picture);
    void LoadGridPicture(bool userGrid, int col, int row);
    // The built-in pictures, read as the window was made.
    void FillGalleryGrid(const std::vector<TDesignerLoad::TPicture> &pictures);
    void DrawPenPreview();
    void DrawSymmetryPreview();
    double Zoom() const;
    void SetZoom(double scale);
    bool PenActive() const;

    // ---- Picture library
    // The one-time import of the older picture library into folder (no
    // window needed); true when it ran now.
    static bool ImportOldLibrary(const QString &folder);
    // Reads the user's picture library; importRan: the import just ran.
    void CreateUserLibrary(bool importRan);
    void FillUserGrid();
    void AddToMyPictures();
    void DeleteSelectedPicture();
    QString UserTextureFolder() const;

    // ---- Handlers
    void KVColorBtnClick();
    void TextureBtnClick(QToolButton *sender);
    void ResetKivoBtnClick();
    void ApplyBtnClick(QToolButton *sender);
    void SaveBtnClick();
    void HelpBtnClick();
    void ClearCanvas(QRgb colour);
    void AddPicBtnClick();
    void bzPatternBtnClick();
    void WarpBtnClick();
    void PrintBtnClick();
    void picMouseDown(Qt::MouseButton button, const QPoint &p);
    void picMouseMove(Qt::MouseButtons buttons, const QPoint &p);
    void picWheel(int delta);
    void ColorPaletteMouseDown(uint32_t colour);
    void tnAddToPicClick();
    void tnAddTexBtnClick();
    void tnAddFromPicClick();
    void UserGridPUMPopup();
    void GLViewerMouseDown(float x, float y);
    void GLViewerMouseMove(Qt::MouseButtons buttons, float x, float y);
    void GLViewerMouseWheel(int delta);

    // ---- Controls
    QToolBar *Toolbar = nullptr;
    QToolButton *SaveBtn = nullptr, *ResetKivoBtn = nullptr, *ApplyTextureBtn = nullptr, *RemoveTexBtn = nullptr,
                *KVColorBtn = nullptr, *bzPatternBtn = nullptr, *WarpBtn = nullptr, *AddPicBtn = nullptr,
                *Clear1 = nullptr, *UndoBtn = nullptr, *TileBtn = nullptr, *OptionsBtn = nullptr,
                *PrintBtn = nullptr, *HelpBtn = nullptr;
    QAction *ClearBtn = nullptr, *Tile2x2 = nullptr, *tile4x4 = nullptr, *Tile8x8 = nullptr, *ShowButtons = nullptr;
    TColorPalette *ClearPalette = nullptr;
    QWidget *LeftPanel = nullptr, *RightPanel = nullptr;
    kscene::SceneViewer *GLViewer = nullptr;
    QTabWidget *GalleryPC = nullptr;
    QWidget *GalleryTab = nullptr, *MyTexuresTab = nullptr;
    QTableWidget *grid = nullptr, *UserGrid = nullptr;
    QToolBar *tnToolbar = nullptr;
    QToolButton *tnAddToPic = nullptr, *tnAddTexBtn = nullptr, *tnAddFromPic = nullptr, *TnDelete = nullptr;
    QMenu *UserGridPUM = nullptr;
    QAction *AddTNPic = nullptr, *AddTNasTexture = nullptr, *DeleteThumbnail1 = nullptr;
    TKVCanvasView *pic = nullptr;
    TColorPalette *mbColorPalette = nullptr;
    QToolButton *sdPenBtn = nullptr, *sdFillBtn = nullptr;
    QSlider *SDPenSizeTB = nullptr, *SDStepTB = nullptr;
    QLabel *sdLinePic = nullptr, *sdSymPic = nullptr;
    QCheckBox *sdCheck = nullptr;
    QGroupBox *sdGroupBox = nullptr;
    QToolBar *BottomToolbar = nullptr;
    QToolButton *ApplyBtn = nullptr, *CancelBtn = nullptr;
    QLabel *LibraryNote = nullptr;

    // ---- Scene
    kscene::Scene *GLScene1 = nullptr;
    kscene::DummyCube *RootDC = nullptr, *SceneBase = nullptr;
    kscene::FreeFormMesh *KivoFF = nullptr;
    kscene::Camera *GLCamera = nullptr;
    kscene::Light *CameraLight = nullptr;
    kscene::MaterialLibrary *KivoLib = nullptr;

    static constexpr TColor ViewBackground = 0x843D00;
    static constexpr int PreviewSize = 310;

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The picture on body and stripes, without touching Apply.
    void LayTexture(const QImage &picture);
    void BuildLayout();
    void BuildScene();
    void LoadRobotModel(TDesignerLoad &load);
    void ConnectCanvas();
    QWidget *BuildRightPanel(const TButtonImages &images);
    QWidget *BuildLeftPanel(const TButtonImages &images);
    QTableWidget *ActiveGrid() const;
    bool UserTabActive() const;
    // The selected cell's path when it holds a picture, else empty.
    QString SelectedPath(const QTableWidget *g) const;
    void PlaceUserCells();
    void ShowLibraryNote();

    QString m_programFolder;
    TSharedDialogs *m_dialogs;
    TColor m_penColor = 0;
    std::unique_ptr<TbzPatternFrm> m_patternFrm;
    QCursor *m_penCursor = nullptr;
    QCursor *m_fillCursor = nullptr;
};
