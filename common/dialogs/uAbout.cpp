/*
 * Builds the About dialog and its helpers: a version text given only to the running program, and
 * web links opened only for http and https addresses. The constructor lays out a fixed 500 by 415
 * window, with the picture on top and an 82-pixel panel below, then calls FormCreate to fill in
 * the texts and the framed splash picture. Clicks on the two link labels arrive through
 * eventFilter, which hands the label to Label1Click. The label's "address" property, not its shown
 * text, is what gets opened. SetWebLinkOpener can replace the desktop call for the whole process.
 */
#include "common/dialogs/uAbout.h"

#include "platform/ui/kivo_ui.h"
#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef KIVO_MAKER_URL
#define KIVO_MAKER_URL "https://www.vornell.example/"
#endif
#ifndef KIVO_ROBOT_URL
#define KIVO_ROBOT_URL "https://www.kivo-robot.example/"
#endif
#ifndef KIVO_MAKER_CONTACT
#define KIVO_MAKER_CONTACT "Tel: 01632 960000\nFax: 01632 960001"
#endif
#ifndef KIVO_VERSION_MAJOR
#define KIVO_VERSION_MAJOR 3
#define KIVO_VERSION_MINOR 0
#define KIVO_VERSION_PATCH 0
#define KIVO_VERSION_BUILD 0
#endif

QString FormatFileVersion(uint32_t ms, uint32_t ls)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
}

QString GetFileVersionText(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (!fi.isFile())
        return {};
    // Only the programs of this build carry a version: the build's own.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // Canonical paths are compared so that another spelling of the same file still matches. If the
    // running program's path cannot be resolved, no version is given.
    if (self.isEmpty() || fi.canonicalFilePath() != self)
        return {};
    const uint32_t ms = (uint32_t(KIVO_VERSION_MAJOR) << 16) | uint32_t(KIVO_VERSION_MINOR);
    const uint32_t ls = (uint32_t(KIVO_VERSION_PATCH) << 16) | uint32_t(KIVO_VERSION_BUILD);
    return FormatFileVersion(ms, ls);
}

static std::function<bool(const QUrl &)> &Opener()
{
    // A function-local static, empty until SetWebLinkOpener fills it; while it is empty the
    // desktop call is used.
    static std::function<bool(const QUrl &)> f;
    return f;
}

void SetWebLinkOpener(std::function<bool(const QUrl &)> opener)
{
    Opener() = std::move(opener);
}

bool OpenWebLink(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The address must parse in strict mode, have a non-empty host and use the http or https
    // scheme, compared case-insensitively. A file URL, having no host, is refused.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

QString TAboutFrm::MakerAddress()
{
    return QStringLiteral(KIVO_MAKER_URL);
}

QString TAboutFrm::RobotMakerAddress()
{
    return QStringLiteral(KIVO_ROBOT_URL);
}

static QString LinkText(const QString &address)
{
    const QUrl u(address);
    // Shows only the host of an address; an address with no host is shown whole.
    return u.host().isEmpty() ? address : u.host();
}

TAboutFrm::TAboutFrm(QWidget *parent, const QString &programFolder)
    : QDialog(parent), m_programFolder(programFolder)
{
    setWindowFlag(Qt::Tool);
    setFixedSize(500, 415);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Pic = new QLabel(this);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedSize(500, 333);
    Pic->setAlignment(Qt::AlignCenter);
    layout->addWidget(Pic);

    auto *panel = new QWidget(this);
    panel->setFixedHeight(82);
    auto *row = new QHBoxLayout(panel);
    auto *links = new QVBoxLayout;
    Label1 = new QLabel(LinkText(MakerAddress()), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setProperty("address", MakerAddress());
    Label2 = new QLabel(LinkText(RobotMakerAddress()), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("address", RobotMakerAddress());
    // Both labels get the pointer cursor, an underline and this dialog's event filter, which is
    // how their clicks are caught.
    for (QLabel *l : {Label1, Label2}) {
        l->setCursor(Qt::PointingHandCursor);
        // The skin's link colour, made for its faces.
        l->setForegroundRole(QPalette::Link);
        QFont underlined = l->font();
        underlined.setUnderline(true);
        l->setFont(underlined);
        l->installEventFilter(this);
        links->addWidget(l);
    }
    row->addLayout(links);
    Label4 = new QLabel(QStringLiteral(KIVO_MAKER_CONTACT), panel);
    Label4->setObjectName(QStringLiteral("Label4"));
    row->addWidget(Label4);
    auto *right = new QVBoxLayout;
    VersionLabel = new QLabel(panel);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    right->addWidget(VersionLabel);
    OKBtn = new QPushButton(panel);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    right->addWidget(OKBtn);
    row->addLayout(right);
    layout->addWidget(panel);
    FormCreate();
}

void TAboutFrm::FormCreate()
{
    VersionLabel->setText(rsVersion + GetFileVersionText(QCoreApplication::applicationFilePath()));
    // With no program folder given, the splash picture is looked up beside the running program.
    const QString folder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    const QString splash = FindShippedFile(folder, QStringLiteral("html/images/splash.png"));
    QImage img = QImageReader(splash).read();
    if (!img.isNull()) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        QPainter p(&img);
        const int w = img.width(), h = img.height();
        const QColor white(255, 255, 255, 255);
        // Paints a 10-pixel white frame on each side, then a grey line along the bottom row. The
        // min and max calls keep each strip inside an image smaller than 10 pixels.
        p.fillRect(0, 0, w, std::min(10, h), white);
        p.fillRect(0, std::max(h - 10, 0), w, std::min(10, h), white);
        p.fillRect(0, 0, std::min(10, w), h, white);
        p.fillRect(std::max(w - 10, 0), 0, std::min(10, w), h, white);
        p.fillRect(0, h - 1, w, 1, QColor(127, 127, 127, 255));
        p.end();
        Pic->setPixmap(QPixmap::fromImage(img));
    }
    OKBtn->setText(rsOK);
    setWindowTitle(rsAbout);
}

bool TAboutFrm::Label1Click(QLabel *sender)
{
    // A null sender or a refused address returns false.
    return sender && OpenWebLink(sender->property("address").toString());
}

void TAboutFrm::SpeedButton1Click()
{
    // Closes the modal loop with result 1, the accepted result.
    done(1);
}

bool TAboutFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The release, not the press, opens the link. Returning true consumes the event, and every
    // other event goes on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease && (watched == Label1 || watched == Label2)) {
        Label1Click(static_cast<QLabel *>(watched));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(QWidget *parent)
{
    // The dialog lives on the stack, so it is freed when ShowModal returns.
    TAboutFrm dlg(parent);
    ShowModal(&dlg);
}
