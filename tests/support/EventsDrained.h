#pragma once
// Running what is queued, for the checks that nothing more happens: once
// the posted events, the timers that are due (zero-timers among them) and
// what the window system has sent have run, and what they queued in turn,
// whatever was to follow from the test's last step has happened. A repeating
// timer that is not due yet is no part of it: a test that means to see one
// stopped checks that it is not active.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#ifdef QT_GUI_LIB
#include <QGuiApplication>
#endif

namespace kt {

inline void DrainEvents()
{
    auto runQueued = [] {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        // Each round runs what the one before queued; a source that queues
        // without end is cut off.
        for (int round = 0; round < 1000; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
                break;
        }
    };
    runQueued();
#ifdef QT_GUI_LIB
    // A round trip to the window system: the events it sends for what was
    // asked of it so far (exposes, configures) are here, and run.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::sync();
        runQueued();
    }
#endif
}

} // namespace kt
