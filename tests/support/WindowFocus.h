#pragma once
// Waiting for a test window to show and to become the active one. The GL
// tests run many programs at once, several under the sanitizers, each with
// its own software renderer: on a loaded machine a window's first exposure
// and its focus come seconds late. The waits here allow for that; they end
// as soon as the window is there, so they cost nothing when it comes in time.
// Under CTest each GL test has an X server of its own; run by hand on a
// shared one, another program's window may take the focus just after ours
// asked for it, so the activation asks again a few times.

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace kt {

// How long a window may take to be exposed or activated on a loaded machine.
inline constexpr int LoadedMachineWaitMs = 30000;

inline bool WaitExposed(QWidget *w)
{
    return QTest::qWaitForWindowExposed(w, LoadedMachineWaitMs);
}

} // namespace kt

inline bool ActivateTestWindow(QWidget *w)
{
    w->activateWindow();
    for (int attempt = 0; !QTest::qWaitForWindowActive(w, kt::LoadedMachineWaitMs / 4); ++attempt) {
        if (attempt == 3)
            return false;
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
    return true;
}
