/*
 * Lays out and runs the print-preview dialogs. The free layout functions turn the client size,
 * toolbar height and orientation into page and picture rectangles. TPrintPreviewFrm builds the
 * toolbar, keeps the orientation and calls the subclass's LayoutPage through Relayout on first
 * show, on each resize and on each orientation change. The dialog prints nothing itself; it only
 * ends with a result.
 */
#include "simulator/uPrintPreview.h"

#include "platform/bitmap/kivo_imageview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/print/kivo_printkit.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// std::nearbyint follows the current rounding mode; in the default mode halves go to the even
// neighbour, so 238.5 gives 238 and 239.5 gives 240.
int Nearest(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

QRect PreviewPageRect(QSize client, int toolbarHeight, bool landscape)
{
    // The page fills the height below the toolbar less 20 pixels, and is at least 1. Example:
    // client 800x600, toolbar 60, portrait: a = 520, w = nearest(367.64) = 368, x = 216, y = 70;
    // landscape gives w = 735, x = 32.
    const int a = std::max(1, client.height() - toolbarHeight - 20);
    const int w = std::max(1, Nearest(a * (landscape ? 1.414 : 0.707)));
    const int x = (client.width() - w) / 2;
    const int y = toolbarHeight + (client.height() - toolbarHeight - a) / 2;
    return QRect(x, y, w, a);
}

TPreviewPage BitmapPreviewLayout(QSize client, int toolbarHeight, bool landscape, QSize picture)
{
    TPreviewPage out;
    out.Page = PreviewPageRect(client, toolbarHeight, landscape);
    const int pw = out.Page.width(), a = out.Page.height();
    out.Margin = landscape ? Nearest(a / 8.5) : Nearest(pw / 8.5);
    // The margin comes from the short side: width in portrait, height in landscape. The box is the
    // page less one margin in total, so centring leaves about half a margin on each side the
    // picture touches.
    const int boxW = std::max(1, pw - out.Margin), boxH = std::max(1, a - out.Margin);
    const int w = picture.width(), h = picture.height();
    if (w < 1 || h < 1)
        return out;
    int iw, ih;
    // The long side is fitted first and the other is scaled to keep the aspect; if that overflows,
    // the other side is fitted instead. Example: page 368x520, margin 43, box 325x477: 400x300
    // becomes 325x244 at (21, 138), and 300x500 becomes 286x477.
    if (h > w) {
        ih = boxH;
        iw = Nearest(double(w) * ih / h);
        if (iw > boxW) {
            iw = boxW;
            ih = Nearest(double(h) * iw / w);
        }
    } else {
        iw = boxW;
        ih = Nearest(double(h) * iw / w);
        if (ih > boxH) {
            ih = boxH;
            iw = Nearest(double(w) * ih / h);
        }
    }
    out.Picture = QRect((pw - iw) / 2, (a - ih) / 2, iw, ih);
    return out;
}

TPreviewPage MatPreviewLayout(QSize client, int toolbarHeight, bool landscape)
{
    TPreviewPage out;
    out.Page = PreviewPageRect(client, toolbarHeight, landscape);
    // Example: a 368x520 portrait page gives margin nearest(21.65) = 22 and picture (22, 22, 324,
    // 476); a 735x520 landscape page gives margin 31.
    const int shortSide = landscape ? out.Page.height() : out.Page.width();
    out.Margin = Nearest(shortSide * 0.5 / 8.5);
    const int m = out.Margin;
    out.Picture = QRect(m, m, std::max(0, out.Page.width() - 2 * m), std::max(0, out.Page.height() - 2 * m));
    return out;
}

// ---------------------------------------------------------------- the common part

TPrintPreviewFrm::TPrintPreviewFrm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(rsPrintPreview);
    setSizeGripEnabled(false);
    setStyleSheet(QStringLiteral("TPrintPreviewFrm, TBitmapPPFrm, TMatPPFrm { background: #808080; }"));
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(48, 48));
    // Each action is owned by the dialog and shown on the toolbar, with the hint as its text and
    // tips.
    auto action = [&](const QString &name, const QString &hint, bool checkable) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setText(hint);
        a->setCheckable(checkable);
        ToolBar->addAction(a);
        return a;
    };
    CancelBtn = action(QStringLiteral("CancelBtn"), rsCloseThePrintPreview, false);
    printBtn = action(QStringLiteral("printBtn"), rsPrint, false);
    ToolBar->addSeparator();
    PortraitBtn = action(QStringLiteral("PortraitBtn"), rsPortrait, true);
    LandscapeBtn = action(QStringLiteral("LandscapeBtn"), rsLandscape, true);
    PortraitBtn->setChecked(true);
    connect(CancelBtn, &QAction::triggered, this, &TPrintPreviewFrm::CancelBtnClick);
    connect(printBtn, &QAction::triggered, this, &TPrintPreviewFrm::printBtnClick);
    // The radio pair is kept by hand: a click on the button that is down
    // leaves it down and does nothing.
    connect(PortraitBtn, &QAction::triggered, this, [this] { PortraitBtnClick(PortraitBtn); });
    connect(LandscapeBtn, &QAction::triggered, this, [this] { PortraitBtnClick(LandscapeBtn); });
    resize(800, 600);
}

bool TPrintPreviewFrm::IsLandscape() const
{
    return m_landscape;
}

void TPrintPreviewFrm::PortraitBtnClick(QAction *sender)
{
    // triggered has already toggled the clicked action, so both actions are set back from
    // m_landscape. Example: clicking Portrait while it is down unchecks it, changed is false, and
    // Portrait is checked again with no relayout.
    const bool landscape = sender == LandscapeBtn;
    const bool changed = landscape != m_landscape;
    m_landscape = landscape;
    // The pair shows which one is down, whatever the click did to it.
    PortraitBtn->setChecked(!m_landscape);
    LandscapeBtn->setChecked(m_landscape);
    if (changed)
        Relayout();
}

void TPrintPreviewFrm::printBtnClick()
{
    TKivoPrinter &printer = TKivoPrinter::Instance();
    // While the shared printer is busy, only the busy message is shown and the preview stays open.
    if (printer.Printing()) {
        MessageDlg(BusyText(), TMsgDlgType::mtInformation, mbOK, this);
        return;
    }
    // The printer gets the orientation before the print dialog runs on it.
    printer.SetOrientation(m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (ShowPrintDialog(printer.Printer(), this) == mrOk)
        done(mrOk);
}

void TPrintPreviewFrm::CancelBtnClick()
{
    done(mrCancel);
}

void TPrintPreviewFrm::PlaceOver(const QWidget *window)
{
    if (window)
        setGeometry(window->geometry().adjusted(50, 50, -50, -50));
}

int TPrintPreviewFrm::ToolbarHeight() const
{
    return ToolBar->sizeHint().height();
}

void TPrintPreviewFrm::Relayout()
{
    // The toolbar is in no layout, so it is placed here at full width before the page is measured
    // below it.
    ToolBar->setGeometry(0, 0, width(), ToolbarHeight());
    LayoutPage(IsLandscape());
    ++m_layouts;
}

void TPrintPreviewFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show lays out. Resize events that come before it are skipped, and later shows
    // keep the last layout.
    if (!m_shown) {
        m_shown = true;
        Relayout();
    }
}

void TPrintPreviewFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_shown)
        Relayout();
}

// ---------------------------------------------------------------- the 3D view

TBitmapPPFrm::TBitmapPPFrm(const QImage &picture, QWidget *parent) : TPrintPreviewFrm(parent), m_picture(picture.copy())
{
    setObjectName(QStringLiteral("BitmapPPFrm"));
    PageSB = new QScrollArea(this);
    PageSB->setObjectName(QStringLiteral("PageSB"));
    // With no scroll bars and no frame, the scroll area serves only as the white page.
    PageSB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageSB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageSB->setFrameShape(QFrame::NoFrame);
    PageSB->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget { background: white; }"));
    // The label is a child of the viewport, so the picture rectangle is relative to the page;
    // scaled contents stretch the pixmap to fill it.
    Image = new QLabel(PageSB->viewport());
    Image->setObjectName(QStringLiteral("Image"));
    Image->setScaledContents(true);
    Image->setPixmap(QPixmap::fromImage(m_picture));
}

void TBitmapPPFrm::LayoutPage(bool landscape)
{
    const TPreviewPage p = BitmapPreviewLayout(size(), ToolbarHeight(), landscape, m_picture.size());
    PageSB->setGeometry(p.Page);
    Image->setGeometry(p.Picture);
}

QString TBitmapPPFrm::BusyText() const
{
    return rsPrinterBusyPleaseTryAgainLater;
}

// ---------------------------------------------------------------- the mat

TMatPPFrm::TMatPPFrm(const QImage &picture, QWidget *parent) : TPrintPreviewFrm(parent)
{
    setObjectName(QStringLiteral("MatPPFrm"));
    PagePanel = new QFrame(this);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    PagePanel->setAutoFillBackground(true);
    QPalette pal = PagePanel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    PagePanel->setPalette(pal);
    PagePanel->setStyleSheet(QStringLiteral("QFrame#PagePanel { background: white; }"));
    // A child of the frame, so its rectangle from MatPreviewLayout is relative to the page.
    pic = new TImageView(PagePanel);
    pic->setObjectName(QStringLiteral("pic"));
    pic->SetBackground(Qt::white);
    // Fitted into the view keeping its aspect; the view scales with the
    // Lanczos filter.
    pic->SetScaleMode(TImageView::TScaleMode::Resize);
    pic->SetBitmap(picture.convertToFormat(QImage::Format_ARGB32));
}

void TMatPPFrm::LayoutPage(bool landscape)
{
    const TPreviewPage p = MatPreviewLayout(size(), ToolbarHeight(), landscape);
    PagePanel->setGeometry(p.Page);
    pic->setGeometry(p.Picture);
}

QString TMatPPFrm::BusyText() const
{
    return rsPrinterBusyTryAgainLater;
}
