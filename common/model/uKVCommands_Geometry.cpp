// Square geometry of a mat, the target queries of an activity and the
// scaling of a mat's stored camera views to the viewer.

#include "common/model/uKVCommands.h"

#include "common/strings/kv_StrConstants.h"

#include <cmath>
#include <limits>

namespace {

// Round to nearest with halves to even, saturated to the integer range
// (a position read from a file may hold anything; NaN gives 0).
int64_t RoundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    if (r < lo)
        return std::numeric_limits<int32_t>::min();
    if (r > hi)
        return std::numeric_limits<int32_t>::max();
    return int64_t(r);
}

// A colour component 0..1 as a byte 0..255.
uint32_t ColourByte(float c)
{
    const int64_t v = RoundHalfEven(double(c) * 255.0);
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

int64_t SquareIndex(const TSquare &s, int32_t cols)
{
    return int64_t(s.Row) * cols + s.Col;
}

// Start column (or row counted from the top side of the scene) from a
// position along the axis, for a grid of n squares.
int32_t GridCell(float position, int32_t n)
{
    const double c = double(position) / double(SquareSize);
    int64_t cell;
    if (n % 2 != 0)
        cell = RoundHalfEven(c) + n / 2;
    else
        cell = RoundHalfEven(c + 0.5) + n / 2 - 1;
    return int32_t(cell); // wraps like the 32-bit arithmetic of the stored values
}

TVector ScaledCamera(const TStoredView &view, const TRectI &viewRect, const TRectI &viewer)
{
    if (viewRect.IsEmpty() || viewer.IsEmpty() || viewer.Bottom <= 0)
        return view.CameraPosition;
    const float a = float(double(viewer.Right) / double(viewer.Bottom));
    float s = float(double(viewRect.Bottom) / double(viewer.Bottom));
    if (a <= 1.25f)
        s = float(std::exp(1.25 - double(a)) * double(s));
    TVector c = view.CameraPosition;
    c.X *= s;
    c.Y *= s;
    c.Z *= s;
    c.W *= s;
    return c;
}

} // namespace

TVector SquareToWorld(int32_t cols, int32_t rows, int32_t col, int32_t row)
{
    const double size = SquareSize;
    const double x = (double(col) + 0.5 - double(cols) * 0.5) * size;
    const double z = (double(rows) * 0.5 - double(row) - 0.5) * size;
    return TVector(float(x), 0.02f, float(z), 1.0f);
}

void TActivity::GetHomeSquare(int32_t &col, int32_t &row) const
{
    col = GridCell(HomePos.X, Cols);
    const int32_t r = GridCell(HomePos.Z, Rows);
    row = int32_t(int64_t(Rows) - 1 - r);
}

void TActivity::SetHomeSquare(int32_t index)
{
    if (Cols == 0)
        return;
    const int64_t col = int64_t(index) % Cols;
    const int64_t row = int64_t(index) / Cols;
    const double size = SquareSize;
    double x, z;
    if (Cols % 2 == 0)
        x = (double(col) + 0.5 - double(Cols / 2)) * size;
    else
        x = double(col - Cols / 2) * size;
    if (Rows % 2 == 0)
        z = (double(Rows / 2) - double(row) - 0.5) * size;
    else
        z = double(Rows / 2 - row) * size;
    HomePos.X = float(x);
    HomePos.Z = float(z);
}

int32_t TActivity::TargetCount() const
{
    int32_t n = 0;
    for (const auto &s : Squares)
        if (s->Action != saAvoid)
            ++n;
    return n;
}

TTargetSet TActivity::TargetSet() const
{
    TTargetSet set;
    for (const auto &s : Squares) {
        if (s->Action != saVisit && s->Action != saPauseOn)
            continue;
        const int64_t index = SquareIndex(*s, Cols);
        if (index >= 0 && index <= 255)
            set.set(size_t(index));
    }
    return set;
}

TSquareAction TActivity::SquareAction(int32_t index) const
{
    for (const auto &s : Squares)
        if (SquareIndex(*s, Cols) == index)
            return s->Action;
    return saNoTarget;
}

bool TActivity::FindSquare(int32_t col, int32_t row, TSquareInfo &info) const
{
    for (const auto &s : Squares) {
        if (s->Col == col && s->Row == row) {
            info.Action = s->Action;
            info.Marker = s->Marker;
            info.Colour = ColourByte(s->Colour.X) | (ColourByte(s->Colour.Y) << 8) | (ColourByte(s->Colour.Z) << 16);
            info.Value = s->Value;
            return true;
        }
    }
    return false;
}

bool TActivity::FindSquareFromTop(int32_t col, int32_t rowFromTop, TSquareInfo &info) const
{
    return FindSquare(col, int32_t(int64_t(Rows) - rowFromTop - 1), info);
}

TVector TKVMat::PerspectiveCamera(const TRectI &viewer) const
{
    return ScaledCamera(PerspectiveView, ViewRect, viewer);
}

TVector TKVMat::PlanCamera(const TRectI &viewer) const
{
    return ScaledCamera(PlanView, ViewRect, viewer);
}
