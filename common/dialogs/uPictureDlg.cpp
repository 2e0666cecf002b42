/*
 * Implements the shared base of the picture dialogs. The constructor picks the build's font, the
 * helpers make tool buttons with standard icons and captions, and CentreOnScreen places the
 * dialog.
 */
#include "common/dialogs/uPictureDlg.h"

#include "common/strings/kv_StrConstants.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

TPictureDlg::TPictureDlg(QWidget *owner, TBuild build) : QDialog(owner), m_build(build)
{
    const bool editor = build == TBuild::Editor;
    QFont font(editor ? QStringLiteral("Tahoma") : QStringLiteral("Comic Sans MS"));
    font.setPixelSize(editor ? 11 : 16);
    setFont(font);
}

QToolButton *TPictureDlg::AddButton(QWidget *parent, const char *name, const QIcon &icon, int iconSize)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(icon);
    b->setIconSize(QSize(iconSize, iconSize));
    return b;
}

QToolButton *TPictureDlg::AddOkButton(QWidget *parent, const char *name, int iconSize)
{
    // The OK button is not stored here; the derived dialog keeps the pointer returned.
    QToolButton *b = AddButton(parent, name, style()->standardIcon(QStyle::SP_DialogOkButton), iconSize);
    b->setText(rsOK);
    return b;
}

QToolButton *TPictureDlg::AddCancelButton(QWidget *parent, int iconSize)
{
    // Cancel, unlike OK, is kept in the base's CancelBtn.
    CancelBtn = AddButton(parent, "CancelBtn", style()->standardIcon(QStyle::SP_DialogCancelButton), iconSize);
    CancelBtn->setText(rsCancel);
    return CancelBtn;
}

void TPictureDlg::CentreOnScreen()
{
    // Uses the current size, so call this after sizing. With no primary screen the dialog does not
    // move.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
