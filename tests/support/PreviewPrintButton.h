#pragma once
// Test helper: the print button on the tool bar of the page print preview
// (QPrintPreviewDialog), clicked as the user clicks it.

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QToolBar>
#include <QtTest>

#include <algorithm>

namespace kt {

// False when the dialog is no page preview or its print button is not there
// to be clicked.
inline bool ClickPagePreviewPrint(QDialog *d)
{
    if (!qobject_cast<QPrintPreviewDialog *>(d))
        return false;
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QToolBar *bar : d->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == print) {
                QWidget *button = bar->widgetForAction(a);
                // On a narrow preview the button stands behind the tool
                // bar's extension: the user widens the window.
                if (button && !button->isVisible()) {
                    d->resize(std::max(d->width(), bar->sizeHint().width() + 40), d->height());
                    (void)QTest::qWaitFor([button] { return button->isVisible(); });
                }
                if (!button || !button->isVisible() || !button->isEnabled())
                    return false;
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

} // namespace kt
