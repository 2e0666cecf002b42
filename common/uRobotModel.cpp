/*
 * Points the material library at the shipped texture folder and attaches it to the mesh, then
 * loads the robot model only when that file exists, and finally gives every material in the
 * library the same shininess and specular grey.
 */
#include "uRobotModel.h"

#include "uFileUtils.h"

#include "scene/kivo_scene.h"

#include <QFileInfo>

void LoadShippedRobot(const QString &programFolder, kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh,
                      float specular)
{
    lib.TexturePath = FindShippedFile(programFolder, QStringLiteral("kvtexture")) + QLatin1Char('/');
    mesh.SetMaterialLibrary(&lib);
    const QString model = FindShippedFile(programFolder, QStringLiteral("3ds/Kivo.3ds"));
    if (QFileInfo(model).isFile())
        mesh.LoadFromFile(model);
    for (int i = 0; i < lib.Count(); ++i) {
        kscene::LibMaterial *m = lib.At(i);
        m->Shininess = 20;
        m->Specular = QVector4D(specular, specular, specular, 1);
    }
}
