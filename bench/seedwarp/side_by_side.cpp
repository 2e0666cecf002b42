// Ours beside OpenCV's on the same work, in one process: each case runs a
// block of calls of ours, then a block of OpenCV's (the order swapped every
// round), so both see the same load of the machine. Printed per call: the
// minimum and median over the rounds of ours and of OpenCV's, and of their
// ratio per round.
//
// - fill: a pass of the fill tool (seed, execute, paint) on the 1024 x 1024
//   picture, against cv::floodFill on the same picture (as 8-bit BGR) from
//   the same seed, which paints the same 875,788 pixels.
// - fill hue: execute in the hue measure with the band 0..10, against
//   cv::cvtColor to HLS and a mask-only cv::floodFill of the hue within 10.
// - warp: one stroke step of a tool (field update and render of the brush
//   square) on a 256 x 256 drawing, against cv::remap (bilinear, one thread)
//   of the same square through the same field, as float maps. The lines
//   marked "whole" set it against the whole step done with OpenCV: the
//   field remapped through the brush displacement and written back, then
//   the picture remapped through it.

#include "bench/seedwarp/pictures.h"

#include "designers/shelldesigner/GR32_SeedFill.h"
#include "designers/warp/uWarp_Model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifdef KIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#ifndef KIVO_HAVE_OPENCV

void RunSideBySide(int)
{
    std::printf("OpenCV (core, imgproc) was not found when this benchmark was built: "
                "the side-by-side figures are skipped.\n\n");
}

#else

namespace {

using Clock = std::chrono::steady_clock;

struct TCase {
    const char *Name;
    std::function<void()> Ours, Peer;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Microseconds per call of a block of n calls.
double Block(const std::function<void()> &f, int n)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i)
        f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
}

void Run(const TCase &c, int rounds)
{
    // Blocks of about 40 ms of ours.
    c.Ours();
    c.Peer();
    const double once = std::max(0.05, Block(c.Ours, 3));
    const int n = std::clamp(int(40000.0 / once), 1, 1000000);
    std::vector<double> ours, peer, ratio;
    for (int r = 0; r < rounds; ++r) {
        double o, p;
        if (r % 2 == 0) {
            o = Block(c.Ours, n);
            p = Block(c.Peer, n);
        } else {
            p = Block(c.Peer, n);
            o = Block(c.Ours, n);
        }
        ours.push_back(o);
        peer.push_back(p);
        ratio.push_back(o / p);
    }
    auto range = [](const std::vector<double> &v, const char *fmt) {
        char buf[64];
        char a[24], b[24];
        std::snprintf(a, sizeof a, fmt, *std::min_element(v.begin(), v.end()));
        std::snprintf(b, sizeof b, fmt, Median(v));
        std::snprintf(buf, sizeof buf, "%s-%s", a, b);
        return std::string(buf);
    };
    std::printf("%-24s %22s %22s %14s\n", c.Name, range(ours, "%.1f").c_str(), range(peer, "%.1f").c_str(),
                range(ratio, "%.2f").c_str());
    std::fflush(stdout);
}

cv::Mat Bgr(const QImage &img)
{
    const cv::Mat bgra(img.height(), img.width(), CV_8UC4, const_cast<uchar *>(img.constBits()),
                       size_t(img.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// One pass of each with the same colour: the pixels each painted, and how
// many of them differ.
void CheckFill()
{
    QImage ours = FillPicture(1024);
    cv::Mat peer = Bgr(ours);
    TSeedFill fill(&ours);
    fill.SetSeed(0, 0);
    fill.Execute();
    fill.FillMasked(0xFFFF0000u);
    const int peerCount = cv::floodFill(peer, cv::Point(0, 0), cv::Scalar(0, 0, 255));
    int oursCount = 0, different = 0;
    for (int y = 0; y < 1024; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(ours.constScanLine(y));
        const cv::Vec3b *prow = peer.ptr<cv::Vec3b>(y);
        for (int x = 0; x < 1024; ++x) {
            const bool o = row[x] == 0xFFFF0000u;
            const bool p = prow[x] == cv::Vec3b(0, 0, 255);
            oursCount += o;
            different += o != p;
        }
    }
    std::printf("fill: ours paints %d pixels, OpenCV's %d, %d pixels differ\n", oursCount, peerCount, different);
}

void CheckHue()
{
    QImage ours = FillPicture(1024);
    const cv::Mat bgr = Bgr(ours);
    TSeedFill fill(&ours);
    fill.SetMode(TSeedFill::dmHue);
    fill.SetHigh(10);
    fill.SetSeed(0, 0);
    fill.Execute();
    cv::Mat hls, mask = cv::Mat::zeros(1026, 1026, CV_8UC1);
    cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS_FULL);
    const cv::Scalar band(10, 255, 255);
    cv::floodFill(hls, mask, cv::Point(0, 0), cv::Scalar(), nullptr, band, band,
                  4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    int oursCount = 0, peerCount = 0, different = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const bool o = fill.MaskAt(x, y) > 127;
            const bool p = mask.at<uchar>(y + 1, x + 1) != 0;
            oursCount += o;
            peerCount += p;
            different += o != p;
        }
    std::printf("fill hue: ours selects %d pixels, OpenCV's %d, %d pixels differ\n", oursCount, peerCount, different);
}

// The stroke the detailed benchmark makes: back and forth across the middle.
QPoint StrokePoint(int i)
{
    return {128 + int(std::lround(30 * std::sin(i * 0.3))), 128 + ((i + 1) % 3)};
}

struct TWarpCase {
    QImage Picture = Drawing(256);
    TWarpModel Model{Picture};
    QImage Dst = Picture.copy();
    cv::Mat MapX, MapY, Src, PeerDst;
    int Step = 0, PeerStep = 0;

    TWarpCase(TWarpTool tool, int size)
    {
        // As the dialog does: the picture shown is the one Reset made.
        Model.Reset(Dst);
        Model.UpdateBrush(tool, size);
        Model.BeginStroke({128, 128});
        for (int i = 0; i < 20; ++i)
            Ours();
        // The field as it is now, as OpenCV's maps: destination pixel (x, y)
        // takes the source at (x, y) + field(x, y).
        const TVectorMap &f = Model.Field();
        MapX.create(f.Height(), f.Width(), CV_32FC1);
        MapY.create(f.Height(), f.Width(), CV_32FC1);
        for (int y = 0; y < f.Height(); ++y)
            for (int x = 0; x < f.Width(); ++x) {
                const TFixedPoint v = f.At(x, y);
                MapX.at<float>(y, x) = float(x + v.X / 65536.0);
                MapY.at<float>(y, x) = float(y + v.Y / 65536.0);
            }
        const QImage &s = Model.SourceBitmap();
        Src = cv::Mat(s.height(), s.width(), CV_8UC4, const_cast<uchar *>(s.constBits()), size_t(s.bytesPerLine()));
        PeerDst = cv::Mat::zeros(s.height(), s.width(), CV_8UC4);
        MakeWhole();
    }
    void Ours() { Model.StrokeTo(StrokePoint(Step++), Dst); }

    // The whole step done with OpenCV, as float maps: the field sampled
    // through the brush displacement (cv::remap of the two-channel field),
    // the displacement added and the field written back, then the picture
    // remapped through the new field.
    cv::Mat FieldXY, GridXY, BrushXY, Bxy, Map, NewField;
    QPoint WholeLast;
    cv::Point2f WholeMotion;
    int WholeStep = 0;
    void MakeWhole()
    {
        const TVectorMap &f = Model.Field();
        FieldXY.create(f.Height(), f.Width(), CV_32FC2);
        GridXY.create(f.Height(), f.Width(), CV_32FC2);
        for (int y = 0; y < f.Height(); ++y)
            for (int x = 0; x < f.Width(); ++x) {
                const TFixedPoint v = f.At(x, y);
                FieldXY.at<cv::Vec2f>(y, x) = cv::Vec2f(float(v.X / 65536.0), float(v.Y / 65536.0));
                GridXY.at<cv::Vec2f>(y, x) = cv::Vec2f(float(x), float(y));
            }
        const TVectorMap &b = Model.BrushField();
        BrushXY.create(b.Height(), b.Width(), CV_32FC2);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const TFixedPoint v = b.At(x, y);
                BrushXY.at<cv::Vec2f>(y, x) = cv::Vec2f(float(v.X / 65536.0), float(v.Y / 65536.0));
            }
        const int half = Model.BrushSize() / 2;
        WholeLast = Model.LastPos();
        WholeMotion = {float(Model.Motion().X / 65536.0), float(Model.Motion().Y / 65536.0)};
        (void)half;
    }
    void Whole()
    {
        const int s = Model.BrushSize(), half = s / 2;
        const QPoint p = StrokePoint(WholeStep++);
        const int x0 = p.x() - half, y0 = p.y() - half;
        cv::Point2f m(1, 1);
        if (Model.Tool() == TWarpTool::Warp) {
            WholeMotion = {(float(WholeLast.x() - x0) + WholeMotion.x) / 2, (float(WholeLast.y() - y0) + WholeMotion.y) / 2};
            m = WholeMotion;
        }
        WholeLast = QPoint(x0, y0);
        const cv::Rect square = cv::Rect(x0, y0, s, s) & cv::Rect(0, 0, FieldXY.cols, FieldXY.rows);
        if (square.empty())
            return;
        cv::multiply(BrushXY(square - cv::Point(x0, y0)), cv::Scalar(m.x, m.y), Bxy);
        cv::add(GridXY(square), Bxy, Map);
        cv::remap(FieldXY, NewField, Map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        NewField += Bxy;
        NewField.copyTo(FieldXY(square));
        cv::add(GridXY(square), NewField, Map);
        cv::Mat out = PeerDst(square);
        cv::remap(Src, out, Map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    }
    void Peer()
    {
        const int s = Model.BrushSize(), half = s / 2;
        const QPoint p = StrokePoint(PeerStep++);
        const cv::Rect square = cv::Rect(p.x() - half, p.y() - half, s, s) & cv::Rect(0, 0, Src.cols, Src.rows);
        cv::Mat out = PeerDst(square);
        cv::remap(Src, out, MapX(square), MapY(square), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    }
};

} // namespace

void RunSideBySide(int rounds)
{
    cv::setNumThreads(1);
    std::printf("Side by side with OpenCV %s, %d rounds of alternating blocks; microseconds a call, minimum-median\n",
                CV_VERSION, rounds);
    CheckFill();
    CheckHue();
    std::printf("%-24s %22s %22s %14s\n", "case", "ours", "OpenCV", "ratio");

    {
        QImage ours = FillPicture(1024);
        cv::Mat peer = Bgr(ours);
        TSeedFill fill(&ours);
        int i = 0, j = 0;
        const QRgb colours[2] = {0xFFFF0000u, 0xFFFFFFFFu};
        const cv::Scalar peerColours[2] = {cv::Scalar(0, 0, 255), cv::Scalar(255, 255, 255)};
        Run({"fill 1024x1024",
             [&] {
                 fill.SetSeed(0, 0);
                 fill.Execute();
                 fill.FillMasked(colours[i++ & 1]);
             },
             [&] { cv::floodFill(peer, cv::Point(0, 0), peerColours[j++ & 1]); }},
            rounds);
    }
    {
        QImage ours = FillPicture(1024);
        const cv::Mat bgr = Bgr(ours);
        TSeedFill fill(&ours);
        fill.SetMode(TSeedFill::dmHue);
        fill.SetHigh(10);
        cv::Mat hls, mask(1026, 1026, CV_8UC1);
        const cv::Scalar band(10, 255, 255);
        Run({"fill hue 1024x1024",
             [&] {
                 fill.SetSeed(0, 0);
                 fill.Execute();
             },
             [&] {
                 cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS_FULL);
                 mask.setTo(0);
                 cv::floodFill(hls, mask, cv::Point(0, 0), cv::Scalar(), nullptr, band, band,
                               4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
             }},
            rounds);
    }
    const struct {
        const char *Name;
        TWarpTool Tool;
        int Size;
    } warps[] = {
        {"warp step, brush 50", TWarpTool::Warp, 50},
        {"warp step, brush 200", TWarpTool::Warp, 200},
        {"zoom step, brush 50", TWarpTool::Zoom, 50},
        {"twirl step, brush 200", TWarpTool::TwirlRight, 200},
    };
    for (const auto &w : warps) {
        TWarpCase c(w.Tool, w.Size);
        Run({w.Name, [&] { c.Ours(); }, [&] { c.Peer(); }}, rounds);
    }
    // The same work on both sides: OpenCV also updates the field.
    for (const auto &w : warps) {
        TWarpCase c(w.Tool, w.Size);
        const std::string name = std::string(w.Name) + ", whole";
        Run({name.c_str(), [&] { c.Ours(); }, [&] { c.Whole(); }}, rounds);
    }
    std::printf("\n");
}

#endif
