// The robot model and the shell it wears.

#include "uKVMain.h"

#include "bitmap/kivo_bitmap.h"
#include "uFileUtils.h"
#include "uKVShell.h"

#include <QAction>
#include <QFileInfo>

#if __has_include("scene/kivo_scene.h")
#include "scene/kivo_scene.h"
#define KIVO_HAVE_SCENE 1
#endif

bool TKivoFrm::IsButtonMesh(int index)
{
    return (index >= 6 && index <= 12) || (index >= 18 && index <= 21);
}

void TKivoFrm::LoadRobotModel()
{
#ifdef KIVO_HAVE_SCENE
    KivoLib->TexturePath = FindShippedFile(ProgramFolder, QStringLiteral("kvtexture")) + QLatin1Char('/');
    KivoFF->SetMaterialLibrary(KivoLib);
    const QString model = FindShippedFile(ProgramFolder, QStringLiteral("3ds/Kivo.3ds"));
    if (QFileInfo(model).isFile())
        KivoFF->LoadFromFile(model);
    KivoFF->BuildOctree(3);
    for (int i = 0; i < KivoLib->Count(); ++i) {
        kscene::LibMaterial *m = KivoLib->At(i);
        m->Shininess = 20;
        m->Specular = QVector4D(0.5f, 0.5f, 0.5f, 1);
    }
#endif
}

namespace {
#ifdef KIVO_HAVE_SCENE
// A shell's colour as a material colour; system colours are taken as the
// colours they stand for.
QVector4D Colour(TColor shell)
{
    const TColor c = ColorToRGB(shell);
    return QVector4D(ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f, 1.0f);
}

void SetColours(kscene::LibMaterial *m, const QVector4D &c)
{
    if (!m)
        return;
    m->Diffuse = c;
    m->Ambient = c;
}

void SetPart(kscene::LibMaterial *m, bool textured, const QImage *texture, TColor colour)
{
    if (!m)
        return;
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

void ShowButtons(kscene::FreeFormMesh *mesh, bool visible)
{
    mesh->BeginUpdate();
    for (int i = 0; i < mesh->MeshObjectCount(); ++i)
        if (TKivoFrm::IsButtonMesh(i))
            mesh->MeshObjects[size_t(i)]->Visible = visible;
    mesh->EndUpdate();
    mesh->StructureChanged();
}
#endif
} // namespace

void TKivoFrm::ApplyColorScheme(const TKVColorScheme &scheme)
{
    MouseMode = -1;
#ifdef KIVO_HAVE_SCENE
    SetPart(KivoLib->Find(QStringLiteral("yellow1")), scheme.BodyTextured, scheme.Texture.get(), scheme.Body);
    SetPart(KivoLib->Find(QStringLiteral("black1")), scheme.StripesTextured, scheme.Texture.get(), scheme.Stripe);
    SetPart(KivoLib->Find(QStringLiteral("yellow")), false, nullptr, scheme.Head);
    ShowButtons(KivoFF, scheme.ButtonsVisible);
#else
    Q_UNUSED(scheme);
#endif
    DefaultShell = false;
    KivoReset->setEnabled(true);
    SetModified();
}

void TKivoFrm::ResetRobotColours()
{
    MouseMode = -1;
#ifdef KIVO_HAVE_SCENE
    const QVector4D yellow = Colour(KivoYellow);
    for (const char *name : {"yellow1", "yellow", "black1"}) {
        kscene::LibMaterial *m = KivoLib->Find(QLatin1String(name));
        if (!m)
            continue;
        SetColours(m, QLatin1String(name) == QLatin1String("black1") ? QVector4D(0, 0, 0, 1) : yellow);
        m->TextureEnabled = false;
    }
    ShowButtons(KivoFF, true);
#endif
    DefaultShell = true;
    SetModified();
    KivoReset->setEnabled(false);
}

void TKivoFrm::KivoResetClick()
{
    ResetRobotColours();
}
