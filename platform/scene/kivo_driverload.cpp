#include "kivo_driverload.h"

#include <QGuiApplication>

#include <GL/glx.h>
#include <X11/Xlib.h>

std::future<void> BeginGLDriverLoad()
{
    auto *app = qGuiApp;
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    // The GLX client sets the display up once, under its own lock: the
    // first thread to ask does it, another that asks meanwhile waits. Xlib
    // locks each display for threads by itself (libX11 1.8 and later), and
    // GLX speaks to the server through the display's XCB connection, which
    // is safe to share between threads.
    return std::async(std::launch::async, [display] {
        const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, None};
        int count = 0;
        if (GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count))
            XFree(configs);
    });
}
