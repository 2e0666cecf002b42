#include "common/dialogs/uGLInfo.h"

#include "platform/ui/kivo_ui.h"
#include "platform/scene/kivo_viewer.h"
#include "common/dialogs/uAbout.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#ifndef KIVO_GL_LIBRARY_URL
#define KIVO_GL_LIBRARY_URL "https://www.mesa3d.org/"
#endif

// Draws a 128×32 logo to match Image1's fixed size. The gradient covers every pixel of the new
// image, and end() finishes painting before the conversion.
static QPixmap MakeLogo()
{
    QImage img(128, 32, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 128, 32);
    g.setColorAt(0, QColor(20, 60, 160));
    g.setColorAt(1, QColor(90, 170, 255));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("OpenGL 3D"));
    p.end();
    return QPixmap::fromImage(img);
}

TGLInfoFrm::TGLInfoFrm(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::Tool);
    setWindowTitle(QStringLiteral("OpenGL information"));
    setFixedSize(370, 152);
    auto *grid = new QGridLayout(this);
    const QString captions[4] = {QStringLiteral("OpenGL vendor :"), QStringLiteral("Graphics card :"),
                                 QStringLiteral("Acceleration :"), QStringLiteral("Version Info :")};
    // These are addresses of the four member pointers, so the loop can create each value label and
    // store it in its member.
    QLabel **values[4] = {&VendorLabel, &RendererLabel, &AccLabel, &VersionLabel};
    const char *names[4] = {"VendorLabel", "RendererLabel", "AccLabel", "VersionLabel"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(captions[i], this), i, 0);
        *values[i] = new QLabel(QStringLiteral("???"), this);
        (*values[i])->setObjectName(QLatin1String(names[i]));
        (*values[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The driver's own words, shown as they are.
        (*values[i])->setTextFormat(Qt::PlainText);
        // Each value spans columns 1 and 2, so the close button in column 2 of the last row lines
        // up under them.
        grid->addWidget(*values[i], i, 1, 1, 2);
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(128, 32);
    Image1->setPixmap(MakeLogo());
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter watches the logo's mouse releases.
    Image1->installEventFilter(this);
    grid->addWidget(Image1, 4, 0);
    SpeedButton1 = new QPushButton(QStringLiteral("close"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    grid->addWidget(SpeedButton1, 4, 2);
}

void TGLInfoFrm::ShowRendererInfo(TGLInfoFrm *frm, kscene::SceneViewer *buffer)
{
    if (!frm || !buffer || !buffer->HasRenderingContext())
        return;
    const QString vendor = buffer->GLVendor(), renderer = buffer->GLRenderer(), version = buffer->GLVersion();
    if (!vendor.isEmpty())
        frm->VendorLabel->setText(vendor);
    if (!renderer.isEmpty()) {
        frm->RendererLabel->setText(renderer);
        // The driver kind is derived from the renderer's name, so it is set only when that name is
        // known.
        frm->AccLabel->setText(kscene::DriverKindForRenderer(renderer));
    }
    if (!version.isEmpty())
        frm->VersionLabel->setText(version);
}

void TGLInfoFrm::SpeedButton1Click()
{
    done(2);
}

QString TGLInfoFrm::LibraryAddress()
{
    return QStringLiteral(KIVO_GL_LIBRARY_URL);
}

bool TGLInfoFrm::Image1Click()
{
    return OpenWebLink(LibraryAddress());
}

bool TGLInfoFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        // Returning true consumes the release, so the label does nothing more with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowGLInfo(QWidget *parent, kscene::SceneViewer *viewer)
{
    TGLInfoFrm dlg(parent);
    TGLInfoFrm::ShowRendererInfo(&dlg, viewer);
    ShowModal(&dlg);
}
