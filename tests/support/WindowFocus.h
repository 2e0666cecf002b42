#pragma once
// Making a test window the active one. Test programs share the X server, so
// another program's window may take the focus just after ours asked for it:
// ask again a few times rather than give up at the first refusal.

#include <QApplication>
#include <QTest>
#include <QWidget>

inline bool ActivateTestWindow(QWidget *w)
{
    w->activateWindow();
    for (int attempt = 0; !QTest::qWaitForWindowActive(w, 2000); ++attempt) {
        if (attempt == 3)
            return false;
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
    return true;
}
