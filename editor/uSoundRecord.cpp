/*
 * Records a sound for the caller into a take file and, on Apply, puts the take in place of the
 * output file chosen on the first page. The bottom toolbar switches between three pages: naming
 * the output file, recording, and playing back whatever PlayFile points at. RecordState (1 once a
 * name is set, 2 or 3 while recording or paused) and PlayState (0 stopped, 1 playing, bit 2
 * paused) decide which buttons UpdateRecordButtons, UpdatePageButtons and SetPlayButtons enable.
 * Each dialog writes its own hidden take, named after the process id and its own address and
 * listed in OwnTakes, so RemoveStaleTakes only removes takes whose writer is gone. Recorder errors
 * end in RecorderFailed, and both done and the destructor run CleanUp.
 */
#include "editor/uSoundRecord.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/files/kivo_files.h"
#include "platform/ui/kivo_ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

namespace {

// The take files the open dialogs of this process record into, each by its
// folder's canonical path and its name.
QSet<QString> &OwnTakes()
{
    // This function-local static lives for the whole process, shared by every dialog, and holds
    // TakeKey strings.
    static QSet<QString> takes;
    return takes;
}

QString TakeKey(const QString &take)
{
    const QFileInfo fi(take);
    // The canonical folder makes two spellings of one folder give the same key. A folder that does
    // not exist has no canonical path, so its absolute path is used instead.
    const QString folder = QFileInfo(fi.path()).canonicalFilePath();
    return (folder.isEmpty() ? fi.absolutePath() : folder) + QLatin1Char('/') + fi.fileName();
}

// True when a process of that id runs (one of another user's included).
bool ProcessRuns(qint64 pid)
{
    // Ids above INT_MAX are refused before the cast to pid_t, as are zero and negative ids.
    if (pid <= 0 || pid > INT_MAX)
        return false;
    // Signal 0 only checks that the process exists. EPERM means it exists but belongs to another
    // user, and that still counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

enum class TGlyph { Record, Pause, Stop, Play, File };

// The small pictures of the recording and playback buttons.
QIcon GlyphIcon(TGlyph glyph)
{
    QIcon icon;
    // Each glyph is drawn twice: in colour for the Normal mode and in a single grey for the
    // Disabled mode, so a disabled button shows a grey picture.
    for (const bool enabled : {true, false}) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const auto colour = [enabled](QColor c) { return enabled ? c : QColor(170, 170, 170); };
        switch (glyph) {
        case TGlyph::Record:
            p.setBrush(colour(QColor(220, 40, 40)));
            p.drawEllipse(QRectF(6, 6, 20, 20));
            break;
        case TGlyph::Pause:
            p.setBrush(colour(QColor(40, 90, 200)));
            p.drawRoundedRect(QRectF(8, 6, 6, 20), 1.5, 1.5);
            p.drawRoundedRect(QRectF(18, 6, 6, 20), 1.5, 1.5);
            break;
        case TGlyph::Stop:
            p.setBrush(colour(QColor(60, 60, 60)));
            p.drawRoundedRect(QRectF(7, 7, 18, 18), 2, 2);
            break;
        case TGlyph::Play: {
            p.setBrush(colour(QColor(30, 160, 60)));
            QPainterPath path;
            path.moveTo(9, 5);
            path.lineTo(27, 16);
            path.lineTo(9, 27);
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case TGlyph::File: {
            p.setBrush(colour(QColor(240, 190, 60)));
            p.drawRoundedRect(QRectF(3, 9, 26, 18), 2, 2);
            p.drawRoundedRect(QRectF(3, 6, 11, 6), 2, 2);
            p.setBrush(colour(QColor(220, 40, 40)));
            p.drawEllipse(QRectF(17, 15, 9, 9));
            break;
        }
        }
        p.end();
        icon.addPixmap(pm, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

QPushButton *GlyphButton(QWidget *parent, const QString &name, const QString &text, TGlyph glyph)
{
    auto *b = new QPushButton(GlyphIcon(glyph), text, parent);
    b->setObjectName(name);
    b->setIconSize(QSize(22, 22));
    b->setMinimumSize(110, 40);
    return b;
}

QProgressBar *LevelBar(QWidget *parent, const QString &name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setOrientation(Qt::Vertical);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedWidth(22);
    bar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #8a8a8a; border-radius: 3px; background: #1d2a1d; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:1, x2:0, y2:0,"
        " stop:0 #2fbf3a, stop:0.7 #e6d22a, stop:1 #e0392b); margin: 1px; }"));
    return bar;
}

} // namespace

TSoundFrm::TSoundFrm(QWidget *owner, const QString &folder) : QDialog(owner)
{
    setObjectName(QStringLiteral("TSoundFrm"));
    Folder = QDir::fromNativeSeparators(folder);
    // The trailing slash lets every later Folder + name form a path.
    if (!Folder.isEmpty() && !Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    // One take file per dialog and program, so two editors never share one;
    // what a program that crashed left is cleared away.
    m_take = TakeFileName(Folder, QCoreApplication::applicationPid(), quintptr(this));
    // The take is registered before the sweep, so RemoveStaleTakes keeps the takes of this
    // process's other open dialogs, which it can recognise only through OwnTakes.
    OwnTakes().insert(TakeKey(m_take));
    RemoveStaleTakes(Folder);
    setWindowTitle(rsRecordInstructions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CreateOutputFilePage();
    CreateRecordPage();
    CreatePlaybackPage();
    for (QWidget *page : {pnlOutputFile, pnlRecord, pnlPlayback})
        layout->addWidget(page, 1);

    CreateToolBar();
    layout->addWidget(ToolBar);

    // While a recording runs, Timer1Timer reads the two levels into the meters every 100 ms.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TSoundFrm::Timer1Timer);

    resize(540, 340);
    ShowPage(0);

    // Its errors reach the caller, and no dialog opens.
    OpenRecorder();
}

// Page 0: the output file.
void TSoundFrm::CreateOutputFilePage()
{
    pnlOutputFile = new QWidget(this);
    pnlOutputFile->setObjectName(QStringLiteral("pnlOutputFile"));
    auto *v = new QVBoxLayout(pnlOutputFile);
    v->setContentsMargins(24, 24, 24, 24);
    v->addStretch(1);
    btnFileName = GlyphButton(pnlOutputFile, QStringLiteral("btnFileName"), rsSetOutputFilename, TGlyph::File);
    btnFileName->setMinimumWidth(200);
    v->addWidget(btnFileName, 0, Qt::AlignHCenter);
    v->addSpacing(16);
    lbFilename = new QLabel(rsOutputFilename, pnlOutputFile);
    lbFilename->setObjectName(QStringLiteral("lbFilename"));
    lbFilename->setAlignment(Qt::AlignCenter);
    lbFilename->setWordWrap(true);
    QFont bold = lbFilename->font();
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    bold.setBold(true);
    lbFilename->setFont(bold);
    v->addWidget(lbFilename);
    v->addStretch(2);
    connect(btnFileName, &QPushButton::clicked, this, &TSoundFrm::btnFileNameClick);
}

// Page 1: recording: the volume, the source and its line, the record
// buttons and the level meters.
void TSoundFrm::CreateRecordPage()
{
    pnlRecord = new QWidget(this);
    pnlRecord->setObjectName(QStringLiteral("pnlRecord"));
    auto *h = new QHBoxLayout(pnlRecord);
    h->setContentsMargins(16, 14, 16, 14);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    lbVolume = new QLabel(rsMicrophoneVolume, pnlRecord);
    lbVolume->setObjectName(QStringLiteral("lbVolume"));
    tbVolume = new QSlider(Qt::Horizontal, pnlRecord);
    tbVolume->setObjectName(QStringLiteral("tbVolume"));
    tbVolume->setRange(0, 100);
    tbVolume->setValue(50);
    tbVolume->setTickPosition(QSlider::NoTicks);
    lbSource = new QLabel(rsSource, pnlRecord);
    lbSource->setObjectName(QStringLiteral("lbSource"));
    DeviceCB = new QComboBox(pnlRecord);
    DeviceCB->setObjectName(QStringLiteral("DeviceCB"));
    lbMixer = new QLabel(rsMixer, pnlRecord);
    lbMixer->setObjectName(QStringLiteral("lbMixer"));
    MixerCB = new QComboBox(pnlRecord);
    MixerCB->setObjectName(QStringLiteral("MixerCB"));
    for (QComboBox *cb : {DeviceCB, MixerCB}) {
        cb->setMinimumWidth(220);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    grid->addWidget(lbVolume, 0, 0);
    grid->addWidget(tbVolume, 0, 1);
    grid->addWidget(lbSource, 1, 0);
    grid->addWidget(DeviceCB, 1, 1);
    grid->addWidget(lbMixer, 2, 0);
    grid->addWidget(MixerCB, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(3, 18);
    grid->setRowStretch(5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    btnRecord = GlyphButton(pnlRecord, QStringLiteral("btnRecord"), rsRecord, TGlyph::Record);
    btnPause = GlyphButton(pnlRecord, QStringLiteral("btnPause"), rsPause, TGlyph::Pause);
    btnStop = GlyphButton(pnlRecord, QStringLiteral("btnStop"), rsStop, TGlyph::Stop);
    for (QPushButton *b : {btnRecord, btnPause, btnStop}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 0, 1, 2);
    h->addLayout(grid, 1);
    h->addSpacing(12);
    LevelsGB = new QGroupBox(rsRecordingLevels, pnlRecord);
    LevelsGB->setObjectName(QStringLiteral("LevelsGB"));
    auto *bars = new QHBoxLayout(LevelsGB);
    bars->setContentsMargins(18, 12, 18, 12);
    bars->setSpacing(14);
    pbLeft = LevelBar(LevelsGB, QStringLiteral("pbLeft"));
    pbRight = LevelBar(LevelsGB, QStringLiteral("pbRight"));
    bars->addWidget(pbLeft);
    bars->addWidget(pbRight);
    h->addWidget(LevelsGB);

    // Slider, device and line changes go straight to the recorder, and a device change also
    // refills the line list. Any exception is handled like every other recorder error.
    connect(tbVolume, &QSlider::valueChanged, this, [this](int v) {
        try {
            m_recorder->SetVolume(v);
        } catch (const std::exception &e) {
            RecorderFailed(e);
        }
    });
    connect(DeviceCB, &QComboBox::activated, this, [this](int row) {
        try {
            m_recorder->SelectDevice(row);
            FillLines();
        } catch (const std::exception &e) {
            RecorderFailed(e);
        }
    });
    connect(MixerCB, &QComboBox::activated, this, [this](int row) {
        try {
            m_recorder->SelectLine(row);
        } catch (const std::exception &e) {
            RecorderFailed(e);
        }
    });
    connect(btnRecord, &QPushButton::clicked, this, &TSoundFrm::btnRecordClick);
    connect(btnPause, &QPushButton::clicked, this, &TSoundFrm::btnPauseClick);
    connect(btnStop, &QPushButton::clicked, this, &TSoundFrm::btnStopClick);
}

// Page 2: playback.
void TSoundFrm::CreatePlaybackPage()
{
    pnlPlayback = new QWidget(this);
    pnlPlayback->setObjectName(QStringLiteral("pnlPlayback"));
    auto *v = new QVBoxLayout(pnlPlayback);
    auto *h = new QHBoxLayout;
    h->setSpacing(10);
    btnPlayBack = GlyphButton(pnlPlayback, QStringLiteral("btnPlayBack"), rsPlayBack, TGlyph::Play);
    btnPlayPause = GlyphButton(pnlPlayback, QStringLiteral("btnPlayPause"), rsPause, TGlyph::Pause);
    btnPlayStop = GlyphButton(pnlPlayback, QStringLiteral("btnPlayStop"), rsStop, TGlyph::Stop);
    h->addStretch(1);
    for (QPushButton *b : {btnPlayBack, btnPlayPause, btnPlayStop})
        h->addWidget(b);
    h->addStretch(1);
    v->addStretch(1);
    v->addLayout(h);
    v->addStretch(1);
    connect(btnPlayBack, &QPushButton::clicked, this, &TSoundFrm::btnPlayBackClick);
    connect(btnPlayPause, &QPushButton::clicked, this, &TSoundFrm::btnPlayPauseClick);
    connect(btnPlayStop, &QPushButton::clicked, this, &TSoundFrm::btnPlayStopClick);
}

// The bottom toolbar: the three pages, then Apply and Cancel.
void TSoundFrm::CreateToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(20, 20));
    ToolBar->setStyleSheet(QStringLiteral(
        "QToolBar { border-top: 1px solid #b8b8b8; padding: 3px; spacing: 2px; }"
        "QToolButton { padding: 5px; }"
        "QToolButton:checked { background: #d6e6fb; color: black; border: 1px solid #7aa7e0; border-radius: 3px; }"));
    auto item = [this](const QString &name, const QString &text) {
        auto *b = new QToolButton(ToolBar);
        b->setObjectName(name);
        b->setText(text);
        b->setFixedWidth(100);
        return b;
    };
    Btn1 = item(QStringLiteral("Btn1"), rsOutput);
    Btn2 = item(QStringLiteral("Btn2"), rsRecord);
    Btn3 = item(QStringLiteral("Btn3"), rsPlayBack);
    // A button's index in pages is the tag that ShowPage receives: 0 output, 1 record, 2 playback.
    const QList<QToolButton *> pages{Btn1, Btn2, Btn3};
    for (QToolButton *page : pages)
        ToolBar->addWidget(page);
    const TGlyph glyphs[3] = {TGlyph::File, TGlyph::Record, TGlyph::Play};
    for (int tag = 0; tag < 3; ++tag) {
        pages[tag]->setIcon(GlyphIcon(glyphs[tag]));
        pages[tag]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pages[tag]->setCheckable(true);
        connect(pages[tag], &QToolButton::clicked, this, [this, tag] { ShowPage(tag); });
    }
    auto *gap = new QWidget(ToolBar);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar->addWidget(gap);
    btnApply = item(QStringLiteral("btnApply"), rsApply);
    btnCancel = item(QStringLiteral("btnCancel"), rsCancel);
    btnApply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QToolButton *b : {btnApply, btnCancel})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    AddOkCancelRow(ToolBar, btnApply, btnCancel);
    // Apply and Cancel both go through done, which decides whether the take is kept or dropped.
    connect(btnApply, &QToolButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QToolButton::clicked, this, [this] { done(mrCancel); });
}

// The recorder, its devices and the controls that depend on them; its
// errors here reach the caller, and no dialog opens.
void TSoundFrm::OpenRecorder()
{
    m_recorder = CreateAudioRecorder();
    // When devices exist, the first device and its first line are chosen. The volume of 50 matches
    // the slider's starting value.
    const int devices = m_recorder->DeviceCount();
    if (devices == 0) {
        MessageDlg(rsNoMicrophoneFound, TMsgDlgType::mtInformation, mbOK, this);
    } else {
        for (int i = 0; i < devices; ++i)
            DeviceCB->addItem(m_recorder->DeviceName(i));
        DeviceCB->setCurrentIndex(0);
        m_recorder->SelectDevice(0);
        FillLines();
        m_recorder->SetFileFormat(2);
        m_recorder->SetLevelHold(0);
        m_recorder->SetVolume(50);
    }
    // With no device, the line row stays hidden. Otherwise FillLines decides whether it is
    // visible.
    if (devices <= 0) {
        lbMixer->hide();
        MixerCB->hide();
    }
    UpdateRecordButtons();
    // SetPlayButtons(false) enables Play, so Play is disabled again on the next line until
    // UpdatePageButtons finds a file to play.
    SetPlayButtons(false);
    btnPlayBack->setEnabled(false);
    UpdatePageButtons();
}

TSoundFrm::~TSoundFrm()
{
    // CleanUp is guarded by m_cleanedUp, so running it again after done does nothing. Any take
    // left on disk is deleted, and its key leaves OwnTakes.
    CleanUp();
    DropTake();
    OwnTakes().remove(TakeKey(m_take));
}

// The recorder names the file it writes: the take, which the user knows by
// the output file's name.
QString TSoundFrm::RecorderText(const std::exception &e) const
{
    QString text = QString::fromUtf8(e.what());
    // An error that names the hidden take path shows the output file's path instead. Without a
    // take or an output file, the text stays as it is.
    if (!m_take.isEmpty() && !OutputFile.isEmpty())
        text.replace(m_take, OutputFile);
    return text;
}

bool TSoundFrm::HasTake() const
{
    // A take exists only after a recording has written it. Until Apply, it is the newest sound.
    return QFileInfo(m_take).isFile();
}

QString TSoundFrm::PlayFile() const
{
    // The playback page plays the unsaved take when there is one, and otherwise the output file as
    // it already stands.
    return HasTake() ? m_take : OutputFile;
}

bool TSoundFrm::KeepTake()
{
    // Having nothing to move counts as success, so Apply can still close the dialog.
    if (!HasTake() || OutputFile.isEmpty())
        return true;
    // ReplaceFileWith returns empty text on success and an error text otherwise. On failure the
    // take stays, so the user can try again.
    const QString error = ReplaceFileWith(m_take, OutputFile);
    if (error.isEmpty())
        return true;
    MessageDlg(rsRecordingNotKept.arg(QFileInfo(OutputFile).fileName(), error), TMsgDlgType::mtError, mbOK, this);
    return false;
}

void TSoundFrm::DropTake()
{
    if (!m_take.isEmpty() && QFileInfo(m_take).isFile())
        QFile::remove(m_take);
}

void TSoundFrm::SetMediaPlayer(TMediaPlayer *player)
{
    // The previous player gets its own end handler back before the new player is hooked. The new
    // player's handler is saved so that CleanUp can restore it. The hook captures this, so it must
    // be taken off before the dialog goes away.
    if (m_player)
        m_player->OnEnd = m_previousOnEnd;
    m_player = player;
    if (m_player) {
        m_previousOnEnd = m_player->OnEnd;
        m_player->OnEnd = [this] { PlayerNotify(); };
    }
}

int TSoundFrm::LevelPercent(int level)
{
    // Scales a level of 0..32768 to 0..100, with ties rounded to even. 16384 gives exactly 50. 164
    // gives 16400, so q is 0 with a remainder of 16400, just over half, and the result is 1.
    // Values below 0 or above 32768 are clamped first.
    const int64_t scaled = int64_t(std::clamp(level, 0, 32768)) * 100;
    int64_t q = scaled / 32768;
    const int64_t rest = scaled % 32768;
    if (rest > 16384 || (rest == 16384 && (q & 1)))
        ++q;
    return int(q);
}

void TSoundFrm::ShowPage(int tag)
{
    // Tags out of range are clamped, so ShowPage(5) shows the playback page.
    m_page = std::clamp(tag, 0, 2);
    const QList<QWidget *> pages{pnlOutputFile, pnlRecord, pnlPlayback};
    const QList<QToolButton *> items{Btn1, Btn2, Btn3};
    for (int i = 0; i < 3; ++i) {
        pages[i]->setVisible(i == m_page);
        items[i]->setChecked(i == m_page);
    }
    UpdatePageButtons();
}

void TSoundFrm::UpdatePageButtons()
{
    // Recording needs an output name. Playing and Apply need a sound file, either the take or the
    // existing output file.
    Btn2->setEnabled(!OutputFile.isEmpty());
    const bool exists = !OutputFile.isEmpty() && QFileInfo(PlayFile()).isFile();
    Btn3->setEnabled(exists);
    btnApply->setEnabled(exists);
    // PlayState 0 means stopped and bit 2 marks a pause, so Play can start or resume playback. It
    // stays off during a recording (RecordState 2 or 3).
    btnPlayBack->setEnabled(exists && (PlayState == 0 || (PlayState & 2)) && RecordState < 2);
}

void TSoundFrm::UpdateRecordButtons()
{
    // Record is enabled only in the ready state (1). Pause and Stop are enabled only while
    // recording or paused (2 and 3).
    btnRecord->setEnabled(RecordState == 1);
    btnPause->setEnabled(RecordState >= 2);
    btnStop->setEnabled(RecordState >= 2);
    // A recording always ends in the file it started with.
    btnFileName->setEnabled(RecordState < 2);
}

void TSoundFrm::SetOutputName(const QString &chosenPath)
{
    const QFileInfo fi(chosenPath);
    // Only the chosen base name is used, with rsWma appended, and always in Folder, whatever
    // folder the file dialog showed. "x/song.tune.mp3" gives Folder + "song.tune" + rsWma.
    const QString name = fi.completeBaseName() + rsWma;
    lbFilename->setText(rsOutputFilename + name);
    // A take not kept belongs to the name it was recorded for.
    if (Folder + name != OutputFile)
        DropTake();
    OutputFile = Folder + name;
    RecordState = 1;
    UpdateRecordButtons();
    UpdatePageButtons();
}

void TSoundFrm::btnFileNameClick()
{
    if (RecordState >= 2)
        return;
    QString start = Folder;
    // Drops the trailing slash from the starting folder, except when the folder is the root "/".
    if (start.endsWith(QLatin1Char('/')) && start.size() > 1)
        start.chop(1);
    QFileDialog dlg(this, rsSetOutputFilename, start, rsSoundFileFilter);
    dlg.setObjectName(QStringLiteral("SoundSaveDlg"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(rsSoundFileExt);
    // The question is asked below, about the file that is really written.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Answering No to the replace question shows the file dialog again. Cancel leaves the current
    // name unchanged.
    while (ShowModal(&dlg) == mrOk) {
        const QStringList files = dlg.selectedFiles();
        // No file, or an empty base name such as ".mp3", leaves everything as it was.
        if (files.isEmpty() || QFileInfo(files.first()).completeBaseName().isEmpty())
            return;
        const QString name = QFileInfo(files.first()).completeBaseName() + rsWma;
        // The question is skipped when the file is the current output, because the take only
        // replaces it on Apply.
        if (QFileInfo::exists(Folder + name) && (Folder + name) != OutputFile &&
            MessageDlg(rsFileExistsReplaceIt.arg(name), TMsgDlgType::mtConfirmation, mbYesNo, this) != mrYes)
            continue;
        SetOutputName(files.first());
        return;
    }
}

void TSoundFrm::btnRecordClick()
{
    if (RecordState != 1)
        return;
    // The file may be replaced: nothing plays it meanwhile.
    if (PlayState != 0 && m_player) {
        m_player->Stop();
        PlayState = 0;
    }
    Timer1->start();
    // The state is set before the recorder calls, so a failure during them goes through
    // RecorderFailed and back to 1.
    RecordState = 2;
    btnPause->setText(rsPause);
    UpdateRecordButtons();
    SetPlayButtons(false);
    btnPlayBack->setEnabled(false);
    try {
        // The recorder always writes into the take, never into OutputFile. done moves the take
        // there on Apply.
        m_recorder->SetOutputFile(m_take);
        m_recorder->SetBitRate(-1);
        m_recorder->SetBufferLength(1000);
        m_recorder->StartRecording(1, 44100);
    } catch (const std::exception &e) {
        RecorderFailed(e);
    }
}

void TSoundFrm::btnPauseClick()
{
    if (RecordState < 2)
        return;
    try {
        // The button text tells a pause from a resume. While paused, RecordState is 2 and the
        // timer is stopped; after a resume it is 3. Both states keep Pause and Stop enabled.
        if (btnPause->text() == rsPause) {
            m_recorder->PauseRecording();
            btnPause->setText(rsResume);
            RecordState = 2;
            Timer1->stop();
        } else {
            m_recorder->ResumeRecording();
            btnPause->setText(rsPause);
            RecordState = 3;
            Timer1->start();
        }
    } catch (const std::exception &e) {
        RecorderFailed(e);
        return;
    }
    UpdateRecordButtons();
}

void TSoundFrm::btnStopClick()
{
    if (RecordState < 2)
        return;
    // State and meters are reset before StopRecording, so an error there still leaves a stopped
    // dialog. That error is only reported, and the page buttons are updated either way.
    Timer1->stop();
    RecordState = 1;
    btnPause->setText(rsPause);
    pbLeft->setValue(0);
    pbRight->setValue(0);
    UpdateRecordButtons();
    try {
        m_recorder->StopRecording();
    } catch (const std::exception &e) {
        MessageDlg(RecorderText(e), TMsgDlgType::mtError, mbOK, this);
    }
    UpdatePageButtons();
}

void TSoundFrm::Timer1Timer()
{
    try {
        const int left = m_recorder->LeftLevel();
        const int right = m_recorder->RightLevel();
        pbLeft->setValue(LevelPercent(left));
        pbRight->setValue(LevelPercent(right));
    } catch (const std::exception &e) {
        RecorderFailed(e);
    }
}

void TSoundFrm::RecorderFailed(const std::exception &e)
{
    // Saved before the reset below, because only a recording that was running needs StopRecording.
    const bool wasRecording = RecordState >= 2;
    Timer1->stop();
    if (RecordState >= 2)
        RecordState = 1;
    btnPause->setText(rsPause);
    pbLeft->setValue(0);
    pbRight->setValue(0);
    UpdateRecordButtons();
    // The message is shown before the stop, and an error from that stop is not reported a second
    // time.
    MessageDlg(RecorderText(e), TMsgDlgType::mtError, mbOK, this);
    // Whatever the recorder still holds is finished.
    if (wasRecording) {
        try {
            m_recorder->StopRecording();
        } catch (const std::exception &) {
        }
    }
    UpdatePageButtons();
}

// The input lines of the selected device; the row shows only when there is
// a choice.
void TSoundFrm::FillLines()
{
    MixerCB->clear();
    const int lines = m_recorder->LineCount();
    for (int i = 0; i < lines; ++i)
        MixerCB->addItem(m_recorder->LineName(i));
    MixerCB->setCurrentIndex(0);
    m_recorder->SelectLine(0);
    // A single line leaves nothing to choose, so the row is hidden.
    lbMixer->setVisible(lines >= 2);
    MixerCB->setVisible(lines >= 2);
}

void TSoundFrm::SetPlayButtons(bool playing)
{
    // While playing, Pause and Stop are enabled and Play is disabled; otherwise the reverse.
    btnPlayBack->setEnabled(!playing);
    btnPlayPause->setEnabled(playing);
    btnPlayStop->setEnabled(playing);
}

void TSoundFrm::btnPlayBackClick()
{
    // Nothing plays without a file or a player, or while a recording is running.
    if (OutputFile.isEmpty() || !QFileInfo(PlayFile()).isFile() || !m_player || RecordState >= 2)
        return;
    SetPlayButtons(true);
    // From stopped (0), the player is closed and the file plays from its start. From paused
    // playback (1 with bit 2, which is 3), it resumes. While playing (1), only the buttons are
    // set.
    if (PlayState == 0) {
        PlayState = 1;
        m_player->Close();
        m_player->Play(PlayFile());
    } else if (PlayState == 3) {
        PlayState = 1;
        m_player->Resume();
    }
}

void TSoundFrm::btnPlayPauseClick()
{
    if (!m_player || PlayState == 0)
        return;
    // Setting bit 2 keeps bit 1, so pausing from 1 gives 3, the state btnPlayBackClick resumes
    // from.
    PlayState |= 2;
    m_player->Pause();
    SetPlayButtons(false);
}

void TSoundFrm::btnPlayStopClick()
{
    if (!m_player)
        return;
    PlayState = 0;
    m_player->Stop();
    SetPlayButtons(false);
    UpdatePageButtons();
}

void TSoundFrm::PlayerNotify()
{
    // Called through the player's OnEnd hook when playback finishes.
    PlayState = 0;
    SetPlayButtons(false);
    UpdatePageButtons();
}

void TSoundFrm::reject()
{
    done(mrCancel);
}

void TSoundFrm::done(int result)
{
    if (result == mrOk) {
        // A take still being recorded is finished first; then it replaces
        // the output file. When it cannot, the dialog stays open with it.
        if (RecordState >= 2)
            btnStopClick();
        if (!KeepTake()) {
            UpdatePageButtons();
            return;
        }
    }
    // On Cancel, or on Apply once the take has been kept, any take still on disk is removed, so
    // Cancel throws a new recording away.
    CleanUp();
    DropTake();
    QDialog::done(result);
}

// Closing in any way: a recording is finished, the player stopped and
// given back to its owner.
void TSoundFrm::CleanUp()
{
    // Runs only once, from done or from the destructor, whichever comes first.
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    Timer1->stop();
    if (RecordState >= 2 && m_recorder) {
        RecordState = 1;
        try {
            m_recorder->StopRecording();
        } catch (const std::exception &e) {
            MessageDlg(RecorderText(e), TMsgDlgType::mtError, mbOK, this);
        }
    }
    if (m_player) {
        // The saved handler goes back first, so the later Stop and Close no longer call into this
        // dialog.
        m_player->OnEnd = m_previousOnEnd;
        if (PlayState != 0)
            m_player->Stop();
        PlayState = 0;
        m_player->Close();
        // The player stays with its owner; the dialog only drops its pointer.
        m_player = nullptr;
    }
}

QString TakeFileName(const QString &folder, qint64 pid, quintptr key)
{
    // The process id is written in decimal and the key in hex: pid 1234 with key 0x7f10 gives
    // ".kivo take 1234-7f10.wma" after the folder. RemoveStaleTakes recognises names of this form.
    return folder + QStringLiteral(".kivo take %1-%2.wma").arg(pid).arg(key, 0, 16);
}

void RemoveStaleTakes(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // Accepts only the forms TakeFileName produces: a decimal id with no leading zero, then 1 to
    // 16 lowercase hex digits. Other files starting with ".kivo take" are left alone.
    static const QRegularExpression name(QStringLiteral("^\\.kivo take ([1-9][0-9]{0,18})-[0-9a-f]{1,16}\\.wma$"));
    const qint64 own = QCoreApplication::applicationPid();
    const QDir dir(folder);
    for (const QString &entry :
         dir.entryList({QStringLiteral(".kivo take *")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        const qint64 pid = m.captured(1).toLongLong();
        // A take carrying this process's id is kept only while one of its dialogs lists it, so a
        // take left by an earlier process with the same id is removed. Takes of other processes
        // are kept while those processes run.
        const bool owned = pid == own ? OwnTakes().contains(TakeKey(path)) : ProcessRuns(pid);
        if (!owned)
            QFile::remove(path);
    }
}

QString RecordInstructions(QWidget *owner, const QString &folder, TMediaPlayer *player)
{
    std::unique_ptr<TSoundFrm> dlg;
    try {
        // Errors from the constructor, OpenRecorder's among them, are shown here and give an empty
        // result.
        dlg = std::make_unique<TSoundFrm>(owner, folder);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK, owner);
        return QString();
    }
    dlg->SetMediaPlayer(player);
    // Only Apply with an existing output file gives a result, which is the file's name without its
    // folder. Every other case gives an empty string.
    if (ShowModal(dlg.get()) != mrOk || dlg->OutputFile.isEmpty() || !QFileInfo(dlg->OutputFile).isFile())
        return QString();
    return QFileInfo(dlg->OutputFile).fileName();
}
