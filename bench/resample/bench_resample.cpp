// Scaling mat pictures: a 2560 × 2560 JPEG mat picture to a 96-pixel-high
// thumbnail, and a 1000 × 750 picture into the 440-pixel box of the
// home-square dialog. In the same run, ImageMagick's
// "convert -filter Lanczos -resize", given the JPEG size hint
// ("-define jpeg:size=...") as a user scaling a photo down would give it,
// and QImage::scaled with smooth transformation on the same inputs.
//
// "File" rows read the JPEG and scale it (ImageMagick also writes its result,
// to the cheapest output, null:); "Decoded" rows scale a picture already in
// memory.

#include "platform/base/kivo_resample.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

struct TInputs {
    QTemporaryDir Dir;
    QString Big, Box;       // the two JPEG files
    QImage BigImg, BoxImg;  // decoded
    QString Convert;        // ImageMagick's convert, or empty
};
TInputs *Inputs = nullptr;

// A photo-like picture: smooth colour fields, edges and fine texture.
QImage MatPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            int r = int(127 + 90 * std::sin(fx * 9 + fy * 4));
            int g = int(127 + 90 * std::cos(fy * 7 - fx * 3));
            int b = ((x / 64 + y / 64) % 2) ? 190 : 70;
            const int grain = ((x * 7 + y * 13) % 17) - 8;
            row[x] = qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255), std::clamp(b + grain, 0, 255));
        }
    }
    return img;
}

QSize ThumbSize(QSize s, int height)
{
    return QSize(std::max(1, int(std::nearbyint(double(height) * s.width() / s.height()))), height);
}

QSize BoxSize(QSize s)
{
    return s.height() > s.width() ? QSize(int(std::nearbyint(440.0 * s.width() / s.height())), 440)
                                  : QSize(440, int(std::nearbyint(440.0 * s.height() / s.width())));
}

// The size hint a user gives ImageMagick for a JPEG scaled down to target:
// libjpeg then decodes at the smallest of its scales that keeps at least
// twice the target's pixels each way, as its documentation suggests for
// thumbnails.
QStringList JpegSizeHint(const QString &file, QSize target)
{
    if (!target.isValid() || !file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return {};
    return {"-define", QString("jpeg:size=%1x%2").arg(2 * target.width()).arg(2 * target.height())};
}

void RunConvert(benchmark::State &state, const QString &file, const QString &geometry, QSize target = QSize())
{
    if (Inputs->Convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        QStringList args = JpegSizeHint(file, target);
        args << file;
        if (!geometry.isEmpty())
            args << "-filter" << "Lanczos" << "-resize" << geometry;
        args << "null:";
        p.start(Inputs->Convert, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}

// ---- 2560 × 2560 JPEG to a 96-pixel-high thumbnail

void BM_Thumb_Kivo_File(benchmark::State &state)
{
    const QSize size = ThumbSize(PictureFileSize(Inputs->Big), 96);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPictureScaled(Inputs->Big, size));
}
void BM_Thumb_QtSmooth_File(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage(Inputs->Big).scaled(ThumbSize(QSize(2560, 2560), 96), Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation));
}
void BM_Thumb_ImageMagick_File(benchmark::State &state)
{
    RunConvert(state, Inputs->Big, "x96", ThumbSize(QSize(2560, 2560), 96));
}
void BM_Thumb_ImageMagick_DecodeOnly(benchmark::State &state)
{
    RunConvert(state, Inputs->Big, QString());
}
void BM_Thumb_Kivo_Decoded(benchmark::State &state)
{
    const QSize size = ThumbSize(Inputs->BigImg.size(), 96);
    for (auto _ : state)
        benchmark::DoNotOptimize(LanczosResample(Inputs->BigImg, size));
}
void BM_Thumb_QtSmooth_Decoded(benchmark::State &state)
{
    const QSize size = ThumbSize(Inputs->BigImg.size(), 96);
    for (auto _ : state)
        benchmark::DoNotOptimize(Inputs->BigImg.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// ---- 1000 × 750 JPEG into the 440 box

void BM_Box_Kivo_File(benchmark::State &state)
{
    const QSize size = BoxSize(PictureFileSize(Inputs->Box));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPictureScaled(Inputs->Box, size));
}
void BM_Box_QtSmooth_File(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QImage(Inputs->Box).scaled(BoxSize(QSize(1000, 750)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
void BM_Box_ImageMagick_File(benchmark::State &state)
{
    RunConvert(state, Inputs->Box, "440x440", BoxSize(QSize(1000, 750)));
}
void BM_Box_ImageMagick_DecodeOnly(benchmark::State &state)
{
    RunConvert(state, Inputs->Box, QString());
}
void BM_Box_Kivo_Decoded(benchmark::State &state)
{
    const QSize size = BoxSize(Inputs->BoxImg.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(LanczosResample(Inputs->BoxImg, size));
}
void BM_Box_QtSmooth_Decoded(benchmark::State &state)
{
    const QSize size = BoxSize(Inputs->BoxImg.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(Inputs->BoxImg.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Mean and largest channel difference of two pictures of one size.
void Compare(const char *what, const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull()) {
        std::printf("%-44s sizes differ\n", what);
        return;
    }
    double sum = 0;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += std::abs(d);
                most = std::max(most, std::abs(d));
            }
        }
    std::printf("%-44s mean %.2f  max %d levels\n", what, sum / (3.0 * a.width() * a.height()), most);
}

// How far our result and Qt's lie from ImageMagick's Lanczos result.
void CompareWithImageMagick(const QString &file, const QString &geometry, QSize size, const char *name)
{
    if (Inputs->Convert.isEmpty())
        return;
    const QString out = Inputs->Dir.filePath(QString("magick_%1.png").arg(name));
    QProcess p;
    p.start(Inputs->Convert, JpegSizeHint(file, size) + QStringList{file, "-filter", "Lanczos", "-resize", geometry, out});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return;
    const QImage magick = QImage(out).convertToFormat(QImage::Format_ARGB32);
    const QImage decoded = LoadPicture(file);
    Compare(qPrintable(QString("%1: Kivo from the file vs ImageMagick").arg(name)), LoadPictureScaled(file, size), magick);
    Compare(qPrintable(QString("%1: Kivo exact filter vs ImageMagick").arg(name)),
            LanczosResample(decoded, size, TResampleMode::Exact), magick);
    Compare(qPrintable(QString("%1: Qt smooth vs ImageMagick").arg(name)),
            decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32),
            magick);
}

} // namespace

#define KIVO_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()
KIVO_BENCH(BM_Thumb_Kivo_File);
KIVO_BENCH(BM_Thumb_ImageMagick_File);
KIVO_BENCH(BM_Thumb_QtSmooth_File);
KIVO_BENCH(BM_Thumb_ImageMagick_DecodeOnly);
KIVO_BENCH(BM_Thumb_Kivo_Decoded);
KIVO_BENCH(BM_Thumb_QtSmooth_Decoded);
KIVO_BENCH(BM_Box_Kivo_File);
KIVO_BENCH(BM_Box_ImageMagick_File);
KIVO_BENCH(BM_Box_QtSmooth_File);
KIVO_BENCH(BM_Box_ImageMagick_DecodeOnly);
KIVO_BENCH(BM_Box_Kivo_Decoded);
KIVO_BENCH(BM_Box_QtSmooth_Decoded);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TInputs inputs;
    Inputs = &inputs;
    inputs.Big = inputs.Dir.filePath("mat2560.jpg");
    inputs.Box = inputs.Dir.filePath("mat1000.jpg");
    if (!MatPicture(2560, 2560).save(inputs.Big, "JPEG", 90) || !MatPicture(1000, 750).save(inputs.Box, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write the bench pictures\n");
        return 1;
    }
    inputs.BigImg = LoadPicture(inputs.Big);
    inputs.BoxImg = LoadPicture(inputs.Box);
    // The real ImageMagick program, not a wrapper script earlier on the path.
    inputs.Convert = QStandardPaths::findExecutable("convert", {"/usr/bin"});
    if (inputs.Convert.isEmpty())
        inputs.Convert = QStandardPaths::findExecutable("convert");
    std::printf("ImageMagick: %s\n", inputs.Convert.isEmpty() ? "(not found)" : qPrintable(inputs.Convert));

    CompareWithImageMagick(inputs.Big, "x96", ThumbSize(inputs.BigImg.size(), 96), "thumbnail");
    CompareWithImageMagick(inputs.Box, "440x440", BoxSize(inputs.BoxImg.size()), "440 box");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
