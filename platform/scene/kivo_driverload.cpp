#include "platform/scene/kivo_driverload.h"
#include "platform/system/kivo_pool.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QThreadPool>

#include <cstring>

#include <GL/glx.h>
#include <X11/Xlib.h>

// Starts the global pool's threads that are not started yet, so that the
// work given to the pool while the driver loads finds them: each waits
// until all are started, so that none is reused for the next. tryStart
// never queues, so no task waits for one that has no thread.
static void StartPoolThreads()
{
    const QThreadPool *pool = QThreadPool::globalInstance();
    auto go = std::make_shared<std::promise<void>>();
    const std::shared_future<void> started = go->get_future().share();
    for (int i = pool->activeThreadCount(); i < pool->maxThreadCount(); ++i)
        if (!TryStartOnPool([started] { started.wait(); }))
            break;
    go->set_value();
}

// The application's X display; null on other platforms.
static Display *AppDisplay()
{
    auto *app = qGuiApp;
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

std::future<void> BeginGLDriverLoad()
{
    Display *display = AppDisplay();
    if (!display)
        return {};
    // Asking whether accessibility is on starts its bridge, and the bridge's
    // thread, now rather than at the first show, when that would wait for
    // the driver.
    QAccessible::isActive();
    StartPoolThreads();
    // The GLX client sets the display up once, under its own lock: the
    // first thread to ask does it, another that asks meanwhile waits. Xlib
    // locks each display for threads by itself (libX11 1.8 and later), and
    // GLX speaks to the server through the display's XCB connection, which
    // is safe to share between threads.
    return RunOnOwnThread([display] {
        const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, None};
        int count = 0;
        if (GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count))
            XFree(configs);
    });
}

bool GLXMakesPbuffers()
{
    Display *display = AppDisplay();
    const char *vendor = display ? glXGetClientString(display, GLX_VENDOR) : nullptr;
    return vendor && std::strcmp(vendor, "ATI") != 0 && std::strcmp(vendor, "Chromium") != 0;
}
