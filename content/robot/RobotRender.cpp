/*
 * Draws a robot model into a QImage with a small software rasteriser: an orthographic camera built
 * from RobotView, a depth buffer, smoothed per-point normals and one light with a specular
 * highlight. RenderRobot works at four times the requested size and scales the result down
 * smoothly, which antialiases the edges. Each mesh takes its colour from the look's override for
 * its material name, or else from the material itself. Where the look holds a texture for that
 * material, read through Sampler, the texture replaces the colour. When the view's bounds are
 * empty or inverted, they are fitted to the visible meshes.
 */
#include "content/robot/RobotRender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Mul(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Unit returns a zero-length vector unchanged instead of dividing by zero.
V3 Unit(V3 a)
{
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? Mul(a, 1.0f / l) : a;
}

// Per-point normals, averaged over points at the same place.
std::vector<V3> SmoothNormals(const RobotMesh &m)
{
    // Positions are rounded to 1e-4 units for the key, so copies of one point, such as the copies
    // at a texture seam, share one normal: 0.12346 and 0.12354 both become 1235.
    std::map<std::array<long, 3>, V3> sum;
    auto key = [](V3 p) {
        return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    for (const auto &f : m.Faces) {
        const V3 a = m.Points[f[0]], b = m.Points[f[1]], c = m.Points[f[2]];
        // The cross product is not normalised, so larger faces weigh more in the sum, and its sign
        // follows the face's winding; a point whose face normals cancel gets a zero normal.
        const V3 n = Cross(Sub(b, a), Sub(c, a));
        for (int k = 0; k < 3; ++k) {
            V3 &s = sum[key(m.Points[f[size_t(k)]])];
            s = Add(s, n);
        }
    }
    std::vector<V3> normals;
    normals.reserve(m.Points.size());
    for (const V3 &p : m.Points)
        normals.push_back(Unit(sum[key(p)]));
    return normals;
}

// A bilinear texture lookup that wraps around at the edges; Image must be set before Sample is
// called.
struct Sampler {
    const QImage *Image = nullptr;
    std::array<float, 3> Sample(float u, float v) const
    {
        const int w = Image->width(), h = Image->height();
        // v is flipped because v = 0 is the picture's bottom row, and the 0.5 shift puts texel
        // centres on whole numbers. In a 256 wide picture, u = 0 gives x = -0.5, so columns 255
        // and 0 are mixed half and half.
        float x = u * float(w) - 0.5f, y = (1.0f - v) * float(h) - 0.5f;
        const float fx = std::floor(x), fy = std::floor(y);
        const float ax = x - fx, ay = y - fy;
        auto px = [&](int ix, int iy) {
            ix = ((ix % w) + w) % w;
            iy = ((iy % h) + h) % h;
            const QRgb c = reinterpret_cast<const QRgb *>(Image->constScanLine(iy))[ix];
            return std::array<float, 3>{qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f};
        };
        const int ix = int(fx), iy = int(fy);
        const auto c00 = px(ix, iy), c10 = px(ix + 1, iy), c01 = px(ix, iy + 1), c11 = px(ix + 1, iy + 1);
        std::array<float, 3> out;
        for (int i = 0; i < 3; ++i)
            out[size_t(i)] = (c00[size_t(i)] * (1 - ax) + c10[size_t(i)] * ax) * (1 - ay)
                             + (c01[size_t(i)] * (1 - ax) + c11[size_t(i)] * ax) * ay;
        return out;
    }
};

} // namespace

QImage RenderRobot(const RobotModel &model, const RobotLook &look, const RobotView &view, int w, int h,
                   QColor background)
{
    // Draws at four times the size in each direction, 16 samples per final pixel: a 64 x 64
    // request is drawn at 256 x 256.
    constexpr int SS = 4;
    const int W = w * SS, H = h * SS;
    const V3 toEye = Unit(view.ToEye);
    // For the top view, ToEye (0, 1, 0) and Up (1, 0, 0) give right = (0, 0, 1) and up = (1, 0,
    // 0). Up must not be parallel to ToEye, or right has no length.
    const V3 right = Unit(Cross(view.Up, toEye));
    const V3 up = Cross(toEye, right);

    float left = view.Left, rightEdge = view.Right, bottom = view.Bottom, top = view.Top;
    // Empty or inverted bounds mean the view is fitted to the visible meshes, measured along the
    // camera's right and up.
    if (rightEdge <= left || top <= bottom) {
        left = bottom = std::numeric_limits<float>::max();
        rightEdge = top = -std::numeric_limits<float>::max();
        for (size_t mi = 0; mi < model.Meshes.size(); ++mi) {
            if (!look.ButtonsVisible && IsButtonMesh(int(mi)))
                continue;
            for (const V3 &p : model.Meshes[mi].Points) {
                left = std::min(left, Dot(p, right));
                rightEdge = std::max(rightEdge, Dot(p, right));
                bottom = std::min(bottom, Dot(p, up));
                top = std::max(top, Dot(p, up));
            }
        }
        // Keep the picture's proportions, centre the model, leave a margin.
        float cw = rightEdge - left, ch = top - bottom;
        const float cx = (left + rightEdge) / 2, cy = (bottom + top) / 2;
        // Widens the narrower side to the picture's ratio. A model 2 wide and 4 tall in a 64 x 64
        // picture gets cw = 4, and a margin of 0.06 then divides both sides by 0.88, about 4.55.
        // Margin must stay under 0.5 for that divisor to be positive.
        if (cw / ch < float(w) / float(h))
            cw = ch * float(w) / float(h);
        else
            ch = cw * float(h) / float(w);
        cw /= 1 - 2 * view.Margin;
        ch /= 1 - 2 * view.Margin;
        left = cx - cw / 2;
        rightEdge = cx + cw / 2;
        bottom = cy - ch / 2;
        top = cy + ch / 2;
    }
    const float sx = float(W) / (rightEdge - left), sy = float(H) / (top - bottom);

    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    // Larger depth is nearer the eye, because z is measured along ToEye; every pixel starts out
    // farthest.
    std::vector<float> depth(size_t(W) * size_t(H), -std::numeric_limits<float>::max());

    // The light comes from the eye's side, raised and shifted left; halfway is the half vector
    // used for the highlight.
    const V3 light = Unit(Add(Add(toEye, Mul(up, 0.9f)), Mul(right, -0.55f)));
    const V3 halfway = Unit(Add(light, toEye));

    for (size_t mi = 0; mi < model.Meshes.size(); ++mi) {
        if (!look.ButtonsVisible && IsButtonMesh(int(mi)))
            continue;
        const RobotMesh &mesh = model.Meshes[mi];
        // The mesh's material must exist in the model, because the pointer is used without a
        // check.
        const RobotMaterial *mat = model.FindMaterial(mesh.Material);
        std::array<float, 3> colour{mat->Red, mat->Green, mat->Blue};
        if (auto it = look.Colours.find(mesh.Material); it != look.Colours.end())
            colour = it->second;
        Sampler sampler;
        if (auto it = look.Textures.find(mesh.Material); it != look.Textures.end() && !it->second.isNull())
            sampler.Image = &it->second;
        const std::vector<V3> normals = SmoothNormals(mesh);

        struct SV {
            float X, Y, Z;
        };
        std::vector<SV> sv;
        sv.reserve(mesh.Points.size());
        for (const V3 &p : mesh.Points)
            sv.push_back({(Dot(p, right) - left) * sx, (top - Dot(p, up)) * sy, Dot(p, toEye)});

        for (const auto &f : mesh.Faces) {
            const SV &a = sv[f[0]], &b = sv[f[1]], &c = sv[f[2]];
            // This is twice the signed screen area. Dividing the weights by it makes them positive
            // inside the triangle whichever way it winds, so both sides of every face are drawn.
            const float area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
            if (std::fabs(area) < 1e-9f)
                continue;
            // The triangle's bounding box, clipped to the image, limits which pixels are tested.
            const int x0 = std::max(0, int(std::floor(std::min({a.X, b.X, c.X}))));
            const int x1 = std::min(W - 1, int(std::ceil(std::max({a.X, b.X, c.X}))));
            const int y0 = std::max(0, int(std::floor(std::min({a.Y, b.Y, c.Y}))));
            const int y1 = std::min(H - 1, int(std::ceil(std::max({a.Y, b.Y, c.Y}))));
            for (int y = y0; y <= y1; ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
                const float py = float(y) + 0.5f;
                for (int x = x0; x <= x1; ++x) {
                    const float px = float(x) + 0.5f;
                    // w0, w1 and w2 weight a, b and c at the pixel centre; any negative weight
                    // means the centre is outside the triangle.
                    const float w0 = ((b.X - px) * (c.Y - py) - (b.Y - py) * (c.X - px)) / area;
                    const float w1 = ((c.X - px) * (a.Y - py) - (c.Y - py) * (a.X - px)) / area;
                    const float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0)
                        continue;
                    // Interpolating depth linearly on screen is exact because the projection is
                    // orthographic.
                    const float z = w0 * a.Z + w1 * b.Z + w2 * c.Z;
                    float &d = depth[size_t(y) * size_t(W) + size_t(x)];
                    if (z <= d)
                        continue;
                    d = z;
                    V3 n = Unit(Add(Add(Mul(normals[f[0]], w0), Mul(normals[f[1]], w1)), Mul(normals[f[2]], w2)));
                    // Normals pointing away from the eye are turned round so that back-facing
                    // surfaces are still lit.
                    if (Dot(n, toEye) < 0)
                        n = Mul(n, -1);
                    std::array<float, 3> base = colour;
                    if (sampler.Image) {
                        const auto &t0 = mesh.Texels[f[0]], &t1 = mesh.Texels[f[1]], &t2 = mesh.Texels[f[2]];
                        const float u = w0 * t0[0] + w1 * t1[0] + w2 * t2[0];
                        const float v = w0 * t0[1] + w1 * t1[1] + w2 * t2[1];
                        const auto t = sampler.Sample(u, v);
                        // A texture replaces the colour entirely, darkened to 95%.
                        for (int i = 0; i < 3; ++i)
                            base[size_t(i)] = t[size_t(i)] * 0.95f;
                    }
                    const float diffuse = std::max(0.0f, Dot(n, light));
                    const float spec = 0.28f * std::pow(std::max(0.0f, Dot(n, halfway)), 28.0f);
                    auto channel = [&](float c) {
                        // Ambient 0.45 plus up to 0.62 diffuse, with the highlight added on top,
                        // so white in full light clamps to 255. A channel of 0.5 with diffuse 0.5
                        // and no highlight gives 0.38, stored as 97.
                        const float v = c * (0.45f + 0.62f * diffuse) + spec;
                        return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                    };
                    row[x] = qRgba(channel(base[0]), channel(base[1]), channel(base[2]), 255);
                }
            }
        }
    }
    // Smooth scaling averages the supersamples into antialiased edges, and the result is returned
    // in unpremultiplied form.
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
}
