#pragma once
// The main-window routines both programs share: the 3D board scene with its
// markers, labels and placed objects, the window's first placement, the
// mouse state and the hooks for help and appearance. The scene routines are
// in uBoardFrm_Scene.cpp.

#include "common/model/uKVCommands.h"
#include "common/model/uKVTypes.h"

#include <QByteArray>
#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QVariant>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class TKVLibObject;
class QComboBox;
class QLabel;
class QSettings;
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

// Types of the mouse routines below.
#include <QVector3D>
#include <array>
class QAction;
class QMenu;
class QToolBar;
namespace kscene {
struct AABB;
}

class TShippedRobotRead;

class TBoardFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TBoardFrm(QWidget *parent = nullptr);
    ~TBoardFrm() override;

    // The board's antialiasing: samples of its 3D view where OpenGL offers
    // multisampling.
    static constexpr int BoardSamples = 4;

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

    // ---- Stored settings both programs keep (uBoardFrm_Settings.cpp).
    // A window rectangle as left, top, right, bottom (4 bytes each),
    // little-endian; anything else read back gives no value.
    static QByteArray RectBytes(const TRectI &r);
    static std::optional<TRectI> BytesRect(const QVariant &stored);
    // A stored window position that can be used: 16 bytes of a rectangle
    // that is not empty or inverted and meets at least one screen.
    static std::optional<TRectI> StoredPosition(const QVariant &stored);
    static bool PositionOnScreen(const TRectI &r);
    // A window rectangle that fits the work area: the rectangle itself when
    // it lies inside, else made no larger than the work area and moved the
    // least that brings it inside.
    static TRectI FitToWorkArea(const TRectI &r, const TRectI &workArea);
    // The same for the screens: kept when it lies inside one screen's work
    // area, else fitted to the work area of the screen it covers most.
    static TRectI FitToScreens(const TRectI &r);
    // The window's place in the open settings group: "maximised" and
    // "position" (the default rectangle stands for a maximised window, so a
    // later restore gets it).
    void StoreWindowPlacement(QSettings &settings) const;
    // Puts the window where the group's "position" says (fitted to the
    // screen when it does not fit), maximised when "maximised" is set.
    // False, and the window left where it is, when no
    // usable position is stored (not 16 bytes, empty, inverted or off every
    // screen).
    bool RestoreWindowPlacement(const QSettings &settings);
    // A flag of the open settings group: stored as a number, set when not 0.
    static bool StoredFlag(const QSettings &settings, const QString &name);
    // The skin the open settings group names ("Skin"), the first one when
    // it names none.
    void RestoreSkin(const QSettings &settings);
    // Writes what was set to the settings file. False when it could not be
    // written: the user is told, once a run (the close is the only time
    // they are written), and the settings file stays as it was.
    bool SaveAndReportSettings(QSettings &settings);

    // ---- Folders both programs share.
    // The common application-data folder (no trailing "/"): the folder
    // "Kivo.ini" names when iniDir is not empty, else "Vornell/kivo3" in the
    // user's data folder.
    static QString CommonDataFolder(const QString &iniDir);
    // Makes the folder with its "mats" and "audio" folders (with every
    // missing parent; failures are not reported) and returns it with "/".
    static QString MakeCommonFolders(const QString &folder);
    // The common extra-mats file name: the bare name "Kivo.ini" gives, or
    // "ExtraMats.kvm".
    static QString ExtraMatsName(const QString &iniName);

    // ---- Appearance: three skins on the window's palette. The skin in use
    // is "Office 2007 Blue", "Leopard" or "Dream"; any other stored name
    // looks like the first.
    QString SkinName;
    void SetSkin(const QString &skin);
    // The three skins as stored, and the value names both programs keep
    // their shared settings under.
    static inline const QString kSkinBlue = QStringLiteral("Office 2007 Blue");
    static inline const QString kSkinBlack = QStringLiteral("Leopard");
    static inline const QString kSkinSilver = QStringLiteral("Dream");
    static inline const QString kSkin = QStringLiteral("Skin");
    static inline const QString kShowInfo = QStringLiteral("showinfo");
    static inline const QString kMaximised = QStringLiteral("maximised");
    static inline const QString kPosition = QStringLiteral("position");
    static QString SkinOfTag(int tag);
    static int TagOfSkin(const QString &skin);
    // The appearance menu of the window (nullptr for none).
    virtual QMenu *AppearanceMenu() const { return nullptr; }
    // "Blue", "Black" and "Silver" in the appearance menu.
    virtual void BuildAppearanceMenu();
    // Ticks the item of the skin in use.
    void Theme1Click();
    void AppearanceItemClick(QAction *item);

    // ---- Help: the help file of the program (P + "Help/<name>.chm"), F1 in
    // dialogs and menus. True when the help pages are there.
    static bool SetUpHelp(const QString &helpFile);

    // ---- Closing. The question a close asks first: true when the window
    // may close (the work saved or given up). Asked once: a close after an
    // accepted one goes through at once.
    virtual bool FormCloseQuery() { return true; }
    // What the window does once its close is accepted.
    virtual void FormClose() {}

    // The status bar's hint on the window's hint label (an empty hint
    // shows a single blank).
    void AppHint(const QString &hint);
    virtual QLabel *HintLabel() const { return nullptr; }
    // The About box (its pictures from the program folder) and the OpenGL
    // information of the 3D view, both modal.
    void ShowAbout(const QString &programFolder);
    void ShowOpenGLInformation();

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

    // ---- Placed objects under the mouse (uBoardFrm_Mouse.cpp): the outline
    // of the picked object, the board limits, snapping, the ground point
    // under the pointer, turning, flipping and deleting the held object, the
    // robot-overlap test and the toolbar's presses.
    //
    // Pointer positions are the viewer's own (logical) pixels, x from the
    // left, y from the top: the unit Qt's pointer events come in, and the
    // unit the viewer picks and casts rays in (it maps them onto its device
    // pixels by its devicePixelRatio itself). They are used as they come.

    // The half extents in x and z within which placed objects stand: half a
    // square beyond the board on each side; 7.0 each without a current mat.
    void BoardHalfExtent(float &hx, float &hz) const;
    // Keeps p.x within +-hx and p.z within +-hz.
    void ClampToBoard(TVector &p) const;
    // Moves p.x and p.z to the nearest half square (3.5), halves to even.
    static void SnapToGrid(TVector &p);
    // Prepares PickBox once: a red outline of 16 nodes, slightly enlarged.
    void MakePickBox();
    // Lays PickBox's nodes along the twelve edges of the box with these
    // corners (see BoxCorners), lifted by half the box's height.
    void SetPickBox(const std::array<QVector3D, 8> &corners);
    // The corners c0..c7 of a box: c0 (max x, max y, max z), c1 (max x,
    // min y, max z), c2 (max x, min y, min z), c3 (max x, max y, min z), c4
    // (min x, max y, max z), c5 (min x, min y, max z), c6 (min x, min y,
    // min z), c7 (min x, max y, min z).
    static std::array<QVector3D, 8> BoxCorners(const kscene::AABB &box);
    // The point of the board under the pointer (x, y from the top) at the
    // held object's height, in board coordinates with y 0 and w 1, clamped
    // to the board. False and the zero vector without a held object or when
    // the pointer's ray does not meet that plane.
    bool GroundPoint(float x, float y, TVector &p);
    // Whether a placed object stands on the robot: never for a flat object
    // (tag float above 0); else when the robot mesh meets the object's box
    // (reaching down to its ground), or when the object's centre lies
    // strictly inside the contact square around the robot. The object must
    // be in the scene.
    bool RobotOverlaps(const kscene::Node &object);
    // Half-width of the square around the robot inside which an object's
    // centre counts as touching it, and the test (y is not compared).
    static constexpr float ContactHalfWidth = 2.0f;
    static bool WithinContactSquare(float rx, float rz, float cx, float cz)
    {
        return rx - ContactHalfWidth < cx && cx < rx + ContactHalfWidth && rz - ContactHalfWidth < cz &&
               cz < rz + ContactHalfWidth;
    }
    // The scene object drawn under the pointer (nullptr for none): the pixel
    // that holds the position.
    kscene::Node *ObjectAt(float x, float y) const;
    // Whether objects snap to the grid (the window's snap button is checked).
    bool SnapChecked() const;
    // Makes object the picked one: HeldObject, the pick box around it
    // (rotations reset, nodes from its box, its position, up and direction,
    // shown) and the three object buttons enabled. nullptr clears the pick:
    // no held object, the pick box hidden and reset, the buttons disabled.
    void PickObject(kscene::Node *object);
    // Turns the held object by angle (radians) about its up vector when it
    // stands upright, else about its direction; then stores it.
    void RotateHeldObject(float angle);
    // Lays an upright held object on its back (sign 1) or front (-1), or
    // stands a lying one up again; then stores it.
    void FlipHeldObject(int sign);
    // Deletes the held placed object from the scene and from the current
    // mat or activity.
    void DeleteHeldObject();
    // A press on the toolbar at (x, y) in its own coordinates: the rotate
    // button turns the held object by 45 degrees (left button) or back
    // (right button), the flip button flips it. True when the press was on
    // one of the two buttons.
    bool MainToolbarMouseDown(Qt::MouseButton button, int x, int y);
    // A press on the rotate or the flip button (another action does nothing).
    void ObjectButtonPress(const QAction *action, Qt::MouseButton button);
    // Lets the presses on the toolbar's rotate and flip buttons do their
    // work (once the toolbar exists).
    void ConnectObjectToolbar();
    // Writes the held object's position, up and direction back to its
    // placed object in the current mat or activity.
    void StoreHeldObject();

    // What the routines above need of the window (the simulator's and the
    // editor's windows provide them).
    // The mat the board shows (nullptr for none).
    virtual TKVMat *BoardMat() const { return nullptr; }
    // A placed object was moved, turned, flipped or deleted: the work is
    // marked as changed, Save enabled and the caption refreshed.
    virtual void ObjectChanged() {}
    // The toolbar with the object buttons, and the buttons.
    virtual QToolBar *ObjectToolbar() const { return nullptr; }
    virtual QAction *DeleteObjButton() const { return nullptr; }
    virtual QAction *RotateObjButton() const { return nullptr; }
    virtual QAction *FlipObjButton() const { return nullptr; }
    virtual QAction *SnapObjButton() const { return nullptr; }
    // Opens the window's help at a topic (F1 in the 3D view's window: "screen").
    virtual void ShowHelpTopic(const QString &topic);
    void EnableObjectButtons(bool enable);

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
    // The mat's picture cut into square materials, the board, the placed
    // objects and the markers; nothing when the picture cannot be read.
    void BuildMatBoard(TKVMat *mat, bool keepCamera);
    // The robot model of the program folder ("3ds/Kivo.3ds" with its
    // textures in "kvtexture/") in its default look, every material with
    // shininess 20 and that grey specular colour. Takes the model from
    // BeginRobotRead when it was begun.
    void LoadBoardRobot(const QString &programFolder, float specular);
    // Begins reading the robot model on a helper thread, first thing as the
    // window starts, so that it is read while the controls are made.
    void BeginRobotRead(const QString &programFolder);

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

    // ---- Mat pictures on the board and new mats' start (uBoardFrm_MatPictures.cpp).
    // The mat picture file decoded (null when it is missing, not a regular
    // file or not a picture).
    static QImage ReadMatPicture(const QString &fileName);
    // Begins decoding a mat picture on the thread pool, for a mat that will
    // be shown soon (the first mat, while the window is still being made).
    // locate gives the file's name on that thread (empty for none); it may
    // read files but must not touch the window.
    void BeginMatPictureRead(std::function<QString()> locate);
    // The picture of fileName: the one begun for it when the file has not
    // changed since it was read, else read now. A read begun for another
    // file is dropped.
    QImage TakeMatPicture(const QString &fileName);
    // The square of the picture each tile of a cols x rows board shows, row
    // by row from the top: side p = width / cols, held to height / rows so
    // that no square reaches outside the picture. Empty when no square of
    // at least a pixel fits.
    static std::vector<QRect> SquareTileRects(const QSize &picture, int32_t cols, int32_t rows);
    // The material of the tile at column x and tile row y (0 the near row)
    // of a cols x rows board: the far row shows the picture's top row, so
    // tile (x, rows - 1) has material x + 1.
    static int TileMaterial(int32_t x, int32_t y, int32_t cols, int32_t rows);
    // The start square and the two camera views of a new picture mat of
    // the mat's grid for a screen screenHeight pixels high: the square left
    // of and below the centre for even counts, the views scaled by
    // 864 / screenHeight from the larger count.
    static void SetNewMatStart(TKVMat &mat, int screenHeight);
    // The height of the screen the window is on.
    int ScreenPixelHeight() const;
    // The board point under the pointer at the held object's height, not
    // held to the board (GroundPoint holds it). False and the zero vector
    // without a held object or when the ray misses that plane.
    bool UnclampedGroundPoint(float x, float y, TVector &p);
    // The hand-point cursor over a placed object at (x, y), else the
    // default one, once the pointer rests (a burst of moves picks once, for
    // the last position); nothing while the scene is rebuilt or the camera
    // moves.
    void ShowHoverCursor(float x, float y);
    // Moves the held object and the pick box by p - dragPoint; dragPoint := p.
    // With keepOnBoard the object's own place is held to the board
    // (ClampToBoard), and dragPoint moves with it, so that the object keeps
    // its distance from the pointer.
    void DragHeldObjectTo(const TVector &p, TVector &dragPoint, bool keepOnBoard = false);

    // ---- Pictures of new and edited mats (uBoardFrm_MatPictures.cpp).
    // Stores bitmap as a JPEG file at the mat's PicturePath. Throws
    // EWriteError when the mat has no picture file name or the file cannot
    // be written; the file is replaced only by a complete picture.
    void SaveMatPicture(const QImage &bitmap, const TKVMat &mat) const;
    // The same for a given file name.
    static void SaveBitmapJpeg(const QImage &bitmap, const QString &fileName);

protected:
    // Hints (status tips) go to AppHint; a close the window accepted also
    // closes the help window.
    bool event(QEvent *event) override;
    // Asks FormCloseQuery, then FormClose; a refused close is ignored.
    void closeEvent(QCloseEvent *event) override;
    // Set once a close was accepted.
    bool m_closing = false;
    // Builds the fixed scene, with the viewer as the central widget: the
    // mat pictures' textures from MatsFolder, four samples where OpenGL
    // offers them, its context made ahead, no sky and no ground.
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

    // Help: filled in by each program.
    virtual void InitHelp() {}

private:
    float m_hoverX = 0, m_hoverY = 0;
    bool m_hoverPickPending = false;
    bool m_settingsLossReported = false;
    int32_t m_libItemHeight = 70;
    QObject *m_libFilter = nullptr;
    std::unique_ptr<TShippedRobotRead> m_robotRead;
    // A mat picture read by BeginMatPictureRead, and its file as it was.
    struct TMatPictureRead {
        QString File;
        qint64 Size = -1;
        QDateTime Modified;
        QImage Picture;
    };
    std::future<TMatPictureRead> m_matPictureRead;
};
