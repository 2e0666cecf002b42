// Acting on a drop-down's menu while it is open, as a user does.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace kt {

// Opens a drop-down with open (a click on its button, a key), which returns
// once the menu has closed; while the menu is open, act gets it. The menu
// is closed after act when act left it open, so the test goes on. False
// when no menu opened.
inline bool WhileDropDownOpen(const std::function<void()> &open, const std::function<void(QMenu *)> &act)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        opened = true;
        act(menu);
        if (QApplication::activePopupWidget() == menu)
            menu->close();
    });
    poll.start();
    open();
    poll.stop();
    return opened;
}

} // namespace kt
