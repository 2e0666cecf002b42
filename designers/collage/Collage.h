#pragma once
// The collage model: a grid of squares, each remembering what was last put
// into it (a picture file, or a text with its font and colours), and the
// pixel work on the collage picture that the maker window does for each
// square.
//
// The square records are never stored; only the collage picture is. Opening
// a picture again starts with fresh records.
//
// The classes live in the namespace collage: TSquare here is one square of a
// collage, not the target square of an activity (TSquare of uKVCommands).

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace collage {

// Font styles, as a set of bits.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// The font style the text renderer uses for a set of styles: exactly bold
// gives 1, exactly italic 2, exactly bold and italic 3, any other set 0
// (regular).
int TextStyleOf(TFontStyles styles);

inline const QString DefaultFontName = QStringLiteral("arial");
inline constexpr int32_t DefaultFontSize = 16;

class TSquare {
public:
    QString PictureName;                 // file of the picture last put into the square
    QString Text;                        // text last rendered into the square
    QString FontName = DefaultFontName;  // font family of that text
    int32_t FontSize = DefaultFontSize;  // in pixels of the collage picture
    TFontStyles FontStyle = 0;
    uint32_t TextColor = 0;              // Windows colour (red in the low byte)
    QRgb BackColor = 0xFFFFFFFFu;        // ARGB: the text's background or the fill colour

    void Assign(const TSquare &source) { *this = source; }
};

class TCollage {
public:
    // Cols × Rows fresh squares, each with the given font size. Sizes below
    // one give an empty grid.
    TCollage(int32_t cols, int32_t rows, int32_t fontSize);

    int32_t Cols = 0;
    int32_t Rows = 0;
    // Square index = row × Cols + column; row 0 is the top row.
    std::vector<std::unique_ptr<TSquare>> Squares;

    int32_t Count() const { return int32_t(Squares.size()); }
    int32_t IndexOf(int32_t col, int32_t row) const { return row * Cols + col; }

    // Swaps two entries; nothing when either index is out of range.
    void Exchange(int32_t i, int32_t j);
    // The square, or nullptr for an index out of range.
    TSquare *GetSquare(int32_t i) const;
    // Square j takes a copy of every field of square i; nothing when either
    // index is out of range.
    void CopySquare(int32_t i, int32_t j);
    void SetPictureName(int32_t i, const QString &name);
    // Forgets the picture and the text and resets the font to "arial" 16,
    // with the colour as the square's colour; the style and text colour stay.
    void ClearSquare(int32_t i, QRgb colour);
};

// ---- The collage picture, cut into squares of side squareSize.

// The pixels of square (col, row).
QRect SquareRect(int32_t col, int32_t row, int32_t squareSize);

// Fills the square with the colour, made opaque.
void FillSquarePixels(QImage &picture, const QRect &square, QRgb colour);
// Draws src stretched into the square with the Lanczos filter, replacing
// what the square showed. Transparent parts of src show the colour under, so
// the square stays opaque.
void DrawIntoSquare(QImage &picture, const QRect &square, const QImage &src, QRgb under);
// Copies the pixels of one square onto another of the same size.
void CopySquarePixels(QImage &picture, const QRect &from, const QRect &to);
// Exchanges the pixels of two squares of the same size.
void SwapSquarePixels(QImage &picture, const QRect &a, const QRect &b);

// A size × size picture holding the square's text: cleared to BackColor,
// the text in TextColor, FontName at FontSize pixels em size with the
// square's style, centred both ways, breaking at line ends and wrapping
// within the square.
QImage RenderText(const TSquare &square, int32_t size);

} // namespace collage
