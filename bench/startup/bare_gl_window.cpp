// The peer of the start-up benchmark: the barest Qt program that puts an
// OpenGL picture on screen, a top-level OpenGL widget of 1024 x 768 (or the
// width and height given as its arguments) that clears itself. It reports
// its first frame through the same hook as the programs.

#include "platform/ui/kivo_firstframe.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

namespace {

class TBareGL : public QOpenGLWidget {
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
    QApplication app(argc, argv);
    TBareGL window;
    const int w = argc >= 3 ? QByteArray(argv[1]).toInt() : 0, h = argc >= 3 ? QByteArray(argv[2]).toInt() : 0;
    window.resize(w > 0 ? w : 1024, h > 0 ? h : 768);
    ReportFirstFrame(&window);
    window.show();
    return app.exec();
}
