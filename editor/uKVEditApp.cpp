#include "editor/uKVEditApp.h"

#include "common/kv_StrConstants.h"
#include "editor/uKVEditMain.h"
#include "platform/scene/kivo_driverload.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_firstframe.h"
#include "platform/ui/kivo_fontlist.h"

#include <QApplication>
#include <QFont>

int KVEditorMain(int argc, char **argv)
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
    QApplication::setApplicationName(rsKivo3MatEditor);
    // Loaded while the main window is made.
    const std::future<void> driverLoad = BeginGLDriverLoad();

    TKVEditFrm window(QCoreApplication::applicationDirPath());
    ReportFirstFrame(window.GLViewer);
    window.show();
    return app.exec();
}
