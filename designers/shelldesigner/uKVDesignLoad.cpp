/*
 * Lists the shipped PNG pictures, then shares their thumbnails and one extra piece of work among
 * helper threads and the GUI thread through a single atomic task counter. Task 0 runs the optional
 * alongside work, and task i from 1 up makes the thumbnail of picture i − 1. Each thread, the GUI
 * thread included once it reaches Join, keeps drawing the next index until the count is passed, so
 * each task runs once whichever thread takes it. The first exception is kept and rethrown by
 * Finish, and TakeRobot calls Finish before it hands the robot over.
 */
#include "designers/shelldesigner/uKVDesignLoad.h"

#include "common/board/uRobotModel.h"

#include "common/model/uFileUtils.h"
#include "platform/base/kivo_resample.h"
#include "platform/scene/kivo_scene.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace kscene;

TDesignerLoad::TDesignerLoad(const QString &programFolder, std::function<void()> alongside)
    : m_programFolder(programFolder), m_alongside(std::move(alongside)),
      m_robot(std::make_unique<TShippedRobotRead>(programFolder))
{
    const QString folder = FindShippedFile(programFolder, QStringLiteral("kvtexture")) + QLatin1Char('/');
    QStringList names;
    ListFiles(folder, QStringLiteral("*.png"), names);
    names.sort(Qt::CaseInsensitive);
    // The vector is sized before any thread starts, so it never reallocates while the workers
    // write into its elements.
    m_pictures.resize(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        m_pictures[size_t(i)].Path = folder + BareFileName(names[i]);
    // The robot is read on a thread of its own; task 0 is the work beside
    // it and the pictures follow. The GUI thread takes what is left when it
    // comes to wait.
    const int tasks = 1 + int(m_pictures.size());
    // For example, with 8 hardware threads the clamp gives 4, and 10 pictures make 11 tasks, so
    // there are min(11, 4) − 1 = 3 helpers. With no pictures the count is 0, but the loop below
    // still starts one thread.
    const int helpers = std::min(tasks, int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u))) - 1;
    for (int t = 0; t < std::max(helpers, 1); ++t)
        m_threads.push_back(StartOwnThread([this] { Work(); }));
}

TDesignerLoad::~TDesignerLoad()
{
    // The destructor waits for the helpers before the members they use are destroyed. A stored
    // error is not rethrown here; only Finish does that.
    Join();
}

QImage TDesignerLoad::Thumbnail(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    const QImage thumb = LoadPictureScaled(path, QSize(64, 64));
    return thumb.isNull() ? QImage() : LanczosResample(thumb, 64, 64);
}

void TDesignerLoad::RunTask(int task)
{
    if (task == 0) {
        if (m_alongside)
            m_alongside();
        return;
    }
    // Each task writes only its own element, so the pictures need no lock.
    TPicture &p = m_pictures[size_t(task - 1)];
    p.Thumbnail = Thumbnail(p.Path);
}

void TDesignerLoad::Work()
{
    const int tasks = 1 + int(m_pictures.size());
    // The fetch-and-increment hands each index to exactly one thread, and a thread stops when it
    // draws an index at or past the count.
    for (int t = m_next++; t < tasks; t = m_next++) {
        try {
            RunTask(t);
        } catch (...) {
            // Given to the GUI thread when it waits.
            std::lock_guard<std::mutex> lock(m_errorLock);
            // Only the first failure is kept; the other tasks go on running.
            if (!m_error)
                m_error = std::current_exception();
        }
    }
}

void TDesignerLoad::Join()
{
    if (m_joined)
        return;
    // The calling thread takes the tasks that are left instead of only blocking, and m_joined
    // makes later calls return at once.
    Work();
    m_threads.clear(); // joins them
    m_joined = true;
}

void TDesignerLoad::Finish()
{
    Join();
    // Exchanging the error clears it, so a second Finish, for example the one inside TakeRobot,
    // does not throw the same error again.
    if (std::exception_ptr e = std::exchange(m_error, nullptr))
        std::rethrow_exception(e);
}

void TDesignerLoad::TakeRobot(MaterialLibrary &lib, FreeFormMesh &mesh)
{
    Finish();
    m_robot->Take(lib, mesh, 0.5f);
}
