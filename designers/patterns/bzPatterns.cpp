/*
 * Builds regular N-lobe closed Bezier shapes, keeps them in an owned list with one selection
 * index, moves their handles and paints them. Build puts N + 1 vertices on a circle of radius
 * 0.45·Size about the area's centre. It puts both control points of each lobe on the middle of its
 * side, so a new shape is a straight-sided N-gon. DragHandle rewrites one handle and copies it
 * round by repeated rotation of 2π/N, so every lobe stays alike. Every edit acts on SelectedShape,
 * and Selected = -1 means none. DrawAll is the only place that sets Bounds, which GetBounds then
 * reads.
 */
#include "designers/patterns/bzPatterns.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// 2π as a single float.
constexpr float TwoPi = 6.2831855f;

QPointF ToQt(const TFloatPoint &p)
{
    return QPointF(p.X, p.Y);
}

// An 8 × 8 box centred on p: (100, 50) gives x from 96 to 104 and y from 46 to 54.
TFloatRect BoxOn(const TFloatPoint &p)
{
    return {p.X - 4, p.Y - 4, 8, 8};
}

// The comparisons are strict, so a point on an edge is outside and a box of zero width or height
// holds nothing.
bool Inside(const TFloatRect &box, float x, float y)
{
    return box.X < x && x < box.X + box.Width && box.Y < y && y < box.Y + box.Height;
}

} // namespace

// ---- TBzInfo

void TBzInfo::SetPointCount(int count)
{
    // A negative count leaves the vector empty.
    Points.resize(size_t(std::max(count, 0)));
}

QPainterPath TBzInfo::Path() const
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // One cubic needs a start point and three more points, so fewer than four points give an empty
    // path.
    if (Points.size() < 4)
        return path;
    path.moveTo(ToQt(Points[0]));
    // k runs 1, 4, 7, …; each step uses two control points and the next vertex. With 6 lobes there
    // are 19 points, so k goes up to 16 and gives six cubics. Points after the last full triple
    // are ignored.
    for (size_t k = 1; k + 2 < Points.size(); k += 3)
        path.cubicTo(ToQt(Points[k]), ToQt(Points[k + 1]), ToQt(Points[k + 2]));
    return path;
}

// ---- TBzPattern

void TBzPattern::Build(TBzInfo &shape, int32_t lobes) const
{
    // Out-of-range counts are pulled in: 2 becomes 3 and 12 becomes 10.
    const int32_t n = std::clamp(lobes, MinLobes, MaxLobes);
    shape.Lobes = n;
    shape.SetPointCount(3 * n + 1);
    // For Size 450: r = 202.5 and c = 225.
    const float r = float(Size) * 0.45f;
    const float c = float(Size) * 0.5f;
    const float step = TwoPi / float(n);
    // i runs up to n, so point 3n is written at angle 2π, back on point 0, and the curve closes.
    for (int i = 0; i <= n; ++i) {
        const float a = float(i) * step;
        shape.Points[size_t(3 * i)] = {c + r * std::cos(a), c + r * std::sin(a)};
    }
    // Both control points sit on the middle of the side, so each lobe starts as a straight
    // segment.
    for (int i = 0; i < n; ++i) {
        const TFloatPoint &a = shape.Points[size_t(3 * i)];
        const TFloatPoint &b = shape.Points[size_t(3 * i + 3)];
        const TFloatPoint mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
        shape.Points[size_t(3 * i + 1)] = mid;
        shape.Points[size_t(3 * i + 2)] = mid;
    }
    shape.VertexHandle = BoxOn(shape.Points[0]);
    // Point 2 equals point 1 at this stage, so this box is on the middle of the first side.
    shape.ControlHandle = BoxOn(shape.Points[2]);
}

TBzInfo *TBzPattern::Shape(int i) const
{
    // Out of range gives nullptr. A pointer that is returned stays valid until that shape is
    // deleted or Clear runs.
    if (i < 0 || i >= Count())
        return nullptr;
    return Shapes[size_t(i)].get();
}

TBzInfo *TBzPattern::AddShape(int32_t lobes)
{
    auto shape = std::make_unique<TBzInfo>();
    Build(*shape, lobes);
    Shapes.push_back(std::move(shape));
    // The new shape becomes the selection.
    Selected = Count() - 1;
    return Shapes.back().get();
}

void TBzPattern::SetLobes(int32_t lobes)
{
    TBzInfo *shape = SelectedShape();
    // The count is clamped before the comparison, so asking for 12 on a 10-lobe shape changes
    // nothing. With nothing selected the call does nothing.
    if (!shape || std::clamp(lobes, MinLobes, MaxLobes) == shape->Lobes)
        return;
    Build(*shape, lobes);
    shape->Filled = false;
}

int32_t TBzPattern::GetLobes() const
{
    const TBzInfo *shape = SelectedShape();
    return shape ? shape->Lobes : -1;
}

void TBzPattern::DragHandle(float x, float y, int kind)
{
    TBzInfo *shape = SelectedShape();
    // The point count must equal 3·Lobes + 1, or the loops below would index past the end.
    if (!shape || (kind != 0 && kind != 1) || shape->Lobes < 1 ||
        shape->Points.size() != size_t(3 * shape->Lobes + 1))
        return;
    const int n = shape->Lobes;
    const float c = float(Size) * 0.5f;
    // A turn of one lobe about the centre: 60° for six lobes. Because each pass turns p one step
    // further, lobe i gets i steps.
    const TMatrix m = RotationMatrixRad({c, c}, TwoPi / float(n));
    TFloatPoint p{x, y};
    auto &pts = shape->Points;
    if (kind == 1) {
        // Both control points of a lobe stay together, so each lobe bends towards one point.
        // Dragging the handle to the centre turns every side towards it.
        pts[1] = p;
        pts[2] = p;
        for (int i = 1; i < n; ++i) {
            p = TransformPoint(p, m);
            pts[size_t(3 * i + 1)] = p;
            pts[size_t(3 * i + 2)] = p;
        }
        shape->ControlHandle = BoxOn(pts[2]);
    } else {
        // The vertex moved to (300, 225) with Size 450 puts every vertex at radius 75 from (225,
        // 225), since rotation keeps distances.
        pts[0] = p;
        // This loop also runs to n, so point 3n is carried a full turn back onto point 0, up to
        // float rounding.
        for (int i = 1; i <= n; ++i) {
            p = TransformPoint(p, m);
            pts[size_t(3 * i)] = p;
        }
        shape->VertexHandle = BoxOn(pts[0]);
    }
}

int TBzPattern::HitTest(float x, float y) const
{
    const TBzInfo *shape = SelectedShape();
    if (!shape)
        return -1;
    // The vertex box is tested first, so where the two boxes overlap the vertex handle wins.
    if (Inside(shape->VertexHandle, x, y))
        return 0;
    if (Inside(shape->ControlHandle, x, y))
        return 1;
    return -1;
}

void TBzPattern::SetColor(QRgb colour, bool fill)
{
    TBzInfo *shape = SelectedShape();
    if (!shape)
        return;
    if (fill) {
        shape->FillColor = colour;
        shape->Filled = true;
    } else {
        shape->LineColor = colour;
    }
}

void TBzPattern::SetPenWidth(int32_t width)
{
    if (TBzInfo *shape = SelectedShape())
        shape->PenWidth = width;
}

int32_t TBzPattern::GetPenWidth() const
{
    const TBzInfo *shape = SelectedShape();
    return shape ? shape->PenWidth : 1;
}

TFloatRect TBzPattern::GetBounds(int i) const
{
    const TBzInfo *shape = Shape(i);
    // The value is the one left by the last DrawAll; a shape not yet drawn still has a zero
    // rectangle.
    return shape ? shape->Bounds : TFloatRect{0, 0, 1, 1};
}

void TBzPattern::Clear()
{
    Shapes.clear();
    Selected = -1;
}

void TBzPattern::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    Shapes.erase(Shapes.begin() + i);
    // Examples with five shapes. If shape 2 is selected and deleted, the selection moves to 1. If
    // 3 is selected and 1 is deleted, it moves to 2 with its shape. If 0 is selected and deleted,
    // it stays 0 and now names the old second shape. If 1 is selected and 3 is deleted, nothing
    // changes. A selection of -1 stays -1.
    if (Shapes.empty())
        Selected = -1;
    else if (Selected > i || (Selected == i && i > 0))
        --Selected;
    else if (Selected >= Count())
        Selected = Count() - 1;
}

void TBzPattern::Exchange(int i, int j)
{
    if (i < 0 || j < 0 || i >= Count() || j >= Count())
        return;
    // Selected is not changed, so afterwards it names whatever shape now sits at that index.
    std::swap(Shapes[size_t(i)], Shapes[size_t(j)]);
}

void TBzPattern::Paint(QPainter &graphics, const TBzInfo &shape, const QPainterPath &path)
{
    QPen pen(QColor::fromRgba(shape.LineColor));
    // A negative width counts as 0, which Qt draws as a cosmetic pen one device pixel wide.
    pen.setWidthF(qreal(std::max(shape.PenWidth, 0)));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // The fill is drawn before the stroke, so the outline stays on top of it.
    if (shape.Filled)
        graphics.fillPath(path, QBrush(QColor::fromRgba(shape.FillColor)));
    graphics.strokePath(path, pen);
}

void TBzPattern::DrawAll(QPainter &graphics, bool showHandles)
{
    for (const auto &shape : Shapes) {
        // Each path is built fresh from the points, and its bounding box is stored before painting
        // so that GetBounds matches what was drawn.
        const QPainterPath path = shape->Path();
        const QRectF b = path.boundingRect();
        shape->Bounds = {float(b.x()), float(b.y()), float(b.width()), float(b.height())};
        Paint(graphics, *shape, path);
    }
    const TBzInfo *selected = SelectedShape();
    if (!showHandles || !selected)
        return;
    graphics.save();
    // The opaque blue of the handle boxes is drawn with a 1-pixel pen and no fill. The painter is
    // saved and restored around it, so the caller's pen and brush come back.
    graphics.setPen(QPen(QColor::fromRgba(0xFF0000FFu), 1));
    graphics.setBrush(Qt::NoBrush);
    // Handles are drawn after every shape, so no later shape covers them.
    for (const TFloatRect &r : {selected->VertexHandle, selected->ControlHandle})
        graphics.drawRect(QRectF(r.X, r.Y, r.Width, r.Height));
    graphics.restore();
}

void TBzPattern::DrawShape(QPainter &graphics, int i) const
{
    // Out of range draws nothing.
    if (const TBzInfo *shape = Shape(i))
        Paint(graphics, *shape, shape->Path());
}
