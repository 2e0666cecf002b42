// The robot model and the shell it wears.

#include "uKVMain.h"

#include "uFileUtils.h"
#include "uKVShell.h"
#include "designers/uKVRobotDress.h"

#include <QAction>
#include <QFileInfo>

#include "scene/kivo_scene.h"

bool TKivoFrm::IsButtonMesh(int index)
{
    return IsRobotButtonMesh(index);
}

void TKivoFrm::LoadRobotModel()
{
    KivoLib->TexturePath = FindShippedFile(ProgramFolder, QStringLiteral("kvtexture")) + QLatin1Char('/');
    KivoFF->SetMaterialLibrary(KivoLib);
    const QString model = FindShippedFile(ProgramFolder, QStringLiteral("3ds/Kivo.3ds"));
    if (QFileInfo(model).isFile())
        KivoFF->LoadFromFile(model);
    KivoFF->BuildOctree(3);
    SetRobotShine(*KivoLib);
}

void TKivoFrm::ApplyColorScheme(const TKVColorScheme &scheme)
{
    MouseMode = -1;
    ApplySchemeToRobot(*KivoLib, *KivoFF, scheme);
    DefaultShell = false;
    KivoReset->setEnabled(true);
    SetModified();
}

void TKivoFrm::ResetRobotColours()
{
    MouseMode = -1;
    ResetRobotLook(*KivoLib, *KivoFF);
    DefaultShell = true;
    SetModified();
    KivoReset->setEnabled(false);
}

void TKivoFrm::KivoResetClick()
{
    ResetRobotColours();
}
