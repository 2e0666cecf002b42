// Writing and reading a large mat-list file, beside the speed of simply
// reading the same file's bytes into memory; and the read of lists of
// 10,000 mats (54 MB) and of a few mats beside the raw read of their bytes,
// in alternating blocks in one run, with the ratio.

#include "bench/kivo_paired.h"
#include "common/model/uMatListFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>

namespace {

// 1,000 mats (unless told); the mat and each of its 5 activities hold 20
// commands and 5 placed objects, and each activity 10 target squares.
TMatList BigList(int count = 1000)
{
    TMatList mats;
    for (int i = 0; i < count; ++i) {
        auto m = std::make_unique<TKVMat>();
        m->Id = 1000 + i;
        m->Kind = mkCommon;
        m->Cols = 6;
        m->Rows = 5;
        m->Name = QStringLiteral("Mat number %1").arg(i);
        m->Picture = QStringLiteral("mat%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        m->Audio = QStringLiteral("mat%1.wma").arg(i);
        auto fill = [](TCommandList &commands, TSceneObjectList &objects) {
            for (int c = 0; c < 20; ++c)
                commands.push_back(std::make_unique<TKVCommand>(TCommandCode(c % 5)));
            for (int o = 0; o < 5; ++o) {
                auto obj = std::make_unique<TKVSceneObject>();
                obj->Id = 600 + o;
                obj->Flat = 1;
                obj->Position = TVector(o * 7.0f, 0.02f, -o * 3.5f, 1);
                objects.push_back(std::move(obj));
            }
        };
        fill(m->Commands, m->SceneObjects);
        for (int a = 0; a < 5; ++a) {
            auto act = std::make_unique<TActivity>();
            act->SetText(QStringLiteral("Visit the squares with the animals on them, then go home. (%1)").arg(a));
            act->Audio = QStringLiteral("act%1_%2.wma").arg(i).arg(a);
            for (int s = 0; s < 10; ++s) {
                auto sq = std::make_unique<TSquare>();
                sq->Col = s % 6;
                sq->Row = s / 6;
                sq->Marker = msRing;
                sq->Colour = TVector(1, 0.5f, 0, 1);
                sq->Value = s;
                act->AddSquare(std::move(sq));
            }
            fill(act->Commands, act->SceneObjects);
            m->AddActivity(std::move(act));
        }
        mats.push_back(std::move(m));
    }
    return mats;
}

struct TFixture {
    QTemporaryDir dir;
    QString path;
    TMatList mats;
    qint64 size = 0;
    explicit TFixture(int count = 1000) : mats(BigList(count))
    {
        path = dir.filePath(QStringLiteral("big.kvm"));
        WriteMatListFile(path, mats);
        size = QFile(path).size();
    }
};

TFixture &Fixture()
{
    static TFixture f;
    return f;
}

void BM_WriteMatListFile(benchmark::State &state)
{
    TFixture &f = Fixture();
    const QString path = f.dir.filePath(QStringLiteral("written.kvm"));
    for (auto _ : state)
        WriteMatListFile(path, f.mats);
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["file_bytes"] = double(f.size);
}

void BM_ReadMatListFile(benchmark::State &state)
{
    TFixture &f = Fixture();
    for (auto _ : state) {
        TMatList read = ReadMatListFile(f.path, QStringLiteral("Not a valid file"));
        benchmark::DoNotOptimize(read.data());
        state.PauseTiming(); // freeing the mats is not part of reading
        read.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_ReadFileBytesOnly(benchmark::State &state)
{
    TFixture &f = Fixture();
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_WriteMatListMemory(benchmark::State &state)
{
    TFixture &f = Fixture();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        WriteMatList(buffer, f.mats);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_ReadMatListMemory(benchmark::State &state)
{
    TFixture &f = Fixture();
    QFile file(f.path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        TMatList read = ReadMatList(buffer, QStringLiteral("Not a valid file"));
        benchmark::DoNotOptimize(read.data());
        state.PauseTiming();
        read.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

// Reading the file of range(0) mats beside reading its bytes.
void BM_ReadBesideBytes(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool tidy = state.range(1) != 0;
    TFixture f(count);
    f.mats.clear();
    TMatList read;
    QByteArray bytes;
    // Freeing what a call made is not part of reading, nor is the heap's
    // deferred merging of the chunks freed, which glibc does at a later
    // request (it would land in whichever side runs next): tidied, the heap
    // is merged and its free top given back after each call of either side,
    // so that each side is measured from the same heap and pays only for
    // its own reading.
    auto tidyHeap = [&] {
        if (tidy)
            malloc_trim(0);
    };
    kivobench::PairedBlocks(
        state,
        QStringLiteral("read %1 mats (%2 bytes) beside its bytes%3")
            .arg(count)
            .arg(f.size)
            .arg(tidy ? QStringLiteral(", the heap tidied after each call") : QString())
            .toStdString(),
        [&] {
            read = ReadMatListFile(f.path, QStringLiteral("Not a valid file"));
            benchmark::DoNotOptimize(read.data());
        },
        [&] {
            QFile file(f.path);
            file.open(QIODevice::ReadOnly);
            bytes = file.readAll();
            benchmark::DoNotOptimize(bytes.data());
        },
        9, count > 100 ? 1.0 : 0.3, 3, false,
        [&] {
            read.clear();
            tidyHeap();
        },
        [&] {
            bytes.clear();
            tidyHeap();
        });
    state.counters["file_bytes"] = double(f.size);
}

// Freeing the mats of a list read from the file (as when a list is
// replaced), with the heap's deferred merging of what was freed, beside
// reading the file's bytes. The list is read again outside the time.
void BM_FreeBesideBytes(benchmark::State &state)
{
    const int count = int(state.range(0));
    TFixture f(count);
    f.mats.clear();
    TMatList read = ReadMatListFile(f.path, QStringLiteral("Not a valid file"));
    kivobench::PairedBlocks(
        state, QStringLiteral("free %1 mats read from a file beside reading its bytes").arg(count).toStdString(),
        [&] {
            read.clear();
            void *p = std::malloc(4096);
            benchmark::DoNotOptimize(p);
            std::free(p);
        },
        [&] {
            QFile file(f.path);
            file.open(QIODevice::ReadOnly);
            QByteArray bytes = file.readAll();
            benchmark::DoNotOptimize(bytes.data());
        },
        9, count > 100 ? 1.0 : 0.3, 3, false, [&] { read = ReadMatListFile(f.path, QStringLiteral("Not a valid file")); });
    state.counters["file_bytes"] = double(f.size);
}

} // namespace

// Arguments: the number of mats; 1 to have the heap tidied after each call
// of either side (the figure of the reader), 0 to leave it to glibc.
BENCHMARK(BM_ReadBesideBytes)->Args({10000, 1})->Args({10000, 0})->Args({5, 1})->Args({5, 0})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeBesideBytes)->Arg(10000)->Arg(5)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMatListFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMatListFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteMatListMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMatListMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
