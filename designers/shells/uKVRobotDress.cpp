/*
 * Dresses the robot model in a colour scheme: each of three named materials takes either the
 * scheme's picture or a flat colour, and the button mesh objects are shown or hidden.
 * ResetRobotLook sends a default-constructed scheme down the same path.
 */
#include "designers/shells/uKVRobotDress.h"

#include "platform/base/kivo_bitmap.h"
#include "platform/scene/kivo_scene.h"

namespace {
// A shell's colour as a material colour; system colours are taken as the
// colours they stand for.
QVector4D Colour(TColor shell)
{
    // ColorToRGB comes first, so a system colour becomes real RGB before its channels are read;
    // each channel is scaled from 0–255 to 0–1, e.g. 255 gives 1.0, and alpha is always 1.
    const TColor c = ColorToRGB(shell);
    return QVector4D(ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f, 1.0f);
}

void SetColours(kscene::LibMaterial *m, const QVector4D &c)
{
    m->Diffuse = c;
    m->Ambient = c;
}

void SetPart(kscene::LibMaterial *m, bool textured, const QImage *texture, TColor colour)
{
    // A null material is skipped, and that part keeps whatever it had.
    if (!m)
        return;
    // A part flagged textured but with no picture, or with a null one, falls back to its flat
    // colour.
    if (textured && texture && !texture->isNull()) {
        m->SetTextureImage(*texture);
        SetColours(m, QVector4D(0.9f, 0.9f, 0.9f, 1));
        m->TextureEnabled = true;
        m->Mode = kscene::TextureMode::Modulate;
    } else {
        SetColours(m, Colour(colour));
        m->TextureEnabled = false;
    }
}
} // namespace

bool IsRobotButtonMesh(int index)
{
    return (index >= 6 && index <= 12) || (index >= 18 && index <= 21);
}

void ShowRobotButtons(kscene::FreeFormMesh &mesh, bool visible)
{
    mesh.BeginUpdate();
    for (int i = 0; i < mesh.MeshObjectCount(); ++i)
        if (IsRobotButtonMesh(i))
            mesh.MeshObjects[size_t(i)]->Visible = visible;
    mesh.EndUpdate();
    mesh.StructureChanged();
}

void ApplySchemeToRobot(kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh, const TKVColorScheme &scheme)
{
    SetPart(lib.Find(QStringLiteral("yellow1")), scheme.BodyTextured, scheme.Texture.get(), scheme.Body);
    SetPart(lib.Find(QStringLiteral("black1")), scheme.StripesTextured, scheme.Texture.get(), scheme.Stripe);
    // The head never takes the picture, whatever the scheme's flags say.
    SetPart(lib.Find(QStringLiteral("yellow")), false, nullptr, scheme.Head);
    ShowRobotButtons(mesh, scheme.ButtonsVisible);
}

void ResetRobotLook(kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh)
{
    ApplySchemeToRobot(lib, mesh, TKVColorScheme());
}
