/*
 * Computes the warp brush's weight and draws its outline. Weight multiplies the clamped pressure
 * by the super-ellipse profile and by the feather rim, both taken of the distance from the centre.
 * BrushOutlineSegments cuts the circle into segments, which PaintBrushOutline strokes one by one
 * in alternating colours.
 */
#include "designers/warp/BrushAuxiliaries.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

float SuperEllipseFalloff(float x, float pinch)
{
    // The negated test also sends NaN to 0.
    if (!(x > -1.0f && x < 1.0f))
        return 0.0f;
    if (pinch == 1.0f)
        return 1.0f;
    if (pinch == -1.0f)
        return std::nearbyint(x * 65536.0f) == 0.0f ? 1.0f : 0.0f;
    // Example: pinch 0.5 gives q = 2, and x = 0.6 then gives sqrt(1 - 0.36) = 0.8; pinch -0.5
    // gives q = 0.5, and x = 0.25 then gives (1 - 0.5)^2 = 0.25.
    const float q = pinch <= 0.0f ? pinch + 1.0f : 1.0f / (1.0f - pinch);
    // The curve is symmetric: the power is taken of |x|, so a negative x
    // never raises a negative number to a fractional power.
    return std::pow(std::fabs(1.0f - std::pow(std::fabs(x), q)), 1.0f / q);
}

float FeatherFalloff(float x, float feather)
{
    if (feather <= 0.0f)
        return 1.0f;
    // Example: feather 0.25 at distance 0.9 gives 0.1 / 0.25 = 0.4.
    return std::clamp((1.0f - x) / feather, 0.0f, 1.0f);
}

void TGenericBrush::SetPressure(float value)
{
    m_pressure = std::clamp(value, 0.0f, 1.0f);
}

void TGenericBrush::SetPinch(float value)
{
    m_pinch = std::clamp(value, -1.0f, 1.0f);
}

void TGenericBrush::SetFeather(float value)
{
    m_feather = std::clamp(value, 0.0f, 1.0f);
}

float TGenericBrush::Weight(float x, float y) const
{
    const float d = std::hypot(x, y);
    return std::clamp(m_pressure * SuperEllipseFalloff(d, m_pinch) * FeatherFalloff(d, m_feather), 0.0f, 1.0f);
}

namespace {

inline double ToFixedGrid(double v)
{
    return std::nearbyint(v * 65536.0) / 65536.0;
}

} // namespace

std::vector<QLineF> BrushOutlineSegments(QPoint center, int radius)
{
    int n = radius + 4;
    // Radius 5 gives 10 segments. An even count keeps the colours alternating where the last
    // segment meets the first. A radius of -4 or less gives no segments.
    if (n % 2 != 0)
        ++n;
    std::vector<QLineF> segments;
    if (n <= 0)
        return segments;
    segments.reserve(size_t(n));
    QPointF from(center.x() + radius, center.y());
    for (int i = 1; i <= n; ++i) {
        const double a = i * 2.0 * std::numbers::pi / n;
        // At i = n the angle is 2 pi, so the last segment closes the circle at the start point.
        const QPointF to(ToFixedGrid(center.x() + radius * std::cos(a)), ToFixedGrid(center.y() + radius * std::sin(a)));
        segments.emplace_back(from, to);
        from = to;
    }
    return segments;
}

void PaintBrushOutline(QImage &buffer, QPoint center, int radius)
{
    if (buffer.isNull())
        return;
    QPainter p(&buffer);
    p.setRenderHint(QPainter::Antialiasing);
    // Through the middle of the pixels, so a line along a pixel row covers
    // that row.
    p.translate(0.5, 0.5);
    const std::vector<QLineF> segments = BrushOutlineSegments(center, radius);
    for (size_t i = 0; i < segments.size(); ++i) {
        // Flat caps keep neighbouring antialiased segments from overlapping at their ends.
        p.setPen(QPen(QColor::fromRgba(BrushOutlineColor(int(i))), 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(segments[i]);
    }
}
