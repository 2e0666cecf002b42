#pragma once
// The shipped robot model, read into a scene mesh: the same robot on the
// board of both programs and in the shell designer's preview.

#include <QString>

namespace kscene {
class FreeFormMesh;
class MaterialLibrary;
}

// Reads "3ds/Kivo.3ds" of the program folder (found ignoring case) into mesh,
// its textures taken from "kvtexture", and gives every material of lib the
// robot's shine (shininess 20, the given specular grey). A missing model
// leaves the mesh empty.
void LoadShippedRobot(const QString &programFolder, kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh,
                      float specular);
