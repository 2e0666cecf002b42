// Frames per second of a scene like the simulator's (5 x 5 board of 25
// textured tiles with grid and base board, 20 landmarks, 9 arrows, 10
// markers and a 20,000-triangle mesh) at 1024 x 768, beside the same viewer
// drawing only a clear and one textured quad over the whole view (the
// floor), and the two in alternating blocks in one run with their ratio
// (frames per second of the scene over the floor's), at 1024 x 768 and
// 1920 x 1080. And a run's frames in the simulator's own window, in both
// views at the 3D view's sizes of a first start, beside the floor of that
// view, each with the window's goal beside its figure.
//
// Run under an X server whose screen holds a 1920 x 1080 window:
// xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_scene

#include "bench/kivo_paired.h"
#include "bench/kivo_run.h"
#include "common/board/GL_Walls.h"
#include "common/board/KV_Markers.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/media/kivo_media.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"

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
    void Frame()
    {
        // A frame asked of the viewer is drawn whole.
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
enum class MeshKind { Flat, Smooth3ds, None };

struct SimulatorScene : View {
    MaterialLibrary matLib, genLib;
    std::vector<std::unique_ptr<Node>> templates;
    QTemporaryDir dir;
    DummyCube *robot = nullptr;
    explicit SimulatorScene(int w = W, int h = H, MeshKind kind = MeshKind::Flat) : View(w, h)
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

// The floor of a view: the least frame the viewer shows at that size and
// sample count. The view cleared, covered by one textured quad (every
// pixel drawn once), its samples resolved and swapped.
struct FloorScene : View {
    explicit FloorScene(int w = W, int h = H, int samples = 0) : View(w, h, samples)
    {
        // What a camera at 100 of focal length 200 sees of the plane at 0,
        // whatever the view's shape, with a margin.
        const float unitsPerPixel = 1.02f * 100.0f * 25.4f / (2.0f * 200.0f * 96.0f);
        auto *quad = root->AddNew<Plane>();
        quad->SetWidth(float(w) * unitsPerPixel);
        quad->SetHeight(float(h) * unitsPerPixel);
        quad->OwnMaterial().SetTextureImage(Picture(w, h, 7));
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

// Waits for the viewer's next frame as the window draws it: from the event
// loop, on the change that asked for it; then until it is done.
void AwaitFrame(SceneViewer &viewer, int before)
{
    while (viewer.FramesDrawn() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    viewer.makeCurrent();
    glFinish();
    viewer.doneCurrent();
}

// The simulator's window as a user first starts it on a screen of that
// size (no stored settings), on the shipped content, in one of its views,
// with 30 commands that keep the robot on the mat.
struct RunWindow {
    std::unique_ptr<TKivoFrm> Window;
    bool Ready = false;
    RunWindow(QSize screen, bool eyes)
    {
        TKivoStartup startup;
        startup.ProgramFolder = QStringLiteral(KIVO_PROGRAM_DIR);
        Window = std::make_unique<TKivoFrm>(startup);
        TKivoFrm &w = *Window;
        w.showinfo = false;
        w.ScreenSizeOverride = screen;
        w.WorkAreaOverride = std::optional<TRectI>(TRectI{0, 0, screen.width(), screen.height()});
        w.SetDefaultBounds();
        w.show();
        while (!w.GLViewer || w.GLViewer->FramesDrawn() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (eyes)
            w.ViewBtn->trigger();
        const QString codes = w.CurrentMat() ? kivobench::PatternOnBoard(*w.CurrentMat()) : QString();
        for (const QChar c : codes)
            (c == u'F' ? w.MoveFwdBtn : c == u'R' ? w.TurnRightBtn : w.TurnLeftBtn)->click();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Ready = !codes.isEmpty();
    }
    QSize ViewPixels() const { return Window->GLViewer->size() * Window->GLViewer->devicePixelRatio(); }
    // One frame of the run: the window's cadencer ticks (a sixtieth of a
    // second each, by hand) until a tick changes the scene, and the window
    // draws what that asks for. A run that ends starts again from home.
    void Frame()
    {
        TKivoFrm &w = *Window;
        SceneViewer &viewer = *w.GLViewer;
        const int before = viewer.FramesDrawn(), changes = w.GLScene1->ChangeCount();
        while (w.GLScene1->ChangeCount() == changes) {
            if (!w.StopBtn->isEnabled()) {
                w.HomeBtnClick();
                w.ExecuteBtnClick();
                // The ticks are given here, not by the window's timer.
                w.Cadencer->SetEnabled(false);
            }
            w.CadencerProgress(1.0 / 60);
        }
        AwaitFrame(viewer, before);
    }
};

// A run's frames in the simulator's own window, beside the floor of its 3D
// view, in alternating blocks of frames in one run: the window as a first
// start makes it on a 1920 x 1080 screen (a 1008 x 1000 view) and on a
// 1024 x 768 one (592 x 688), in the perspective view and the robot's eyes,
// with the shipped mat, robot and objects, 4 samples, the robot running 30
// commands over the board's kept picture where the view allows it (the perspective view;
// the robot's eyes move with it, so each of their frames is drawn whole).
// Frames come back to back (the window waits for its cadencer's tick, every
// 10 ms, and draws only when something changed): a view whose frames reach
// the goal here keeps up with a run there. Reports frames per second and the
// slowest 5 % of frames, ours and the floor's, and their ratio: the median
// and range of 12 rounds of 25 frames each; beside them the floor's share
// that draws nothing (clear, resolve, swap), and the window's goal with
// whether it holds (when the floor misses the goal too, the machine was too
// busy to tell).
void BM_RunFrameBesideFloor(benchmark::State &state)
{
    const QSize screen(int(state.range(0)), int(state.range(1)));
    const bool eyes = state.range(2) != 0;
    const double goalFps = double(state.range(3)), goalSlowestMs = 50;
    RunWindow run(screen, eyes);
    if (!run.Ready) {
        state.SkipWithError("no command pattern stays on the mat");
        return;
    }
    const QSize view = run.ViewPixels();
    FloorScene floor(view.width(), view.height(), TBoardFrm::BoardSamples);
    // Of the floor: the view cleared, resolved and swapped, nothing drawn.
    View empty(view.width(), view.height(), TBoardFrm::BoardSamples);
    empty.Show();
    auto wholeFrame = [](View &v) {
        return [&v] {
            const int before = v.viewer.FramesDrawn();
            v.viewer.RequestFrame();
            AwaitFrame(v.viewer, before);
        };
    };
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, peer, bare, oursFps, peerFps, bareFps, ratio;
    auto block = [](auto &&f, std::vector<double> &times, int frames) {
        double sum = 0;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            f();
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            times.push_back(t);
            sum += t;
        }
        return double(frames) / sum;
    };
    int stillBefore = 0;
    for (auto _ : state) {
        std::vector<double> warm;
        block([&] { run.Frame(); }, warm, 5);
        block(wholeFrame(floor), warm, 5);
        block(wholeFrame(empty), warm, 5);
        stillBefore = run.Window->GLViewer->StillFramesReused();
        for (int r = 0; r < 12; ++r) {
            // Each in turn goes first.
            double o = 0, p = 0, b = 0;
            for (int k = 0; k < 3; ++k)
                switch ((r + k) % 3) {
                case 0: o = block([&] { run.Frame(); }, ours, 25); break;
                case 1: p = block(wholeFrame(floor), peer, 25); break;
                default: b = block(wholeFrame(empty), bare, 25); break;
                }
            oursFps.push_back(o);
            peerFps.push_back(p);
            bareFps.push_back(b);
            ratio.push_back(o / p);
        }
    }
    const int overStill = run.Window->GLViewer->StillFramesReused() - stillBefore;
    auto slowest5 = [](std::vector<double> t) {
        std::sort(t.begin(), t.end());
        return t.empty() ? 0.0 : t[std::min(t.size() - 1, size_t(double(t.size()) * 0.95))] * 1e3;
    };
    auto range = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::make_pair(v.front(), v.back());
    };
    const double fps = kivobench::Median(oursFps), floorFps = kivobench::Median(peerFps);
    const double p95 = slowest5(ours), floorP95 = slowest5(peer);
    const bool holds = fps >= goalFps && p95 <= goalSlowestMs;
    // A floor under the goal says the machine was too busy for the figure
    // to tell whether the goal holds.
    const bool tells = holds || (floorFps >= goalFps && floorP95 <= goalSlowestMs);
    state.counters["fps"] = fps;
    state.counters["p95_ms"] = p95;
    state.counters["floor_fps"] = floorFps;
    state.counters["floor_p95_ms"] = floorP95;
    state.counters["ratio"] = kivobench::Median(ratio);
    state.counters["empty_fps"] = kivobench::Median(bareFps);
    state.counters["goal_fps"] = goalFps;
    state.counters["holds"] = holds;
    state.counters["tells"] = tells;
    state.counters["triangles"] = run.Window->GLViewer->LastPolygonCount();
    state.counters["over_still"] = overStill;
    const auto [fLo, fHi] = range(oursFps);
    const auto [pLo, pHi] = range(peerFps);
    const auto [rLo, rHi] = range(ratio);
    const auto [bLo, bHi] = range(bareFps);
    std::printf("run frame in the window, view %dx%d (screen %dx%d), %s, %d samples: %.1f fps (%.1f-%.1f), "
                "slowest 5 %% %.1f ms (goal: at least %.0f fps, slowest 5 %% at most %.0f ms: %s); floor %.1f fps "
                "(%.1f-%.1f), %.1f ms; fps ratio %.2f (%.2f-%.2f), median (range) of %zu rounds; of the floor, "
                "clear, resolve and swap alone %.1f fps (%.1f-%.1f); %d triangles, %d of %zu frames over the kept "
                "board\n",
                view.width(), view.height(), screen.width(), screen.height(), eyes ? "robot's eyes" : "perspective",
                TBoardFrm::BoardSamples, fps, fLo, fHi, p95, goalFps, goalSlowestMs,
                holds ? "holds" : tells ? "does not hold" : "cannot tell, the floor misses it too",
                floorFps, pLo, pHi, floorP95, kivobench::Median(ratio), rLo, rHi, ratio.size(),
                kivobench::Median(bareFps), bLo, bHi,
                run.Window->GLViewer->LastPolygonCount(), overStill, ours.size());
    std::fflush(stdout);
}
// Arguments: the screen's width and height, 1 for the robot's eyes, the
// goal in frames per second.
BENCHMARK(BM_RunFrameBesideFloor)
    ->Name("RunFrameBesideFloor")
    ->Args({1920, 1080, 0, 30})
    ->Args({1920, 1080, 1, 30})
    ->Args({1024, 768, 0, 60})
    ->Args({1024, 768, 1, 60})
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
    UiScript::Enable();
    SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
