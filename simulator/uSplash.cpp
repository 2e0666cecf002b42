/*
 * Builds a frameless, always-on-top splash window sized to the shipped splash picture and centred
 * on the primary screen.
 */
#include "simulator/uSplash.h"

#include "common/model/uFileUtils.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

TSplashFrm *SplashFrm = nullptr;

TSplashFrm::TSplashFrm(const QString &programFolder)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashFrm"));
    // Closing the window hides it; it is not deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Pic = new QLabel(this);
    Pic->setObjectName(QStringLiteral("Pic"));
    const QString file = FindShippedFile(programFolder, QStringLiteral("html/images/splash.png"));
    QPixmap picture;
    // A missing or unloadable picture leaves the label empty, and the window is then at least 1x1.
    if (QFileInfo(file).isFile() && picture.load(file))
        Pic->setPixmap(picture);
    Pic->adjustSize();
    // The window takes the picture's size, centred on the screen.
    resize(Pic->size().expandedTo(QSize(1, 1)));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
