#pragma once
// The shell designer's drawing canvas as a picture with its tools: the undo
// list, the pen with its N-fold repeat about the centre, the symmetric fill,
// clearing and tiling. The window shows it and turns mouse positions into
// canvas points; everything here works without widgets.
//
// The canvas is 256 x 256 at first; a picture loaded from a grid replaces it
// at its own size, and every tool works on the top-left 256 x 256 square and
// turns about (128, 128).

#include <QImage>
#include <QLineF>
#include <QPoint>
#include <deque>
#include <vector>

// Where the pen's segments go: the canvas itself, or a test's recorder.
class TLineSink {
public:
    virtual ~TLineSink() = default;
    virtual void DrawLine(const QPointF &from, const QPointF &to) = 0;
};

// Draws on a picture with a round-capped pen; anti-aliased from width 2 up.
class TPictureLineSink : public TLineSink {
public:
    TPictureLineSink(QImage &picture, QRgb colour, int width) : m_picture(picture), m_colour(colour), m_width(width) {}
    void DrawLine(const QPointF &from, const QPointF &to) override;

private:
    QImage &m_picture;
    QRgb m_colour;
    int m_width;
};

// One step of the undo list: the canvas's pixels and whether they held a
// drawing the user has not stored.
struct TCanvasSnapshot {
    QImage Bitmap;
    bool DrawingChanged = false;
};

class TKVCanvas {
public:
    static constexpr int Size = 256;
    static constexpr int MaxUndo = 50;
    static constexpr double MinZoom = 1.0;
    static constexpr double MaxZoom = 5.0;

    TKVCanvas() { InitCanvas(); }

    QImage Bitmap;
    // The canvas holds a drawing the user has not stored.
    bool DrawingChanged = false;
    // Snapshots, oldest first.
    std::deque<TCanvasSnapshot> UndoList;
    // Where the last pen segment ended.
    QPoint LastPoint;

    // A 256 x 256 picture of opaque white.
    void InitCanvas();
    // Any pixel of the top-left 256 x 256 square differs from pixel (0, 0).
    bool HasDrawing() const;
    // A copy of the canvas with its changed state; the 51st drops the oldest.
    void PushUndo();
    // The newest snapshot back into the canvas, its changed state with it;
    // False when there is none.
    bool PopUndo();
    // The point lies in the 256 x 256 square.
    static bool InSquare(const QPoint &p) { return p.x() >= 0 && p.y() >= 0 && p.x() < Size && p.y() < Size; }

    // The pen segment from LastPoint to p and, when symmetric, its n - 1
    // copies turned by 360 / n degrees about (128, 128) one after the other.
    // Nothing (LastPoint kept) when p is closer than sqrt(5) to LastPoint;
    // True when it drew.
    bool DrawSymmetricLine(const QPoint &p, bool symmetric, int n, TLineSink &sink);
    // Fills at p and at its n - 1 turned copies (always n, whatever the
    // symmetric pen's setting); each fill sees the colours of those before.
    // Nothing when p lies outside the canvas or the square.
    void SymmetricFill(const QPoint &p, QRgb colour, int n);
    // The whole canvas in colour (made opaque).
    void Clear(QRgb colour);
    // n x n copies of the canvas, each 256 / n wide, from a Lanczos-scaled
    // copy (n is 2, 4 or 8).
    void TilePicture(int n);
    // The picture stretched into the 256 x 256 square.
    void DrawPicture(const QImage &picture);

    // p turned by degrees about (128, 128).
    static QPointF Rotate(const QPointF &p, double degrees);
    // The zoom after a wheel turn: 1.05 to the power delta / 120, kept
    // within 1.0 .. 5.0.
    static double WheelZoom(double scale, int delta);
    static double ClampZoom(double scale);

    // The pen preview: white, a line (width 1) or a bar of the pen's colour
    // across the middle, a dark grey frame.
    static QImage PenPreview(QSize size, int width, QRgb colour);
    // The symmetry preview: n black spokes from the centre, the first to the
    // right, in a dark grey frame.
    static QImage SymmetryPreview(QSize size, int n);
};
