#pragma once
// Picture scaling with a Lanczos-windowed sinc kernel of radius 3.
//
// The filter is separable: one pass along the rows, one along the columns,
// each with weights computed once per output column or row and held as
// 14-bit fixed-point integers. When a picture shrinks, the kernel is widened
// by the shrink factor, so fine detail is averaged away instead of aliasing.
// Scaling to the same size returns the picture unchanged.
//
// Pictures are 32-bit QImage (Format_ARGB32, straight alpha). Pictures with
// transparent parts are filtered premultiplied, so the colour of a fully
// transparent pixel never bleeds into its neighbours.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The Lanczos kernel of radius 3: sinc(x) · sinc(x / 3) for |x| < 3, else 0.
double Lanczos3(double x);

// Fast: a shrink by six times or more first averages blocks of pixels down to
// at least three times the final size, then filters that (the result differs
// from the exact filter by about a level). Exact: always the kernel alone.
enum class TResampleMode { Fast, Exact };

// The whole of src scaled into a width × height picture (ARGB32). A null
// picture or a size below 1 × 1 gives a null picture.
QImage LanczosResample(const QImage &src, int width, int height, TResampleMode mode = TResampleMode::Fast);
inline QImage LanczosResample(const QImage &src, QSize size, TResampleMode mode = TResampleMode::Fast)
{
    return LanczosResample(src, size.width(), size.height(), mode);
}

// The srcRect part of src (clipped to the picture) scaled into width × height.
QImage LanczosResample(const QImage &src, const QRect &srcRect, int width, int height,
                       TResampleMode mode = TResampleMode::Fast);

// Draws the whole of src scaled into dstRect of dst (clipped to dst), blending
// it over what is there by its alpha when blend is set, else replacing.
void LanczosDraw(QImage &dst, const QRect &dstRect, const QImage &src, bool blend = true);

// The pixel size of a picture file without decoding it; an invalid size when
// the file cannot be read as a picture.
QSize PictureFileSize(const QString &fileName);

// Why a picture file could not be loaded.
struct TPictureFailure {
    enum class TKind { None, Open, TooLarge, Unreadable };
    TKind Kind = TKind::None;
    QString Reason; // the reader's or the system's words, without the file name
    QSize Size;     // the picture's size, when its header gave one
};

// The most pixels a picture may have to be loaded (the image reader's
// allocation limit, at four bytes a pixel); 0 when there is no limit.
qint64 MaxPicturePixels();

// Loads a picture file as an ARGB32 picture. Null on failure, with a message
// naming the file in *error when error is given, and why in *failure. A
// picture of more than MaxPicturePixels() is not decoded at all.
QImage LoadPicture(const QString &fileName, QString *error = nullptr, TPictureFailure *failure = nullptr);

// Loads a picture file scaled to exactly size with the Lanczos filter. A JPEG
// that shrinks a lot is first decoded at a reduced scale (1/2, 1/4 or 1/8 by
// the decoder's DCT scaling), keeping at least three times the final size in
// both directions, so the result is as good as scaling the full decode.
QImage LoadPictureScaled(const QString &fileName, QSize size, QString *error = nullptr,
                         TPictureFailure *failure = nullptr);
