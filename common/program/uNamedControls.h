#pragma once
// Small makers of the named controls the main windows and dialogs are built
// from: every control carries the name its window knows it by, and every
// hint shows both as a tool tip and in the status bar.

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

inline QAction *NamedAction(QObject *parent, const QString &name, bool checkable = false)
{
    auto *a = new QAction(parent);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
}

// An action named name (see NamedAction), owned by owner, at the end of the
// items of menu.
inline QAction *AddNamedAction(QWidget *menu, QObject *owner, const QString &name, bool checkable = false)
{
    QAction *a = NamedAction(owner, name, checkable);
    menu->addAction(a);
    return a;
}

inline void SetHint(QAction *a, const QString &hint)
{
    a->setToolTip(hint);
    a->setStatusTip(hint);
}

inline void SetHint(QWidget *w, const QString &hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// Names menu name; its item in the menu above is name + "Item".
inline QMenu *NameMenu(QMenu *menu, const QString &name)
{
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name + QStringLiteral("Item"));
    return menu;
}

// A menu named name (see NameMenu).
inline QMenu *NamedMenu(QWidget *parent, const QString &name)
{
    return NameMenu(new QMenu(parent), name);
}

// A menu named name (see NameMenu) made by a menu bar or a menu, at the end
// of its items.
template <class TMenuOwner>
inline QMenu *AddNamedMenu(TMenuOwner *owner, const QString &name)
{
    return NameMenu(owner->addMenu(QString()), name);
}
