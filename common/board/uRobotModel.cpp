#include "common/board/uRobotModel.h"

#include "common/model/uFileUtils.h"

#include "platform/scene/kivo_scene.h"
#include "platform/system/kivo_pool.h"

#include <QDateTime>
#include <QFileInfo>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The model as read from its file, before any robot was dressed: the board
// and the shell designer show the same file, which is read once a run.
struct TRobotModel {
    QString File, TexturePath;
    qint64 Size = -1;
    QDateTime Modified;
    std::vector<kscene::FreeFormMesh::MeshObject> Objects;
    std::vector<std::pair<QString, kscene::Material>> Materials;
};

std::mutex g_modelLock;
std::unique_ptr<TRobotModel> g_model;

bool Same(const TRobotModel &m, const QString &file, const QFileInfo &info, const QString &texturePath)
{
    return m.File == file && m.Size == info.size() && m.Modified == info.lastModified() &&
           m.TexturePath == texturePath;
}

// A copy of a mesh object with no buffers of any context.
kscene::FreeFormMesh::MeshObject Copy(const kscene::FreeFormMesh::MeshObject &from)
{
    kscene::FreeFormMesh::MeshObject to = from;
    for (kscene::FreeFormMesh::FaceGroup &g : to.Groups) {
        g.VertexBuffer = g.IndexBuffer = 0;
        g.BufferContext = 0;
        g.BuffersValid = false;
    }
    return to;
}

// Reads the model into an empty library and mesh, from the copy kept of an
// earlier read when the file is unchanged; keeps a copy of a new read.
void ReadModel(const QString &file, kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh)
{
    const QFileInfo info(file);
    std::lock_guard<std::mutex> lock(g_modelLock);
    if (g_model && Same(*g_model, file, info, lib.TexturePath)) {
        for (const auto &[name, material] : g_model->Materials)
            static_cast<kscene::Material &>(*lib.Add(name)) = material;
        mesh.Clear();
        for (const auto &mo : g_model->Objects)
            mesh.MeshObjects.push_back(std::make_unique<kscene::FreeFormMesh::MeshObject>(Copy(mo)));
        mesh.StructureChanged();
        return;
    }
    if (!mesh.LoadFromFile(file))
        return;
    auto model = std::make_unique<TRobotModel>();
    model->File = file;
    model->TexturePath = lib.TexturePath;
    model->Size = info.size();
    model->Modified = info.lastModified();
    for (int i = 0; i < lib.Count(); ++i)
        model->Materials.emplace_back(lib.At(i)->Name, *lib.At(i));
    for (const auto &mo : mesh.MeshObjects)
        model->Objects.push_back(Copy(*mo));
    g_model = std::move(model);
}

// The robot's shine on every material of lib.
void GiveShine(kscene::MaterialLibrary &lib, float specular)
{
    for (int i = 0; i < lib.Count(); ++i) {
        kscene::LibMaterial *m = lib.At(i);
        m->Shininess = 20;
        m->Specular = QVector4D(specular, specular, specular, 1);
    }
}

QString TextureFolder(const QString &programFolder)
{
    return FindShippedFile(programFolder, QStringLiteral("kvtexture")) + QLatin1Char('/');
}

} // namespace

void LoadShippedRobot(const QString &programFolder, kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh,
                      float specular)
{
    lib.TexturePath = TextureFolder(programFolder);
    mesh.SetMaterialLibrary(&lib);
    const QString model = FindShippedFile(programFolder, QStringLiteral("3ds/Kivo.3ds"));
    if (QFileInfo(model).isFile()) {
        // The kept copy holds the file's materials alone: a library that
        // has materials already reads the file itself.
        if (lib.Count() == 0 && mesh.MeshObjectCount() == 0)
            ReadModel(model, lib, mesh);
        else
            mesh.LoadFromFile(model);
    }
    GiveShine(lib, specular);
}

TShippedRobotRead::TShippedRobotRead(const QString &programFolder)
    : m_programFolder(programFolder), m_lib(std::make_unique<kscene::MaterialLibrary>()),
      m_mesh(std::make_unique<kscene::FreeFormMesh>())
{
    // A library and a mesh of its own, in no scene: nothing here reaches a
    // window from the pool's thread.
    m_done = RunOnPool([this] { LoadShippedRobot(m_programFolder, *m_lib, *m_mesh, 0.5f); });
}

TShippedRobotRead::~TShippedRobotRead()
{
    Join();
}

void TShippedRobotRead::Join()
{
    if (m_done.valid())
        m_done.wait();
}

void TShippedRobotRead::Take(kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh, float specular)
{
    // The read's exception, if any, is thrown here.
    if (m_done.valid())
        m_done.get();
    // What was read goes to an empty library and mesh as the kept copy of
    // the model would; anything else reads as it always did.
    if (lib.Count() != 0 || mesh.MeshObjectCount() != 0 || m_mesh->MeshObjects.empty()) {
        LoadShippedRobot(m_programFolder, lib, mesh, specular);
        return;
    }
    lib.TexturePath = m_lib->TexturePath;
    mesh.SetMaterialLibrary(&lib);
    for (int i = 0; i < m_lib->Count(); ++i)
        static_cast<kscene::Material &>(*lib.Add(m_lib->At(i)->Name)) = *m_lib->At(i);
    mesh.Clear();
    mesh.MeshObjects = std::move(m_mesh->MeshObjects);
    m_mesh->MeshObjects.clear();
    mesh.StructureChanged();
    GiveShine(lib, specular);
}
