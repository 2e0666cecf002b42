// A second peer of the start-up benchmark: the barest Qt program that puts
// an OpenGL picture on screen without widgets, a top-level QOpenGLWindow of
// 1024 x 768 (or the width and height given as its arguments) that clears
// itself. It reports its first frame (its first swap) in the hook's format.

#include "platform/ui/kivo_firstframe.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>

namespace {

class TBareGLWindow : public QOpenGLWindow {
protected:
    void paintGL() override
    {
        QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
        f->glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TBareGLWindow window;
    const int w = argc >= 3 ? QByteArray(argv[1]).toInt() : 0, h = argc >= 3 ? QByteArray(argv[2]).toInt() : 0;
    window.resize(w > 0 ? w : 1024, h > 0 ? h : 768);
    const QString file = qEnvironmentVariable("KIVO_FIRST_FRAME_FILE");
    bool reported = false;
    QObject::connect(&window, &QOpenGLWindow::frameSwapped, &window, [&] {
        if (reported || file.isEmpty())
            return;
        reported = true;
        AppendFirstFrameLine(file);
    });
    window.show();
    return app.exec();
}
