#pragma once
// What the shell designer reads from the program folder as it is made: the
// robot model with its materials and textures, and the thumbnails of the
// built-in pictures. Both are read on helper threads, started when the
// window is begun, while the window's controls are made on the GUI thread;
// Finish() waits for them (helping with what is left). A further piece of
// work that needs no window may run beside them.

#include "platform/system/kivo_pool.h"
#include <QImage>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kscene {
class FreeFormMesh;
class MaterialLibrary;
} // namespace kscene
class TShippedRobotRead;

class TDesignerLoad {
public:
    // A built-in picture: its file and its 64 x 64 thumbnail (null when the
    // file cannot be read).
    struct TPicture {
        QString Path;
        QImage Thumbnail;
    };

    explicit TDesignerLoad(const QString &programFolder, std::function<void()> alongside = {});
    ~TDesignerLoad();
    TDesignerLoad(const TDesignerLoad &) = delete;
    TDesignerLoad &operator=(const TDesignerLoad &) = delete;

    // Waits until everything is read; an exception thrown by the work is
    // thrown here.
    void Finish();
    // The robot goes into lib and mesh as LoadShippedRobot(programFolder,
    // lib, mesh, 0.5) would put it there.
    void TakeRobot(kscene::MaterialLibrary &lib, kscene::FreeFormMesh &mesh);
    // The built-in pictures in name order (ignoring case), after Finish.
    const std::vector<TPicture> &Pictures() const { return m_pictures; }

    // The thumbnail of a picture file as the picture grids show it.
    static QImage Thumbnail(const QString &path);

private:
    void Work();
    void RunTask(int task);
    void Join();

    QString m_programFolder;
    std::function<void()> m_alongside;
    std::unique_ptr<TShippedRobotRead> m_robot;
    std::vector<TPicture> m_pictures;
    std::atomic<int> m_next{0};
    std::vector<TOwnThread> m_threads;
    bool m_joined = false;
    std::mutex m_errorLock;
    std::exception_ptr m_error;
};
