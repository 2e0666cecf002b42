/*
 * Resizes 32-bit pictures with a separable Lanczos-3 filter and loads picture files within a pixel
 * limit. LanczosResample clips the source rectangle, premultiplies when some pixel is not opaque,
 * and in Fast mode first box-averages a strong shrink. It then builds 14-bit fixed-point weights
 * per axis with ComputeWeights. The row and column passes run in whichever order costs less, each
 * split over up to four threads by ForRows and using SSE2 where it is compiled in. LoadPicture and
 * LoadPictureScaled open files through OpenRegularFile, refuse pictures over the QImageReader
 * allocation limit, and report failures through optional error and failure pointers.
 */
#include "platform/base/kivo_resample.h"

#include "platform/files/kivo_files.h"

#include "platform/system/kivo_pool.h"
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One weight unit is 16384, so int16 weights keep headroom above one for the lobes around negative
// taps, and a byte times a weight pair stays well inside 32 bits.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
// The kernel's half-width in source pixels before it is widened for shrinking.
constexpr double kRadius = 3.0;

// The weights of one pass: output i reads taps source pixels from First[i],
// with the weights Weights[i * Taps ...]. Weights sum to kWeightOne.
struct TPassWeights {
    // The same tap count holds for every output of a pass, so the loops need no per-pixel length.
    int Taps = 0;
    // Each entry lies in [0, srcSize - Taps], so a window never reads past the line.
    std::vector<int> First;
    std::vector<int16_t> Weights;
};

// Weights for scaling the source span [srcStart, srcStart + srcLen) of a line
// of srcSize pixels onto dstSize pixels. Pixel i covers [i, i + 1).
TPassWeights ComputeWeights(int srcSize, double srcStart, double srcLen, int dstSize)
{
    TPassWeights pw;
    // Output pixels per source pixel. For example, a span of 300 onto 100 gives 1/3, widen 3,
    // support 9 and Taps = min(srcSize, 18 + 3) = 21.
    const double scale = dstSize / srcLen;
    // When shrinking, the kernel is stretched by the shrink factor so it averages over every
    // source pixel it replaces; when enlarging, it stays at radius 3.
    const double widen = std::max(1.0, 1.0 / scale);
    const double support = kRadius * widen;
    // The widest window any output needs, kept inside the line.
    pw.Taps = std::min(srcSize, int(std::ceil(support * 2)) + 3);
    pw.First.resize(dstSize);
    pw.Weights.assign(size_t(dstSize) * pw.Taps, 0);
    std::vector<double> w(pw.Taps);
    for (int i = 0; i < dstSize; ++i) {
        // The output pixel's centre in source coordinates; with scale 1/3 and srcStart 0, output 0
        // centres at source 1.5.
        const double centre = srcStart + (i + 0.5) / scale;
        // Pixels whose centre lies within the support.
        int lo = std::max(0, int(std::floor(centre - 0.5 - support)));
        int hi = std::min(srcSize, int(std::ceil(centre - 0.5 + support)) + 1);
        // Rounding can make the window one or two wider than Taps; it is trimmed from its far side
        // until it fits.
        if (hi - lo > pw.Taps) {
            // Trim the end whose pixel centre lies further from the centre.
            while (hi - lo > pw.Taps) {
                if (centre - (lo + 0.5) > (hi - 0.5) - centre)
                    ++lo;
                else
                    --hi;
            }
        }
        // Keep the window inside the line at its full tap count.
        int first = std::min(lo, srcSize - pw.Taps);
        double sum = 0;
        for (int k = 0; k < pw.Taps; ++k) {
            const int s = first + k;
            double v = 0;
            if (s >= lo && s < hi)
                v = Lanczos3((s + 0.5 - centre) / widen);
            w[k] = v;
            sum += v;
        }
        if (sum == 0) {
            // Cannot happen for a real scale, but keep the nearest pixel then.
            const int s = std::clamp(int(std::floor(centre)), first, first + pw.Taps - 1);
            w.assign(pw.Taps, 0);
            w[s - first] = 1;
            sum = 1;
        }
        int16_t *out = &pw.Weights[size_t(i) * pw.Taps];
        int total = 0, big = 0;
        for (int k = 0; k < pw.Taps; ++k) {
            // Each weight is normalised by the sum before rounding to fixed point, so the weights
            // of an output add up to about kWeightOne.
            out[k] = int16_t(std::lround(w[k] / sum * kWeightOne));
            total += out[k];
            if (out[k] > out[big])
                big = k;
        }
        // Rounding leftovers go to the largest weight, so the sum is exactly kWeightOne and a flat
        // colour comes out unchanged.
        out[big] = int16_t(out[big] + (kWeightOne - total));
        pw.First[i] = first;
    }
    return pw;
}

// Weights in pairs as the SSE2 multiply-add wants them: (w[k] | w[k+1] << 16).
std::vector<int32_t> PairWeights(const TPassWeights &pw, int dstSize)
{
    // An odd tap count is padded with a zero second weight in the last pair.
    const int pairs = (pw.Taps + 1) / 2;
    std::vector<int32_t> out(size_t(dstSize) * pairs);
    for (int i = 0; i < dstSize; ++i) {
        const int16_t *w = &pw.Weights[size_t(i) * pw.Taps];
        for (int p = 0; p < pairs; ++p) {
            const uint16_t a = uint16_t(w[2 * p]);
            const uint16_t b = 2 * p + 1 < pw.Taps ? uint16_t(w[2 * p + 1]) : 0;
            // Tap k sits in the low 16 bits and k + 1 in the high, matching the order in which the
            // passes interleave the two pixels.
            out[size_t(i) * pairs + p] = int32_t(uint32_t(a) | (uint32_t(b) << 16));
        }
    }
    return out;
}

inline uint8_t ClampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Row pointers taken once, before any worker starts: QImage::scanLine may
// detach and count detaches, which must not happen on several threads.
struct TRows {
    uint8_t *Bits;
    qsizetype Stride;
    explicit TRows(QImage &img) : Bits(img.bits()), Stride(img.bytesPerLine()) {}
    uint8_t *operator[](int y) const { return Bits + Stride * y; }
};
struct TConstRows {
    const uint8_t *Bits;
    qsizetype Stride;
    explicit TConstRows(const QImage &img) : Bits(img.constBits()), Stride(img.bytesPerLine()) {}
    const uint8_t *operator[](int y) const { return Bits + Stride * y; }
};

// Runs body(begin, end) over [0, count), split over a few threads when the
// job is large enough to pay for them.
template <class F>
void ForRows(int count, double work, F body)
{
    // hardware_concurrency() may return 0, hence the floor of one thread; the ceiling is four.
    const int maxThreads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    // Jobs under 4e6 multiply-adds stay on the calling thread, and each thread gets at least 16
    // rows.
    const int threads = work < 4e6 ? 1 : std::min(maxThreads, std::max(1, count / 16));
    if (threads <= 1) {
        body(0, count);
        return;
    }
    std::vector<TOwnThread> pool;
    // The caller runs chunk 0 itself; chunks that would start past count are not started.
    const int chunk = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int b = t * chunk, e = std::min(count, b + chunk);
        if (b < e)
            pool.push_back(StartOwnThread([=] { body(b, e); }));
    }
    body(0, std::min(count, chunk));
    pool.clear(); // joins them
}

// Horizontal pass: each output pixel of a row from Taps source pixels.
void HorizontalPass(const QImage &src, QImage &dst, const TPassWeights &pw)
{
    const int dw = dst.width(), h = dst.height();
    const int pairs = (pw.Taps + 1) / 2;
    const std::vector<int32_t> wp = PairWeights(pw, dw);
    const TConstRows srcRows(src);
    const TRows dstRows(dst);
    // The work estimate is output pixels times taps.
    ForRows(h, double(h) * dw * pw.Taps, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *s = reinterpret_cast<const uint32_t *>(srcRows[y]);
            uint32_t *d = reinterpret_cast<uint32_t *>(dstRows[y]);
            for (int x = 0; x < dw; ++x) {
                const uint32_t *p = s + pw.First[x];
                const int32_t *w = &wp[size_t(x) * pairs];
#if defined(__SSE2__)
                const __m128i zero = _mm_setzero_si128();
                // The accumulator starts at half a unit, so the shift below rounds to nearest.
                __m128i acc = _mm_set1_epi32(1 << (kWeightBits - 1));
                int k = 0, q = 0;
                for (; k + 1 < pw.Taps; k += 2, ++q) {
                    // Interleaving the bytes of two pixels and widening them to 16 bits puts each
                    // channel's pair next to its weight pair; madd then gives each channel's sum
                    // of both taps in 32 bits.
                    __m128i pix = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[k])), _mm_cvtsi32_si128(int(p[k + 1])));
                    pix = _mm_unpacklo_epi8(pix, zero);
                    acc = _mm_add_epi32(acc, _mm_madd_epi16(pix, _mm_set1_epi32(w[q])));
                }
                // A last odd tap is paired with zero, and its high weight is 0 as well.
                if (k < pw.Taps) {
                    __m128i pix = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[k])), zero);
                    pix = _mm_unpacklo_epi8(pix, zero);
                    acc = _mm_add_epi32(acc, _mm_madd_epi16(pix, _mm_set1_epi32(w[q])));
                }
                acc = _mm_srai_epi32(acc, kWeightBits);
                // The two saturating packs clamp each channel to 0..255, as ClampByte does on the
                // scalar path.
                acc = _mm_packs_epi32(acc, acc);
                acc = _mm_packus_epi16(acc, acc);
                d[x] = uint32_t(_mm_cvtsi128_si32(acc));
#else
                // Without SSE2, each channel of the four bytes is accumulated separately with the
                // same rounding.
                int a[4] = {1 << (kWeightBits - 1), 1 << (kWeightBits - 1), 1 << (kWeightBits - 1), 1 << (kWeightBits - 1)};
                const int16_t *ws = &pw.Weights[size_t(x) * pw.Taps];
                for (int k = 0; k < pw.Taps; ++k)
                    for (int c = 0; c < 4; ++c)
                        a[c] += int((p[k] >> (8 * c)) & 0xFF) * ws[k];
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c)
                    v |= uint32_t(ClampByte(a[c] >> kWeightBits)) << (8 * c);
                d[x] = v;
                (void)w;
#endif
            }
        }
    });
}

// Vertical pass: each output row from Taps source rows.
void VerticalPass(const QImage &src, QImage &dst, const TPassWeights &pw)
{
    const int w = dst.width(), dh = dst.height();
    const int pairs = (pw.Taps + 1) / 2;
    const std::vector<int32_t> wp = PairWeights(pw, dh);
    const TConstRows srcRows(src);
    const TRows dstRows(dst);
    ForRows(dh, double(dh) * w * pw.Taps, [&](int y0, int y1) {
        // Each worker has its own table of tap row pointers.
        std::vector<const uint8_t *> rows(pw.Taps);
        for (int y = y0; y < y1; ++y) {
            for (int k = 0; k < pw.Taps; ++k)
                rows[k] = srcRows[pw.First[y] + k];
            uint8_t *d = dstRows[y];
            const int32_t *wy = &wp[size_t(y) * pairs];
            int x = 0;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i half = _mm_set1_epi32(1 << (kWeightBits - 1));
            // Sixteen bytes, four pixels, per step; the scalar loop below finishes the rest of the
            // row.
            for (; x + 4 <= w; x += 4) {
                __m128i a0 = half, a1 = half, a2 = half, a3 = half;
                int k = 0, q = 0;
                for (; k < pw.Taps; k += 2, ++q) {
                    const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + 4 * x));
                    // With an odd tap count, a zero row stands in for the missing second row of
                    // the last pair.
                    const __m128i B = k + 1 < pw.Taps
                        ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k + 1] + 4 * x))
                        : zero;
                    const __m128i ww = _mm_set1_epi32(wy[q]);
                    // Rows k and k + 1 are interleaved byte by byte; widening each quarter gives
                    // one pixel's four channels as pairs, summed into a0 to a3 for pixels x to x +
                    // 3.
                    const __m128i lo = _mm_unpacklo_epi8(A, B), hi = _mm_unpackhi_epi8(A, B);
                    a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), ww));
                    a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), ww));
                    a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), ww));
                    a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), ww));
                }
                a0 = _mm_srai_epi32(a0, kWeightBits);
                a1 = _mm_srai_epi32(a1, kWeightBits);
                a2 = _mm_srai_epi32(a2, kWeightBits);
                a3 = _mm_srai_epi32(a3, kWeightBits);
                // Packing a0 to a3 in order restores the pixel and channel layout, clamped to
                // bytes.
                const __m128i r = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * x), r);
            }
#endif
            // Also does the whole row when SSE2 is absent.
            const int16_t *ws = &pw.Weights[size_t(y) * pw.Taps];
            for (; x < w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    int a = 1 << (kWeightBits - 1);
                    for (int k = 0; k < pw.Taps; ++k)
                        a += int(rows[k][4 * x + c]) * ws[k];
                    d[4 * x + c] = ClampByte(a >> kWeightBits);
                }
            }
            (void)wy;
        }
    });
}

// Averages blocks of kx × ky pixels of the rect r of src into one pixel each
// (the last block of a row or column may be smaller). ky is at most 256, so
// the column sums fit 16 bits.
QImage BoxReduce(const QImage &src, const QRect &r, int kx, int ky)
{
    const int rw = r.width(), rh = r.height();
    // Output size is rounded up; for rw 10 and kx 3, ow is 4 and the last block is 1 pixel wide.
    const int ow = (rw + kx - 1) / kx, oh = (rh + ky - 1) / ky;
    QImage out(ow, oh, src.format());
    if (out.isNull())
        return out;
    const TConstRows srcRows(src);
    const TRows outRows(out);
    ForRows(oh, double(rw) * rh, [&](int oy0, int oy1) {
        // Each 16-bit column sum takes at most 256 × 255 = 65280, within uint16.
        std::vector<uint16_t> acc(size_t(rw) * 4 + 16);
        for (int oy = oy0; oy < oy1; ++oy) {
            // The last block row is clipped to the rectangle.
            const int y0 = r.y() + oy * ky, y1 = std::min(r.y() + rh, y0 + ky);
            std::fill(acc.begin(), acc.end(), uint16_t(0));
            for (int y = y0; y < y1; ++y) {
                const uint8_t *s = srcRows[y] + 4 * r.x();
                int i = 0;
#if defined(__SSE2__)
                const __m128i zero = _mm_setzero_si128();
                for (; i + 16 <= rw * 4; i += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
                    __m128i *a = reinterpret_cast<__m128i *>(acc.data() + i);
                    // Sixteen source bytes are added as 16-bit lanes into the column sums, low and
                    // high halves separately.
                    _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_unpacklo_epi8(v, zero)));
                    _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), _mm_unpackhi_epi8(v, zero)));
                }
#endif
                for (; i < rw * 4; ++i)
                    acc[i] = uint16_t(acc[i] + s[i]);
            }
            uint8_t *d = outRows[oy];
            for (int ox = 0; ox < ow; ++ox) {
                const int x0 = ox * kx, x1 = std::min(rw, x0 + kx);
                // The block's real pixel count, which is smaller for a clipped edge block.
                const uint32_t n = uint32_t(x1 - x0) * uint32_t(y1 - y0);
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += acc[size_t(x) * 4 + c];
                for (int c = 0; c < 4; ++c)
                    d[4 * ox + c] = uint8_t((sum[c] + n / 2) / n);
            }
        }
    });
    return out;
}

QImage ToArgb32(const QImage &img)
{
    // No conversion, and no copy, when the picture is already ARGB32.
    return img.format() == QImage::Format_ARGB32 ? img : img.convertToFormat(QImage::Format_ARGB32);
}

// Reads each pixel as 32 bits with alpha in the top byte, so it expects an ARGB32 picture, as its
// only caller ensures.
bool HasTransparency(const QImage &img)
{
    if (!img.hasAlphaChannel())
        return false;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const uint32_t *p = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
        // The AND of every pixel in the row keeps a top byte of 0xFF only when every alpha in it
        // is 0xFF; the first row that fails ends the search.
        uint32_t all = 0xFFFFFFFFu;
        for (int x = 0; x < w; ++x)
            all &= p[x];
        if ((all >> 24) != 0xFF)
            return true;
    }
    return false;
}

} // namespace

// Computes 3 sin(πx) sin(πx/3) / (πx)², returning 1 near zero to avoid 0/0 and 0 from the radius
// on.
double Lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= kRadius)
        return 0.0;
    const double px = M_PI * x;
    return kRadius * std::sin(px) * std::sin(px / kRadius) / (px * px);
}

QImage LanczosResample(const QImage &src, const QRect &srcRect, int width, int height, TResampleMode mode)
{
    if (src.isNull() || width < 1 || height < 1)
        return QImage();
    // Only the part of srcRect inside the picture is used; an empty overlap, like an empty target
    // size, gives a null picture.
    const QRect r = srcRect.intersected(src.rect());
    if (r.isEmpty())
        return QImage();
    // With nothing to scale, the clipped copy is returned in ARGB32.
    if (r.size() == QSize(width, height))
        return ToArgb32(src.copy(r));
    // The passes read the bytes as they are: RGB32 (alpha always 0xFF) and
    // ARGB32 need no conversion.
    QImage in = src;
    if (src.format() != QImage::Format_ARGB32 && src.format() != QImage::Format_RGB32)
        in = src.convertToFormat(QImage::Format_ARGB32);
    // Premultiplying keeps the colour of transparent pixels from bleeding into their neighbours;
    // opaque pictures skip the two conversions.
    const bool premultiply = in.format() == QImage::Format_ARGB32 && HasTransparency(in);
    if (premultiply)
        in = in.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // A strong shrink first averages blocks of pixels, keeping at least three
    // times the final size, then filters that; the kernel still spans many
    // of the averaged pixels, so the result stays as good.
    double sx = r.x(), sy = r.y(), sw = r.width(), sh = r.height();
    if (mode == TResampleMode::Fast) {
        // For example, a 3000-pixel-wide rectangle onto 100 gives kx = int(3000 / 300) = 10,
        // leaving 300 columns, three times the target.
        const int kx = std::clamp(int(r.width() / (3.0 * width)), 1, 256);
        const int ky = std::clamp(int(r.height() / (3.0 * height)), 1, 256);
        if (kx > 1 || ky > 1) {
            in = BoxReduce(in, r, kx, ky);
            if (in.isNull())
                return QImage();
            // The reduced picture holds only the rectangle, so the span starts at 0. Its length is
            // fractional when the last block is partial, e.g. 1000 / 3 = 333.33 over 334 pixels.
            sx = 0;
            sy = 0;
            sw = double(r.width()) / kx;
            sh = double(r.height()) / ky;
        }
    }
    const TPassWeights wx = ComputeWeights(in.width(), sx, sw, width);
    const TPassWeights wy = ComputeWeights(in.height(), sy, sh, height);
    const QImage::Format fmt = premultiply ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    // The cheaper order of the two passes. A tap of the row pass costs about
    // two and a half times one of the column pass, which filters four pixels
    // at a time.
    constexpr double rowTapCost = 2.5;
    // Rows first filters every input row to the target width, then builds the target rows from
    // them; columns first is the mirror order. Each term counts outputs times taps.
    const double rowsFirst = double(in.height()) * width * wx.Taps * rowTapCost + double(height) * width * wy.Taps;
    const double colsFirst = double(height) * in.width() * wy.Taps + double(height) * width * wx.Taps * rowTapCost;
    QImage out(width, height, fmt);
    if (out.isNull())
        return QImage();
    // On a tie the row pass runs first.
    if (rowsFirst <= colsFirst) {
        QImage mid(width, in.height(), fmt);
        if (mid.isNull())
            return QImage();
        HorizontalPass(in, mid, wx);
        VerticalPass(mid, out, wy);
    } else {
        QImage mid(in.width(), height, fmt);
        if (mid.isNull())
            return QImage();
        VerticalPass(in, mid, wy);
        HorizontalPass(mid, out, wx);
    }
    if (premultiply) {
        // Overshoot of the kernel can leave a colour above its alpha; clamp
        // it so the straight-alpha conversion stays in range.
        for (int y = 0; y < height; ++y) {
            uint32_t *p = reinterpret_cast<uint32_t *>(out.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // Each colour byte is capped at the pixel's alpha, as premultiplied values must
                // be.
                const uint32_t a = p[x] >> 24;
                uint32_t c0 = std::min(p[x] & 0xFF, a), c1 = std::min((p[x] >> 8) & 0xFF, a),
                         c2 = std::min((p[x] >> 16) & 0xFF, a);
                p[x] = (a << 24) | (c2 << 16) | (c1 << 8) | c0;
            }
        }
        out = out.convertToFormat(QImage::Format_ARGB32);
    }
    return out;
}

QImage LanczosResample(const QImage &src, int width, int height, TResampleMode mode)
{
    // Scales the whole picture.
    return LanczosResample(src, src.rect(), width, height, mode);
}

void LanczosDraw(QImage &dst, const QRect &dstRect, const QImage &src, bool blend)
{
    if (dst.isNull() || src.isNull() || dstRect.isEmpty())
        return;
    // The picture is scaled to exactly the rectangle's size and then drawn unscaled at its corner.
    const QImage scaled = LanczosResample(src, dstRect.width(), dstRect.height());
    if (scaled.isNull())
        return;
    QPainter p(&dst);
    // Without blend, the scaled pixels replace the destination's, alpha included.
    p.setCompositionMode(blend ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    p.drawImage(dstRect.topLeft(), scaled);
}

// An empty QSize when the file cannot be opened or the reader cannot tell the size.
QSize PictureFileSize(const QString &fileName)
{
    QFile file;
    if (!OpenRegularFile(fileName, file).isEmpty())
        return QSize();
    QImageReader reader(&file);
    return reader.size();
}

qint64 MaxPicturePixels()
{
    // The limit is in megabytes at four bytes a pixel; a limit of 256 allows 67108864 pixels, and
    // 0 means no limit.
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 / 4 : 0;
}

namespace {

// More pixels than a picture may have to be decoded.
bool TooManyPixels(QSize size)
{
    const qint64 most = MaxPicturePixels();
    // An unknown size, or no limit, never counts as too large.
    return size.isValid() && most > 0 && qint64(size.width()) * size.height() > most;
}

void TooLarge(const QString &fileName, QSize size, QString *error, TPictureFailure *failure)
{
    const QString reason =
        QStringLiteral("%1 x %2 pixels, more than %3").arg(size.width()).arg(size.height()).arg(MaxPicturePixels());
    if (error)
        *error = QStringLiteral("Cannot read the picture \"%1\": %2").arg(fileName, reason);
    if (failure)
        *failure = {TPictureFailure::TKind::TooLarge, reason, size};
}

// Opens the picture file into reader; false, with the failure, when it
// cannot be opened, or (checkSize) is larger than a picture may be.
bool OpenPicture(const QString &fileName, QFile &file, QImageReader &reader, bool checkSize, QString *error,
                 TPictureFailure *failure)
{
    TFileFailure fileFailure;
    const QString openError = OpenRegularFile(fileName, file, AnyFileSize, &fileFailure);
    if (!openError.isEmpty()) {
        if (error)
            *error = openError;
        if (failure)
            *failure = {TPictureFailure::TKind::Open, fileFailure.Reason, QSize()};
        return false;
    }
    reader.setDevice(&file);
    // The picture is kept as stored, so its size matches what reader.size() reports for the check.
    reader.setAutoTransform(false);
    // The check uses the size from the file's header, before anything is decoded.
    if (checkSize && TooManyPixels(reader.size())) {
        TooLarge(fileName, reader.size(), error, failure);
        return false;
    }
    return true;
}

void Unreadable(const QString &fileName, const QImageReader &reader, QString *error, TPictureFailure *failure)
{
    if (error)
        *error = QStringLiteral("Cannot read the picture \"%1\": %2").arg(fileName, reader.errorString());
    // The failure carries the reader's size, which may be invalid when the header was not
    // understood.
    if (failure)
        *failure = {TPictureFailure::TKind::Unreadable, reader.errorString(), reader.size()};
}

} // namespace

QImage LoadPicture(const QString &fileName, QString *error, TPictureFailure *failure)
{
    QFile file;
    QImageReader reader;
    if (!OpenPicture(fileName, file, reader, true, error, failure))
        return QImage();
    QImage img = reader.read();
    if (img.isNull()) {
        Unreadable(fileName, reader, error, failure);
        return QImage();
    }
    // Every loaded picture comes back in ARGB32.
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage LoadPictureScaled(const QString &fileName, QSize size, QString *error, TPictureFailure *failure)
{
    // An empty target size is refused before the file is opened.
    if (size.width() < 1 || size.height() < 1) {
        if (error)
            *error = QStringLiteral("Cannot scale the picture \"%1\" to an empty size").arg(fileName);
        if (failure)
            *failure = {TPictureFailure::TKind::Unreadable, QStringLiteral("an empty size"), QSize()};
        return QImage();
    }
    QFile file;
    QImageReader reader;
    // The size is checked once the scale of the decode is known.
    if (!OpenPicture(fileName, file, reader, false, error, failure))
        return QImage();
    const QSize full = reader.size();
    const QByteArray format = reader.format().toLower();
    if (full.isValid() && (format == "jpeg" || format == "jpg")) {
        // The decoder's DCT scaling gives ceil(full / d) for d = 2, 4, 8; ask
        // for exactly that size so no other scaling is done on the way.
        for (int d = 8; d >= 2; d /= 2) {
            const QSize reduced((full.width() + d - 1) / d, (full.height() + d - 1) / d);
            if (reduced.width() >= 3 * size.width() && reduced.height() >= 3 * size.height()) {
                reader.setScaledSize(reduced);
                break;
            }
        }
    }
    // Pictures other than JPEG, and JPEGs no reduction suits, are checked at full size.
    const QSize decoded = reader.scaledSize().isValid() ? reader.scaledSize() : full;
    if (TooManyPixels(decoded)) {
        // The failure reports the file's full size, though the check was on the decoded size.
        TooLarge(fileName, full, error, failure);
        return QImage();
    }
    QImage img = reader.read();
    if (img.isNull()) {
        Unreadable(fileName, reader, error, failure);
        return QImage();
    }
    // The decoded picture, full or reduced, is then scaled to exactly the requested size.
    return LanczosResample(img, size.width(), size.height());
}
