#include "editor/uKVEditApp.h"

#include "common/strings/kv_StrConstants.h"
#include "common/program/uProgramStart.h"
#include "editor/uKVEditMain.h"
#include "platform/scene/kivo_driverload.h"
#include "platform/scene/kivo_firstdraws.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_firstframe.h"

#include <QApplication>

int KVEditorMain(int argc, char **argv)
{
    TProgramStart start(argc, argv);
    QApplication::setApplicationName(rsKivo3MatEditor);
    // Loaded while the main window is made.
    const std::future<void> driverLoad = BeginGLDriverLoad();
    // The driver's programs for the board's first frame, made beside the
    // window as soon as the driver is there.
    const auto firstDraws = kscene::FirstDrawsAhead::BeginEarly(TBoardFrm::BoardSamples);

    TKVEditFrm window(QCoreApplication::applicationDirPath());
    ReportFirstFrame(window.GLViewer);
    window.show();
    return start.Exec();
}
