#pragma once
// The shipped robot model, read into a scene mesh: the same robot on the
// board of both programs and in the shell designer's preview.

#include <QString>

#include <memory>
#include <future>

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

// The shipped robot read on the thread pool from the moment a window begins,
// while the window makes its controls. Take() waits for the read and gives
// lib and mesh what LoadShippedRobot(programFolder, lib, mesh, specular)
// gives them; an exception of the read is thrown there.
class TShippedRobotRead {
public:
    explicit TShippedRobotRead(const QString &programFolder);
    ~TShippedRobotRead();
    TShippedRobotRead(const TShippedRobotRead &) = delete;
    TShippedRobotRead &operator=(const TShippedRobotRead &) = delete;

    void Take(kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh, float specular);
    const QString &ProgramFolder() const { return m_programFolder; }

private:
    void Join();

    QString m_programFolder;
    std::unique_ptr<kscene::MaterialLibrary> m_lib;
    std::unique_ptr<kscene::FreeFormMesh> m_mesh;
    std::future<void> m_done;
};
