/*
 * Builds the exit dialog: a bold info row and three panels for the work file, the shell and the
 * drawing, each with a check box, a 64 by 64 picture and a speaker button that plays a numbered
 * help sound, above a toolbar of three buttons. Prepare must run before the dialog is shown; it
 * hides the panels that do not apply, fills the pictures and sets the ticks. DoCheckClick keeps
 * Save and close enabled only while a visible box is ticked. btnYesClick saves the shell and
 * drawing through the designer and closes with mrYes, mrNo or mrCancel.
 */
#include "simulator/uExitFrm.h"

#include "platform/base/kivo_resample.h"
#include "designers/shelldesigner/uKVDesignerHost.h"
#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "common/model/uFileUtils.h"
#include "simulator/uKVMain.h"
#include "platform/ui/kivo_ui.h"

#include <QCheckBox>
#include <algorithm>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TExitFrm::TExitFrm(QWidget *parent, const QString &programFolder, IKivoDesigner *designer)
    : QDialog(parent), m_programFolder(programFolder), m_designer(designer)
{
    setObjectName(QStringLiteral("TExitFrm"));
    setWindowTitle(rsExitProgram);
    SetPaperLook(this);
    // The button images are read from the program folder and used by the lambdas below only while
    // the constructor runs.
    const TButtonImages images(programFolder);
    auto *layout = new QVBoxLayout(this);

    // The tag picks the help sound played on click: 1 for the info row and 2 to 4 for the three
    // panels.
    auto speaker = [&](QWidget *panel, const QString &name, int tag) {
        auto *b = new QToolButton(panel);
        b->setObjectName(name);
        b->setIcon(images.Icon(QStringLiteral("TExitFrm.") + name));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, tag] { sndSaveFileClick(tag); });
        return b;
    };
    // pic and check may be null to leave them out; when given they receive the new widgets, so the
    // members are set through them.
    auto panel = [&](const QString &name, QCheckBox **check, const QString &caption, QLabel **pic,
                     const QString &speakerName, int tag) {
        auto *p = new QFrame(this);
        p->setObjectName(name);
        auto *row = new QHBoxLayout(p);
        if (pic) {
            *pic = new QLabel(p);
            (*pic)->setFixedSize(64, 64);
            row->addWidget(*pic);
        }
        if (check) {
            *check = new QCheckBox(caption, p);
            row->addWidget(*check, 1);
            // Each tick re-evaluates whether Save and close is enabled.
            connect(*check, &QCheckBox::clicked, this, &TExitFrm::DoCheckClick);
        }
        row->addWidget(speaker(p, speakerName, tag));
        layout->addWidget(p);
        return p;
    };
    InfoPanel = new QFrame(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    {
        auto *row = new QHBoxLayout(InfoPanel);
        InfoLabel = new QLabel(rsWhatWouldYouLikeToDo, InfoPanel);
        QFont f = InfoLabel->font();
        f.setBold(true);
        InfoLabel->setFont(f);
        row->addWidget(InfoLabel, 1);
        sndInfo = speaker(InfoPanel, QStringLiteral("sndInfo"), 1);
        row->addWidget(sndInfo);
        layout->addWidget(InfoPanel);
    }
    FilePanel = panel(QStringLiteral("FilePanel"), &ChkSaveFile, rsSaveKivosActivities, &FilePic,
                      QStringLiteral("sndSaveFile"), 2);
    ShellPanel = panel(QStringLiteral("ShellPanel"), &ChkShell, rsAddThisShellToTheShellGallery, &ShellPic,
                       QStringLiteral("sndShell"), 3);
    DrawingPanel = panel(QStringLiteral("DrawingPanel"), &ChkDrawing, rsAddThisDrawingToMyTexuresGallery, &DrawPic,
                         QStringLiteral("sndDrawing"), 4);
    // panel returns only the frame, so the speaker buttons are looked up by object name.
    sndSaveFile = FilePanel->findChild<QToolButton *>(QStringLiteral("sndSaveFile"));
    sndShell = ShellPanel->findChild<QToolButton *>(QStringLiteral("sndShell"));
    sndDrawing = DrawingPanel->findChild<QToolButton *>(QStringLiteral("sndDrawing"));
    // The work file is offered ticked; Prepare unticks it when nothing changed.
    ChkSaveFile->setChecked(true);

    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setIconSize(QSize(24, 24));
    auto button = [&](const QString &name, const QString &caption) {
        auto *b = new QToolButton(Toolbar);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(images.Icon(QStringLiteral("TExitFrm.") + name));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Toolbar->addWidget(b);
        // All three buttons go to btnYesClick, which tells them apart by sender.
        connect(b, &QToolButton::clicked, this, [this, b] { btnYesClick(b); });
        return b;
    };
    btnYes = button(QStringLiteral("btnYes"), rsSaveAndClose);
    btnNo = button(QStringLiteral("btnNo"), rsCloseWithoutSaving);
    btnCancel = button(QStringLiteral("btnCancel"), rsCancel);
    layout->addStretch(1);
    layout->addWidget(Toolbar);
    // The buttons share the toolbar's width (below); the toolbar is never so
    // narrow that a share cuts a caption short ("Close without saving").
    int widest = 0;
    for (QToolButton *b : {btnYes, btnNo, btnCancel})
        widest = std::max(widest, b->sizeHint().width());
    const QMargins bar = Toolbar->contentsMargins();
    // Leaves room for three of the widest buttons plus the 12 pixels resizeEvent subtracts; a
    // widest button of 150 pixels gives 462 plus the margins.
    Toolbar->setMinimumWidth(3 * widest + 12 + bar.left() + bar.right());
    resize(460, 380);
}

void TExitFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The three buttons share the toolbar's width.
    const int w = std::max(1, (Toolbar->contentsRect().width() - 12) / 3);
    for (QToolButton *b : {btnYes, btnNo, btnCancel})
        b->setFixedWidth(w);
}

void TExitFrm::Prepare(bool fileChanged)
{
    // Counts the panels this call leaves visible.
    m_shown = 0;
    if (fileChanged) {
        const QString screen = FindShippedFile(m_programFolder, QStringLiteral("html/images/screen64.png"));
        if (QFile::exists(screen))
            FilePic->setPixmap(QPixmap(screen));
        ++m_shown;
    } else {
        FilePanel->setVisible(false);
        ChkSaveFile->setChecked(false);
    }
    const bool shell = m_designer && m_designer->SchemeUnsaved();
    if (shell) {
        ShellPic->setPixmap(QPixmap::fromImage(m_designer->MakeThumbnail()));
        ++m_shown;
    } else {
        ShellPanel->setVisible(false);
    }
    const bool drawing = m_designer && m_designer->DrawingChanged();
    if (drawing) {
        // The drawing thumbnail is a white 64 by 64 image with the canvas scaled onto it, aspect
        // not kept, and a grey one-pixel frame; an empty canvas leaves it white.
        QImage pic(64, 64, QImage::Format_ARGB32);
        pic.fill(Qt::white);
        const QImage canvas = m_designer->Canvas();
        QPainter p(&pic);
        if (!canvas.isNull())
            p.drawImage(0, 0, LanczosResample(canvas.convertToFormat(QImage::Format_ARGB32), 64, 64));
        p.setPen(QColor(0x7F, 0x7F, 0x7F));
        p.drawRect(0, 0, 63, 63);
        p.end();
        DrawPic->setPixmap(QPixmap::fromImage(pic));
        ++m_shown;
    } else {
        DrawingPanel->setVisible(false);
    }
    // With a single panel shown its box is ticked for the user; the file box is already ticked by
    // the constructor.
    if (m_shown == 1) {
        if (shell)
            ChkShell->setChecked(true);
        if (drawing)
            ChkDrawing->setChecked(true);
    }
    DoCheckClick();
}

void TExitFrm::DoCheckClick()
{
    // isHidden is true only for a widget hidden explicitly, so panels hidden by Prepare drop out
    // even before the dialog is on screen.
    const auto ticked = [](const QCheckBox *c) { return c->isChecked() && !c->isHidden(); };
    btnYes->setEnabled(ticked(ChkSaveFile) || ticked(ChkShell) || ticked(ChkDrawing));
}

void TExitFrm::btnYesClick(QToolButton *sender)
{
    // No closes without saving anything here; Cancel and any other sender cancel.
    if (sender == btnNo) {
        done(mrNo);
        return;
    }
    if (sender != btnYes) {
        done(mrCancel);
        return;
    }
    // A shell or drawing that cannot be stored is reported and the program
    // stays open, so nothing is lost.
    try {
        // The same hidden-panel checks as DoCheckClick, so a box ticked in a hidden panel saves
        // nothing.
        if (m_designer && ChkShell->isChecked() && !ShellPanel->isHidden())
            m_designer->SaveSchemeToGallery(UserFolder + QStringLiteral("gallery/usergallery.ksg"));
        if (m_designer && ChkDrawing->isChecked() && !DrawingPanel->isHidden())
            m_designer->SaveDrawing();
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK, this);
        return;
    }
    // The work file is not saved here; the result and ChkSaveFile are left for the caller.
    done(mrYes);
}

void TExitFrm::sndSaveFileClick(int tag)
{
    // Only tags 1 to 4 name sounds, each becoming closedialog-N.mp3.
    if (tag < 1 || tag > 4)
        return;
    const QString name = QStringLiteral("closedialog-%1.mp3").arg(tag);
    // A set PlaySound takes precedence over the main window; with neither, nothing plays.
    if (PlaySound)
        PlaySound(name);
    else if (KivoFrm)
        KivoFrm->PlayHelpSound(name);
}
