#include "simulator/uKivoApp.h"

#include "common/program/uProgramStart.h"
#include "simulator/uKVMain.h"
#include "simulator/uSplash.h"
#include "platform/scene/kivo_driverload.h"
#include "platform/scene/kivo_firstdraws.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_firstframe.h"

#include <QApplication>
#include <QDir>

int KivoMain(int argc, char **argv)
{
    TProgramStart start(argc, argv);

    TKivoStartup startup;
    startup.ProgramFolder = QCoreApplication::applicationDirPath();
    startup.Arguments = QCoreApplication::arguments().mid(1);

    SplashFrm = new TSplashFrm(startup.ProgramFolder);
    // Loaded while the splash shows and the main window is made, now that
    // the splash's picture is read: the first picture read loads the
    // picture format plugins, which would wait for the driver's libraries.
    const std::future<void> driverLoad = BeginGLDriverLoad();
    // The driver's programs for the board's first frame, made beside the
    // window as soon as the driver is there.
    const auto firstDraws = kscene::FirstDrawsAhead::BeginEarly(TBoardFrm::BoardSamples);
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
    const int result = start.Exec();
    delete SplashFrm;
    SplashFrm = nullptr;
    return result;
}
