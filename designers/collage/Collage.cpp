/*
 * Implements the collage model declared in Collage.h and the pixel work done on one collage
 * picture. TCollage owns each square through a unique_ptr in a row-major vector. Every mutator
 * goes through GetSquare, so an index out of range does nothing. The pixel helpers paint with
 * Source composition, so they replace pixels, alpha included, rather than blend over them. Copy
 * and swap take snapshots before drawing. RenderText builds a separate square image for a record's
 * text.
 */
#include "designers/collage/Collage.h"

#include "platform/base/kivo_resample.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace collage {

int TextStyleOf(TFontStyles styles)
{
    // The switch compares the whole set, so any extra bit such as underline falls to the default,
    // regular style.
    switch (styles) {
    case fsBold: return 1;
    case fsItalic: return 2;
    case fsBold | fsItalic: return 3;
    default: return 0;
    }
}

TCollage::TCollage(int32_t cols, int32_t rows, int32_t fontSize)
{
    // Non-positive sizes leave Cols and Rows at 0 and Squares empty.
    if (cols < 1 || rows < 1)
        return;
    Cols = cols;
    Rows = rows;
    Squares.reserve(size_t(cols) * size_t(rows));
    for (int32_t i = 0; i < cols * rows; ++i) {
        // Each square is a separate allocation, so Exchange moves pointers and a TSquare* held
        // elsewhere follows its record.
        auto square = std::make_unique<TSquare>();
        square->FontSize = fontSize;
        Squares.push_back(std::move(square));
    }
}

void TCollage::Exchange(int32_t i, int32_t j)
{
    // Both indices are checked through GetSquare; i == j swaps an entry with itself and changes
    // nothing.
    if (!GetSquare(i) || !GetSquare(j))
        return;
    std::swap(Squares[size_t(i)], Squares[size_t(j)]);
}

TSquare *TCollage::GetSquare(int32_t i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    return Squares[size_t(i)].get();
}

void TCollage::CopySquare(int32_t i, int32_t j)
{
    const TSquare *from = GetSquare(i);
    TSquare *to = GetSquare(j);
    if (from && to)
        to->Assign(*from);
}

void TCollage::SetPictureName(int32_t i, const QString &name)
{
    if (TSquare *s = GetSquare(i))
        s->PictureName = name;
}

void TCollage::ClearSquare(int32_t i, QRgb colour)
{
    TSquare *s = GetSquare(i);
    if (!s)
        return;
    // FontStyle and TextColor are left as they were.
    s->PictureName.clear();
    s->Text.clear();
    s->FontName = DefaultFontName;
    s->FontSize = DefaultFontSize;
    s->BackColor = colour;
}

QRect SquareRect(int32_t col, int32_t row, int32_t squareSize)
{
    // For example, col 3 and row 2 with size 250 give the rectangle starting at (750, 500).
    return QRect(col * squareSize, row * squareSize, squareSize, squareSize);
}

void FillSquarePixels(QImage &picture, const QRect &square, QRgb colour)
{
    const QRect r = square.intersected(picture.rect());
    if (r.isEmpty())
        return;
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The alpha is forced to 0xFF, so 0x00FF8040 is painted as 0xFFFF8040.
    p.fillRect(r, QColor::fromRgba(colour | 0xFF000000u));
}

void DrawIntoSquare(QImage &picture, const QRect &square, const QImage &src, QRgb under)
{
    if (src.isNull() || square.isEmpty())
        return;
    // The fill goes first, so transparent parts of src show the under colour instead of the
    // square's old pixels.
    FillSquarePixels(picture, square, under);
    LanczosDraw(picture, square, src, true);
}

void CopySquarePixels(QImage &picture, const QRect &from, const QRect &to)
{
    // Both squares must be the same size and lie wholly inside the picture; otherwise nothing
    // happens.
    if (from == to || from.size() != to.size() || !picture.rect().contains(from) || !picture.rect().contains(to))
        return;
    // Taking the snapshot first means overlapping squares never read pixels that have already been
    // overwritten.
    const QImage copy = picture.copy(from);
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(to.topLeft(), copy);
}

void SwapSquarePixels(QImage &picture, const QRect &a, const QRect &b)
{
    if (a == b || a.size() != b.size() || !picture.rect().contains(a) || !picture.rect().contains(b))
        return;
    // Both snapshots are taken before any drawing, or the second draw would copy pixels the first
    // draw had just replaced.
    const QImage first = picture.copy(a);
    const QImage second = picture.copy(b);
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(a.topLeft(), second);
    p.drawImage(b.topLeft(), first);
}

QImage RenderText(const TSquare &square, int32_t size)
{
    if (size < 1)
        return QImage();
    QImage img(size, size, QImage::Format_ARGB32);
    // The background uses BackColor as ARGB, alpha included.
    img.fill(QColor::fromRgba(square.BackColor));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font(square.FontName);
    // The pixel size is kept at 1 or more.
    font.setPixelSize(std::max(1, square.FontSize));
    const int style = TextStyleOf(square.FontStyle);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    p.setFont(font);
    const uint32_t c = square.TextColor;
    // TextColor keeps red in the low byte: 0x000080 gives the pen (128, 0, 0).
    p.setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter | Qt::TextWordWrap, square.Text);
    return img;
}

} // namespace collage
