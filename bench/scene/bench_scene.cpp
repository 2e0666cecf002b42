// Frames per second of a scene like the simulator's (5 x 5 board of 25
// textured tiles with grid and base board, 20 landmarks, 9 arrows, 10
// markers and a 20,000-triangle mesh) at 1024 x 768, beside the same viewer
// drawing only a clear and one textured full-screen quad (the floor), and
// the two in alternating blocks in one run with their ratio (frames per
// second of the scene over the floor's), at 1024 x 768 and 1920 x 1080.

#include "bench/kivo_paired.h"
#include "common/board/GL_Walls.h"
#include "common/board/KV_Markers.h"
#include "platform/scene/kivo_viewer.h"
#include "common/board/uRobotModel.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QPainter>
#include <QtMath>

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace kscene;

namespace {

constexpr int W = 1024, H = 768;

QImage Picture(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 180, 200));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
    return img;
}

struct View {
    int Width = W, Height = H;
    Scene scene;
    SceneViewer viewer;
    Camera *camera = nullptr;
    DummyCube *root = nullptr;
    View(int w = W, int h = H, int samples = 0) : Width(w), Height(h)
    {
        viewer.SetAntiAliasing(samples);
        root = scene.Root()->AddNew<DummyCube>();
        camera = scene.Root()->AddNew<Camera>();
        camera->TargetObject = root;
        camera->FocalLength = 200;
        camera->DepthOfView = 1000;
        camera->SetPosition(0, 20, 100);
        auto *light = camera->AddNew<Light>();
        light->Diffuse = QVector4D(0.95f, 0.95f, 0.95f, 1);
        light->Specular = QVector4D(0.5f, 0.5f, 0.5f, 1);
        viewer.SetScene(&scene);
        viewer.SetCamera(camera);
        viewer.setFixedSize(Width, Height);
    }
    void Show()
    {
        viewer.show();
        for (int i = 0; i < 20 && !viewer.isVisible(); ++i)
            QCoreApplication::processEvents();
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void Frame(bool askedOf = true)
    {
        // A frame asked of the viewer is drawn whole; one that follows a
        // move of a node that moves alone alone may be drawn over the kept
        // picture of the rest.
        if (askedOf)
            viewer.RequestFrame();
        viewer.RenderNow();
        viewer.makeCurrent();
        glFinish();
        viewer.doneCurrent();
        QCoreApplication::processEvents();
    }
};

// The ball of the mesh where the robot stands: stacks x slices quads, two
// triangles each.
constexpr int Stacks = 100, Slices = 100;
QVector3D BallPoint(int s, int k)
{
    const float th = float(s) / Stacks * float(M_PI), ph = float(k) / Slices * 2.0f * float(M_PI);
    return QVector3D(2.0f * std::sin(th) * std::cos(ph), 2.0f + 2.0f * std::cos(th),
                     2.0f * std::sin(th) * std::sin(ph));
}

// The same ball written as the shipped robot model is: a 3DS mesh of shared
// points, every face in smoothing group 1 (so that the reader gives each
// point its averaged normal).
QString WriteBall3ds(const QString &path)
{
    Lib3dsFile *f = lib3ds_file_new();
    Lib3dsMesh *mesh = lib3ds_mesh_new("body");
    const int cols = Slices + 1;
    lib3ds_mesh_new_point_list(mesh, Lib3dsDword((Stacks + 1) * cols));
    lib3ds_mesh_new_face_list(mesh, Lib3dsDword(2 * Stacks * Slices));
    for (int s = 0; s <= Stacks; ++s)
        for (int k = 0; k <= Slices; ++k) {
            const QVector3D p = BallPoint(s, k);
            float *pos = mesh->pointL[s * cols + k].pos;
            pos[0] = p.x();
            pos[1] = p.y();
            pos[2] = p.z();
        }
    int n = 0;
    auto face = [&](int a, int b, int c) {
        Lib3dsFace &fc = mesh->faceL[n++];
        fc.points[0] = Lib3dsWord(a);
        fc.points[1] = Lib3dsWord(b);
        fc.points[2] = Lib3dsWord(c);
        fc.smoothing = 1;
    };
    for (int s = 0; s < Stacks; ++s)
        for (int k = 0; k < Slices; ++k) {
            face(s * cols + k, (s + 1) * cols + k, (s + 1) * cols + k + 1);
            face(s * cols + k, (s + 1) * cols + k + 1, s * cols + k + 1);
        }
    lib3ds_file_insert_mesh(f, mesh);
    const bool ok = lib3ds_file_save(f, QFile::encodeName(path).constData());
    lib3ds_file_free(f);
    return ok ? path : QString();
}

// The mesh: flat triangles made in memory, the robot-like smooth 3DS ball, or
// none (the rest of the scene alone, to tell the mesh's share of a frame).
// The shipped robot model is the program's own (read from the generated
// content, as the simulator reads it).
enum class MeshKind { Flat, Smooth3ds, None, ShippedRobot };

struct SimulatorScene : View {
    MaterialLibrary matLib, genLib, robotLib;
    std::vector<std::unique_ptr<Node>> templates;
    QTemporaryDir dir;
    DummyCube *robot = nullptr;
    FreeFormMesh *robotMesh = nullptr;
    Camera *eye = nullptr;
    explicit SimulatorScene(int w = W, int h = H, MeshKind kind = MeshKind::Flat, int samples = 0,
                            bool eyeView = false)
        : View(w, h, samples)
    {
        auto *base = root->AddNew<DummyCube>();
        matLib.Add(QStringLiteral("blank"));
        for (int i = 0; i < 25; ++i) {
            LibMaterial *m = matLib.Add(QStringLiteral("t%1").arg(i));
            m->SetTextureImage(Picture(512, 512, i));
            m->TextureEnabled = true;
            m->Minification = MinFilter::LinearMipmapNearest;
        }
        for (const char *n : {"blue", "red", "yellow", "boardbase"})
            genLib.Add(QString::fromLatin1(n));
        auto *tiles = base->AddNew<TilePlane>();
        tiles->SetMaterialLibrary(&matLib);
        tiles->SetPitchAngle(90);
        tiles->SetScale(QVector3D(7, 7, 1));
        tiles->SetPosition(-17.5f, 0, 17.5f);
        int n = 1;
        for (int y = 4; y >= 0; --y)
            for (int x = 0; x < 5; ++x)
                tiles->SetTile(x, y, n++);
        auto *grid = base->AddNew<LineGrid>();
        grid->SetPitchAngle(90);
        grid->SetPosition(-17.5f, 0.025f, 17.5f);
        grid->SetRanges(0, 35, 7, 0, 35, 7);
        grid->LineWidth = 2;
        grid->Antialiased = true;
        auto *board = base->AddNew<Cube>();
        board->SetCubeSize(35, 0.2f, 35);
        board->SetParts(Cube::AllParts & ~Cube::Top);
        board->SetPosition(0, -0.1f, 0);
        board->SetLibMaterial(&genLib, QStringLiteral("boardbase"));
        auto *extra = base->AddNew<DummyCube>();
        for (int i = 0; i < 20; ++i) {
            LibMaterial *m = genLib.Add(QStringLiteral("mat%1").arg(i));
            m->SetTextureImage(Picture(256, 128, 100 + i));
            m->TextureEnabled = true;
            m->Mode = TextureMode::Modulate;
            auto lm = std::make_unique<TGLLandmark>();
            lm->SetCubeSize(7, 7, 0.2f);
            lm->SetLibMaterial(&genLib, m->Name);
            auto *proxy = extra->AddNew<Proxy>(lm.get());
            proxy->SetPosition(-15.0f + float(i % 5) * 7.5f, 0, -15.0f + float(i / 5) * 7.5f);
            proxy->SetTurnAngle(float(i) * 17.0f);
            templates.push_back(std::move(lm));
        }
        const char *colours[3] = {"blue", "red", "yellow"};
        for (int i = 0; i < 9; ++i) {
            auto arrow = MakeArrow(&genLib, QString::fromLatin1(colours[i / 3]), 3.5f * float(i % 3 + 1));
            auto *proxy = extra->AddNew<Proxy>(arrow.get());
            proxy->SetPosition(-14.0f + float(i % 3) * 7.0f, 0, 10.5f + float(i / 3) * 1.5f);
            templates.push_back(std::move(arrow));
        }
        auto *markers = base->AddNew<DummyCube>();
        for (int i = 0; i < 10; ++i) {
            auto *mp = markers->AddNew<MultiPolygon>();
            mp->OwnMaterial().Diffuse = mp->OwnMaterial().Ambient = mp->OwnMaterial().Emission =
                QVector4D(1, 0.2f, 0.2f, 1);
            mp->SetPitchAngle(90);
            mp->SetPosition(-14.0f + float(i % 5) * 7.0f, 0.02f, -14.0f + float(i / 5) * 7.0f);
            std::vector<QVector3D> outer, inner;
            for (int k = 0; k < 30; ++k) {
                const float a = float(k) * 2.0f * float(M_PI) / 30.0f;
                outer.emplace_back(3.5f * std::cos(a), 3.5f * std::sin(a), 0);
                inner.emplace_back(3.15f * std::cos(a), 3.15f * std::sin(a), 0);
            }
            mp->Contours = {outer, inner};
        }
        // A 20,000-triangle mesh where the robot stands.
        robot = base->AddNew<DummyCube>();
        if (kind == MeshKind::None) {
            Show();
            return;
        }
        auto *mesh = robot->AddNew<FreeFormMesh>();
        robotMesh = mesh;
        if (kind == MeshKind::ShippedRobot) {
            mesh->SetMaterialLibrary(&robotLib);
            LoadShippedRobot(QStringLiteral(KIVO_PROGRAM_DIR), robotLib, *mesh, 0.5f);
            // As in the programs: the robot moves over a still board.
            robot->MovesAlone = true;
            if (mesh->TriangleCount() == 0)
                qFatal("the shipped robot was not read from %s", KIVO_PROGRAM_DIR);
            robot->SetPosition(-14, 0, 14);
            if (eyeView) {
                // The robot's eyes: on the front of its head, looking ahead
                // and down at the board.
                eye = robot->AddNew<Camera>();
                auto *ahead = robot->AddNew<DummyCube>();
                ahead->SetPosition(20, 0, 0);
                eye->SetPosition(-0.5f, 3.2f, 0);
                eye->TargetObject = ahead;
                eye->FocalLength = 50;
                eye->DepthOfView = 1000;
                auto *light = eye->AddNew<Light>();
                light->Diffuse = QVector4D(0.95f, 0.95f, 0.95f, 1);
                viewer.SetCamera(eye);
            }
            Show();
            return;
        }
        mesh->OwnMaterial().Diffuse = QVector4D(1, 0.86f, 0.07f, 1);
        mesh->OwnMaterial().Specular = QVector4D(0.5f, 0.5f, 0.5f, 1);
        mesh->OwnMaterial().Shininess = 20;
        if (kind == MeshKind::Smooth3ds) {
            if (!mesh->LoadFromFile(WriteBall3ds(dir.filePath(QStringLiteral("ball.3ds")))))
                qFatal("the ball's 3DS file was not read");
        } else {
            std::vector<QVector3D> tris;
            auto pt = BallPoint;
            for (int s = 0; s < Stacks; ++s)
                for (int k = 0; k < Slices; ++k) {
                    tris.insert(tris.end(), {pt(s, k), pt(s + 1, k), pt(s + 1, k + 1)});
                    tris.insert(tris.end(), {pt(s, k), pt(s + 1, k + 1), pt(s, k + 1)});
                }
            mesh->AddMeshObject(QStringLiteral("body"), QString(), tris);
        }
        Show();
    }
};

struct FloorScene : View {
    explicit FloorScene(int w = W, int h = H, int samples = 0) : View(w, h, samples)
    {
        auto *quad = root->AddNew<Plane>();
        quad->SetWidth(80);
        quad->SetHeight(60);
        quad->OwnMaterial().SetTextureImage(Picture(Width, Height, 7));
        quad->OwnMaterial().TextureEnabled = true;
        quad->OwnMaterial().Minification = MinFilter::Linear;
        viewer.SetLighting(false);
        camera->SetPosition(0, 0, 100);
        Show();
    }
};

template <class S> void BM_Frames(benchmark::State &state)
{
    S scene;
    for (auto _ : state)
        scene.Frame();
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = scene.viewer.LastPolygonCount();
}

// One pick under the pointer, as the viewer does for the cursor on every move.
void BM_PickSimulatorScene(benchmark::State &state)
{
    SimulatorScene scene;
    int hits = 0;
    for (auto _ : state)
        hits += scene.viewer.PickedObject(W / 2, H / 2 + 40) != nullptr;
    state.counters["hit"] = hits > 0;
}

// The scene and the floor, both open, drawn in alternating blocks.
void BM_SceneBesideFloor(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const MeshKind kind = state.range(2) == 2 ? MeshKind::None
                        : state.range(2)     ? MeshKind::Smooth3ds
                                             : MeshKind::Flat;
    const char *meshName = kind == MeshKind::None        ? "no mesh"
                           : kind == MeshKind::Smooth3ds ? "smooth 3DS mesh"
                                                         : "flat mesh";
    FloorScene floor(w, h);
    SimulatorScene scene(w, h, kind);
    kivobench::PairedBlocks(
        state,
        "scene (" + std::string(meshName) + ") beside floor " +
            std::to_string(w) + "x" + std::to_string(h),
        [&] { scene.Frame(); },
        [&] { floor.Frame(); }, 15, 0.3, 10, true);
    state.counters["triangles"] = scene.viewer.LastPolygonCount();
}

// The program's own frame during a run, beside the floor at the same size
// and sample count, in alternating blocks of frames: the board, the shipped
// robot moving across it (each frame a new picture, as in a run), 4 samples,
// at the 3D view's size in the default window (1008 x 1000 on a 1920 x 1080
// screen) and at 1024 x 768's (592 x 688), in the perspective view
// and the robot's eyes. Reports frames per second (frames over the time
// they took) and the slowest 5 % of frames, ours and the floor's, with the
// number of triangles drawn and of frames drawn over the board's kept
// picture (the perspective view's; the robot's eyes move with it, so every
// frame there is drawn whole).
void BM_RunFrameBesideFloor(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool eyeView = state.range(2) != 0;
    const int samples = int(state.range(3));
    FloorScene floor(w, h, samples);
    SimulatorScene scene(w, h, MeshKind::ShippedRobot, samples, eyeView);
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, peer;
    int step = 0;
    auto oursFrame = [&] {
        // 0.05 units a frame, as at the run's speed at 30 frames a second.
        ++step;
        scene.robot->SetPosition(-14.0f + float(step % 560) * 0.05f, 0, 14.0f - float(step % 560) * 0.05f);
        scene.robot->SetTurnAngle(float(step % 360));
        scene.Frame(false);
    };
    auto block = [](auto &&f, std::vector<double> &times, int frames) {
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            f();
            times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
    };
    for (auto _ : state) {
        block(oursFrame, ours, 5);
        block([&] { floor.Frame(); }, peer, 5);
        ours.clear();
        peer.clear();
        for (int r = 0; r < 12; ++r) {
            if (r % 2 == 0) {
                block(oursFrame, ours, 25);
                block([&] { floor.Frame(); }, peer, 25);
            } else {
                block([&] { floor.Frame(); }, peer, 25);
                block(oursFrame, ours, 25);
            }
        }
    }
    auto fps = [](const std::vector<double> &t) {
        double sum = 0;
        for (double x : t)
            sum += x;
        return sum > 0 ? double(t.size()) / sum : 0.0;
    };
    auto slowest5 = [](std::vector<double> t) {
        std::sort(t.begin(), t.end());
        return t.empty() ? 0.0 : t[std::min(t.size() - 1, size_t(double(t.size()) * 0.95))] * 1e3;
    };
    state.counters["fps"] = fps(ours);
    state.counters["p95_ms"] = slowest5(ours);
    state.counters["floor_fps"] = fps(peer);
    state.counters["floor_p95_ms"] = slowest5(peer);
    state.counters["ratio"] = fps(ours) / fps(peer);
    state.counters["triangles"] = scene.viewer.LastPolygonCount();
    state.counters["culled_objects"] = scene.robotMesh ? scene.robotMesh->CulledObjects() : 0;
    state.counters["over_still"] = scene.viewer.StillFramesReused();
    std::printf("run frame %dx%d, %s, %d samples: %.1f fps, slowest 5 %% %.1f ms; floor %.1f fps, %.1f ms; "
                "fps ratio %.2f; %d triangles drawn, %d robot parts without their hidden faces, %d frames over the "
                "kept board\n",
                w, h, eyeView ? "robot's eyes" : "perspective", samples, fps(ours), slowest5(ours), fps(peer),
                slowest5(peer), fps(ours) / fps(peer), scene.viewer.LastPolygonCount(),
                scene.robotMesh ? scene.robotMesh->CulledObjects() : 0, scene.viewer.StillFramesReused());
    std::fflush(stdout);
}
BENCHMARK(BM_RunFrameBesideFloor)
    ->Name("RunFrameBesideFloor")
    ->Args({1008, 1000, 0, 4})
    ->Args({592, 688, 0, 4})
    ->Args({1008, 1000, 1, 4})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: width, height, and 1 for the robot-like smooth 3DS mesh (2: the
// scene without the mesh).
BENCHMARK(BM_SceneBesideFloor)
    ->Name("SceneBesideFloor")
    ->Args({W, H, 0})
    ->Args({W, H, 1})
    ->Args({W, H, 2})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Frames, FloorScene)->Name("Floor_ClearAndTexturedQuad_1024x768")->UseRealTime()->MinTime(3.0);
BENCHMARK_TEMPLATE(BM_Frames, SimulatorScene)->Name("SimulatorScene_1024x768")->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PickSimulatorScene)->Name("Pick_SimulatorScene_1024x768")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("xcb") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
