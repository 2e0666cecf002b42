// Reading and writing the editor's mat-list files, and the File menu's
// Open, Save, Save As and Import.

#include "editor/uKVEditMain.h"

#include "common/strings/kv_StrConstants.h"
#include "editor/uListMats.h"
#include "common/dialogs/uSharedDialogs.h"
#include "common/model/uMatListFile.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVStream.h"
#include "platform/ui/kivo_ui.h"

#include "platform/scene/kivo_scene.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

namespace {

void ReportError(QWidget *parent, const QString &fileName, const std::exception &e)
{
    ShowFileError(parent, e, fileName);
}

QString DialogFolder(const QString &current)
{
    const QString folder = QFileInfo(current).path();
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

} // namespace

void TKVEditFrm::WriteListFile(const QString &fileName, const TMatList &mats)
{
    // One atomic, checked save: a failure leaves the previous file as it was.
    WriteMatListFile(fileName, mats);
}

void TKVEditFrm::FillTopicListbox()
{
    const QSignalBlocker block(TopicListbox);
    TopicListbox->clear();
    for (const auto &m : *MatList)
        TopicListbox->addItem(m->Name);
    TopicListbox->setCurrentRow(-1);
}

bool TKVEditFrm::SaveMatFile(const QString &fileName)
{
    // A current file this window could not read is never replaced: it is
    // kept aside under a dated name first, and put back when the save fails.
    const bool unreadable = !UnreadableMatFile.isEmpty() &&
                            QFileInfo(fileName).absoluteFilePath() == UnreadableMatFile &&
                            (QFileInfo::exists(fileName) || QFileInfo(fileName).isSymLink());
    QString keptAs;
    if (unreadable) {
        QString tried;
        keptAs = KeepDamagedFileAside(fileName, &tried);
        if (keptAs.isEmpty())
            throw EWriteError(rsUnreadableMatListNotKept.arg(QDir::toNativeSeparators(fileName),
                                                             QDir::toNativeSeparators(tried)));
    } else if (!MayReplaceFile(this, fileName, MatFileStamp)) {
        return false;
    }
    try {
        WriteListFile(fileName, *MatList);
    } catch (...) {
        if (!keptAs.isEmpty())
            QFile::rename(keptAs, fileName);
        throw;
    }
    MatFileStamp = StampOfFile(fileName);
    Modified = false;
    UpdateCaption();
    if (unreadable) {
        UnreadableMatFile.clear();
        MessageDlg(rsUnreadableMatListKept.arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(keptAs)),
                   TMsgDlgType::mtInformation, mbOK, this);
    }
    return true;
}

void TKVEditFrm::LoadMatFile(const QString &fileName)
{
    // The whole file is read into a list of its own first: a file that is
    // refused or ends early changes nothing.
    const TFileStamp stamp = StampOfFile(fileName);
    TMatList mats = ReadMatListFile(fileName, rsNotAValidKivoMatFile);
    MatFileStamp = stamp;
    PickObject(nullptr);
    if (ExtraDC)
        ExtraDC->DeleteChildren();
    *MatList = std::move(mats);
    FillTopicListbox();
    MatFileName = fileName;
    Modified = false;
    UpdateCaption();
}

void TKVEditFrm::Openfile1Click()
{
    // Unsaved changes are offered for saving first.
    if (Modified) {
        const int r = MessageDlg(rsTheCurrentFileHasChangesDoYouWantToSaveTheChan, TMsgDlgType::mtConfirmation,
                                 mbYesNoCancel, this);
        if (r == mrCancel || (r == mrYes && !SaveBtnClick()))
            return;
    }
    const QString folder = DialogFolder(MatFileName);
    const QString fileName = GetOpenFileName
                                 ? GetOpenFileName(folder)
                                 : QFileDialog::getOpenFileName(this, rsOpen, folder,
                                                                rsKivoMatFilesFilter);
    if (fileName.isEmpty())
        return;
    TWaitCursor wait;
    try {
        const int before = MouseMode;
        MouseMode = -1;
        try {
            LoadMatFile(fileName);
        } catch (...) {
            MouseMode = before;
            throw;
        }
    } catch (const std::exception &e) {
        wait.Restore();
        ReportError(this, fileName, e);
        return;
    }
    wait.Restore();
    if (TopicListbox->count() > 0) {
        SelectMatRow(0);
    } else {
        // Nothing of the mat shown before stays on screen.
        ShowNoMat();
    }
    UpdateButtons();
}

bool TKVEditFrm::SaveBtnClick()
{
    if (MatFileName.isEmpty())
        return false;
    try {
        if (!SaveMatFile(MatFileName))
            return false;
    } catch (const std::exception &e) {
        ReportError(this, MatFileName, e);
        UpdateButtons();
        return false;
    }
    SaveBtn->setEnabled(false);
    return true;
}

QString TKVEditFrm::KvmFileName(const QString &chosen)
{
    // Only the last path component's extension counts: "dir.x/a" has none.
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A name that only starts with a dot (".kvm") has no extension either.
    if (dot > slash + 1)
        return chosen.left(dot) + rsKvmExt;
    return chosen + rsKvmExt;
}

void TKVEditFrm::Saveas1Click()
{
    const QString folder = DialogFolder(MatFileName);
    QFileDialog dlg(this, rsSaveAs2, folder, rsKivoMatFilesFilter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("kvm"));
    // The name chosen may get another extension: the question about
    // replacing a file is asked below, about the file that is written.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    for (;;) {
        QString chosen;
        if (GetSaveFileName)
            chosen = GetSaveFileName(folder);
        else if (ShowModal(&dlg) == mrOk && !dlg.selectedFiles().isEmpty())
            chosen = dlg.selectedFiles().first();
        if (chosen.isEmpty())
            return;
        const QString fileName = KvmFileName(chosen);
        if (QFileInfo::exists(fileName) &&
            MessageDlg(rsFileExistsReplaceIt.arg(QFileInfo(fileName).fileName()), TMsgDlgType::mtConfirmation,
                       mbYesNo, this) != mrYes) {
            // Back to the dialog for another name.
            if (GetSaveFileName)
                return;
            continue;
        }
        try {
            SaveMatFile(fileName);
        } catch (const std::exception &e) {
            ReportError(this, fileName, e);
            return;
        }
        // The file written is the current file from now on.
        MatFileName = fileName;
        UpdateButtons();
        UpdateCaption();
        return;
    }
}

void TKVEditFrm::ImportMatClick()
{
    const QString folder = DialogFolder(MatFileName);
    const QString fileName = GetOpenFileName
                                 ? GetOpenFileName(folder)
                                 : QFileDialog::getOpenFileName(this, rsImportMat, folder,
                                                                rsKivoMatFilesFilter);
    if (fileName.isEmpty())
        return;
    try {
        ImportMatFile(fileName);
    } catch (const std::exception &e) {
        ReportError(this, fileName, e);
    }
}

void TKVEditFrm::ImportMatFile(const QString &fileName)
{
    // The other file's mats, read whole (a 27900 list renumbered as read).
    const TMatList scratch = ReadMatListFile(fileName, rsNotAValidKivoMatFile);
    TImportFrm dlg(this, ProgramFolder);
    for (const auto &m : scratch)
        dlg.MatListbox->addItem(m->Name);
    dlg.MatListbox->setCurrentRow(0);
    if (ShowModal(&dlg) != mrOk)
        return;
    const int r = dlg.MatListbox->currentRow();
    if (r < 0 || r >= int(scratch.size()) || !dlg.MatListbox->currentItem()->isSelected())
        return;
    // The copy keeps the identity it had in the other file.
    auto mat = std::make_unique<TKVMat>();
    mat->Assign(scratch[size_t(r)].get());
    const int selected = SelectedMat() ? TopicListbox->currentRow() : -1;
    MatList->push_back(std::move(mat));
    {
        const QSignalBlocker block(TopicListbox);
        TopicListbox->addItem(MatList->back()->Name);
        TopicListbox->setCurrentRow(selected);
    }
    MarkModified();
}
