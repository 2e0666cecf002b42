/*
 * Builds the square crop dialog and moves it through its states. The constructor loads the file,
 * lays out a fixed view above a row of four equal buttons, keeps an untouched copy of the picture
 * and puts a square band over it. While the user resizes the band, RBResizing keeps it square and
 * inside the picture. ApplyCropClick cuts the band's pixels from the kept copy, and ResetCropClick
 * shows that copy again with a fresh band.
 */
#include "designers/collage/uLoadPicture.h"
#include "common/model/uFileUtils.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_resample.h"
#include "common/model/uKVStream.h"

#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest integer; under the default rounding mode halves go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
inline int RoundInt(double v)
{
    return int(std::nearbyint(v));
}

struct TFormLayout {
    QSize View;
    int ToolbarHeight;
    int IconSize;
};

// The editor's build gets a taller view over a slimmer bar with smaller icons: 640 × 504 over 40
// pixels with 24-pixel icons, against 640 × 480 over 64 with 48.
TFormLayout LayoutFor(TBuild build)
{
    if (build == TBuild::Editor)
        return {QSize(640, 504), 40, 24};
    return {QSize(640, 480), 64, 48};
}

} // namespace

TLoadPicFrm::TLoadPicFrm(QWidget *owner, const QString &fileName, TBuild build) : TPictureDlg(owner, build)
{
    // 1. Load the file; nothing is made when it cannot be read.
    QString error;
    QImage picture = LoadUserPicture(fileName, &error);
    // The throw comes before any widget is made, so a failed load leaves no half-built dialog.
    if (picture.isNull())
        throw EReadError(error);

    const TFormLayout form = LayoutFor(build);
    // The window is the view with the toolbar under it, for example 640 × 544 in the simulator's
    // build.
    setFixedSize(form.View.width(), form.View.height() + form.ToolbarHeight);

    Image32 = new TImageView(this);
    Image32->setObjectName("Image32");
    Image32->setGeometry(0, 0, form.View.width(), form.View.height());
    Image32->SetScaleMode(TImageView::TScaleMode::Resize);
    Image32->SetBackground(palette().color(QPalette::Window));

    SpTBXDock1 = new QWidget(this);
    SpTBXDock1->setObjectName("SpTBXDock1");
    SpTBXDock1->setGeometry(0, form.View.height(), form.View.width(), form.ToolbarHeight);
    Toolbar = new QWidget(SpTBXDock1);
    Toolbar->setObjectName("Toolbar");
    Toolbar->setGeometry(0, 0, form.View.width(), form.ToolbarHeight);

    AddCancelButton(Toolbar, form.IconSize);
    OkBtn = AddOkButton(Toolbar, "OkBtn", form.IconSize);
    CropBtn = AddButton(Toolbar, "CropBtn", style()->standardIcon(QStyle::SP_DialogApplyButton), form.IconSize);
    ResetBtn = AddButton(Toolbar, "ResetBtn", style()->standardIcon(QStyle::SP_BrowserReload), form.IconSize);

    // 2, 3. The picture, and a copy of it as loaded.
    Image32->SetBitmap(picture);
    // Kept apart from the shown bitmap so that every crop cuts from the loaded pixels and Reset
    // can bring them back.
    m_loadedPicture = Image32->Bitmap().copy();

    // 4. The band: move by dragging inside, resize by the corners only.
    m_band = Image32->AddBandLayer();
    m_band->SetVisible(false);
    m_band->HandleSize = 4;
    m_band->OnResizing = [this](QRectF &r, TBandLayer::TDragState) { RBResizing(r); };

    // 5, 6.
    InitBand();
    CropBtn->setEnabled(true);
    ResetBtn->setEnabled(false);
    OkBtn->setEnabled(false);

    // 7. Four buttons of equal width.
    const int bw = Toolbar->contentsRect().width() / 4;
    int x = 0;
    // With the simulator's 640-pixel toolbar, each button is 160 wide, at x = 0, 160, 320 and 480.
    for (QToolButton *b : {CancelBtn, OkBtn, CropBtn, ResetBtn}) {
        b->setGeometry(x, 0, bw, form.ToolbarHeight);
        x += bw;
    }

    // 8. Captions.
    setWindowTitle(rsChooseThePartOfThePictureToUse);
    CropBtn->setText(rsCrop);
    ResetBtn->setText(rsResetToStart);

    connect(OkBtn, &QToolButton::clicked, this, &TLoadPicFrm::OkBtnClick);
    // Cancel shares OK's handler, which tells the two apart by sender.
    connect(CancelBtn, &QToolButton::clicked, this, &TLoadPicFrm::OkBtnClick);
    connect(CropBtn, &QToolButton::clicked, this, &TLoadPicFrm::ApplyCropClick);
    connect(ResetBtn, &QToolButton::clicked, this, &TLoadPicFrm::ResetCropClick);

    CentreOnScreen();
}

std::unique_ptr<TLoadPicFrm> TLoadPicFrm::CreateForFile(QWidget *owner, const QString &fileName, TBuild build)
{
    return std::make_unique<TLoadPicFrm>(owner, fileName, build);
}

TLoadPicFrm::~TLoadPicFrm() = default;

QPoint TLoadPicFrm::BandTopLeftInBitmap() const
{
    return Image32->ControlToBitmapRounded(m_band->Location().topLeft());
}

QPoint TLoadPicFrm::BandBottomRightInBitmap() const
{
    return Image32->ControlToBitmapRounded(m_band->Location().bottomRight());
}

// Makes the largest square that fits the picture as shown, starting at its shown top-left corner.
// It then shifts the square so that its centre meets the view's centre, because (width − left −
// right) / 2 is that shift. For a picture shown over all of a 640 × 480 view, the side is 480 and
// dx = (640 − 0 − 480) / 2 = 80, so the band spans 80 to 560 across.
void TLoadPicFrm::InitBand()
{
    const int W = Image32->Bitmap().width(), H = Image32->Bitmap().height();
    const QPointF p0 = Image32->BitmapToControl(QPointF(0, 0));
    const QPointF p1 = Image32->BitmapToControl(QPointF(W, H));
    const double side = std::min(p1.x() - p0.x(), p1.y() - p0.y());
    QRectF frame(p0.x(), p0.y(), side, side);
    // Centre it in the view.
    const int dx = (Image32->width() - RoundInt(frame.left()) - RoundInt(frame.right())) / 2;
    const int dy = (Image32->height() - RoundInt(frame.top()) - RoundInt(frame.bottom())) / 2;
    frame.translate(dx, dy);
    m_band->SetLocation(frame);
    m_band->SetVisible(true);
    Image32->Invalidate();
}

// Works in picture pixels. The proposed rectangle shrinks to a square of its shorter side, and any
// edge past the picture is pinned to it with the opposite edge moved by the side. Pinning can push
// the other corner out. On a 300 × 200 picture, (−10, 20)–(240, 270) gives side 250 and ax = 0,
// then by = 200 gives ay = −50, so Crop and Reset are disabled.
void TLoadPicFrm::RBResizing(QRectF &newLocation)
{
    const int W = Image32->Bitmap().width(), H = Image32->Bitmap().height();
    const QPoint a = Image32->ControlToBitmapRounded(newLocation.topLeft());
    const QPoint b = Image32->ControlToBitmapRounded(newLocation.bottomRight());
    int ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    const int side = std::min(bx - ax, by - ay);
    if (ax < 0) {
        ax = 0;
        bx = side;
    }
    if (ay < 0) {
        ay = 0;
        by = side;
    }
    if (bx > W) {
        bx = W;
        ax = W - side;
    }
    if (by > H) {
        by = H;
        ay = H - side;
    }
    bx = ax + side;
    by = ay + side;
    newLocation = QRectF(Image32->BitmapToControl(QPointF(ax, ay)), Image32->BitmapToControl(QPointF(bx, by)));
    // A frame of no size has nothing to crop.
    const bool fits = ax >= 0 && ay >= 0 && bx <= W && by <= H && side > 0;
    CropBtn->setEnabled(fits);
    ResetBtn->setEnabled(fits);
}

// Cuts from the kept copy rather than the shown bitmap. Afterwards only Reset and OK are enabled,
// so a second crop needs a Reset first.
void TLoadPicFrm::ApplyCropClick()
{
    const int W = m_loadedPicture.width(), H = m_loadedPicture.height();
    QPoint a = BandTopLeftInBitmap(), b = BandBottomRightInBitmap();
    // Never past the picture, whatever the frame says.
    const int ax = std::clamp(a.x(), 0, W), ay = std::clamp(a.y(), 0, H);
    const int bx = std::clamp(b.x(), 0, W), by = std::clamp(b.y(), 0, H);
    // A band with no width or height after clamping crops nothing and leaves the buttons as they
    // are.
    if (bx <= ax || by <= ay)
        return;
    Image32->SetBitmap(m_loadedPicture.copy(ax, ay, bx - ax, by - ay));
    m_band->SetVisible(false);
    CropBtn->setEnabled(false);
    ResetBtn->setEnabled(true);
    OkBtn->setEnabled(true);
}

// Returns to the state the constructor leaves: the loaded picture, a centred band, Crop on, and
// Reset and OK off.
void TLoadPicFrm::ResetCropClick()
{
    Image32->SetBitmap(m_loadedPicture.copy());
    InitBand();
    CropBtn->setEnabled(true);
    ResetBtn->setEnabled(false);
    OkBtn->setEnabled(false);
}

void TLoadPicFrm::OkBtnClick()
{
    // Result 1 needs both OK as the sender and OK enabled; Cancel, or any other sender, closes
    // with 2.
    done(sender() == OkBtn && OkBtn->isEnabled() ? 1 : 2);
}
