#include "simulator/uKivoApp.h"

#include "simulator/uKVMain.h"
#include "simulator/uSplash.h"
#include "platform/scene/kivo_driverload.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_firstframe.h"
#include "platform/ui/kivo_fontlist.h"

#include <QApplication>
#include <QDir>
#include <QFont>

int KivoMain(int argc, char **argv)
{
    // Qt Multimedia's ffmpeg back end of this Qt release crashes without a
    // sound device: always the GStreamer one.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    // Read while the windows are made; the first text laid out takes it.
    const std::future<void> fontList = BeginFontListRead();
    QApplication::setOverrideCursor(Qt::BusyCursor);

    TKivoStartup startup;
    startup.ProgramFolder = QCoreApplication::applicationDirPath();
    startup.Arguments = QCoreApplication::arguments().mid(1);

    SplashFrm = new TSplashFrm(startup.ProgramFolder);
    // Loaded while the splash shows and the main window is made, now that
    // the splash's picture is read: the first picture read loads the
    // picture format plugins, which would wait for the driver's libraries.
    const std::future<void> driverLoad = BeginGLDriverLoad();
    SplashFrm->show();
    SplashFrm->repaint();
    QCoreApplication::processEvents();
    QApplication::setApplicationName(QStringLiteral("Kivo 3"));

    TKivoFrm window(startup);
    window.OnFirstShow = [] {
        if (SplashFrm) {
            SplashFrm->hide();
            delete SplashFrm;
            SplashFrm = nullptr;
        }
    };
    ReportFirstFrame(window.GLViewer);
    window.show();
    const int result = app.exec();
    delete SplashFrm;
    SplashFrm = nullptr;
    return result;
}
