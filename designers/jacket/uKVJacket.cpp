#include "designers/jacket/uKVJacket.h"

#include "platform/ui/kivo_picturebox.h"
#include "common/program/uButtonImages.h"
#include "common/dialogs/uPrintFailure.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/print/kivo_printkit.h"
#include "platform/ui/kivo_ui.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

struct TMmPoint {
    qreal X, Y;
};

// Figure 1: a start point and 11 cubic Bezier segments, closed.
constexpr TMmPoint Figure1[34] = {
    {0, 92.05},       {1.2, 110.8},     {1.96, 143.26},   {9.52, 162.05},   {19.04, 184.88},  {30.4, 220},
    {100, 220},       {169.6, 220},     {180.96, 184.88}, {190.48, 162.05}, {198.04, 143.26}, {198.8, 110.8},
    {200, 92.05},     {201.16, 49.61},  {190.58, 30.92},  {157.06, 0},      {157.06, 0},      {129.9, 46.09},
    {129.9, 46.09},   {145.42, 62.31},  {147.01, 76.78},  {147, 80},        {147.85, 92.73},  {148.75, 114.95},
    {139.08, 125.99}, {123.96, 140.96}, {105.25, 140},    {100, 140},       {94.75, 140},     {76.04, 140.96},
    {60.92, 125.99},  {51.25, 114.95},  {52.15, 92.73},   {53, 80}};

// Figure 2: a start point and 3 cubic Bezier segments, closed.
constexpr TMmPoint Figure2[10] = {{100, 153},   {47.2, 153},  {65.2, 184},   {78.07, 184}, {90.95, 184},
                                  {109.05, 184}, {121.93, 184}, {134.8, 184}, {152.8, 153}, {100, 153}};

// The open line from the start of figure 1 to the end of its inner curve.
constexpr TMmPoint FlapLine[5] = {{0, 92.05}, {2, 64.5}, {9.4, 44}, {55, 64}, {53, 80}};

// 1/72 inch in millimetres.
constexpr qreal PenWidthMm = 0.3527777;
constexpr QRgb PreviewFrameColour = 0xFF7F7F7Fu;

template <size_t N>
void AddBezierFigure(QPainterPath &path, const TMmPoint (&pts)[N], qreal s)
{
    static_assert(N % 3 == 1);
    auto p = [&](size_t i) { return QPointF(pts[i].X * s, pts[i].Y * s); };
    path.moveTo(p(0));
    for (size_t i = 1; i + 2 < N; i += 3)
        path.cubicTo(p(i), p(i + 1), p(i + 2));
    path.closeSubpath();
}

} // namespace

QPainterPath ShellOutlinePath(qreal scale)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    AddBezierFigure(path, Figure1, scale);
    AddBezierFigure(path, Figure2, scale);
    return path;
}

QPolygonF ShellFlapLine(qreal scale)
{
    QPolygonF line;
    for (const TMmPoint &p : FlapLine)
        line << QPointF(p.X * scale, p.Y * scale);
    return line;
}

// ---- TKVJacketFrm

TKVJacketFrm::TKVJacketFrm(QWidget *owner, const QImage &picture, const QString &programFolder) : QDialog(owner)
{
    constexpr int margin = 8;
    // 1. The preview, white.
    pic = new TPictureBox(this);
    pic->setObjectName("pic");
    pic->setGeometry(margin, margin, PreviewWidth, PreviewHeight);
    pic->SetBitmapSize(PreviewWidth, PreviewHeight, 0xFFFFFFFFu);

    // 2. The dialog's own copy of the drawing. Its texture is opaque: the
    // colour channels as they are, whatever the alpha says.
    m_picture = ToBitmap32(picture).copy();
    if (!m_picture.isNull())
        m_texture = m_picture.convertToFormat(QImage::Format_RGB32);

    YOffsetHsb = new QScrollBar(Qt::Vertical, this);
    YOffsetHsb->setObjectName("YOffsetHsb");
    YOffsetHsb->setRange(-128, 128);
    YOffsetHsb->setPageStep(0);
    YOffsetHsb->setSingleStep(1);
    YOffsetHsb->setValue(0);

    const int rx = margin + PreviewWidth + 20 + margin;
    RepeatGB = new QGroupBox(this);
    RepeatGB->setObjectName("RepeatGB");
    RepeatGB->setGeometry(rx, margin, 180, 76);
    RepeatTB = new QSlider(Qt::Horizontal, RepeatGB);
    RepeatTB->setObjectName("RepeatTB");
    RepeatTB->setGeometry(10, 26, 160, 40);
    RepeatTB->setRange(1, 10);
    RepeatTB->setValue(6);
    RepeatTB->setPageStep(1);
    RepeatTB->setTickPosition(QSlider::TicksBelow);

    btnPrint = new QPushButton(this);
    btnPrint->setObjectName("btnPrint");
    btnPrint->setGeometry(rx, margin + 90, 180, 40);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(rx, margin + 140, 180, 40);
    const TButtonImages images(programFolder);
    for (QPushButton *b : {btnPrint, btnCancel}) {
        b->setAutoDefault(false);
        b->setIconSize(QSize(24, 24));
        b->setIcon(images.Icon(QStringLiteral("TKVJacketFrm.") + b->objectName()));
    }

    // 3. Texts.
    RepeatGB->setTitle(rsPatternRepeat);
    btnCancel->setText(rsClose);
    btnPrint->setText(rsPrint);

    // 4. The scroll bar right against the preview, as high as it.
    YOffsetHsb->setGeometry(pic->x() + pic->width(), pic->y(), 20, pic->height());

    setFixedSize(rx + 180 + margin, margin + PreviewHeight + margin);

    connect(RepeatTB, &QSlider::valueChanged, this, &TKVJacketFrm::UpdatePreview);
    connect(YOffsetHsb, &QScrollBar::valueChanged, this, &TKVJacketFrm::UpdatePreview);
    connect(btnPrint, &QPushButton::clicked, this, &TKVJacketFrm::btnPrintClick);
    connect(btnCancel, &QPushButton::clicked, this, &TKVJacketFrm::btnCancelClick);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

std::unique_ptr<TKVJacketFrm> TKVJacketFrm::CreateForPicture(QWidget *owner, const QImage &picture,
                                                             const QString &programFolder)
{
    return std::make_unique<TKVJacketFrm>(owner, picture, programFolder);
}

TKVJacketFrm::~TKVJacketFrm() = default;

void TKVJacketFrm::SetRepeat(int n)
{
    RepeatTB->setValue(n);
}

int TKVJacketFrm::GetRepeat() const
{
    return RepeatTB->value();
}

QPrinter *TKVJacketFrm::Printer() const
{
    return &TKivoPrinter::Instance().Printer();
}

qreal TKVJacketFrm::PreviewPixelsPerInch() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ppi = screen ? screen->logicalDotsPerInchY() : 96;
    return ppi > 0 ? ppi : 96;
}

void TKVJacketFrm::DrawShell(QPainter &graphics, qreal w, qreal h) const
{
    Q_UNUSED(h);
    // 1. From outline millimetres to the box.
    const qreal s = w / ShellWidthMm;
    graphics.save();
    // 2. A 1-point black pen.
    QPen pen(QColor::fromRgba(0xFF000000u));
    pen.setWidthF(PenWidthMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // 4. The outline.
    const QPainterPath path = ShellOutlinePath(s);
    // 5.
    graphics.setRenderHint(QPainter::Antialiasing);
    graphics.setRenderHint(QPainter::SmoothPixmapTransform);
    // 3, 6. The drawing tiled RepeatTB times across the shell's width,
    // keeping its aspect, shifted down by the offset in outline millimetres.
    if (!m_texture.isNull() && m_texture.width() > 0) {
        QBrush brush(m_texture);
        const qreal k = w / (qreal(std::max(GetRepeat(), 1)) * m_texture.width());
        const qreal o = YOffsetHsb->value() * s;
        brush.setTransform(QTransform(k, 0, 0, k, 0, o));
        graphics.fillPath(path, brush);
    }
    graphics.strokePath(path, pen);
    // 7. The flap line, stroked only.
    graphics.setPen(pen);
    graphics.setBrush(Qt::NoBrush);
    graphics.drawPolyline(ShellFlapLine(s));
    graphics.restore();
}

void TKVJacketFrm::DrawPage(QPainter &painter, const QPaintDevice &device) const
{
    const qreal dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
    if (dpiX <= 0 || dpiY <= 0)
        return;
    const qreal pageHeight = device.height() * 25.4 / dpiY;
    painter.save();
    painter.scale(dpiX / 25.4, dpiY / 25.4);
    painter.translate(0, (pageHeight - ShellHeightMm) / 2);
    DrawShell(painter, ShellWidthMm, ShellHeightMm);
    painter.restore();
}

void TKVJacketFrm::UpdatePreview()
{
    QImage &bmp = pic->Bitmap();
    // Each update starts from a white page, so nothing of the last one shows
    // through or darkens the outline.
    bmp.fill(0xFFFFFFFFu);
    {
        QPainter g(&bmp);
        const qreal ppi = PreviewPixelsPerInch();
        const qreal w = bmp.width() * 25.4 / ppi;
        const qreal h = bmp.height() * 25.4 / ppi;
        const qreal m = std::nearbyint(0.016 * w);
        const qreal W = w - 2 * m;
        const qreal H = 1.1 * w;
        g.scale(ppi / 25.4, ppi / 25.4);
        g.translate((w - W) / 2, (h - H) / 2);
        DrawShell(g, W, H);
    }
    FrameRect(bmp, 0, 0, bmp.width(), bmp.height(), PreviewFrameColour);
    pic->update();
}

void TKVJacketFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UpdatePreview();
}

void TKVJacketFrm::btnPrintClick()
{
    // The program's printer, set up in the program's print dialog.
    TKivoPrinter &kivoPrinter = TKivoPrinter::Instance();
    if (kivoPrinter.Printing()) {
        MessageDlg(PrintFailureText({TPrintFailure::pfBusy, {}, {}}), TMsgDlgType::mtInformation, mbOK, this);
        return;
    }
    QPrinter &printer = kivoPrinter.Printer();
    // 1. The print dialog; Cancel prints nothing.
    if (ShowPrintDialog(printer, this) != mrOk)
        return;
    // 2.
    kivoPrinter.SetOrientation(QPageLayout::Portrait);
    // 4-7. One shell a page. Copies the printer cannot make itself are
    // printed as further pages of the job.
    bool printed = false;
    {
        TWaitCursor wait;
        if (kivoPrinter.BeginDoc()) {
            const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
            bool pagesMade = true;
            for (int c = 0; c < copies && pagesMade; ++c) {
                if (c > 0)
                    pagesMade = kivoPrinter.NewPage();
                if (QPainter *canvas = pagesMade ? kivoPrinter.Canvas() : nullptr)
                    DrawPage(*canvas, *canvas->device());
            }
            if (pagesMade)
                printed = kivoPrinter.EndDoc();
            else
                kivoPrinter.Abort();
        }
    }
    // A job that could not be started or finished is not passed over: the
    // user is told why.
    if (!printed)
        MessageDlg(PrintFailureText(kivoPrinter.LastFailure()), TMsgDlgType::mtError, mbOK, this);
}

void TKVJacketFrm::btnCancelClick()
{
    done(2);
}
