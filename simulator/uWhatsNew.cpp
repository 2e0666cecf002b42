/*
 * Shows the shipped what's-new page in an HTML view above a fixed bottom strip that holds a
 * centred OK button and a check box. Navigation away from the page is cancelled, with web links
 * handed to OpenExternal. The dialog's size comes from the shipped ini file.
 */
#include "simulator/uWhatsNew.h"

#include "platform/html/kivo_htmlview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_inifile.h"
#include "common/model/uFileUtils.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

TWhatsNewFrm::TWhatsNewFrm(const QString &programFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WhatsNewFrm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EWB = new THtmlView(this);
    EWB->setObjectName(QStringLiteral("EWB"));
    layout->addWidget(EWB, 1);
    BottomPanel = new QWidget(this);
    // The strip has no layout: the check box is placed at (8, 10) and OK is centred in
    // resizeEvent.
    BottomPanel->setFixedHeight(40);
    btnOK = new QPushButton(rsOK, BottomPanel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    chkNoShow = new QCheckBox(QStringLiteral("Don't show this again"), BottomPanel);
    chkNoShow->setObjectName(QStringLiteral("chkNoShow"));
    chkNoShow->move(8, 10);
    layout->addWidget(BottomPanel);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });

    OpenExternal = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    EWB->BeforeNavigate = [this](const QUrl &url, bool &cancel) { EWBBeforeNavigate(url, cancel); };

    const QString page = FindShippedFile(programFolder, QStringLiteral("html/whatsnew.html"));
    int width = 700, height = 600;
    const QString iniPath = FindShippedFile(programFolder, QStringLiteral("Kivo.ini"));
    if (QFileInfo(iniPath).isFile()) {
        const TIniFile ini(iniPath);
        width = ini.ReadInteger(QStringLiteral("wndialog"), QStringLiteral("width"), 700);
        height = ini.ReadInteger(QStringLiteral("wndialog"), QStringLiteral("height"), 600);
    }
    // Out-of-range sizes are clamped: width 10000 gives 4000, height 50 gives 150. Without the ini
    // file the size is 700x600.
    resize(std::clamp(width, 200, 4000), std::clamp(height, 150, 4000));
    if (QFileInfo(page).isFile())
        EWB->Navigate(page);
}

void TWhatsNewFrm::EWBBeforeNavigate(const QUrl &url, bool &cancel)
{
    // Only the file name is compared, case-insensitively, so the page's own load goes ahead
    // whatever its folder.
    if (THtmlView::UrlFileName(url).compare(QStringLiteral("whatsnew.html"), Qt::CaseInsensitive) == 0)
        return;
    cancel = true;
    // Only web addresses go to the system's browser.
    const QString scheme = url.scheme().toLower();
    // Other schemes, such as file or mailto, are dropped without opening anything.
    if ((scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && OpenExternal)
        OpenExternal(url);
}

void TWhatsNewFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    btnOK->move((BottomPanel->width() - btnOK->width()) / 2, (BottomPanel->height() - btnOK->height()) / 2);
}
