// The robot model and the shell it wears.

#include "simulator/uKVMain.h"

#include "platform/base/kivo_bitmap.h"
#include "common/model/uFileUtils.h"
#include "simulator/uKVShell.h"
#include "designers/shells/uKVRobotDress.h"

#include <QAction>
#include <QFileInfo>

#include "platform/scene/kivo_scene.h"

// Answers from the robot model alone by passing the index straight to IsRobotButtonMesh.
bool TKivoFrm::IsButtonMesh(int index)
{
    return IsRobotButtonMesh(index);
}

void TKivoFrm::LoadRobotModel()
{
    LoadBoardRobot(ProgramFolder, 0.5f);
}

// Leaving any mouse mode first, recolours the robot with the scheme, then marks the shell as not
// the default and enables Reset so the change can be undone.
void TKivoFrm::ApplyColorScheme(const TKVColorScheme &scheme)
{
    MouseMode = -1;
    ApplySchemeToRobot(*KivoLib, *KivoFF, scheme);
    DefaultShell = false;
    KivoReset->setEnabled(true);
    SetModified();
}

// Restores the robot's default look; Reset is disabled because there is then nothing to undo.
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
