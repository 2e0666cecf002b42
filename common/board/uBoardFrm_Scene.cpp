// The board scene both main windows carry: tiles cut from the mat picture,
// the base board, grid, axis labels, target markers and placed objects.

#include "common/board/uBoardFrm.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/files/kivo_files.h"
#include "common/model/uFileUtils.h"
#include "common/board/uRobotModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "common/board/GLKivoText.h"
#include "common/library/KV_Library.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "common/model/GL_BezierUtils.h"

#include <QFont>
#include <cmath>
#include <numbers>

using namespace kscene;

namespace {
// Drops W, so the scene nodes get only the position or vector part; Q4 below keeps all four parts
// and is used for the mat's colours.
QVector3D Q3(const TVector &v)
{
    return QVector3D(v.X, v.Y, v.Z);
}
QVector4D Q4(const TVector &v)
{
    return QVector4D(v.X, v.Y, v.Z, v.W);
}

// One row of the table below; CreateBoardScene turns each row into a GenLib material with diffuse
// RGB and alpha 1, copies diffuse into ambient when Ambient is set, and sets shininess and a grey
// specular only when Shininess is above zero.
struct GenColour {
    const char *Name;
    float R, G, B;
    float Shininess;
    float Specular;
    bool Ambient;
};
// The named colours of the board and the arrows.
constexpr GenColour GenColours[] = {
    {"red", 1.0f, 0.086f, 0.0f, 0, 0, true},
    {"boardbase", 0.8471f, 0.8471f, 0.749f, 0, 0, true},
    {"brown", 0.91f, 0.76f, 0.65f, 0, 0, true},
    {"lightgreen", 0.6039f, 0.8235f, 0.2549f, 0, 0, true},
    {"darkgreen", 0.1843f, 0.3098f, 0.1843f, 32, 0.5f, true},
    {"yellow", 1.0f, 1.0f, 0.0f, 32, 0.5f, true},
    {"brass", 0.65f, 0.49f, 0.24f, 100, 0.9f, true},
    {"green", 0.0f, 0.5f, 0.0f, 0, 0, true},
    {"blue", 0.5f, 0.5f, 1.0f, 0, 0, true},
    {"black", 0.2f, 0.2f, 0.2f, 0, 0, false},
    {"medbrown", 0.651f, 0.502f, 0.3882f, 0, 0, true},
    {"lightgray", 0.5f, 0.5f, 0.5f, 0, 0, true},
    {"amber", 1.0f, 0.5f, 0.0f, 0, 0, true},
    {"white", 0.9412f, 0.9412f, 0.9412f, 0, 0, true},
    {"bmetal", 0.776f, 0.925f, 1.0f, 100, 0.7f, true},
};
} // namespace

// Only drawing uses the clamp: the mat keeps its own Cols and Rows. A count of 0 or less is drawn
// as 1, and one above MaxGridSize as MaxGridSize.
int32_t TBoardFrm::ShownGridSize(int32_t n)
{
    return std::clamp(n, 1, MaxGridSize);
}

// Everything the board shows hangs under SceneBase, so moving SceneBase in BuildBoard moves tiles,
// grid, objects, robot, pick box and markers together. The camera aims at RootDC, SceneBase's
// parent.
void TBoardFrm::CreateBoardScene()
{
    MatLib = new MaterialLibrary();
    GenLib = new MaterialLibrary();
    AxisLib = new MaterialLibrary();
    KivoLib = new MaterialLibrary();
    ObjectLibrary = new std::vector<std::unique_ptr<TKVLibObject>>();
    for (const GenColour &c : GenColours) {
        LibMaterial *m = GenLib->Add(QLatin1String(c.Name));
        m->Diffuse = QVector4D(c.R, c.G, c.B, 1.0f);
        if (c.Ambient)
            m->Ambient = m->Diffuse;
        if (c.Shininess > 0) {
            m->Shininess = c.Shininess;
            m->Specular = QVector4D(c.Specular, c.Specular, c.Specular, 1.0f);
        }
    }
    // Set after the loop, this replaces the ambient that was copied from red's diffuse.
    GenLib->Find(QStringLiteral("red"))->Ambient = QVector4D(1.0f, 0.0863f, 0.0f, 1.0f);

    GLScene1 = new Scene();
    Node *root = GLScene1->Root();
    MainLight = root->AddNew<Light>();
    MainLight->Name = QStringLiteral("MainLight");
    MainLight->LightStyle = Light::Parallel;
    MainLight->SetPosition(5, 5, 5);
    MainLight->SpotDirection = QVector3D(-5, -4, -7);
    MainLight->Ambient = QVector4D(0.5f, 0.5f, 0.5f, 1);
    MainLight->Diffuse = QVector4D(0.5f, 0.5f, 0.5f, 1);
    MainLight->Specular = QVector4D(1, 1, 1, 1);
    MainLight->SetShining(false);

    SkyDome = root->AddNew<kscene::SkyDome>();
    SkyDome->Name = QStringLiteral("SkyDome");
    SkyDome->Bands.push_back({0, 15, QVector4D(1, 1, 1, 1), QVector4D(1, 1, 1, 1), 1, 24});
    SkyDome->Bands.push_back({15, 90, QVector4D(1, 1, 1, 1), QVector4D(0.1373f, 0.1373f, 0.5569f, 1), 4, 24});
    Ground = root->AddNew<Disk>();
    Ground->Name = QStringLiteral("Ground");
    Ground->OuterRadius = 1000;
    Ground->SetPitchAngle(90);
    Ground->SetPosition(0, -0.05f, 0);
    Ground->OwnMaterial().Ambient = QVector4D(0.4196f, 0.5569f, 0.1373f, 1);
    Ground->OwnMaterial().Diffuse = QVector4D(0.4196f, 0.5569f, 0.1373f, 1);
    Ground->Pickable = false;
    Ground->Backdrop = true;

    RootDC = root->AddNew<DummyCube>();
    RootDC->Name = QStringLiteral("RootDC");
    SceneBase = RootDC->AddNew<DummyCube>();
    SceneBase->Name = QStringLiteral("SceneBase");
    TilePlane = SceneBase->AddNew<kscene::TilePlane>();
    TilePlane->Name = QStringLiteral("TilePlane");
    TilePlane->SetMaterialLibrary(MatLib);
    BoardBase = SceneBase->AddNew<Cube>();
    BoardBase->Name = QStringLiteral("BoardBase");
    BoardBase->SetLibMaterial(GenLib, QStringLiteral("boardbase"));
    // Its open top is the mat's.
    BoardBase->SetInsideHidden(true);
    Grid = SceneBase->AddNew<LineGrid>();
    Grid->Name = QStringLiteral("Grid");
    ExtraDC = SceneBase->AddNew<DummyCube>();
    ExtraDC->Name = QStringLiteral("ExtraDC");
    KivoDC = SceneBase->AddNew<DummyCube>();
    KivoDC->Name = QStringLiteral("KivoDC");
    // The robot moves over a still board: while only it moves, the viewer
    // draws it over the board's kept picture.
    KivoDC->MovesAlone = true;
    KivoFF = KivoDC->AddNew<FreeFormMesh>();
    KivoFF->Name = QStringLiteral("KivoFF");
    // ShowHoverCursor shows the hand only over nodes whose Tag is 2 or more, so the robot's mesh
    // never gets it.
    KivoFF->Tag = 1;
    KivoFF->SetMaterialLibrary(KivoLib);
    PickBox = SceneBase->AddNew<Lines>();
    PickBox->Name = QStringLiteral("PickBox");
    PickBox->SetVisible(false);
    PickBox->Pickable = false;
    MarkerDC = SceneBase->AddNew<DummyCube>();
    MarkerDC->Name = QStringLiteral("MarkerDC");

    GLCamera = root->AddNew<Camera>();
    GLCamera->Name = QStringLiteral("GLCamera");
    GLCamera->TargetObject = RootDC;
    GLCamera->FocalLength = 200;
    GLCamera->DepthOfView = 1000;
    GLCamera->SetPosition(0, 20, 100);
    CameraLight = GLCamera->AddNew<Light>();
    CameraLight->Name = QStringLiteral("CameraLight");
    CameraLight->Diffuse = QVector4D(0.95f, 0.95f, 0.95f, 1);
    CameraLight->Specular = QVector4D(0.5f, 0.5f, 0.5f, 1);
    CameraLight->SpotCutOff = 180;

    GLViewer = new SceneViewer(this);
    GLViewer->setObjectName(QStringLiteral("GLViewer"));
    GLViewer->SetScene(GLScene1);
    GLViewer->SetCamera(GLCamera);
    setCentralWidget(GLViewer);
    // MouseMode -1 becomes 0 after a frame has been drawn; until then ShowHoverCursor ignores the
    // pointer.
    connect(GLViewer, &SceneViewer::AfterRender, this, [this] {
        if (MouseMode == -1)
            MouseMode = 0;
    });
    Cadencer = new kscene::Cadencer(this);

    MatLib->TexturePath = MatsFolder;
    // Smooth edges where OpenGL offers multisampling: four samples (a
    // context without multisampled framebuffers draws without). The context
    // is made from here on, on a helper thread, while the window is built.
    GLViewer->SetAntiAliasing(BoardSamples);
    GLViewer->MakeContextAhead();
    SkyDome->SetVisible(false);
    Ground->SetVisible(false);
}

// Teardown order: the cadencer is stopped first and the viewer is detached and deleted before the
// scene. The material libraries are deleted only after the scene whose nodes use them.
void TBoardFrm::DestroyBoardScene()
{
    if (Cadencer)
        Cadencer->SetEnabled(false);
    if (ExtraDC)
        ExtraDC->DeleteChildren();
    if (GLViewer) {
        GLViewer->SetScene(nullptr);
        delete GLViewer;
        GLViewer = nullptr;
    }
    delete GLScene1;
    GLScene1 = nullptr;
    RootDC = SceneBase = ExtraDC = KivoDC = MarkerDC = AxisLabels = nullptr;
    delete ObjectLibrary;
    ObjectLibrary = nullptr;
    delete MatLib;
    delete GenLib;
    delete AxisLib;
    delete KivoLib;
    MatLib = GenLib = AxisLib = KivoLib = nullptr;
}

// Zero-sized when there is no viewer; BuildBoard passes this to the mat's PerspectiveCamera.
TRectI TBoardFrm::ViewerRect() const
{
    if (!GLViewer)
        return TRectI{0, 0, 0, 0};
    return TRectI{0, 0, GLViewer->width(), GLViewer->height()};
}

// "blank" is always added first, so material sqN sits at index N and index 0 means no picture. A 3
// by 2 grid gives seven materials.
void TBoardFrm::BuildSquareMaterials(const QImage &picture, const TKVMat *mat)
{
    MatLib->Clear();
    MatLib->Add(QStringLiteral("blank"));
    if (!mat || picture.isNull())
        return;
    // Cut with the clamped counts, so the number of squares matches the grid BuildBoard draws.
    const int32_t cols = ShownGridSize(mat->Cols), rows = ShownGridSize(mat->Rows);
    // The squares are cut inside the decoded picture, each a window on the
    // picture's own pixels (copied only if changed); the scene converts each
    // texture once when it uploads it.
    const std::vector<QRect> squares = SquareTileRects(picture.size(), cols, rows);
    // Squares come in row order from the picture's top-left, so square i of the picture is at r *
    // cols + c and is named sq(i + 1).
    for (size_t i = 0; i < squares.size(); ++i) {
        LibMaterial *m = MatLib->Add(QStringLiteral("sq%1").arg(i + 1));
        m->SetTextureImage(SharedImageRegion(picture, squares[i]));
        m->Mode = TextureMode::Decal;
        m->TextureEnabled = true;
        m->Minification = MinFilter::LinearMipmapNearest;
    }
    // Their textures are made ready on helper threads while the window is
    // built, for the first frame to take.
    MatLib->PrepareTextures();
}

void TBoardFrm::BuildBoard(TKVMat *mat, bool keepCamera)
{
    // Every size below uses the shown counts, not the mat's raw ones.
    const int32_t C = ShownGridSize(mat->Cols), R = ShownGridSize(mat->Rows);
    const float s = SquareSize;
    SceneBase->BeginUpdate();
    // 1. Tiles: the far row shows the picture's top row.
    TilePlane->ClearTiles();
    TilePlane->SetMaterialLibrary(MatLib);
    TilePlane->SetPitchAngle(90);
    TilePlane->SetScale(QVector3D(s, s, 1));
    // Shifted by half the board so that the tiles are centred on SceneBase's origin.
    TilePlane->SetPosition(-0.5f * s * C, 0, 0.5f * s * R);
    // True only when all C * R squares were cut. When the picture was too small, SquareTileRects
    // gives none and every tile uses blank. For example, 3 by 2 needs more than 6 materials.
    const bool haveTiles = MatLib->Count() > C * R;
    // With C 3 and R 2, tile (0, 1) gets (2 - 1 - 1) * 3 + 0 + 1 = 1, sq1, the picture's top-left
    // square, and tile (2, 0) gets 1 * 3 + 2 + 1 = 6, its bottom-right square.
    for (int32_t y = R - 1; y >= 0; --y)
        for (int32_t x = 0; x < C; ++x)
            TilePlane->SetTile(x, y, haveTiles ? TileMaterial(x, y, C, R) : 0);
    // 2. Grid.
    Grid->SetVisible(mat->GridVisible);
    Grid->SetPitchAngle(90);
    // Lifted 0.025 above the tiles at y 0. Its ranges span C * s by R * s in steps of one square.
    Grid->SetPosition(-0.5f * s * C, 0.025f, 0.5f * s * R);
    Grid->SetRanges(0, C * s, s, 0, R * s, s);
    Grid->Antialiased = true;
    Grid->LineWidth = 2.0f;
    Grid->LineColor = Q4(mat->GridColour);
    Grid->StructureChanged();
    // 3. The base board, its top hidden under the tiles.
    BoardBase->SetCubeSize(C * s, 0.2f, R * s);
    BoardBase->SetPosition(0, -0.1f, 0);
    BoardBase->SetParts(Cube::AllParts & ~Cube::Top);
    // 4. The camera of the mat's stored view.
    if (!keepCamera) {
        CameraPos3D = mat->PerspectiveView.CameraPosition;
        SceneBasePos = mat->PerspectiveView.SceneBasePosition;
        CameraPos3D = mat->PerspectiveCamera(ViewerRect());
        GLCamera->SetPosition(Q3(CameraPos3D));
        SceneBase->SetPosition(Q3(SceneBasePos));
    }
    // 5. Labels.
    if (AxisLabels)
        AxisLabels->SetVisible(mat->ShowAxes);
    // Gets the raw counts and clamps them itself.
    ShowAxisLabels(mat->Cols, mat->Rows);
    SceneBase->EndUpdate();
}

// Makes 20 textures, A to J and 1 to 10, each by drawing white text into the same 32 by 32 bitmap.
// Their label planes are added as children 0 to 9 (letters along x, just beyond z 0) and 10 to 19
// (numbers along -z at x -1). ShowAxisLabels relies on this order.
void TBoardFrm::BuildLabelMaterials()
{
    QImage bitmap(32, 32, QImage::Format_ARGB32);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(30);
    font.setBold(true);
    QStringList texts;
    for (char c = 'A'; c <= 'J'; ++c)
        texts << QString(QLatin1Char(c));
    for (int i = 1; i <= 10; ++i)
        texts << QString::number(i);
    for (const QString &t : texts) {
        RenderLabelText(bitmap, t, font, Qt::white);
        LibMaterial *m = AxisLib->Add(t);
        m->Ambient = m->Diffuse = m->Emission = QVector4D(1, 1, 1, 1);
        m->SetTextureImage(bitmap);
        m->Mode = TextureMode::Replace;
        m->Blending = BlendingMode::Transparency;
        m->Alpha = ImageAlpha::SuperBlackTransparent;
        m->TextureEnabled = true;
        m->Minification = MinFilter::LinearMipmapNearest;
    }
    AxisLib->PrepareTextures();
    if (!AxisLabels) {
        AxisLabels = SceneBase->AddNew<DummyCube>();
        AxisLabels->Name = QStringLiteral("AxisLabels");
    }
    for (int i = 0; i < 10; ++i) {
        auto plane = CreateLabelPlane(AxisLib, texts[i], 1.5f);
        plane->SetPosition((i + 0.5f) * SquareSize, 0, 1.0f);
        AxisLabels->AddChild(std::move(plane));
    }
    for (int i = 0; i < 10; ++i) {
        auto plane = CreateLabelPlane(AxisLib, texts[10 + i], 1.5f);
        plane->SetPosition(-1.0f, 0, -(i + 0.5f) * SquareSize);
        AxisLabels->AddChild(std::move(plane));
    }
}

void TBoardFrm::ShowAxisLabels(int32_t cols, int32_t rows)
{
    // Does nothing until BuildLabelMaterials has added the 20 label planes.
    if (!AxisLabels || AxisLabels->Count() < 20)
        return;
    cols = ShownGridSize(cols);
    rows = ShownGridSize(rows);
    AxisLabels->BeginUpdate();
    // Letter i labels column i, and number i + 1 labels row i; those beyond the shown grid are
    // hidden.
    for (int i = 0; i < 10; ++i)
        AxisLabels->Child(i)->SetVisible(i < cols);
    for (int i = 0; i < 10; ++i)
        AxisLabels->Child(10 + i)->SetVisible(i < rows);
    // Puts the group's origin at the board's near-left corner. With 4 columns it sits 2 squares
    // left of centre, so letter A, at half a square, lands on the first column's centre.
    AxisLabels->SetPosition(-0.5f * cols * SquareSize, 0, 0.5f * rows * SquareSize);
    AxisLabels->EndUpdate();
}

// Markers are rebuilt from nothing on each call. Without an activity the marker button is
// disabled; it is enabled as soon as one square has a marker. With an activity but no marked
// square, or with no mat, the button keeps its state.
void TBoardFrm::BuildMarkers(const TKVMat *mat, const TActivity *activity)
{
    MarkerDC->BeginUpdate();
    MarkerDC->DeleteChildren();
    if (!activity) {
        SetMarkerButtonEnabled(false);
    } else if (mat) {
        for (const auto &sq : activity->Squares) {
            if (sq && sq->Marker != msNone) {
                MakeTargetMarker(mat->Cols, mat->Rows, sq.get());
                SetMarkerButtonEnabled(true);
            }
        }
    }
    MarkerDC->EndUpdate();
}

// The marker is centred on its square through SquareToWorld and pitched 90 degrees so that its
// contours lie flat on the board.
void TBoardFrm::MakeTargetMarker(int32_t cols, int32_t rows, const TSquare *square)
{
    if (!square || square->Marker == msNone)
        return;
    auto marker = std::make_unique<MultiPolygon>();
    Material &m = marker->OwnMaterial();
    m.Diffuse = m.Ambient = m.Emission = Q4(square->Colour);
    marker->SetPitchAngle(90);
    marker->SetPosition(Q3(SquareToWorld(cols, rows, square->Col, square->Row)));
    marker->DrawBack = false;
    const float s = SquareSize;
    auto ring = [&](float r) {
        std::vector<QVector3D> c;
        for (int i = 0; i < 30; ++i) {
            // Thirty points per circle, 12 degrees apart.
            const double a = i * 2 * std::numbers::pi / 30;
            c.emplace_back(float(r * std::cos(a)), float(r * std::sin(a)), 0.0f);
        }
        return c;
    };
    auto frame = [](float h) {
        return std::vector<QVector3D>{{h, h, 0}, {-h, h, 0}, {-h, -h, 0}, {h, -h, 0}};
    };
    switch (square->Marker) {
    case msSquare:
        // Two squares with half-sides 0.5 and 0.45 of a square, leaving a band 0.05 of a square
        // wide between them; the ring below uses the same radii.
        marker->Contours = {frame(0.5f * s), frame(0.45f * s)};
        break;
    case msRing:
        marker->Contours = {ring(0.5f * s), ring(0.45f * s)};
        break;
    case msCross: {
        // a is how far each arm of the X reaches from the centre, and t sets how thick the arms
        // are; the twelve points trace the X's outline.
        const float a = 0.25f * s, t = 0.03f * s;
        marker->Contours = {{{-a + t, a, 0}, {-a, a - t, 0}, {-t, 0, 0}, {-a, -a + t, 0},
                             {-a + t, -a, 0}, {0, -t, 0}, {a - t, -a, 0}, {a, -a + t, 0},
                             {t, 0, 0}, {a, a - t, 0}, {a - t, a, 0}, {0, t, 0}}};
        break;
    }
    case msTick: {
        std::vector<QVector3D> contour;
        for (const TTickSegment &seg : TickOutline) {
            TBezierPoints p = seg.Points;
            // Entries 1, 3, 5 and 7 of each segment's points are negated before the curve is
            // sampled at 0.8 of a square.
            for (int k = 1; k < 8; k += 2)
                p.P[k] = -p.P[k];
            TAffineVectorArray pts;
            BezierCurve(p, seg.Steps, pts, 0.8f * s);
            for (const TAffineVector &v : pts)
                contour.emplace_back(v.X, v.Y, v.Z);
        }
        marker->Contours = {contour};
        break;
    }
    default:
        break;
    }
    MarkerDC->AddChild(std::move(marker));
}

// A linear search that returns the template of the first entry with this id. It gives null when
// the library does not exist or no entry matches.
kscene::Node *TBoardFrm::FindLibObject(int32_t id) const
{
    if (!ObjectLibrary)
        return nullptr;
    for (const auto &entry : *ObjectLibrary)
        if (entry && entry->Id == id)
            return entry->Template.get();
    return nullptr;
}

// The held object and pick state are cleared first because the nodes under ExtraDC are deleted
// here. A HeldObject left set would point at a deleted node.
void TBoardFrm::BuildSceneObjects(const TKVMat *mat)
{
    HeldObject = nullptr;
    PickBox->SetVisible(false);
    PickBox->ResetRotations();
    ResetPickState();
    ExtraDC->BeginUpdate();
    ExtraDC->DeleteChildren();
    if (mat) {
        const TSceneObjectList *list = nullptr;
        // ActivityIndex -1 shows the mat's own objects; otherwise the objects of that activity are
        // shown. An index with no activity leaves the board empty.
        if (mat->ActivityIndex == -1)
            list = &mat->SceneObjects;
        else if (const TActivity *a = mat->GetActivity(mat->ActivityIndex))
            list = &a->SceneObjects;
        if (list) {
            for (const auto &obj : *list) {
                if (!obj)
                    continue;
                Node *tmpl = FindLibObject(obj->Id);
                // An object whose id is not in the library is skipped and left in the mat's list.
                if (!tmpl)
                    continue;
                auto proxy = MakeLibraryProxy(tmpl, obj->Id, obj->Flat, obj->Position);
                proxy->SetUp(Q3(obj->Up));
                proxy->SetDirection(Q3(obj->Direction));
                // This link is how StoreHeldObject and DeleteHeldObject find the mat's record of a
                // placed object.
                proxy->TagObject = obj.get();
                ExtraDC->AddChild(std::move(proxy));
            }
        }
    }
    ExtraDC->EndUpdate();
}

void TBoardFrm::PlaceRobot(const TVector &position, int32_t heading)
{
    if (!KivoDC)
        return;
    // The robot always stands at height 0; only X and Z of the position are used.
    KivoDC->SetPosition(position.X, 0, position.Z);
    KivoDC->SetTurnAngle(float(heading));
}

void TBoardFrm::LoadBoardRobot(const QString &programFolder, float specular)
{
    // The read begun ahead is moved out, so it is taken at most once. It is used only when both
    // folders name the same path after cleanPath, so "a/b/" matches "a/b". Otherwise the robot is
    // loaded here, synchronously.
    if (std::unique_ptr<TShippedRobotRead> read = std::move(m_robotRead);
        read && QDir::cleanPath(programFolder) == QDir::cleanPath(read->ProgramFolder()))
        read->Take(*KivoLib, *KivoFF, specular);
    else
        LoadShippedRobot(programFolder, *KivoLib, *KivoFF, specular);
    // RobotOverlaps also builds this octree when it is missing.
    KivoFF->BuildOctree(3);
}

void TBoardFrm::BeginRobotRead(const QString &programFolder)
{
    // Replaces any read begun earlier and not yet taken.
    m_robotRead = std::make_unique<TShippedRobotRead>(programFolder);
}


void TBoardFrm::BuildMatBoard(TKVMat *mat, bool keepCamera)
{
    // Large pictures are decoded at most once per mat change.
    QImage picture = TakeMatPicture(mat->PicturePath());
    if (picture.isNull())
        return;
    // The materials must exist before BuildBoard, which counts them to decide whether tiles get
    // picture squares.
    BuildSquareMaterials(picture, mat);
    // Releases this handle. The square materials keep the picture's pixels through their regions.
    picture = QImage();
    BuildBoard(mat, keepCamera);
    BuildSceneObjects(mat);
    BuildMarkers(mat, mat->CurrentActivity());
}
