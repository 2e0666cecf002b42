/*
 * Handles the main window's shared events and its first placement. Status tips go to AppHint. A
 * close asks FormCloseQuery and runs FormClose once, and an accepted close also closes the help
 * window. The default rectangle comes from the screen or from the test overrides; it is applied
 * when a work area is known, otherwise the window is maximised.
 */
#include "common/board/uBoardFrm.h"

#include "common/board/uRobotModel.h"

#include "platform/help/kivo_help.h"

#include <QCloseEvent>
#include <QStatusTipEvent>
#include <QGuiApplication>
#include <QScreen>

TBoardFrm::TBoardFrm(QWidget *parent) : QMainWindow(parent) {}

bool TBoardFrm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Consuming the tip keeps QMainWindow's own status bar handling from showing it as well.
        AppHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    const bool handled = QMainWindow::event(event);
    // The program ends with its main window: once a close is accepted, the
    // help window goes too.
    if (event->type() == QEvent::Close && event->isAccepted())
        THelpRouter::Instance().CloseWindow();
    return handled;
}

TBoardFrm::~TBoardFrm() = default;

void TBoardFrm::closeEvent(QCloseEvent *event)
{
    // After one accepted close, a repeated close goes through without asking again.
    if (m_closing) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    FormClose();
    event->accept();
}

TRectI TBoardFrm::DefaultWindowRect(int screenWidth, int screenHeight, const std::optional<TRectI> &workArea)
{
    // A zero height gives a ratio of 0, so the window is never narrowed to 4:3.
    const double ratio = screenHeight > 0 ? double(screenWidth) / double(screenHeight) : 0.0;
    TRectI r{0, 0, 1024, 768};
    if (workArea) {
        r = *workArea;
        if (ratio > 1.4) {
            // Multiply, then divide, rounded to the nearest.
            const int64_t w = (int64_t(r.Height()) * 4 + 1) / 3;
            r.Right = r.Left + int32_t(w);
        }
    }
    // The shift is based on the screen width: a 1387-wide window on a 1920 screen moves right by
    // 266, and the 1024 fallback moves right by 448.
    const int32_t shift = (screenWidth - r.Width()) / 2;
    r.Left += shift;
    r.Right += shift;
    return r;
}

bool TBoardFrm::GetDefaultWindowRect(TRectI &rect) const
{
    QSize screenSize;
    std::optional<TRectI> work;
    if (ScreenSizeOverride) {
        screenSize = *ScreenSizeOverride;
        // With an override, the work area is whatever WorkAreaOverride holds, and none when it is
        // unset; that makes the function return false.
        work = WorkAreaOverride ? *WorkAreaOverride : std::optional<TRectI>();
    } else {
        QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            screenSize = screen->size();
            const QRect a = screen->availableGeometry();
            // An invalid available geometry counts as no work area.
            if (a.isValid())
                work = TRectI{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
        }
    }
    rect = DefaultWindowRect(screenSize.width(), screenSize.height(), work);
    return work.has_value();
}

void TBoardFrm::SetDefaultBounds()
{
    TRectI r;
    if (GetDefaultWindowRect(r))
        setGeometry(r.Left, r.Top, r.Width(), r.Height());
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}
