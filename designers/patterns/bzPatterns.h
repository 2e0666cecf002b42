#pragma once
// The pattern generator's shapes: closed cubic Bezier curves of N equal
// lobes, each lobe a rotated copy of the first about the centre of the
// square pattern area.
//
// Pattern coordinates are single-float pixels of that area, origin top-left,
// y downwards. The model has no widgets; it draws through a QPainter that
// the caller points at a picture, a preview or a list row.

#include "designers/patterns/MatrixUtils.h"

#include <QRgb>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPainterPath;

// x, y, width, height.
struct TFloatRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    friend constexpr bool operator==(const TFloatRect &, const TFloatRect &) = default;
};

// One shape.
class TBzInfo {
public:
    bool Filled = false;
    QRgb LineColor = 0xFF000000u;
    QRgb FillColor = 0xFFFFFFFFu;
    // Lobe i runs from the vertex 3i through the control points 3i + 1 and
    // 3i + 2 to the vertex 3i + 3; point 3N closes the curve onto point 0.
    std::vector<TFloatPoint> Points;
    int32_t Lobes = 0;
    TFloatRect VertexHandle{0, 0, 8, 8};  // 8 × 8 box centred on point 0
    TFloatRect ControlHandle{0, 0, 8, 8}; // 8 × 8 box centred on point 1
    int32_t PenWidth = 0;                 // 0: the thinnest line there is
    TFloatRect Bounds;                    // of the path at the last DrawAll

    void SetPointCount(int count);
    // The closed path of the points (even-odd fill).
    QPainterPath Path() const;
};

class TBzPattern {
public:
    // The lobe counts a shape can have; counts outside are brought inside.
    static constexpr int32_t MinLobes = 3;
    static constexpr int32_t MaxLobes = 10;

    int32_t Selected = -1;
    int32_t Size = 512;
    std::vector<std::unique_ptr<TBzInfo>> Shapes;

    TBzPattern() = default;
    TBzPattern(const TBzPattern &) = delete;
    TBzPattern &operator=(const TBzPattern &) = delete;

    // Appends a regular N-lobe shape (a straight-sided N-gon), selects it and
    // returns it.
    TBzInfo *AddShape(int32_t lobes);
    // Rebuilds the selected shape with N lobes when N differs from its count:
    // its handles are lost and it is no longer filled; colours and width stay.
    void SetLobes(int32_t lobes);
    // The selected shape's lobes, -1 when none is selected.
    int32_t GetLobes() const;
    // Moves the selected shape's vertex handle (kind 0) or curve handle
    // (kind 1) to (x, y); every lobe follows by rotation.
    void DragHandle(float x, float y, int kind);
    // 0 inside the selected shape's vertex box, else 1 inside its curve box,
    // else -1 (also when none is selected). Edges are outside.
    int HitTest(float x, float y) const;
    // With fill: the fill colour, and the shape is filled; else the line
    // colour.
    void SetColor(QRgb colour, bool fill);
    void SetPenWidth(int32_t width);
    // 1 when none is selected.
    int32_t GetPenWidth() const;
    // Shape i's Bounds; (0, 0, 1, 1) when i is out of range.
    TFloatRect GetBounds(int i) const;
    void Clear();
    // Removes shape i when it exists. A selection after it moves with its
    // shape; a removed selected shape passes the selection to the one before
    // it (the first when it was the first), none when the list is empty.
    void Delete(int i);
    int Count() const { return int(Shapes.size()); }
    void Exchange(int i, int j);
    TBzInfo *Shape(int i) const;
    // The selected shape, or nullptr.
    TBzInfo *SelectedShape() const { return Shape(Selected); }

    // Draws every shape in list order (updating their Bounds) and, when asked
    // and a shape is selected, its two handles in blue.
    void DrawAll(QPainter &graphics, bool showHandles);
    // Draws shape i alone: no handles, Bounds untouched.
    void DrawShape(QPainter &graphics, int i) const;

private:
    void Build(TBzInfo &shape, int32_t lobes) const;
    static void Paint(QPainter &graphics, const TBzInfo &shape, const QPainterPath &path);
};
