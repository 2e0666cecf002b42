#include "content/robot/RobotModel.h"

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

const char *const ButtonTextureFile = "kvbutton.bmp";

namespace {

constexpr float Pi = 3.14159265358979f;

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a)
{
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1.0f / l) : a;
}

// Signed power: keeps the sign of v.
float SPow(float v, float e) { return v < 0 ? -std::pow(-v, e) : std::pow(v, e); }

// ---- the body: the upper half of a rounded (super-) ellipsoid ----
// The body is a low shell, so that the robot's eyes (the camera at (-0.5,
// 3.2, 0) on the front of the head) look out over it at the board ahead.
constexpr float BodyX = -0.6f;  // centre of the body along x
constexpr float BodyY = 0.45f;  // height of the body's lower edge
constexpr float BodyA = 2.6f;   // half length
constexpr float BodyB = 2.5f;   // half width
constexpr float BodyC = 1.0f;   // height above the lower edge
constexpr float BodyE = 0.9f;   // roundness (1 = ellipsoid, smaller = boxier)

// alpha runs from the rear (0) to the front (pi), beta from the left side
// (0) over the top to the right side (pi).
V3 BodyPoint(float alpha, float beta)
{
    const float r = SPow(std::sin(alpha), BodyE);
    return {BodyX - BodyA * SPow(std::cos(alpha), BodyE), BodyY + BodyC * r * SPow(std::sin(beta), BodyE),
            -BodyB * r * SPow(std::cos(beta), BodyE)};
}

float AlphaOfX(float x)
{
    const float u = std::clamp((BodyX - x) / BodyA, -1.0f, 1.0f);
    return std::acos(SPow(u, 1.0f / BodyE));
}

// Height of the body's surface above the point (x, z).
float BodyTop(float x, float z)
{
    const float alpha = AlphaOfX(x);
    const float r = SPow(std::sin(alpha), BodyE);
    const float w = std::clamp(-z / (BodyB * r), -1.0f, 1.0f);
    const float cb = SPow(w, 1.0f / BodyE);
    const float sb = std::sqrt(std::max(0.0f, 1.0f - cb * cb));
    return BodyY + BodyC * r * SPow(sb, BodyE);
}

// The picture laid on body and stripes: the middle of the picture on the top
// of the robot, its top edge towards the front, its left edge on the left.
std::array<float, 2> BodyTexel(float alpha, float beta)
{
    return {beta / Pi, alpha / Pi};
}

// The body's tessellation: rows along its length per radian of alpha, and
// columns from side to side. On the robot's usual size on screen (a tenth
// to a fifth of the view) a row or a column is a few pixels wide and the
// outline stays within a tenth of a pixel of the true curve.
constexpr int BodyRowsPerRadian = 16;
constexpr int BodyColumns = 24;

// Stripes across the back, as ranges of x.
const float StripeX[3][2] = {{-3.0f, -2.7f}, {-2.5f, -2.2f}, {-2.0f, -1.7f}};

// ---- mesh building ----
class Builder {
public:
    Builder(RobotModel &model, const char *name, const char *material)
    {
        model.Meshes.push_back(RobotMesh{name, material, {}, {}, {}});
        m_mesh = &model.Meshes.back();
    }
    // A point with its texel and a point inside the solid it bounds, which
    // orients the faces outwards.
    // Points at the same place with the same texel are shared, so seams and
    // poles get one smooth normal.
    uint16_t Add(V3 p, std::array<float, 2> uv, V3 inner)
    {
        auto q = [](float v) { return long(std::lround(v * 1e5f)); };
        const std::array<long, 5> key{q(p.x), q(p.y), q(p.z), q(uv[0]), q(uv[1])};
        if (const auto it = m_shared.find(key); it != m_shared.end())
            return it->second;
        if (m_mesh->Points.size() >= 65535)
            throw std::runtime_error("too many points in one mesh");
        m_mesh->Points.push_back(p);
        m_mesh->Texels.push_back(uv);
        m_inner.push_back(inner);
        const uint16_t index = uint16_t(m_mesh->Points.size() - 1);
        m_shared.emplace(key, index);
        return index;
    }
    void Tri(uint16_t a, uint16_t b, uint16_t c)
    {
        const auto &P = m_mesh->Points;
        const V3 n = Cross(P[b] - P[a], P[c] - P[a]);
        if (a == b || b == c || a == c || Dot(n, n) < 1e-12f)
            return; // collapsed at a pole
        const V3 centre = (P[a] + P[b] + P[c]) * (1.0f / 3);
        const V3 inner = (m_inner[a] + m_inner[b] + m_inner[c]) * (1.0f / 3);
        if (Dot(n, centre - inner) < 0)
            std::swap(b, c);
        m_mesh->Faces.push_back({a, b, c});
    }
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A surface of (nu + 1) x (nv + 1) points.
    void Grid(int nu, int nv, const std::function<void(int, int, V3 &, std::array<float, 2> &, V3 &)> &at)
    {
        std::vector<uint16_t> index;
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) {
                V3 p, in;
                std::array<float, 2> uv{0, 0};
                at(i, j, p, uv, in);
                index.push_back(Add(p, uv, in));
            }
        auto idx = [&](int i, int j) { return index[size_t(j * (nu + 1) + i)]; };
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
                Quad(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), idx(i, j + 1));
    }

private:
    RobotMesh *m_mesh;
    std::vector<V3> m_inner;
    std::map<std::array<long, 5>, uint16_t> m_shared;
};

// A frame: origin and three unit axes.
struct Frame {
    V3 O, X, Y, Z;
    V3 At(float x, float y, float z) const { return O + X * x + Y * y + Z * z; }
};

Frame FrameAlong(V3 origin, V3 axis)
{
    const V3 y = Unit(axis);
    const V3 helper = std::fabs(y.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    const V3 x = Unit(Cross(helper, y));
    return {origin, x, y, Unit(Cross(x, y))};
}

using TexelFn = std::function<std::array<float, 2>(float radius, float height, float angle)>;

// A solid of revolution: profile points (radius, height) along the frame's
// Y axis, turned round it.
void Lathe(Builder &b, const Frame &f, const std::vector<std::array<float, 2>> &profile, int segments,
           const TexelFn &texel = nullptr)
{
    const int n = int(profile.size()) - 1;
    float lo = profile[0][1], hi = lo;
    for (const auto &p : profile) {
        lo = std::min(lo, p[1]);
        hi = std::max(hi, p[1]);
    }
    b.Grid(segments, n, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const float a = 2 * Pi * float(i % segments) / float(segments);
        const float r = profile[size_t(j)][0];
        const float h = profile[size_t(j)][1];
        p = f.At(r * std::cos(a), h, r * std::sin(a));
        in = f.At(0, (lo + hi) / 2, 0);
        uv = texel ? texel(r, h, a) : std::array<float, 2>{0, 0};
    });
}

// An ellipsoid with radii rx, ry, rz along the frame's axes.
void Ellipsoid(Builder &b, const Frame &f, float rx, float ry, float rz, int segments = 16, int rings = 10)
{
    b.Grid(segments, rings, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const float a = 2 * Pi * float(i % segments) / float(segments);
        const float t = Pi * float(j) / float(rings);
        p = f.At(rx * std::sin(t) * std::cos(a), ry * std::cos(t), rz * std::sin(t) * std::sin(a));
        in = f.O;
        uv = {0, 0};
    });
}

// A tube of the given radius along a polyline.
void Tube(Builder &b, const std::vector<V3> &path, float radius, int sides = 8)
{
    const int n = int(path.size()) - 1;
    std::vector<Frame> frames;
    for (int j = 0; j <= n; ++j) {
        const V3 t = Unit(path[size_t(std::min(j + 1, n))] - path[size_t(std::max(j - 1, 0))]);
        frames.push_back(FrameAlong(path[size_t(j)], t));
    }
    b.Grid(sides, n, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const float a = 2 * Pi * float(i % sides) / float(sides);
        const Frame &f = frames[size_t(j)];
        p = f.At(radius * std::cos(a), 0, radius * std::sin(a));
        in = f.O;
        uv = {0, 0};
    });
    // Round ends.
    for (int end = 0; end < 2; ++end) {
        const Frame &f = frames[size_t(end == 0 ? 0 : n)];
        const V3 dir = end == 0 ? f.Y * -1.0f : f.Y;
        Ellipsoid(b, {f.O, f.X, dir, f.Z}, radius, radius, radius, sides, 4);
    }
}

// ---- the parts ----
// The big round head sits on the middle of the body; the eyes on its upper
// front lie either side of the robot's camera, just behind it.
constexpr V3 HeadCentre{-1.55f, 2.55f, 0.0f};
constexpr float HeadRadius = 1.15f;
constexpr float EyeAzimuth = 0.45f, EyeElevation = 0.5f;

// Direction from the head's centre: az turns towards the right (+z), el up.
V3 HeadDir(float az, float el)
{
    return {std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az)};
}

Frame HeadFrame(V3 centre, V3 normal)
{
    // X: out of the head, Y: up along the surface, Z: sideways.
    const V3 side = Unit(Cross(V3{0, 1, 0}, normal));
    const V3 up = Unit(Cross(normal, side));
    return {centre, normal, up, side};
}

void BodyStrip(Builder &b, float a0, float a1, int na, int nb)
{
    b.Grid(nb, na, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const float alpha = a0 + (a1 - a0) * float(j) / float(na);
        const float beta = Pi * float(i) / float(nb);
        p = BodyPoint(alpha, beta);
        uv = BodyTexel(alpha, beta);
        in = {BodyX, BodyY, 0};
    });
}

void AddBody(RobotModel &model)
{
    Builder body(model, "k00body", "yellow1");
    float from = 0;
    for (const auto &s : StripeX) {
        const float to = AlphaOfX(s[0]);
        BodyStrip(body, from, to, std::max(2, int((to - from) * BodyRowsPerRadian)), BodyColumns);
        from = AlphaOfX(s[1]);
    }
    BodyStrip(body, from, Pi, std::max(2, int((Pi - from) * BodyRowsPerRadian)), BodyColumns);

    const char *names[3] = {"k01strp1", "k02strp2", "k03strp3"};
    for (int k = 0; k < 3; ++k) {
        Builder stripe(model, names[k], "black1");
        BodyStrip(stripe, AlphaOfX(StripeX[k][0]), AlphaOfX(StripeX[k][1]), 4, BodyColumns);
    }
}

void AddHead(RobotModel &model)
{
    Builder head(model, "k04head", "yellow");
    Ellipsoid(head, {HeadCentre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, HeadRadius, HeadRadius, HeadRadius, 32, 16);
}

// The panel of buttons on the top of the back.
// In front of the head, below the robot's line of sight.
constexpr float PanelX = 0.3f, PanelA = 0.85f, PanelB = 0.9f;

void AddPanel(RobotModel &model)
{
    Builder panel(model, "k05panel", "panel");
    const int seg = 48, rings = 4;
    auto rim = [&](int i) {
        const float t = 2 * Pi * float(i % seg) / float(seg);
        return std::array<float, 2>{PanelX + PanelA * SPow(std::cos(t), 0.5f), PanelB * SPow(std::sin(t), 0.5f)};
    };
    panel.Grid(seg, rings, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const auto r = rim(i);
        const float s = float(j) / float(rings);
        const float x = PanelX + (r[0] - PanelX) * s, z = r[1] * s;
        p = {x, BodyTop(x, z) + 0.04f, z};
        in = {x, p.y - 1, z};
        uv = {0, 0};
    });
    // The edge, down into the body.
    panel.Grid(seg, 1, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const auto r = rim(i);
        const float y = BodyTop(r[0], r[1]);
        p = {r[0], j == 0 ? y + 0.04f : y - 0.08f, r[1]};
        in = {PanelX, p.y, 0};
        uv = {0, 0};
    });
}

struct ButtonSpec {
    const char *Name;
    float X, Z, Radius;
    int Cell; // cell of the button picture: 0 arrow, 1 go, 2 pause, 3 clear
};

const ButtonSpec Buttons[7] = {
    {"k06fwd", 0.85f, 0.0f, 0.22f, 0},  {"k07left", 0.3f, -0.55f, 0.22f, 0},  {"k08go", 0.3f, 0.0f, 0.24f, 1},
    {"k09right", 0.3f, 0.55f, 0.22f, 0}, {"k10back", -0.25f, 0.0f, 0.22f, 0}, {"k11pause", -0.25f, -0.55f, 0.2f, 2},
    {"k12clear", -0.25f, 0.55f, 0.2f, 3},
};

constexpr float ButtonHeight = 0.16f;

float ButtonBase(const ButtonSpec &s) { return BodyTop(s.X, s.Z) + 0.04f; }

void AddButtons(RobotModel &model)
{
    for (const ButtonSpec &s : Buttons) {
        Builder cap(model, s.Name, "keys");
        const float r = s.Radius, h = ButtonHeight;
        const float cu = 0.25f + 0.5f * float(s.Cell % 2);
        const float cv = 1.0f - (0.25f + 0.5f * float(s.Cell / 2));
        // The picture's cell lies on the cap's top: its top edge to the
        // front, its right edge to the robot's right.
        auto texel = [&](float radius, float, float angle) {
            const float k = std::min(radius, r) / r * 0.23f;
            const float dx = std::cos(angle), dz = std::sin(angle);
            return std::array<float, 2>{cu + dz * k, cv + dx * k};
        };
        Lathe(cap, {{s.X, ButtonBase(s), s.Z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
              {{0, h}, {r * 0.5f, h}, {r - 0.05f, h}, {r, h - 0.05f}, {r, -0.1f}}, 20, texel);
    }
}

void AddArrows(RobotModel &model)
{
    // Arrow outline in (forward, side) coordinates, anticlockwise seen from above.
    const float outline[7][2] = {{0.19f, 0.0f},    {0.02f, -0.16f}, {0.02f, -0.065f}, {-0.18f, -0.065f},
                                 {-0.18f, 0.065f}, {0.02f, 0.065f}, {0.02f, 0.16f}};
    struct ArrowSpec {
        const char *Name;
        int Button;
        float FX, FZ; // forward direction of the arrow
    };
    const ArrowSpec arrows[4] = {{"k18arrf", 0, 1, 0}, {"k19arrl", 1, 0, -1}, {"k20arrr", 3, 0, 1}, {"k21arrb", 4, -1, 0}};
    for (const ArrowSpec &a : arrows) {
        Builder arrow(model, a.Name, "arrows");
        const ButtonSpec &s = Buttons[a.Button];
        const float y0 = ButtonBase(s) + ButtonHeight - 0.01f, y1 = y0 + 0.05f;
        // side direction: forward turned to the right
        const float SX = -a.FZ, SZ = a.FX;
        auto at = [&](int k, float y) {
            const float f = outline[k][0] * s.Radius / 0.3f, sd = outline[k][1] * s.Radius / 0.3f;
            return V3{s.X + a.FX * f + SX * sd, y, s.Z + a.FZ * f + SZ * sd};
        };
        std::vector<uint16_t> top;
        for (int k = 0; k < 7; ++k) {
            const V3 p = at(k, y1);
            top.push_back(arrow.Add(p, {0, 0}, {p.x, y0 - 1, p.z}));
        }
        arrow.Tri(top[0], top[1], top[6]);
        arrow.Quad(top[2], top[3], top[4], top[5]);
        const V3 centre{s.X, y0, s.Z};
        for (int k = 0; k < 7; ++k) {
            const int k2 = (k + 1) % 7;
            // a point just inside this edge
            const V3 mid = (at(k, y0) + at(k2, y0)) * 0.5f;
            V3 inward = Unit(centre - mid);
            const V3 e = at(k2, y0) - at(k, y0);
            V3 n = Unit(Cross(e, V3{0, 1, 0}));
            if (Dot(n, inward) > 0)
                n = n * -1.0f;
            const V3 in = mid - n * 0.01f;
            const uint16_t p0 = arrow.Add(at(k, y0), {0, 0}, in), p1 = arrow.Add(at(k2, y0), {0, 0}, in);
            const uint16_t p2 = arrow.Add(at(k2, y1), {0, 0}, in), p3 = arrow.Add(at(k, y1), {0, 0}, in);
            arrow.Quad(p0, p1, p2, p3);
        }
    }
}

void AddEyes(RobotModel &model)
{
    const char *eyes[2] = {"k13eyel", "k14eyer"};
    const char *pupils[2] = {"k15pupl", "k16pupr"};
    for (int side = 0; side < 2; ++side) {
        const float az = side == 0 ? -EyeAzimuth : EyeAzimuth;
        const V3 n = HeadDir(az, EyeElevation);
        const Frame f = HeadFrame(HeadCentre + n * (HeadRadius * 0.94f), n);
        Builder eye(model, eyes[side], "white");
        Ellipsoid(eye, f, 0.21f, 0.44f, 0.35f);
        Builder pupil(model, pupils[side], "pupil");
        const Frame pf = HeadFrame(f.At(0.14f, -0.05f, side == 0 ? 0.035f : -0.035f), n);
        Ellipsoid(pupil, pf, 0.12f, 0.24f, 0.19f);
    }
}

void AddUnderside(RobotModel &model)
{
    // The dark base under the body.
    Builder base(model, "k17base", "grey");
    const int seg = 48;
    // The body's lower edge: the left side from the rear to the front, then
    // the right side back to the rear; scaled towards the body's centre.
    auto rim = [&](int i, float scale) {
        const int half = seg / 2;
        const V3 p = i <= half ? BodyPoint(Pi * float(i) / float(half), 0)
                               : BodyPoint(Pi * float(seg - i) / float(half), Pi);
        return std::array<float, 2>{BodyX + (p.x - BodyX) * scale, p.z * scale};
    };
    // wall from the body's edge down to the plate
    base.Grid(seg, 1, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const auto r = rim(i, j == 0 ? 0.99f : 0.9f);
        p = {r[0], j == 0 ? BodyY + 0.02f : 0.2f, r[1]};
        in = {BodyX, p.y, 0};
        uv = {0, 0};
    });
    // the plate
    base.Grid(seg, 1, [&](int i, int j, V3 &p, std::array<float, 2> &uv, V3 &in) {
        const auto r = rim(i, j == 0 ? 0.9f : 0.0f);
        p = {r[0], 0.2f, r[1]};
        in = {p.x, 1.0f, p.z};
        uv = {0, 0};
    });
}

void AddWheels(RobotModel &model)
{
    const char *names[2] = {"k22whll", "k23whlr"};
    for (int side = 0; side < 2; ++side) {
        Builder wheel(model, names[side], "tyre");
        const float z = side == 0 ? -2.3f : 2.3f;
        const float R = 0.42f, w = 0.34f;
        Lathe(wheel, FrameAlong({0.0f, R, z}, {0, 0, 1}),
              {{0, -w / 2}, {R - 0.12f, -w / 2}, {R - 0.03f, -w / 2 + 0.02f}, {R, -w / 2 + 0.08f},
               {R, w / 2 - 0.08f}, {R - 0.03f, w / 2 - 0.02f}, {R - 0.12f, w / 2}, {0, w / 2}},
              20);
    }
}

void AddFace(RobotModel &model)
{
    // A smile on the front of the head.
    Builder smile(model, "k24smile", "pupil");
    std::vector<V3> path;
    for (int i = 0; i <= 16; ++i) {
        const float t = float(i) / 16 * 2 - 1; // -1 .. 1
        const float az = 0.4f * t;
        const float el = -0.27f + 0.16f * t * t;
        path.push_back(HeadCentre + HeadDir(az, el) * (HeadRadius + 0.01f));
    }
    Tube(smile, path, 0.055f);
    // Antennae with round bobbles.
    const char *stalks[2] = {"k25antl", "k26antr"};
    const char *bobbles[2] = {"k27bobl", "k28bobr"};
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        const V3 foot = HeadCentre + HeadDir(0.5f * s, 1.0f) * (HeadRadius * 0.97f);
        const V3 knee = foot + V3{0.08f, 0.28f, 0.1f * s};
        const V3 tip = knee + V3{0.18f, 0.2f, 0.18f * s};
        Builder stalk(model, stalks[side], "pupil");
        std::vector<V3> line;
        for (int i = 0; i <= 8; ++i) {
            const float t = float(i) / 8;
            // a gentle curve through the knee
            const V3 a = foot + (knee - foot) * t, b2 = knee + (tip - knee) * t;
            line.push_back(a + (b2 - a) * t);
        }
        Tube(stalk, line, 0.05f, 6);
        Builder bobble(model, bobbles[side], "bobble");
        Ellipsoid(bobble, {tip, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.17f, 0.17f, 0.17f, 12, 8);
    }
    // Rosy cheeks and a shine in each eye.
    const char *cheeks[2] = {"k29chkl", "k30chkr"};
    const char *shines[2] = {"k31shnl", "k32shnr"};
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        const V3 n = HeadDir(0.8f * s, -0.2f);
        Builder cheek(model, cheeks[side], "cheek");
        Ellipsoid(cheek, HeadFrame(HeadCentre + n * (HeadRadius - 0.02f), n), 0.07f, 0.17f, 0.24f, 12, 6);
        const V3 e = HeadDir(EyeAzimuth * s, EyeElevation);
        const Frame f = HeadFrame(HeadCentre + e * (HeadRadius * 0.94f), e);
        Builder shine(model, shines[side], "white");
        Ellipsoid(shine, HeadFrame(f.At(0.255f, 0.1f, 0.05f * -s), e), 0.035f, 0.07f, 0.06f, 8, 4);
    }
}

} // namespace

const RobotMaterial *RobotModel::FindMaterial(const std::string &name) const
{
    for (const RobotMaterial &m : Materials)
        if (m.Name == name)
            return &m;
    return nullptr;
}

bool IsButtonMesh(int index)
{
    return (index >= 6 && index <= 12) || (index >= 18 && index <= 21);
}

RobotModel BuildRobotModel()
{
    RobotModel model;
    // Body and head in the default yellow ($13DBFF), the stripes black.
    model.Materials = {
        {"yellow1", 1.0f, 219 / 255.0f, 19 / 255.0f, ""},
        {"black1", 0.0f, 0.0f, 0.0f, ""},
        {"yellow", 1.0f, 219 / 255.0f, 19 / 255.0f, ""},
        {"panel", 0.96f, 0.96f, 0.93f, ""},
        {"keys", 1.0f, 1.0f, 1.0f, ButtonTextureFile},
        {"arrows", 0.1f, 0.16f, 0.5f, ""},
        {"white", 1.0f, 1.0f, 1.0f, ""},
        {"pupil", 0.07f, 0.07f, 0.12f, ""},
        {"grey", 0.33f, 0.34f, 0.4f, ""},
        {"tyre", 0.16f, 0.16f, 0.2f, ""},
        {"cheek", 1.0f, 0.55f, 0.62f, ""},
        {"bobble", 1.0f, 0.3f, 0.45f, ""},
    };
    model.Meshes.reserve(40); // Builders keep pointers into the list
    AddBody(model);    // 0..3
    AddHead(model);    // 4
    AddPanel(model);   // 5
    AddButtons(model); // 6..12
    AddEyes(model);    // 13..16
    AddUnderside(model); // 17
    AddArrows(model);  // 18..21
    AddWheels(model);  // 22, 23
    AddFace(model);    // 24..32
    // The file keeps the meshes in name order; so does the list.
    std::sort(model.Meshes.begin(), model.Meshes.end(),
              [](const RobotMesh &a, const RobotMesh &b) { return a.Name < b.Name; });
    return model;
}

bool SaveRobot3ds(const RobotModel &model, const QString &fileName)
{
    Lib3dsFile *file = lib3ds_file_new();
    std::strncpy(file->name, "Kivo", sizeof(file->name) - 1);
    for (const RobotMaterial &m : model.Materials) {
        Lib3dsMaterial *mat = lib3ds_material_new();
        std::strncpy(mat->name, m.Name.c_str(), sizeof(mat->name) - 1);
        const float rgb[3] = {m.Red, m.Green, m.Blue};
        for (int i = 0; i < 3; ++i) {
            mat->ambient[i] = rgb[i];
            mat->diffuse[i] = rgb[i];
            mat->specular[i] = 0.5f;
        }
        mat->ambient[3] = mat->diffuse[3] = mat->specular[3] = 1.0f;
        mat->shininess = 20.0f / 128.0f;
        mat->shin_strength = 0.5f;
        mat->shading = LIB3DS_PHONG;
        if (!m.TextureFile.empty()) {
            std::strncpy(mat->texture1_map.name, m.TextureFile.c_str(), sizeof(mat->texture1_map.name) - 1);
            mat->texture1_map.percent = 1.0f;
            mat->texture1_map.scale[0] = mat->texture1_map.scale[1] = 1.0f;
        }
        lib3ds_file_insert_material(file, mat);
    }
    for (const RobotMesh &m : model.Meshes) {
        Lib3dsMesh *mesh = lib3ds_mesh_new(m.Name.c_str());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                mesh->matrix[r][c] = r == c ? 1.0f : 0.0f;
        lib3ds_mesh_new_point_list(mesh, Lib3dsDword(m.Points.size()));
        lib3ds_mesh_new_texel_list(mesh, Lib3dsDword(m.Texels.size()));
        for (size_t i = 0; i < m.Points.size(); ++i) {
            mesh->pointL[i].pos[0] = m.Points[i].x;
            mesh->pointL[i].pos[1] = m.Points[i].y;
            mesh->pointL[i].pos[2] = m.Points[i].z;
            mesh->texelL[i][0] = m.Texels[i][0];
            mesh->texelL[i][1] = m.Texels[i][1];
        }
        lib3ds_mesh_new_face_list(mesh, Lib3dsDword(m.Faces.size()));
        for (size_t i = 0; i < m.Faces.size(); ++i) {
            Lib3dsFace &f = mesh->faceL[i];
            std::strncpy(f.material, m.Material.c_str(), sizeof(f.material) - 1);
            for (int k = 0; k < 3; ++k)
                f.points[k] = m.Faces[i][size_t(k)];
            f.flags = LIB3DS_FACE_FLAG_VIS_AB | LIB3DS_FACE_FLAG_VIS_BC | LIB3DS_FACE_FLAG_VIS_AC;
            f.smoothing = 1;
        }
        lib3ds_file_insert_mesh(file, mesh);
    }
    const QByteArray path = QFile::encodeName(fileName);
    const bool ok = lib3ds_file_save(file, path.constData()) != 0;
    lib3ds_file_free(file);
    return ok;
}
