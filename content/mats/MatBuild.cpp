/*
 * Turns source mat entries into model mats. Each entry is checked as it is converted: the cells
 * must fill the grid, named squares must lie on it, headings must be quarter turns, square actions
 * and markers must be in range, and solutions must parse. Any failure throws std::runtime_error
 * prefixed with the mat's id and name. Each mat also gets two stored camera views that frame the
 * board and its labels in the reference viewer: the plan view from a closed formula, the
 * perspective view by bisecting the camera distance. BuildMats converts the entries in order, and
 * the first failure aborts the whole list.
 */
#include "content/mats/MatBuild.h"

#include "common/strings/kv_StrConstants.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Half the view angle's tangent of a viewer (pixels): the scene's frustum
// grows with the viewer, focal length 200.
constexpr double FocalLength = 200.0;
// Worked values for the reference viewer: HalfTangent(800) is about 0.2646 and HalfTangent(600)
// about 0.1984.
double HalfTangent(double pixels) { return pixels * 25.4 / (4.0 * FocalLength * 96.0); }
constexpr double Fill = 0.92;          // leave a little room round the board
constexpr double LabelMargin = 1.8;    // the column letters and row numbers
constexpr double RobotHeight = 3.5;
constexpr double Elevation = 52.0 * M_PI / 180.0;

// Rounds to hundredths in float, e.g. 3.14159 becomes 3.14, so the stored views hold short values.
float Round2(double v) { return float(std::nearbyint(v * 100.0) / 100.0); }

[[noreturn]] void Fail(const TMatSource &mat, const std::string &what)
{
    throw std::runtime_error(std::string("mat ") + std::to_string(mat.Id) + " (" + mat.Name + "): " + what);
}

void SquareOrFail(const TMatSource &mat, const char *name, int32_t &col, int32_t &row)
{
    // A name that fails to parse, or that names a column or row beyond this mat's grid, throws. A
    // null name is reported as "(none)".
    if (!ParseSquare(name, col, row) || col >= mat.Cols || row >= mat.Rows)
        Fail(mat, std::string("no square ") + (name ? name : "(none)"));
}

void HeadingOrFail(const TMatSource &mat, int32_t heading)
{
    if (heading != 0 && heading != 90 && heading != 180 && heading != 270)
        Fail(mat, "a heading must be 0, 90, 180 or 270");
}

TVector Colour(uint32_t rgb)
{
    // Splits 0xRRGGBB into channels from 0 to 1 with alpha 1. Example: 0xFF8000 gives (1, about
    // 0.502, 0, 1).
    return TVector(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                   float(rgb & 0xFF) / 255.0f, 1.0f);
}

} // namespace

QString InstructionText(const char *text)
{
    QString s = QString::fromUtf8(text);
    // Text containing '<' is treated as markup and left unchanged. Only plain text has its line
    // breaks converted.
    if (!s.contains(u'<'))
        s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s;
}

TStoredView FitPlanView(int32_t cols, int32_t rows)
{
    // The half extents of the board plus the label margin on each side, along x (columns) and z
    // (rows).
    const double hx = cols * SquareSize / 2 + LabelMargin, hz = rows * SquareSize / 2 + LabelMargin;
    // The height needed is the larger of the two axes' requirements, so both fit. The camera sits
    // at (0, h, 0.034h), slightly off the vertical.
    const double h = std::max(hx / (Fill * HalfTangent(ReferenceViewRect.Width())),
                              hz / (Fill * HalfTangent(ReferenceViewRect.Height())));
    return {TVector(0, Round2(h), Round2(h * 0.034), 1), TVector()};
}

TStoredView FitPerspectiveView(int32_t cols, int32_t rows)
{
    const double hx = cols * SquareSize / 2 + LabelMargin, hz = rows * SquareSize / 2 + LabelMargin;
    const double tx = Fill * HalfTangent(ReferenceViewRect.Width());
    const double ty = Fill * HalfTangent(ReferenceViewRect.Height());
    // The camera lies in the y-z plane at distance d from the origin, raised by the elevation
    // angle, at (0, d·sin, d·cos), and looks towards the origin.
    const double s = std::sin(Elevation), c = std::cos(Elevation);
    struct P { double x, y, z; };
    // The four board corners on the ground plus the two far corners at robot height, so a robot
    // standing on the far edge stays in frame.
    const P points[] = {{-hx, 0, -hz}, {hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz},
                        {-hx, RobotHeight, -hz}, {hx, RobotHeight, -hz}};
    auto fits = [&](double d) {
        const double cy = d * s, cz = d * c;
        for (const P &p : points) {
            const double vy = p.y - cy, vz = p.z - cz;
            // depth is the distance along the viewing direction and up is the offset perpendicular
            // to it. A point fits when it is more than 0.1 in front and within the half-tangent
            // times depth on both axes.
            const double depth = -s * vy - c * vz;
            const double up = c * vy - s * vz;
            if (depth <= 0.1 || std::abs(p.x) > tx * depth || std::abs(up) > ty * depth)
                return false;
        }
        return true;
    };
    double lo = 1, hi = 2000;
    // Sixty halvings of the interval from 1 to 2000. hi only ever takes distances that fit, so
    // returning hi instead of mid gives a distance that frames every point whenever one was found.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (fits(mid) ? hi : lo) = mid;
    }
    return {TVector(0, Round2(hi * s), Round2(hi * c), 1), TVector()};
}

std::unique_ptr<TKVMat> BuildMat(const TMatSource &source)
{
    // Example: a 5×4 grid needs exactly 20 cells. A zero or negative size is rejected before the
    // count is checked.
    if (source.Cols < 1 || source.Rows < 1 || int(source.Cells.size()) != source.Cols * source.Rows)
        Fail(source, "the cells do not fill the grid");
    auto mat = std::make_unique<TKVMat>();
    mat->Id = source.Id;
    mat->Kind = TMatKind(source.Kind);
    mat->Name = QString::fromUtf8(source.Name);
    mat->Picture = QString::fromUtf8(source.Picture);
    mat->Audio = QString::fromUtf8(source.Audio);
    mat->Cols = source.Cols;
    mat->Rows = source.Rows;
    int32_t col, row;
    SquareOrFail(source, source.Home, col, row);
    // Only x and z of the square's world position are kept, so the robot's home rests on the
    // ground plane.
    const TVector home = SquareToWorld(source.Cols, source.Rows, col, row);
    mat->HomePos = TVector(home.X, 0, home.Z, 1);
    HeadingOrFail(source, source.Heading);
    mat->Heading = source.Heading;
    mat->PerspectiveView = FitPerspectiveView(source.Cols, source.Rows);
    mat->PlanView = FitPlanView(source.Cols, source.Rows);
    mat->ViewRect = ReferenceViewRect;
    mat->GridColour = Colour(source.GridColour);
    mat->GridVisible = true;
    mat->ShowAxes = false;

    for (const TActivitySource &as : source.Activities) {
        auto owned = std::make_unique<TActivity>();
        // The activity is handed to the mat first, and the returned pointer is used to fill it in.
        TActivity *a = mat->AddActivity(std::move(owned));
        a->ActivityType = TActivityType(as.Type);
        a->SetText(InstructionText(as.Text));
        a->Audio = QString::fromUtf8(as.Audio);
        SquareOrFail(source, as.Start, col, row);
        // The home square is stored as a row-major index. Example: column 2 of row 1 on a 5-column
        // mat gives 7.
        a->SetHomeSquare(row * source.Cols + col);
        HeadingOrFail(source, as.Heading);
        a->SetHeading(as.Heading);
        a->SumAnswer = as.SumAnswer;
        a->ShowAxes = as.ShowAxes;
        if (as.Squares.empty())
            Fail(source, "an activity without target squares is never judged");
        for (const TSquareSource &ss : as.Squares) {
            auto sq = std::make_unique<TSquare>();
            SquareOrFail(source, ss.Square, sq->Col, sq->Row);
            // Only actions up to saPauseOn and markers up to msTick are accepted, and the error
            // names the square.
            if (ss.Action > saPauseOn || ss.Marker > msTick)
                Fail(source, std::string("square ") + ss.Square + ": no such action or marker");
            sq->Action = TSquareAction(ss.Action);
            sq->Marker = TMarkerShape(ss.Marker);
            sq->Colour = Colour(ss.Colour);
            sq->Value = ss.Value;
            a->AddSquare(std::move(sq));
        }
        std::vector<uint8_t> codes;
        // The solution must parse and give between 1 and 40 command codes.
        if (!ParseCommands(as.Solution, codes) || codes.empty() || codes.size() > 40)
            Fail(source, std::string("bad solution ") + (as.Solution ? as.Solution : ""));
    }
    return mat;
}

TMatList BuildMats(const std::vector<TMatSource> &sources)
{
    TMatList mats;
    // Mats keep the order of their sources.
    for (const TMatSource &s : sources)
        mats.push_back(BuildMat(s));
    return mats;
}
