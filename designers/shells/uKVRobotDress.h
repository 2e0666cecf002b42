#pragma once
// Dressing the robot's meshes in a shell: the one routine that both the
// simulator's robot and the shell designer's preview use. The model's
// materials "yellow1" (body), "black1" (stripes) and "yellow" (head) take the
// scheme's colours or its picture; mesh objects 6 to 12 and 18 to 21 are the
// buttons.

#include "designers/shells/kvDesignerObj.h"

namespace kscene {
class FreeFormMesh;
class LibMaterial;
class MaterialLibrary;
} // namespace kscene

// The mesh objects that are the robot's buttons.
bool IsRobotButtonMesh(int index);
// Shows or hides the buttons within one update of the mesh.
void ShowRobotButtons(kscene::FreeFormMesh &mesh, bool visible);
// Lays the scheme on the robot: a textured part shows the picture tinted by
// (0.9, 0.9, 0.9), modulated; every other part its colour, untextured.
void ApplySchemeToRobot(kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh, const TKVColorScheme &scheme);
// The default look: body and head yellow, stripes black, no pictures,
// buttons shown.
void ResetRobotLook(kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh);
