#include "designers/warp/uWarp_Model.h"
#include "designers/warp/VectorMapPixels.h"

#include <algorithm>
#include <cmath>
#include <optional>

using vectormap_detail::ClampVector;

namespace {

inline int32_t Nearest(double v)
{
    return int32_t(std::nearbyint(v));
}

} // namespace

float ToolParameter(TWarpTool tool)
{
    switch (tool) {
    case TWarpTool::Zoom: return 0.8f;
    case TWarpTool::TwirlRight:
    case TWarpTool::TwirlLeft: return 0.2f;
    case TWarpTool::Warp: break;
    }
    return 0.0f;
}

void ZoomPoint(float &r, float &, float t)
{
    r = r - (1.0f - (1.0f - r) * t) * 0.1f;
}

void TwirlRightPoint(float &, float &a, float t)
{
    a = a - t;
}

void TwirlLeftPoint(float &, float &a, float t)
{
    a = a + t;
}

void BuildBrushField(TVectorMap &field, int size, TWarpTool tool, const TGenericBrush &brush)
{
    field.SetSize(size, size);
    if (field.Empty())
        return;
    const float t = ToolParameter(tool);
    const float side = size > 1 ? float(size - 1) : 1.0f;
    for (int y = 0; y < size; ++y) {
        TFixedPoint *row = field.Row(y);
        const float v = float(y) * 2.0f / side - 1.0f;
        for (int x = 0; x < size; ++x) {
            const float u = float(x) * 2.0f / side - 1.0f;
            const float w = brush.Weight(u, v);
            if (tool == TWarpTool::Warp) {
                const int32_t f = Nearest(w * 65536.0f);
                row[x] = {f, f};
                continue;
            }
            float r = std::sqrt(u * u + v * v);
            float a = std::atan2(v, u);
            switch (tool) {
            case TWarpTool::Zoom: ZoomPoint(r, a, t); break;
            case TWarpTool::TwirlRight: TwirlRightPoint(r, a, t); break;
            case TWarpTool::TwirlLeft: TwirlLeftPoint(r, a, t); break;
            case TWarpTool::Warp: break;
            }
            const float u2 = r * std::cos(a), v2 = r * std::sin(a);
            const float dx = (u2 + 1.0f) * side * 0.5f - float(x);
            const float dy = (v2 + 1.0f) * side * 0.5f - float(y);
            row[x] = {Nearest(dx * w * 65536.0f), Nearest(dy * w * 65536.0f)};
        }
    }
}

TWarpModel::TWarpModel(const QImage &picture) : m_source(ToBitmap32(picture).copy())
{
    m_field.SetSize(m_source.width(), m_source.height());
    m_brush.SetPressure(0.5f);
    m_brush.SetPinch(0.0f);
    m_brush.SetFeather(0.12f);
    UpdateBrush(TWarpTool::Warp, DefaultBrushSize);
}

void TWarpModel::UpdateBrush(TWarpTool tool, int size)
{
    m_tool = tool;
    size = std::clamp(size, MinBrushSize, MaxBrushSize);
    BuildBrushField(m_brushField, size, tool, m_brush);
    m_scratchField.SetSize(size, size);
    m_brushSpans.assign(size_t(m_brushField.Height()), {0, -1});
    m_brushBounds.assign(size_t(m_brushField.Height()), {});
    for (int y = 0; y < m_brushField.Height(); ++y) {
        const TFixedPoint *row = m_brushField.Row(y);
        TBrushBounds &bounds = m_brushBounds[size_t(y)];
        for (int x = 0; x < m_brushField.Width(); ++x) {
            bounds.MinX = std::min(bounds.MinX, row[x].X), bounds.MaxX = std::max(bounds.MaxX, row[x].X);
            bounds.MinY = std::min(bounds.MinY, row[x].Y), bounds.MaxY = std::max(bounds.MaxY, row[x].Y);
        }
        auto moves = [](const TFixedPoint &v) { return v.X != 0 || v.Y != 0; };
        const TFixedPoint *first = std::find_if(row, row + m_brushField.Width(), moves);
        if (first == row + m_brushField.Width())
            continue;
        const int last = m_brushField.Width() - 1 -
            int(std::find_if(std::make_reverse_iterator(row + m_brushField.Width()), std::make_reverse_iterator(row),
                             moves) -
                std::make_reverse_iterator(row + m_brushField.Width()));
        m_brushSpans[size_t(y)] = {int(first - row), last};
    }
}

void TWarpModel::BeginStroke(QPoint p)
{
    const int half = BrushSize() / 2;
    m_lastPos = QPoint(p.x() - half, p.y() - half);
    m_motion = {};
}

void TWarpModel::StrokeTo(QPoint p, QImage &dst)
{
    const int half = BrushSize() / 2;
    ApplyBrush(p.x() - half, p.y() - half, dst);
}

QRect TWarpModel::ApplyBrush(int x0, int y0, QImage &dst)
{
    const int s = BrushSize();
    // 1. The brush pixels whose picture pixel lies in the field.
    const int xa = std::max(0, -x0), xb = std::min(x0 + s - 1, m_field.Width() - 1) - x0;
    const int ya = std::max(0, -y0), yb = std::min(y0 + s - 1, m_field.Height() - 1) - y0;

    // 2. The motion factor: Warp drags by half the step just moved plus half
    // the factor before; the other tools apply their vectors in full.
    int64_t mx = FixedOne, my = FixedOne;
    if (m_tool == TWarpTool::Warp) {
        mx = Nearest(((int64_t(m_lastPos.x()) - x0) * 65536 + m_motion.X) / 2.0);
        my = Nearest(((int64_t(m_lastPos.y()) - y0) * 65536 + m_motion.Y) / 2.0);
        m_motion = {ClampVector(mx), ClampVector(my)};
        mx = m_motion.X;
        my = m_motion.Y;
    }

    if (!dst.isNull() && dst.format() != QImage::Format_ARGB32)
        dst = dst.convertToFormat(QImage::Format_ARGB32);
    const QRect square = QRect(x0, y0, s, s) & dst.rect();
    // dst shows the whole field already: only what changes is drawn, each row
    // as soon as its new vectors are made.
    const bool tracked = m_viewTracked && !dst.isNull() && !m_source.isNull() && dst.cacheKey() == m_viewKey &&
        dst.size() == m_source.size();
    // A Warp step without motion moves nothing.
    const bool still = m_tool == TWarpTool::Warp && mx == 0 && my == 0;

    if (xa <= xb && ya <= yb && !still) {
        // 3. New values from the field as it was before this step, where the
        // brush moves anything (a vector of (0, 0) samples the field at the
        // pixel itself, which keeps its vector) ...
        auto span = [&](int y) {
            return std::pair<int, int>(std::max(xa, m_brushSpans[size_t(y)].first),
                                       std::min(xb, m_brushSpans[size_t(y)].second));
        };
        // ... then written back (4.), each row as soon as no row still to be
        // made samples it: a row's sample points lie at most reach rows
        // above it, (b my) >> 16 being monotone in b.
        int64_t reach = 0;
        for (int y = ya; y <= yb; ++y) {
            const TBrushBounds &b = m_brushBounds[size_t(y)];
            const int64_t lo = std::min((int64_t(b.MinY) * my) >> 16, (int64_t(b.MaxY) * my) >> 16);
            reach = std::max(reach, -(lo >> 16));
        }
        int written = ya;
        auto writeBack = [&](int last) {
            for (; written <= last; ++written) {
                const auto [l, r] = span(written);
                if (l <= r) {
                    const TFixedPoint *scratch = m_scratchField.Row(written);
                    std::copy(scratch + l, scratch + r + 1, m_field.Row(y0 + written) + (x0 + l));
                }
            }
        };
        std::optional<TDisplaceRemap> step;
        if (tracked)
            step.emplace(m_field, dst, m_source, mx, my);
        for (int y = ya; y <= yb; ++y) {
            const auto [l, r] = span(y);
            if (l <= r) {
                if (step)
                    step->Row(m_brushField.Row(y), m_brushBounds[size_t(y)], m_scratchField.Row(y), l, r, x0, y0 + y);
                else
                    DisplaceRow(m_field, m_brushField.Row(y), m_scratchField.Row(y), l, r, x0, int64_t(y0 + y) << 16,
                                mx, my);
            }
            // The rows after this one sample rows from y + 1 - reach on.
            if (y - reach >= written)
                writeBack(int(y - reach));
        }
        writeBack(yb);
    }

    // 5. Otherwise the whole brush square is drawn again: transparent black
    // where the field does not reach (the render covers the rest).
    if (!tracked && !square.isEmpty()) {
        if (m_source.isNull() || !m_field.BoundsRect().contains(square)) {
            for (int y = square.top(); y <= square.bottom(); ++y) {
                uint32_t *row = reinterpret_cast<uint32_t *>(dst.scanLine(y));
                std::fill(row + square.left(), row + square.right() + 1, 0u);
            }
        }
        RemapRender(dst, m_source, m_field, square);
    }
    // A step on another picture leaves the tracked one behind the field.
    m_viewTracked = tracked;
    m_viewKey = tracked ? dst.cacheKey() : 0;

    // 6.
    m_lastPos = QPoint(x0, y0);
    return square;
}

void TWarpModel::Reset(QImage &dst)
{
    m_field.Clear();
    // With the field at zero every pixel is its source pixel.
    dst = m_source.copy();
    m_viewTracked = !dst.isNull();
    m_viewKey = dst.cacheKey();
}
