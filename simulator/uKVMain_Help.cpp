// The main window's help menu and help contexts, the About and OpenGL
// information boxes, "Copy 3D display", the spoken help sounds and the
// activity audio buttons.

#include "simulator/uKVMain.h"

#include "platform/help/kivo_help.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "common/dialogs/uAbout.h"
#include "common/model/uFileUtils.h"
#include "platform/ui/kivo_ui.h"

#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QToolBar>

#ifndef KIVO_VIDEO_URL
// Used only when the build supplies no address of its own.
#define KIVO_VIDEO_URL "https://www.vornell.example/videos/"
#endif

QString TKivoFrm::VideoTutorialsAddress()
{
    return QStringLiteral(KIVO_VIDEO_URL);
}

void TKivoFrm::InitHelp()
{
    // Contents and Search are usable only when SetUpHelp accepts the help file in the program's
    // Help folder; every context below is set either way.
    const bool available = SetUpHelp(ProgramFolder + QStringLiteral("Help/Kivo4.chm"));
    Contents1->setEnabled(available);
    Search1->setEnabled(available);
    // The help contexts the controls carry.
    THelpRouter::SetContext(this, 1030);
    // Each action in a list gets the same context number, so a menu item and its toolbar button
    // share one context.
    for (QAction *a : {Open1, FileOpenBtn})
        THelpRouter::SetContext(a, 3800);
    for (QAction *a : {SaveAs1, Save1, FileSaveBtn})
        THelpRouter::SetContext(a, 3700);
    for (QAction *a : {PrintMat1, PrintCmdAct1, PrintCmdMat1, PrintKivo1})
        THelpRouter::SetContext(a, 3600);
    THelpRouter::SetContext(BackColor, 3000);
    THelpRouter::SetContext(GLViewer, 1400);
    THelpRouter::SetContext(LibListBox, 3100);
    THelpRouter::SetContext(InfoDP, 4400);
    THelpRouter::SetContext(CommandDP, 1500);
    THelpRouter::SetContext(NavDP, 1500);
    THelpRouter::SetContext(CommandTB, 2300);
}

void TKivoFrm::ConnectHelpMenu()
{
    connect(Contents1, &QAction::triggered, this, &TKivoFrm::Contents1Click);
    connect(Search1, &QAction::triggered, this, &TKivoFrm::SearchClick);
    connect(ShellDesigner1, &QAction::triggered, this, &TKivoFrm::ShellDesignerClick);
    connect(VideoTutorial1, &QAction::triggered, this, &TKivoFrm::VideoTutorialClick);
    connect(About1, &QAction::triggered, this, &TKivoFrm::About1Click);
    connect(Opengl1, &QAction::triggered, this, &TKivoFrm::Opengl1Click);
    // Tied to the menu opening rather than to a click, so the OpenGL item's visibility is worked
    // out afresh each time the menu is shown.
    connect(Help1, &QMenu::aboutToShow, this, &TKivoFrm::Help1Click);
    connect(CopyKivo1, &QAction::triggered, this, &TKivoFrm::CopyKivo1Click);
    connect(sndPlay, &QAction::triggered, this, &TKivoFrm::sndPlayClick);
    connect(sndPause, &QAction::triggered, this, &TKivoFrm::sndPauseClick);
    connect(sndStop, &QAction::triggered, this, &TKivoFrm::sndStopClick);
}

void TKivoFrm::Contents1Click()
{
    THelpRouter::Instance().ShowContents();
}

void TKivoFrm::SearchClick()
{
    THelpRouter::Instance().ShowIndex();
}

void TKivoFrm::ShellDesignerClick()
{
    THelpRouter::Instance().ShowTopic(QStringLiteral("Shell_designer"));
}

void TKivoFrm::Help1Click()
{
    // With no viewer, or a hidden one, the OpenGL item is hidden.
    Opengl1->setVisible(GLViewer && GLViewer->isVisible());
}

void TKivoFrm::VideoTutorialClick()
{
    OpenWebLink(VideoTutorialsAddress());
}

void TKivoFrm::About1Click()
{
    ShowAbout(ProgramFolder);
}

void TKivoFrm::Opengl1Click()
{
    ShowOpenGLInformation();
}

void TKivoFrm::CopyKivo1Click()
{
    // Without a viewer the clipboard is left as it was.
    if (!GLViewer)
        return;
    const QImage shot = GLViewer->Snapshot();
    // A failed snapshot leaves the clipboard untouched; a good one goes there as 32-bit RGB.
    if (!shot.isNull())
        QApplication::clipboard()->setImage(shot.convertToFormat(QImage::Format_RGB32));
}

// ---------------------------------------------------------------- sounds

void TKivoFrm::PlayHelpSound(const QString &name)
{
    // An empty bare name, or a file not found among the shipped audio, plays nothing and leaves
    // the player alone.
    const QString bare = BareFileName(name);
    if (bare.isEmpty())
        return;
    const QString file = FindShippedFile(AudioFolder, bare);
    if (!QFile::exists(file))
        return;
    // A help sound takes the player over without changing the activity
    // audio's state, and reports no end.
    TMediaPlayer *player = MediaPlayer();
    // OnEnd is cleared before Stop and Play, so MediaPlayerNotify is not attached for this sound
    // and MediaState keeps its value.
    player->OnEnd = nullptr;
    player->Stop();
    player->Play(file);
}

void TKivoFrm::SetAudioButtons(bool playing)
{
    // Play is enabled exactly when Pause and Stop are not.
    sndPlay->setEnabled(!playing);
    sndPause->setEnabled(playing);
    sndStop->setEnabled(playing);
}

QString TKivoFrm::ActivityAudioFile(const TKVMat *mat)
{
    if (!mat)
        return QString();
    QString file;
    // A non-negative ActivityIndex takes the current activity's audio; a negative one takes the
    // mat's own.
    if (mat->ActivityIndex >= 0) {
        const TActivity *activity = mat->CurrentActivity();
        // With an index set but no activity found, the mat's audio is not used instead.
        if (!activity)
            return QString();
        file = activity->AudioPath();
    } else {
        file = mat->AudioPath();
    }
    // An empty result means nothing to play; callers test only for empty.
    if (file.isEmpty() || !QFile::exists(file))
        return QString();
    return file;
}

void TKivoFrm::sndPlayClick()
{
    // With no playable file the buttons and MediaState stay as they were.
    const QString file = ActivityAudioFile(CurrentMat());
    if (file.isEmpty())
        return;
    SetAudioButtons(true);
    TMediaPlayer *player = MediaPlayer();
    // MediaState 0 is stopped, 1 playing, and Pause ORs in 2, so a paused track is 3: from 0 the
    // file starts afresh, from 3 it resumes.
    if (MediaState == 0) {
        MediaState = 1;
        player->Stop();
        // OnEnd is attached again here because PlayHelpSound clears it.
        player->OnEnd = [this] { MediaPlayerNotify(); };
        player->Play(file);
    } else if (MediaState == 3) {
        MediaState = 1;
        player->OnEnd = [this] { MediaPlayerNotify(); };
        player->Resume();
    }
}

void TKivoFrm::sndPauseClick()
{
    // The OR keeps the playing bit: 1 becomes 3, and a second Pause leaves it at 3.
    MediaState |= 2;
    MediaPlayer()->Pause();
    SetAudioButtons(false);
}

void TKivoFrm::sndStopClick()
{
    // Back to 0, so the next Play starts the file from the beginning.
    MediaState = 0;
    MediaPlayer()->Stop();
    SetAudioButtons(false);
}

void TKivoFrm::MediaPlayerNotify()
{
    // The file has played to its end.
    SetAudioButtons(false);
    // With 0 the next Play starts the file from the beginning.
    MediaState = 0;
}
