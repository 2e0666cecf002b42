#pragma once
// Materials, their textures and the material library (kivo_materials.cpp).


#include <QImage>
#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLContext;

namespace kscene {

class Scene;
class Node;
class MaterialLibrary;
struct RenderContext;

// The part rect of image, sharing image's pixels instead of copying them
// (the pixels stay alive while the part does; changing the part copies it
// first). The same as image.copy(rect), which it falls back to when rect
// leaves the image or the format has fewer than 8 bits or a colour table.
QImage SharedImageRegion(const QImage &image, const QRect &rect);

enum class TextureMode { Decal, Modulate, Replace };
enum class BlendingMode { Opaque, Transparency, Additive };
// How the texture's alpha is made: from the image, or alpha 0 exactly where
// the pixel is pure black (super-black transparent), or opaque everywhere.
enum class ImageAlpha { FromImage, SuperBlackTransparent, Opaque };
enum class MinFilter { Nearest, Linear, NearestMipmapNearest, LinearMipmapNearest,
                       NearestMipmapLinear, LinearMipmapLinear };

class Material {
public:
    Material();
    Material(const Material &other);
    Material &operator=(const Material &other);
    virtual ~Material();

    // Front face colours (red, green, blue, alpha, each 0..1).
    QVector4D Ambient{0.2f, 0.2f, 0.2f, 1.0f};
    QVector4D Diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    QVector4D Specular{0.0f, 0.0f, 0.0f, 1.0f};
    QVector4D Emission{0.0f, 0.0f, 0.0f, 1.0f};
    float Shininess = 0.0f;
    // The shininess a material without a specular colour is drawn with
    // (its highlight is nothing at any shininess).
    static constexpr float DullShininess = 20.0f;

    BlendingMode Blending = BlendingMode::Opaque;
    bool TextureEnabled = false;
    TextureMode Mode = TextureMode::Decal;
    MinFilter Minification = MinFilter::LinearMipmapLinear;
    ImageAlpha Alpha = ImageAlpha::FromImage;

    // The texture picture (converted to ARGB32 on upload). Setting it, or
    // NotifyImageChanged after editing the picture in place, makes the next
    // frame upload it again.
    void SetTextureImage(const QImage &image);
    const QImage &TextureImage() const { DecodePendingFile(); return m_image; }
    // Levels made ahead from the picture are dropped: what is edited here
    // is what the next upload takes.
    QImage &TextureImageForEdit()
    {
        DecodePendingFile();
        m_prepared.reset();
        return m_image;
    }
    void NotifyImageChanged();
    bool HasTextureImage() const { DecodePendingFile(); return !m_image.isNull(); }
    // Loads the picture file; False (and the image unchanged) when it cannot be read.
    bool LoadTextureImage(const QString &fileName);
    // The same, put off until the picture is first needed: drawn, or asked
    // for by the calls above. A file that cannot be read then leaves the
    // image as it was.
    void SetTextureFile(const QString &fileName);
    // Whether a picture file is still waiting to be decoded.
    bool TexturePending() const { return !m_pendingFile.isEmpty(); }

    // Applies the material to the current context (front face).
    void Apply(RenderContext &ctx) const;
    static void Unapply(RenderContext &ctx);

    // Used by the renderer: the texture id for the current context, uploaded
    // when the picture, the filter or the alpha mode changed.
    unsigned TextureFor(RenderContext &ctx) const;
    // Starts making the texture's levels from the current picture, filter
    // and alpha mode on a helper thread, for the next upload to take. The
    // upload makes them itself when the picture, the filter or the alpha
    // mode changed since (or the picture is larger than the context takes).
    void PrepareTexture() const;

private:
    struct PreparedTexture;
    void DecodePendingFile() const;
    mutable QImage m_image;
    mutable QString m_pendingFile;
    mutable int m_imageVersion = 1;
    mutable unsigned m_texId = 0;
    mutable quint64 m_texContext = 0;
    mutable int m_uploadedVersion = 0;
    mutable MinFilter m_uploadedFilter = MinFilter::Nearest;
    mutable ImageAlpha m_uploadedAlpha = ImageAlpha::FromImage;
    mutable std::shared_ptr<PreparedTexture> m_prepared;
};

class LibMaterial : public Material {
public:
    QString Name;
    MaterialLibrary *Owner = nullptr;
};

class MaterialLibrary {
public:
    MaterialLibrary() = default;
    MaterialLibrary(const MaterialLibrary &) = delete;
    MaterialLibrary &operator=(const MaterialLibrary &) = delete;

    // Folder that relative texture file names are taken from ("" = none).
    QString TexturePath;

    // A new material named name, appended; an existing one of that name is
    // returned unchanged.
    LibMaterial *Add(const QString &name);
    // A new material with the picture file (relative names are looked up
    // under TexturePath, ignoring case), texture enabled, texture mode decal.
    // A picture that cannot be read leaves the material without image.
    LibMaterial *AddTextureMaterial(const QString &name, const QString &fileName);
    // Lookup by name, ignoring case; nullptr when none.
    LibMaterial *Find(const QString &name) const;
    int IndexOf(const QString &name) const;
    int Count() const { return int(m_items.size()); }
    LibMaterial *At(int index) const;
    void Clear();
    // Material::PrepareTexture for every material with a picture.
    void PrepareTextures() const;

private:
    std::vector<std::unique_ptr<LibMaterial>> m_items;
};

} // namespace kscene
