/*
 * Builds the warp dialog: a fixed-size window with a picture view, a right panel of four tool
 * radio buttons, a reset button and a size slider, and a bottom toolbar with Cancel and OK.
 * eventFilter intercepts the view's mouse events, converts them to pixels and passes them to
 * press, move and release handlers. These start a stroke on the model, apply the brush centred
 * under the pointer to the view's bitmap and repaint the changed square. Tool and size changes
 * rebuild the brush through the model, and Reset clears the field. OK closes with 1 and any other
 * close with 2.
 */
#include "designers/warp/uWarp.h"

#include "common/strings/kv_StrConstants.h"

#include <QButtonGroup>
#include <QEnterEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace {

// Fixed layout in pixels: the client size, the view side, the panel width, the toolbar height and
// the icon side.
constexpr int ClientWidth = 445;
constexpr int ClientHeight = 325;
constexpr int ViewSide = 256;
constexpr int PanelWidth = 180;
constexpr int ToolbarHeight = 64;
constexpr int ImageSize = 48;

// The pixel under a mouse position.
inline QPoint PixelAt(const QPointF &p)
{
    // Floor, not truncation, so -0.5 maps to -1 rather than 0.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

} // namespace

TWarpFrm::TWarpFrm(QWidget *owner, const QImage &picture) : QDialog(owner)
{
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(16);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);

    const int top = ClientHeight - ToolbarHeight;
    // Centres the view left of the panel: (445 - 180 - 256) / 2 = 4 horizontally, and (261 - 256)
    // / 2 = 2 vertically.
    const int viewMargin = (ClientWidth - PanelWidth - ViewSide) / 2;
    DstImg = new TImageView(this);
    DstImg->setObjectName("DstImg");
    DstImg->setGeometry(viewMargin, (top - ViewSide) / 2, ViewSide, ViewSide);
    DstImg->SetScaleMode(TImageView::TScaleMode::TopLeft);
    DstImg->SetBackground(palette().color(QPalette::Window));
    // Moves without a button must reach the filter so the outline follows the pointer.
    DstImg->setMouseTracking(true);
    DstImg->installEventFilter(this);

    RightPanel = new QWidget(this);
    RightPanel->setObjectName("RightPanel");
    RightPanel->setGeometry(ClientWidth - PanelWidth, 0, PanelWidth, top);
    ToolGroup = new QGroupBox(RightPanel);
    ToolGroup->setObjectName("ToolGroup");
    ToolGroup->setGeometry(4, 2, PanelWidth - 8, 134);
    m_toolButtons = new QButtonGroup(this);
    // Button ids 0 to 3 equal the TWarpTool values that Tool() casts them to.
    for (int i = 0; i < 4; ++i) {
        auto *item = new QRadioButton(ToolGroup);
        item->setObjectName(QStringLiteral("ToolGroupItem%1").arg(i));
        item->setGeometry(8, 8 + i * 30, PanelWidth - 24, 28);
        m_toolButtons->addButton(item, i);
    }
    // Matches the Warp tool the model starts with.
    ToolItem(0)->setChecked(true);

    SpTBXButton1 = new QToolButton(RightPanel);
    SpTBXButton1->setObjectName("SpTBXButton1");
    SpTBXButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpTBXButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    SpTBXButton1->setIconSize(QSize(ImageSize, ImageSize));
    SpTBXButton1->setGeometry(4, 140, PanelWidth - 8, 56);

    SizeBar = new QSlider(Qt::Horizontal, RightPanel);
    SizeBar->setObjectName("SizeBar");
    // The same range the model clamps to, so slider values pass through unchanged.
    SizeBar->setRange(TWarpModel::MinBrushSize, TWarpModel::MaxBrushSize);
    SizeBar->setValue(TWarpModel::DefaultBrushSize);
    SizeBar->setGeometry(4, 204, PanelWidth - 8, 40);

    BottomToolbar = new QWidget(this);
    BottomToolbar->setObjectName("BottomToolbar");
    BottomToolbar->setGeometry(0, top, ClientWidth, ToolbarHeight);
    auto button = [&](const char *name, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(BottomToolbar);
        b->setObjectName(name);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(ImageSize, ImageSize));
        return b;
    };
    CancelBtn = button("CancelBtn", QStyle::SP_DialogCancelButton);
    OkBtn = button("OkBtn", QStyle::SP_DialogOkButton);

    // 1, 2. The copy of the picture, and the view's bitmap made from it.
    m_model = std::make_unique<TWarpModel>(picture);
    QImage view;
    // The model fills view with a copy of the source and records it as the picture it tracks.
    m_model->Reset(view);
    DstImg->SetBitmap(view);
    // 3. Over the view the brush outline stands for the pointer.
    DstImg->setCursor(Qt::BlankCursor);
    // 4 to 6. The field, the brush and its vectors are the model's; the
    // outline starts hidden.
    m_brushOutline = std::make_unique<TBrushLayer>(DstImg);
    // 7.
    UpdateBrush();
    // 8. Both bottom buttons share the toolbar.
    const int half = BottomToolbar->contentsRect().width() / 2;
    // The left half holds Cancel and the right half OK.
    CancelBtn->setGeometry(0, 0, half, ToolbarHeight);
    OkBtn->setGeometry(half, 0, half, ToolbarHeight);
    // 9.
    LoadCaptions();

    // idToggled also fires for the button being unchecked; reacting only to the checked one
    // rebuilds the brush once per switch.
    connect(m_toolButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            ToolGroupClick();
    });
    connect(SizeBar, &QSlider::valueChanged, this, &TWarpFrm::SizeBarChange);
    connect(SpTBXButton1, &QToolButton::clicked, this, &TWarpFrm::mResetMeshClick);
    // Both buttons share one handler, which tells them apart by sender.
    connect(OkBtn, &QToolButton::clicked, this, &TWarpFrm::CancelBtnClick);
    connect(CancelBtn, &QToolButton::clicked, this, &TWarpFrm::CancelBtnClick);

    // Without a primary screen the dialog keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

std::unique_ptr<TWarpFrm> TWarpFrm::CreateWithBitmap(QWidget *owner, const QImage &picture)
{
    return std::make_unique<TWarpFrm>(owner, picture);
}

TWarpFrm::~TWarpFrm()
{
    // Keeps events from reaching this object's handlers while its children are torn down.
    DstImg->removeEventFilter(this);
}

QImage TWarpFrm::ResultBitmap() const
{
    return result() == 1 ? DstImg->Bitmap() : QImage();
}

QRadioButton *TWarpFrm::ToolItem(int index) const
{
    return qobject_cast<QRadioButton *>(m_toolButtons->button(index));
}

int TWarpFrm::ToolIndex() const
{
    const int id = m_toolButtons->checkedId();
    // With no button checked, -1 is treated as Warp.
    return id < 0 ? 0 : id;
}

void TWarpFrm::SetToolIndex(int index)
{
    // An out-of-range index yields null and is ignored.
    if (QRadioButton *item = ToolItem(index))
        item->setChecked(true);
}

void TWarpFrm::LoadCaptions()
{
    setWindowTitle(rsWarpThePicture);
    SizeBar->setToolTip(rsSetBrushSize);
    CancelBtn->setText(rsCancel);
    OkBtn->setText(rsOK);
    SpTBXButton1->setText(rsReset);
    const QString items[4] = {rsWarp, rsZoom, rsTwirlRight, rsTwirlLeft};
    for (int i = 0; i < 4; ++i)
        ToolItem(i)->setText(items[i]);
}

void TWarpFrm::UpdateBrush()
{
    m_model->UpdateBrush(Tool(), SizeBar->value());
    // The radius comes from the model's clamped size, not the slider value.
    m_brushOutline->SetRadius(m_model->BrushSize() / 2);
}

void TWarpFrm::ApplyBrush(int x0, int y0)
{
    const QRect square = m_model->ApplyBrush(x0, y0, DstImg->Bitmap());
    // An empty square, where the brush lies wholly off the picture, needs no repaint.
    if (!square.isEmpty())
        DstImg->Changed(square);
}

void TWarpFrm::ToolGroupClick()
{
    UpdateBrush();
}

void TWarpFrm::SizeBarChange()
{
    UpdateBrush();
    // Show the new size in the middle of the view.
    m_brushOutline->SetCenter(QPoint(DstImg->width() / 2, DstImg->height() / 2));
    m_brushOutline->SetVisible(true);
}

void TWarpFrm::mResetMeshClick()
{
    // The whole bitmap is replaced, so the whole view is repainted.
    m_model->Reset(DstImg->Bitmap());
    DstImg->Changed();
}

void TWarpFrm::CancelBtnClick()
{
    done(sender() == OkBtn ? 1 : 2);
}

QPoint TWarpFrm::ToPicture(QPoint viewPoint) const
{
    const QPointF p = DstImg->ControlToBitmap(QPointF(viewPoint));
    // Floors for the same reason as PixelAt.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

void TWarpFrm::DstImgMouseDown(Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::LeftButton)
        return;
    // The model sets the brush corner here, so the first move's motion is its distance from the
    // press.
    m_model->BeginStroke(ToPicture(pos));
    m_stroking = true;
}

void TWarpFrm::DstImgMouseMove(Qt::MouseButtons buttons, QPoint pos)
{
    m_brushOutline->SetCenter(pos);
    // The outline always follows the pointer; the brush acts only while a stroke begun in the view
    // has the left button held.
    if (!m_stroking || !(buttons & Qt::LeftButton))
        return;
    const QPoint p = ToPicture(pos);
    const int half = m_model->BrushSize() / 2;
    // Centres the brush: size 50 gives half 25, so pointer (100, 80) puts the corner at (75, 55).
    ApplyBrush(p.x() - half, p.y() - half);
}

void TWarpFrm::DstImgMouseUp(Qt::MouseButton button, QPoint)
{
    // Only a left release ends the stroke.
    if (button == Qt::LeftButton)
        m_stroking = false;
}

void TWarpFrm::DstImgMouseEnter()
{
    m_brushOutline->SetVisible(true);
}

void TWarpFrm::DstImgMouseLeave()
{
    m_brushOutline->SetVisible(false);
}

bool TWarpFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != DstImg)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        DstImgMouseDown(e->button(), PixelAt(e->position()));
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        DstImgMouseMove(e->buttons(), PixelAt(e->position()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        DstImgMouseUp(e->button(), PixelAt(e->position()));
        break;
    }
    case QEvent::Enter: DstImgMouseEnter(); break;
    case QEvent::Leave: DstImgMouseLeave(); break;
    default: break;
    }
    // The event is always passed on, so the view still handles it.
    return QDialog::eventFilter(watched, event);
}
