// The first frame of a window that shows a scene viewer: its widgets are
// raster widgets flushed to their X window, the 3D view is a GL window of
// its own swapped apart from them, so the frame is on screen when both have
// happened.

#include "platform/ui/kivo_firstframe.h"

#include "platform/scene/kivo_viewer.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

class TFirstFrameWatch : public QObject {
public:
    TFirstFrameWatch(kscene::SceneViewer *viewer, std::function<void()> done)
        : QObject(viewer), m_top(viewer->window()), m_done(std::move(done))
    {
        // What is already on screen counts: a shown top-level window paints
        // and flushes its widgets as it is exposed, and the viewer's window
        // swaps its first frame as it is exposed.
        const QWindow *top = m_top->windowHandle();
        m_flushed = top && top->isExposed();
        m_swapped = viewer->FramesDrawn() > 0 && viewer->GLWindow()->isExposed();
        if (!m_flushed) {
            m_top->installEventFilter(this);
            m_gl = viewer->GLWindow();
            m_gl->installEventFilter(this);
        }
        if (!m_swapped)
            connect(viewer, &kscene::SceneViewer::frameSwapped, this, [this] {
                m_swapped = true;
                Check();
            });
        QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first event that reaches the GL window after the top-level's
        // first paint comes after that repaint's flush (the window's
        // widgets are painted and flushed in one call, which sends the GL
        // window nothing): the widgets are on screen by then.
        if (watched == m_gl && m_paintSeen && !m_flushed) {
            Flushed();
            return false;
        }
        if (watched == m_top && event->type() == QEvent::Paint && !m_paintSeen) {
            m_paintSeen = true;
            // The top-level's paint comes first in the repaint of its
            // widgets, which the flush of the window's backing store
            // follows in the same call: a call posted now runs after both.
            QMetaObject::invokeMethod(this, [this] { Flushed(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Flushed()
    {
        if (m_flushed)
            return;
        m_flushed = true;
        if (m_top)
            m_top->removeEventFilter(this);
        if (m_gl)
            m_gl->removeEventFilter(this);
        Check();
    }
    void Check()
    {
        if (m_called || !m_flushed || !m_swapped)
            return;
        m_called = true;
        if (m_done)
            m_done();
        deleteLater();
    }
    QPointer<QWidget> m_top;
    QPointer<QWindow> m_gl;
    std::function<void()> m_done;
    bool m_flushed = false, m_swapped = false, m_paintSeen = false, m_called = false;
};

} // namespace

void WhenFirstFrameShown(kscene::SceneViewer *viewer, std::function<void()> done)
{
    if (viewer)
        new TFirstFrameWatch(viewer, std::move(done));
}

void ReportFirstFrame(kscene::SceneViewer *viewer)
{
    const QString file = qEnvironmentVariable("KIVO_FIRST_FRAME_FILE");
    if (!viewer || file.isEmpty())
        return;
    // The time is taken when the later of the two is done: the widgets'
    // first flush to the X server, or the viewer's first swap.
    WhenFirstFrameShown(viewer, [file] { AppendFirstFrameLine(file); });
}
