#pragma once
// Waiting for a 3D view to have drawn all it was asked for: no frame is
// pending once what is queued (the window system's exposes among it) has
// run, so a frame count read then stays until something asks again, and the
// screen shows the last frame.

#include "platform/scene/kivo_viewer.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/WindowFocus.h"

#include <QTest>

namespace kt {

inline bool WaitViewerIdle(kscene::SceneViewer *viewer, int ms = LoadedMachineWaitMs)
{
    return QTest::qWaitFor(
        [&] {
            DrainEvents();
            return !viewer->FramePending();
        },
        ms);
}

} // namespace kt
