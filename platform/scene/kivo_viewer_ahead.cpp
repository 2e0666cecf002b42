// The viewer's context made ahead: on a helper thread while the program
// goes on building its windows, taken at the context's first use.

#include "platform/scene/kivo_viewer.h"
#include "platform/scene/kivo_driverload.h"
#include "platform/scene/kivo_firstdraws.h"
#include "platform/system/kivo_pool.h"

#include <mutex>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <cstdlib>
#include <future>
#include <memory>

namespace kscene {

// Whether this process may use GL on threads other than the GUI thread, as
// far as that is known before a context is made: on xcb, unless turned off.
// MayFinishAside adds the renderer's part of Qt's rule.
bool SceneViewer::MayShareGLBetweenThreads()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !std::getenv("KIVO_GL_ONE_THREAD");
}

std::recursive_mutex &SceneViewer::ContextTurns()
{
    static std::recursive_mutex turns;
    return turns;
}

void SceneViewer::CreateSurfaceOffThread(QOffscreenSurface *surface)
{
    static std::mutex turns;
    const std::lock_guard lock(turns);
    surface->create();
}

void SceneViewer::MakeContextAhead()
{
    if (m_context || m_making.valid() || !MayShareGLBetweenThreads())
        return;
    // The surface is made here, on the GUI thread, and its native part on
    // the helper, which waits there for the driver while it loads.
    if (!m_offscreen) {
        m_offscreen = std::make_unique<QOffscreenSurface>();
        m_offscreen->setFormat(DefaultFormat(0));
    }
    QThread *home = thread();
    QOffscreenSurface *surface = m_offscreen.get();
    const int samples = m_samples;
    // On a thread of the pool kept for it: the pool's threads are started
    // before the driver loads (kivo_driverload.h), and a thread that starts
    // while it loads would wait for it.
    // The driver's programs for the first frame are made beside it.
    if (samples > 1)
        m_firstDraws = FirstDrawsAhead::Take(samples);
    auto made = std::make_shared<std::promise<void>>();
    m_making = made->get_future();
    StartOnReservedThread([this, home, surface, samples, made] {
        MakeContextOnThisThread(home, surface, samples);
        made->set_value();
    });
}

void SceneViewer::MakeContextOnThisThread(QThread *home, QOffscreenSurface *surface, int samples)
{
    if (!GLXMakesPbuffers())
        return;
    CreateSurfaceOffThread(surface);
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(DefaultFormat(0));
    {
        const std::lock_guard turn(ContextTurns());
        if (!surface->isValid() || !context->create() || !context->makeCurrent(surface)) {
            context.reset();
            return; // the first use makes one itself, and fails the same way
        }
        context->functions();
    }
    CacheStrings(context.get());
    if (samples > 1 && m_multisampled.Prepare(context.get(), samples) && m_firstDraws)
        m_firstDraws->DrawOnViewerContext(context.get(), m_multisampled);
    context->doneCurrent();
    // Everything made here goes to the viewer's thread.
    m_multisampled.MoveToThread(home);
    context->shareGroup()->moveToThread(home);
    context->moveToThread(home);
    m_madeAhead = std::move(context);
}

void SceneViewer::TakeContextMadeAhead()
{
    if (!m_making.valid())
        return;
    m_making.get();
    m_firstDraws.reset();
    // No context is made while one is made ahead.
    if (m_madeAhead) {
        m_context = std::move(m_madeAhead);
        m_contextMadeAhead = true;
    }
}

} // namespace kscene
