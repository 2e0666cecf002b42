// The simulator's start-up and mat selection, each beside its baseline:
// - making the main window until its first frame is drawn, beside a bare
//   window with an OpenGL widget, in alternating blocks in one run (goal:
//   at most twice the bare window);
// - selecting a 5 x 5 mat with a 2560 x 2560 picture, beside decoding that
//   JPEG alone (goal: at most 1.5 times the decode), and the two in
//   alternating blocks in one run with their ratio; also the selection
//   with the first frame that shows the new tiles (their upload).
// Run under an X server: xvfb-run -a build/bench/bench_simulator

#include "bench/kivo_paired.h"
#include "bench/kivo_run.h"
#include "platform/media/kivo_media.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "simulator/run/uKVRunPose.h"
#include "common/model/uMatListFile.h"
#include "platform/scene/kivo_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class TBareGL : public QOpenGLWidget {
public:
    int Frames = 0;

protected:
    void paintGL() override
    {
        QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
        QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        ++Frames;
    }
};

// The main window beside a bare OpenGL window of the same size, each made
// and shown until its first frame, in alternating blocks; the window is
// freed after each, outside the time.
void BM_KivoWindowBesideBareToFirstFrame(benchmark::State &state)
{
    TKivoStartup startup;
    startup.ProgramFolder = QStringLiteral(KIVO_PROGRAM_DIR);
    std::unique_ptr<TKivoFrm> window;
    std::unique_ptr<TBareGL> bare;
    const auto figures = kivobench::PairedBlocks(
        state, "main window to its first frame, beside a bare OpenGL window (goal: at most 2 x)",
        [&] {
            window = std::make_unique<TKivoFrm>(startup);
            window->showinfo = false;
            window->resize(1024, 768);
            window->show();
            while (!window->GLViewer || window->GLViewer->FramesDrawn() == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        },
        [&] {
            bare = std::make_unique<TBareGL>();
            bare->resize(1024, 768);
            bare->show();
            while (bare->Frames == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        },
        7, 0, 1, false, [&] { window.reset(); QCoreApplication::processEvents(); },
        [&] { bare.reset(); QCoreApplication::processEvents(); });
    state.counters["goal_ratio"] = 2.0;
    state.counters["holds"] = kivobench::Median(figures.Ratio) <= 2.0;
}
BENCHMARK(BM_KivoWindowBesideBareToFirstFrame)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A program folder with two 5 x 5 mats of 2560 x 2560 JPEG pictures.
struct TBigMats {
    QTemporaryDir Dir;
    TBigMats()
    {
        const QString p = Dir.path() + QStringLiteral("/");
        QDir().mkpath(p + QStringLiteral("mats"));
        TMatList list;
        for (int id : {1, 2}) {
            auto m = std::make_unique<TKVMat>();
            m->Id = id;
            m->Cols = m->Rows = 5;
            m->Picture = QStringLiteral("big%1.jpg").arg(id);
            QImage img(2560, 2560, QImage::Format_RGB32);
            QPainter painter(&img);
            for (int y = 0; y < 2560; y += 64)
                for (int x = 0; x < 2560; x += 64)
                    painter.fillRect(x, y, 64, 64, QColor((x * 7 + id * 50) % 256, (y * 3) % 256, (x + y) % 256));
            painter.end();
            img.save(p + QStringLiteral("mats/") + m->Picture, "JPG", 90);
            list.push_back(std::move(m));
        }
        WriteMatListFile(p + QStringLiteral("mats/default.kvm"), list);
    }
    QString Path() const { return Dir.path() + QStringLiteral("/"); }
};

TBigMats &BigMats()
{
    static TBigMats mats;
    return mats;
}

void BM_DecodeJpeg2560(benchmark::State &state)
{
    const QString file = BigMats().Path() + QStringLiteral("mats/big1.jpg");
    for (auto _ : state) {
        QImageReader reader(file);
        QImage img = reader.read();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DecodeJpeg2560)->Unit(benchmark::kMillisecond);

// The simulator window on the big mats, shown and drawn once.
std::unique_ptr<TKivoFrm> ShownBigMatsWindow()
{
    TKivoStartup startup;
    startup.ProgramFolder = BigMats().Path();
    auto w = std::make_unique<TKivoFrm>(startup);
    w->showinfo = false;
    w->resize(1024, 768);
    w->show();
    while (w->GLViewer->FramesDrawn() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return w;
}

void BM_SelectMat5x5Of2560(benchmark::State &state)
{
    const std::unique_ptr<TKivoFrm> window = ShownBigMatsWindow();
    TKivoFrm &w = *window;
    int id = 1;
    for (auto _ : state) {
        id = 3 - id;
        w.SelectMat(id);
    }
    w.hide();
}
BENCHMARK(BM_SelectMat5x5Of2560)->Unit(benchmark::kMillisecond);

// Selecting the mat beside decoding its picture, in alternating blocks; with
// range(0) 1 the selection also waits for the next frame (the tiles' upload).
void BM_SelectMatBesideDecode(benchmark::State &state)
{
    const bool frame = state.range(0) != 0;
    const std::unique_ptr<TKivoFrm> window = ShownBigMatsWindow();
    TKivoFrm &w = *window;
    const QString file = BigMats().Path() + QStringLiteral("mats/big1.jpg");
    int id = 1;
    kivobench::PairedBlocks(
        state, frame ? "select a 5 x 5 mat of 2560 x 2560 and draw it, beside its JPEG decode"
                     : "select a 5 x 5 mat of 2560 x 2560, beside its JPEG decode",
        [&] {
            id = 3 - id;
            w.SelectMat(id);
            if (frame) {
                const int before = w.GLViewer->FramesDrawn();
                w.GLViewer->RenderNow();
                if (w.GLViewer->FramesDrawn() == before)
                    w.GLViewer->grabFramebuffer(); // draws now when the window would wait
                w.GLViewer->makeCurrent();
                QOpenGLContext::currentContext()->functions()->glFinish();
                w.GLViewer->doneCurrent();
            }
        },
        [&] {
            QImageReader reader(file);
            QImage img = reader.read();
            benchmark::DoNotOptimize(img.constBits());
        },
        9, 0.5, 3);
    w.hide();
}
BENCHMARK(BM_SelectMatBesideDecode)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 30-command run in the real window, as a user sees it: the default
// window on the screen the X server has (1920 x 1080 or 1024 x 768: start
// Xvfb with that screen), the shipped content, the run driven by the
// window's own cadencer, the perspective view (0) or the robot's eyes (1).
// The times between the 3D view's swaps during the run give its frames per
// second and its slowest 5 % of frames.
void BM_RunInWindow(benchmark::State &state)
{
    const bool eyes = state.range(0) != 0;
    TKivoStartup startup;
    startup.ProgramFolder = QStringLiteral(KIVO_PROGRAM_DIR);
    std::vector<double> gaps;
    QSize view;
    QString pattern;
    int overStill = 0;
    for (auto _ : state) {
        auto w = std::make_unique<TKivoFrm>(startup);
        // No "What's new" page over the run (a first start shows it).
        w->showinfo = false;
        w->SetDefaultBounds();
        w->show();
        while (!w->GLViewer || w->GLViewer->FramesDrawn() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (eyes)
            w->ViewBtn->trigger();
        // Squares and turns that keep the robot on the board: the first
        // pattern whose every step, walked from the mat's start square,
        // stays on the mat.
        const QString codes = kivobench::PatternOnBoard(*w->CurrentMat());
        if (codes.isEmpty()) {
            state.SkipWithError("no command pattern stays on the mat");
            return;
        }
        pattern = codes;
        for (const QChar c : codes)
            (c == u'F' ? w->MoveFwdBtn : c == u'R' ? w->TurnRightBtn : w->TurnLeftBtn)->click();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        view = w->GLViewer->size() * w->GLViewer->devicePixelRatio();
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        auto connection = QObject::connect(w->GLViewer, &kscene::SceneViewer::frameSwapped, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                gaps.push_back(double(now - last) * 1e-9);
            last = now;
        });
        const int stillBefore = w->GLViewer->StillFramesReused();
        w->ExecuteBtnClick();
        while (w->Running())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(connection);
        overStill += w->GLViewer->StillFramesReused() - stillBefore;
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    double sum = 0;
    for (double g : gaps)
        sum += g;
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double fps = sum > 0 ? double(gaps.size()) / sum : 0;
    const double p95 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))] * 1e3;
    state.counters["fps"] = fps;
    state.counters["p95_ms"] = p95;
    state.counters["frames"] = double(gaps.size() + 1);
    state.counters["over_still"] = overStill;
    std::printf("run of 30 commands (%s, on the mat throughout) in the window, %s, view %dx%d: %.1f fps, slowest "
                "5 %% of frames %.1f ms (%zu frames, %d over the board's kept picture)\n",
                pattern.toLatin1().constData(), eyes ? "robot's eyes" : "perspective", view.width(), view.height(), fps,
                p95, gaps.size() + 1, overStill);
    std::fflush(stdout);
}
BENCHMARK(BM_RunInWindow)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    UiScript::Enable();
    SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
