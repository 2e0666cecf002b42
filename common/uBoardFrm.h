#pragma once
// The main-window routines both programs share: the 3D board scene with its
// markers, labels and placed objects, the window's first placement, the
// mouse state and the hooks for help and appearance. The scene routines are
// in uBoardFrm_Scene.cpp.

#include "uKVCommands.h"
#include "uKVTypes.h"

#include <QCursor>
#include <QImage>
#include <QMainWindow>
#include <memory>
#include <optional>
#include <vector>

class TKVLibObject;
class QComboBox;
class QListWidget;
class QMimeData;
class QPainter;
class QDragMoveEvent;
class QDropEvent;
namespace kscene {
class Scene;
class SceneViewer;
class Node;
class DummyCube;
class TilePlane;
class Cube;
class LineGrid;
class Lines;
class Light;
class SkyDome;
class Disk;
class Camera;
class FreeFormMesh;
class MaterialLibrary;
class Cadencer;
} // namespace kscene

class TBoardFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TBoardFrm(QWidget *parent = nullptr);
    ~TBoardFrm() override;

    // -1 while the scene is being rebuilt (the mouse is ignored until it has
    // been drawn once), 0 idle, 1 moving the camera, 2 dragging an object.
    int32_t MouseMode = -1;

    // ---- Window placement.
    // The first window rectangle for a screen of screenWidth x screenHeight
    // with that work area (none when it cannot be read): a 4:3 window of the
    // full work-area height on a wide screen (ratio above 1.4), else the
    // work area, 1024 x 768 without one; shifted right by half the room left.
    static TRectI DefaultWindowRect(int screenWidth, int screenHeight, const std::optional<TRectI> &workArea);
    // The same for the window's screen. False when the screen gave no work area.
    bool GetDefaultWindowRect(TRectI &rect) const;
    // Places the window for a first start: the rectangle above, or maximised
    // when the work area cannot be read.
    void SetDefaultBounds();
    // The screen the window rectangle is computed for; tests set it.
    std::optional<QSize> ScreenSizeOverride;
    std::optional<std::optional<TRectI>> WorkAreaOverride;

    // ---- The scene (created by CreateBoardScene; all owned by GLScene1).
    kscene::Scene *GLScene1 = nullptr;
    kscene::SceneViewer *GLViewer = nullptr;
    kscene::Light *MainLight = nullptr, *CameraLight = nullptr;
    kscene::SkyDome *SkyDome = nullptr;
    kscene::Disk *Ground = nullptr;
    kscene::DummyCube *RootDC = nullptr, *SceneBase = nullptr, *ExtraDC = nullptr, *KivoDC = nullptr,
                      *MarkerDC = nullptr, *AxisLabels = nullptr;
    kscene::TilePlane *TilePlane = nullptr;
    kscene::Cube *BoardBase = nullptr;
    kscene::LineGrid *Grid = nullptr;
    kscene::Lines *PickBox = nullptr;
    kscene::FreeFormMesh *KivoFF = nullptr;
    kscene::Camera *GLCamera = nullptr;
    kscene::Cadencer *Cadencer = nullptr;
    kscene::MaterialLibrary *MatLib = nullptr, *GenLib = nullptr, *AxisLib = nullptr, *KivoLib = nullptr;
    // The catalogue of placeable objects.
    std::vector<std::unique_ptr<TKVLibObject>> *ObjectLibrary = nullptr;
    // The placed object under the mouse at the last press (a scene node).
    kscene::Node *HeldObject = nullptr;
    TVector CameraPos3D;
    TVector SceneBasePos;

    // Biggest grid the board shows; larger (or empty) grids are drawn
    // clamped to 1..MaxGridSize.
    static constexpr int32_t MaxGridSize = 10;
    static int32_t ShownGridSize(int32_t n);

    // ---- Board routines.
    void BuildSquareMaterials(const QImage &picture, const TKVMat *mat);
    void BuildBoard(TKVMat *mat, bool keepCamera);
    void BuildLabelMaterials();
    void ShowAxisLabels(int32_t cols, int32_t rows);
    void BuildMarkers(const TKVMat *mat, const TActivity *activity);
    void MakeTargetMarker(int32_t cols, int32_t rows, const TSquare *square);
    kscene::Node *FindLibObject(int32_t id) const;
    void BuildSceneObjects(const TKVMat *mat);
    // The viewer's client rectangle, as the stored views are scaled to it.
    TRectI ViewerRect() const;
    // Moves the robot to position, facing heading.
    void PlaceRobot(const TVector &position, int32_t heading);

    // ---- The object library panel (uBoardFrm_Library.cpp): a category box
    // and a list of the chosen category's objects, dragged onto the 3D view.
    // The window provides the two controls and its folders (below).
    // Cursor 100 over the list and 101 while dragging from it.
    QCursor HandFlatCursor{Qt::OpenHandCursor};
    QCursor HandGrabCursor{Qt::ClosedHandCursor};
    // Fills ObjectLibrary: the landmarks of the landmark list, then the arrows.
    void BuildObjectLibrary();
    // The 26 category names, each item's data its number; item 0 selected.
    void FillLibraryCategories();
    // The objects of one category, with item heights of 30 (arrows) or 70.
    void FillLibraryList(int32_t category);
    void LibComboClick();
    // Draws list item index into rect with canvas.
    void LibListboxDrawItem(int index, const TRectI &rect, QPainter &canvas);
    // Any button: the drag begins at once (QDrag runs until the drop).
    void LibListboxMouseDown(Qt::MouseButton button, const QPoint &pos);
    // Whether a drag over the list or the 3D view is accepted there.
    bool LibListboxDragOver(const QMimeData *data, const QObject *source) const;
    bool GLViewerDragOver(const QMimeData *data, const QObject *source) const;
    // The drop of the selected entry at viewer point (x, y), y from the top.
    void GLViewerDragDrop(float x, float y);
    // The item height the list draws with.
    int32_t LibItemHeight() const { return m_libItemHeight; }
    // The entry of a list item (nullptr for none).
    TKVLibObject *LibItemEntry(int index) const;
    // The drag's data: a private type whose payload names this window's list.
    static const QString LibraryDragMimeType;
    QMimeData *NewLibraryDragData() const;
    bool IsLibraryDrag(const QMimeData *data, const QObject *source) const;
    // A shipped cursor (cursors/cursors.txt: name, picture, hot spot), or
    // fallback when it is missing.
    static QCursor LoadShippedCursor(const QString &programFolder, const QString &name, const QCursor &fallback);

protected:
    // Builds the fixed scene, with the viewer as the central widget.
    void CreateBoardScene();
    void DestroyBoardScene();
    // The marker button of the window; BuildMarkers enables and disables it.
    virtual void SetMarkerButtonEnabled(bool) {}
    // The pick state the placed-object rebuild resets.
    virtual void ResetPickState() {}

    // The library panel's controls and folders, provided by the window.
    virtual QComboBox *LibraryCategoryBox() const { return nullptr; }
    virtual QListWidget *LibraryListBox() const { return nullptr; }
    // The landmark pictures, ending with "/".
    virtual QString LibraryTextureFolder() const { return QString(); }
    // The program folder (arrow thumbnails, landmark list, cursors), ending with "/".
    virtual QString LibraryProgramFolder() const { return QString(); }
    // Once the controls and the scene exist: fonts, cursors, drawing, the
    // press that starts a drag and the drag and drop handlers.
    void ConnectLibraryPanel();

    // Help and the appearance menu: filled in by the settings of each program.
    virtual void InitHelp() {}
    virtual void BuildAppearanceMenu() {}

private:
    int32_t m_libItemHeight = 70;
    QObject *m_libFilter = nullptr;
};
