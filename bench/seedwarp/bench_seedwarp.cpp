// The fill tool and the warp tool at the speeds a user feels.
//
// SeedFill: one pass (seed, execute, paint) on a 1024 x 1024 picture whose
// white area, bounded by a grid of black rings, covers most of it; the
// object is made once, as the designer reuses it for the rotated copies of a
// click. SeedFillCreate adds making the object for each pass.
//
// WarpStep: one step of a stroke on a 256 x 256 picture, for each tool and
// the smallest, default and largest brush: the field update and the
// re-render of the brush square. WarpStepAndView adds composing the dialog's
// 256 x 256 view, which is what the user waits for between two mouse moves.
//
// Before those, the side-by-side figures: ours and OpenCV's on the same work
// in alternating blocks (side_by_side.cpp).

#include "designers/shelldesigner/GR32_SeedFill.h"
#include "designers/warp/uWarp.h"
#include "bench/seedwarp/pictures.h"

#include <QApplication>
#include <QPainter>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

void SeedFill(benchmark::State &state)
{
    QImage img = FillPicture(1024);
    TSeedFill fill(&img);
    const QRgb colours[2] = {0xFFFF0000u, 0xFFFFFFFFu};
    int i = 0;
    for (auto _ : state) {
        fill.SetSeed(0, 0);
        fill.Execute();
        fill.FillMasked(colours[i++ & 1]);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(SeedFill)->Unit(benchmark::kMillisecond);

void SeedFillCreate(benchmark::State &state)
{
    QImage img = FillPicture(1024);
    const QRgb colours[2] = {0xFFFF0000u, 0xFFFFFFFFu};
    int i = 0;
    for (auto _ : state) {
        TSeedFill fill(&img);
        fill.SetSeed(0, 0);
        fill.Execute();
        fill.FillMasked(colours[i++ & 1]);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(SeedFillCreate)->Unit(benchmark::kMillisecond);

void SeedFillHue(benchmark::State &state)
{
    QImage img = FillPicture(1024);
    TSeedFill fill(&img);
    fill.SetMode(TSeedFill::dmHue);
    fill.SetHigh(10);
    for (auto _ : state) {
        fill.SetSeed(0, 0);
        fill.Execute();
        benchmark::DoNotOptimize(fill.Mask().data());
    }
}
BENCHMARK(SeedFillHue)->Unit(benchmark::kMillisecond);

// A stroke step back and forth across the middle, so the field keeps
// changing.
void WarpStep(benchmark::State &state)
{
    const QImage pic = Drawing(256);
    TWarpModel model(pic);
    model.UpdateBrush(TWarpTool(state.range(0)), int(state.range(1)));
    QImage dst;
    model.Reset(dst);
    model.BeginStroke({128, 128});
    int i = 0;
    for (auto _ : state) {
        const int x = 128 + int(std::lround(30 * std::sin(i++ * 0.3)));
        model.StrokeTo({x, 128 + (i % 3)}, dst);
        benchmark::DoNotOptimize(dst.constBits());
    }
}
BENCHMARK(WarpStep)
    ->ArgsProduct({{0, 1, 2, 3}, {10, 50, 200}})
    ->ArgNames({"tool", "size"})
    ->Unit(benchmark::kMicrosecond);

void WarpStepAndView(benchmark::State &state)
{
    const QImage pic = Drawing(256);
    TWarpFrm dlg(nullptr, pic);
    dlg.SetToolIndex(int(state.range(0)));
    dlg.SizeBar->setValue(int(state.range(1)));
    dlg.DstImgMouseDown(Qt::LeftButton, {128, 128});
    int i = 0;
    for (auto _ : state) {
        const int x = 128 + int(std::lround(30 * std::sin(i++ * 0.3)));
        dlg.DstImgMouseMove(Qt::LeftButton, {x, 128 + (i % 3)});
        benchmark::DoNotOptimize(dlg.DstImg->Buffer().constBits());
    }
}
BENCHMARK(WarpStepAndView)
    ->ArgsProduct({{0, 1}, {50, 200}})
    ->ArgNames({"tool", "size"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --rounds=N sets the rounds of the side-by-side figures (at least 5);
    // --side-by-side-only leaves out the detailed benchmarks after them.
    int rounds = 7;
    bool only = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        bool used = true;
        if (a.startsWith("--rounds="))
            rounds = std::max(5, a.mid(9).toInt());
        else if (a == "--side-by-side-only")
            only = true;
        else
            used = false;
        if (used) {
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc, --i;
        }
    }
    RunSideBySide(rounds);
    if (only)
        return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
