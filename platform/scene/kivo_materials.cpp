// Materials, their textures and the material library.

#include "platform/scene/kivo_scene.h"

#include "platform/files/kivo_files.h"
#include "platform/system/kivo_pool.h"
#include "platform/base/kivo_shippedfiles.h"

#include <QFile>

#include <QFileInfo>
#include <QImageReader>
#include <QSysInfo>
#include <QThreadPool>

#include <GL/gl.h>
#ifndef GL_GENERATE_MIPMAP
#define GL_GENERATE_MIPMAP 0x8191
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <utility>

namespace kscene {

// ============================================================ materials

QImage SharedImageRegion(const QImage &image, const QRect &rect)
{
    const int depth = image.depth();
    if (image.isNull() || rect.isEmpty() || !image.rect().contains(rect) || depth < 8 || depth % 8 != 0 ||
        !image.colorTable().isEmpty())
        return image.copy(rect);
    auto *keep = new QImage(image); // shares the pixels; freed with the part
    const uchar *first = keep->constScanLine(rect.y()) + qsizetype(rect.x()) * (depth / 8);
    QImage part(first, rect.width(), rect.height(), keep->bytesPerLine(), keep->format(),
                [](void *info) { delete static_cast<QImage *>(info); }, keep);
    part.setDevicePixelRatio(image.devicePixelRatio());
    part.setDotsPerMeterX(image.dotsPerMeterX());
    part.setDotsPerMeterY(image.dotsPerMeterY());
    return part;
}

Material::Material() = default;

Material::Material(const Material &o)
{
    *this = o;
}

Material &Material::operator=(const Material &o)
{
    if (this == &o)
        return *this;
    Ambient = o.Ambient;
    Diffuse = o.Diffuse;
    Specular = o.Specular;
    Emission = o.Emission;
    Shininess = o.Shininess;
    Blending = o.Blending;
    TextureEnabled = o.TextureEnabled;
    Mode = o.Mode;
    Minification = o.Minification;
    Alpha = o.Alpha;
    m_image = o.m_image;
    m_pendingFile = o.m_pendingFile;
    ++m_imageVersion;
    m_prepared.reset();
    return *this;
}

Material::~Material()
{
    GLResources::DeleteTexture(m_texContext, m_texId);
}

void Material::SetTextureImage(const QImage &image)
{
    m_pendingFile.clear();
    m_image = image;
    ++m_imageVersion;
}

void Material::NotifyImageChanged()
{
    ++m_imageVersion;
}

void Material::SetTextureFile(const QString &fileName)
{
    m_pendingFile = fileName;
}

void Material::DecodePendingFile() const
{
    if (m_pendingFile.isEmpty())
        return;
    const QString fileName = m_pendingFile;
    m_pendingFile.clear();
    const_cast<Material *>(this)->LoadTextureImage(fileName);
}

bool Material::LoadTextureImage(const QString &fileName)
{
    QFile file;
    if (!OpenRegularFile(fileName, file).isEmpty())
        return false;
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        return false;
    SetTextureImage(img);
    return true;
}

static GLint GLFilter(MinFilter f)
{
    switch (f) {
    case MinFilter::Nearest: return GL_NEAREST;
    case MinFilter::Linear: return GL_LINEAR;
    case MinFilter::NearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
    case MinFilter::LinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
    case MinFilter::NearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
    case MinFilter::LinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
    }
    return GL_LINEAR;
}

// The next smaller mipmap level of a picture of 4-byte pixels: each byte the mean
// of a 2 x 2 block (the last row or column repeated on odd sides).
static QImage HalfSizeLevel(const QImage &src)
{
    const int sw = src.width(), sh = src.height();
    const int w = std::max(1, sw / 2), h = std::max(1, sh / 2);
    QImage dst(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) {
        const uchar *r0 = src.constScanLine(std::min(2 * y, sh - 1));
        const uchar *r1 = src.constScanLine(std::min(2 * y + 1, sh - 1));
        uchar *out = dst.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int a = 4 * std::min(2 * x, sw - 1), b = 4 * std::min(2 * x + 1, sw - 1);
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = uchar((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) >> 2);
        }
    }
    return dst;
}

// A texture's levels as they go up: row 0 the bottom of the picture, each
// level the next smaller of the one before (only the first without
// mipmaps), in the byte order order.
struct TextureLevels {
    std::vector<QImage> Levels;
    GLenum Order = GL_RGBA;
};

static bool NeedsMipmaps(MinFilter filter)
{
    const GLint f = GLFilter(filter);
    return f != GL_NEAREST && f != GL_LINEAR;
}

// The one routine that makes what is uploaded, on the thread that uploads
// or ahead on a helper thread. maxSize is the context's largest texture side.
static TextureLevels MakeTextureLevels(const QImage &image, MinFilter filter, ImageAlpha alpha, int maxSize)
{
    TextureLevels out;
    const QImage::Format source = image.format();
    // 32-bit pictures go up as they are stored (blue, green, red, alpha in
    // memory): one pass turns them upside down; anything else is converted.
    const bool asStored = QSysInfo::ByteOrder == QSysInfo::LittleEndian &&
                          (source == QImage::Format_RGB32 || source == QImage::Format_ARGB32) &&
                          image.width() <= maxSize && image.height() <= maxSize;
    QImage img;
    if (asStored) {
        // Texture row 0 is the bottom of the picture.
        const int h = image.height();
        const size_t rowBytes = size_t(image.width()) * 4;
        img = QImage(image.width(), h, source);
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(h - 1 - y), image.constScanLine(y), rowBytes);
    } else {
        img = image.convertToFormat(QImage::Format_RGBA8888);
        if (img.width() > maxSize || img.height() > maxSize)
            img = img.scaled(std::min(img.width(), maxSize), std::min(img.height(), maxSize),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Texture row 0 is the bottom of the picture.
        img = std::move(img).mirrored(false, true); // in place: img is a converted copy already
    }
    if (alpha != ImageAlpha::FromImage) {
        // Red, green and blue are the first three bytes in either order.
        for (int y = 0; y < img.height(); ++y) {
            uchar *p = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x, p += 4) {
                if (alpha == ImageAlpha::Opaque)
                    p[3] = 255;
                else
                    p[3] = (p[0] == 0 && p[1] == 0 && p[2] == 0) ? 0 : 255;
            }
        }
    }
    // Each level keeps the byte order of the first; the mean of a block is
    // taken byte by byte, so it suits either order.
    out.Order = asStored ? GL_BGRA : GL_RGBA;
    out.Levels.push_back(std::move(img));
    while (NeedsMipmaps(filter) && (out.Levels.back().width() > 1 || out.Levels.back().height() > 1))
        out.Levels.push_back(HalfSizeLevel(out.Levels.back()));
    return out;
}

// Levels made ahead from the picture of one image version with one filter
// and alpha mode, for a context that takes the picture's size.
struct Material::PreparedTexture {
    int Version = 0;
    MinFilter Filter = MinFilter::Nearest;
    ImageAlpha Alpha = ImageAlpha::FromImage;
    QSize Size;
    TextureLevels Result;
    // Taken by the helper when it starts, or by the upload when the helper
    // has not started yet (the upload then makes the levels itself rather
    // than wait behind other work).
    std::atomic<bool> Taken{false};
    std::promise<void> Made;
    std::future<void> Ready = Made.get_future();
};

void Material::PrepareTexture() const
{
    if (!m_pendingFile.isEmpty() || m_image.isNull())
        return;
    auto prepared = std::make_shared<PreparedTexture>();
    prepared->Version = m_imageVersion;
    prepared->Filter = Minification;
    prepared->Alpha = Alpha;
    prepared->Size = m_image.size();
    m_prepared = prepared;
    // The helper keeps its own reference to the picture: changing the
    // material's picture from now on copies it first.
    StartOnPool([prepared, image = m_image] {
        if (prepared->Taken.exchange(true))
            return;
        prepared->Result = MakeTextureLevels(image, prepared->Filter, prepared->Alpha,
                                             std::max(image.width(), image.height()));
        prepared->Made.set_value();
    });
}

unsigned Material::TextureFor(RenderContext &ctx) const
{
    DecodePendingFile();
    if (m_image.isNull())
        return 0;
    const bool sameContext = m_texId && m_texContext == ctx.Serial;
    if (sameContext && m_uploadedVersion == m_imageVersion && m_uploadedFilter == Minification &&
        m_uploadedAlpha == Alpha)
        return m_texId;
    if (!sameContext) {
        GLResources::DeleteTexture(m_texContext, m_texId);
        GLuint id = 0;
        glGenTextures(1, &id);
        m_texId = id;
        m_texContext = ctx.Serial;
    }
    GLint maxSize = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The levels made ahead are those of this picture only if nothing
    // changed since; else they are made now.
    TextureLevels levels;
    bool madeAhead = false;
    if (const std::shared_ptr<PreparedTexture> prepared = std::exchange(m_prepared, nullptr)) {
        madeAhead = prepared->Taken.exchange(true);
        if (madeAhead)
            prepared->Ready.wait();
        madeAhead = madeAhead && prepared->Version == m_imageVersion && prepared->Filter == Minification &&
                    prepared->Alpha == Alpha && prepared->Size == m_image.size() &&
                    m_image.width() <= maxSize && m_image.height() <= maxSize;
        if (madeAhead)
            levels = std::move(prepared->Result);
    }
    if (!madeAhead)
        levels = MakeTextureLevels(m_image, Minification, Alpha, int(maxSize));
    glBindTexture(GL_TEXTURE_2D, m_texId);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The smaller levels are made here rather than by the driver: a software
    // renderer makes them far more slowly, and textures are uploaded while
    // the first frame waits.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLFilter(Minification));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    for (size_t level = 0; level < levels.Levels.size(); ++level) {
        const QImage &img = levels.Levels[level];
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, img.width(), img.height(), 0, levels.Order,
                     GL_UNSIGNED_BYTE, img.constBits());
    }
    m_uploadedVersion = m_imageVersion;
    m_uploadedFilter = Minification;
    m_uploadedAlpha = Alpha;
    return m_texId;
}

void Material::Apply(RenderContext &ctx) const
{
    if (ctx.RenderMode == RenderContext::Select)
        return;
    if (ctx.Lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    auto set = [](GLenum what, const QVector4D &c) {
        const GLfloat v[4] = {c.x(), c.y(), c.z(), c.w()};
        glMaterialfv(GL_FRONT_AND_BACK, what, v);
    };
    set(GL_AMBIENT, Ambient);
    set(GL_DIFFUSE, Diffuse);
    set(GL_SPECULAR, Specular);
    set(GL_EMISSION, Emission);
    // Without a specular colour the highlight adds nothing whatever the
    // shininess. Such materials send one shininess that is not zero: the
    // driver builds a lighting program of its own for a zero shininess, and
    // compiling it costs more at the first frame than everything else the
    // draw does, for the very same pixels.
    const bool noHighlight = Specular.x() == 0.0f && Specular.y() == 0.0f && Specular.z() == 0.0f;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, noHighlight ? DullShininess : std::clamp(Shininess, 0.0f, 128.0f));
    glColor4f(Diffuse[0], Diffuse[1], Diffuse[2], Diffuse[3]);
    switch (Blending) {
    case BlendingMode::Opaque:
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_TRUE);
        break;
    case BlendingMode::Transparency:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
        glDepthMask(GL_TRUE);
        break;
    case BlendingMode::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_FALSE);
        break;
    }
    const unsigned tex = TextureEnabled ? TextureFor(ctx) : 0;
    if (tex) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, tex);
        const GLint mode = Mode == TextureMode::Decal ? GL_DECAL
                         : Mode == TextureMode::Replace ? GL_REPLACE : GL_MODULATE;
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void Material::Unapply(RenderContext &ctx)
{
    if (ctx.RenderMode == RenderContext::Select)
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
}

// ------------------------------------------------------ material library

LibMaterial *MaterialLibrary::Add(const QString &name)
{
    if (LibMaterial *m = Find(name); m && !name.isEmpty())
        return m;
    auto m = std::make_unique<LibMaterial>();
    m->Name = name;
    m->Owner = this;
    m_items.push_back(std::move(m));
    return m_items.back().get();
}

LibMaterial *MaterialLibrary::AddTextureMaterial(const QString &name, const QString &fileName)
{
    auto owned = std::make_unique<LibMaterial>();
    LibMaterial *m = owned.get();
    m->Name = name;
    m->Owner = this;
    m_items.push_back(std::move(owned));
    const QString path = QFileInfo(fileName).isAbsolute() ? fileName : FindIgnoringCase(TexturePath, fileName);
    if (!path.isEmpty())
        m->SetTextureFile(path);
    m->TextureEnabled = true;
    m->Mode = TextureMode::Decal;
    return m;
}

LibMaterial *MaterialLibrary::Find(const QString &name) const
{
    for (const auto &m : m_items)
        if (m->Name.compare(name, Qt::CaseInsensitive) == 0)
            return m.get();
    return nullptr;
}

int MaterialLibrary::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

LibMaterial *MaterialLibrary::At(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

void MaterialLibrary::Clear()
{
    m_items.clear();
}

void MaterialLibrary::PrepareTextures() const
{
    for (const auto &m : m_items)
        m->PrepareTexture();
}

} // namespace kscene
