// Mat lists, the work file, the File menu, the recent-files list, the
// caption and the modified state.

#include "simulator/uKVMain.h"
#include "common/dialogs/uSharedDialogs.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uFileUtils.h"
#include "simulator/uKVShell.h"
#include "common/model/uMatListFile.h"
#include "common/dialogs/uSharedDialogs.h"
#include "simulator/uWorkFile.h"

#include <array>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

namespace {

constexpr int MRUMax = 4;

bool IsExtraMatId(int32_t id)
{
    return id >= 1000 && id < 3000;
}

void AddUserListItem(QListWidget *list, TKVMat *mat)
{
    // The list draws the mat's thumbnail itself (UserListboxDrawItem).
    auto *item = new QListWidgetItem(mat->Name);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(mat)));
    list->addItem(item);
}

} // namespace

// ---------------------------------------------------------------- mat lists

void TKivoFrm::LoadDefaultMats()
{
    MatList = std::make_unique<TMatList>();
    const QString file = FindShippedFile(ProgramFolder, QStringLiteral("mats/default.kvm"));
    if (QFile::exists(file))
        LoadMatList(file);
}

QString TKivoFrm::ShippedExtraMatList() const
{
    return FindShippedFile(MatsFolder, rsKV4ExtraMatsEnKvm);
}

void TKivoFrm::BeginFirstMatPictureRead()
{
    // The picture is found as the start will find it: in the default list,
    // else in the shipped extra list, a few kilobytes read once more here.
    // A mat found only in the common list (a list of any size) is left to
    // be read when shown. The folders are taken now, on this thread; the
    // file name is then made as TKVMat::PicturePath makes it.
    if (const TKVMat *first = FindMat(FirstMatId)) {
        BeginMatPictureRead([file = first->PicturePath()] { return file; });
        return;
    }
    std::array<QString, 4> folders;
    for (uint8_t kind = 0; kind < folders.size(); ++kind)
        folders[kind] = PictureFolderOfKind(TMatKind(kind));
    BeginMatPictureRead([list = ShippedExtraMatList(), folders] {
        if (QFile::exists(list))
            for (const auto &m : ReadMatListFile(list, QString()))
                if (m->Id == FirstMatId)
                    return (m->Kind < folders.size() ? folders[m->Kind] : folders[mkBuiltIn]) +
                           BareFileName(m->Picture);
        // A list that cannot be read is reported as the start reads it.
        return QString();
    });
}

void TKivoFrm::LoadMatList(const QString &fileName)
{
    // Read into new mats: a file that cannot be read to its end adds nothing.
    // Any error is reported and the caller goes on.
    try {
        TMatList mats = ReadMatListFile(fileName, rsNotAValidFile);
        RemoveUnknownCommands(mats);
        for (auto &m : mats)
            MatList->push_back(std::move(m));
    } catch (const EKivoError &e) {
        ShowFileError(this, e, fileName);
    }
}

void TKivoFrm::LoadExtraMatList(const QString &fileName, bool clearList)
{
    try {
        TMatList mats = ReadMatListFile(fileName, rsNotAValidFile);
        RemoveUnknownCommands(mats);
        if (clearList)
            UserListbox->clear();
        std::vector<TKVMat *> listed;
        for (auto &m : mats) {
            if (IsExtraMatId(m->Id)) {
                MatThumbnails->Request(m.get(), 96);
                listed.push_back(m.get());
            }
            MatList->push_back(std::move(m));
        }
        for (TKVMat *m : listed)
            AddUserListItem(UserListbox, m);
    } catch (const EKivoError &e) {
        ShowFileError(this, e, fileName);
    }
    ShowUserMatsTab();
}

bool TKivoFrm::MatExists(int32_t id) const
{
    if (!MatList)
        return false;
    for (const auto &m : *MatList)
        if (m->Id == id && (m->Kind == mkCommon || m->Kind == mkExtra))
            return true;
    return false;
}

void TKivoFrm::MergeExtraMats(const QString &fileName)
{
    try {
        TMatList mats = ReadMatListFile(fileName, rsNotAValidFile);
        RemoveUnknownCommands(mats);
        for (auto &m : mats) {
            if (MatExists(m->Id))
                continue;
            MatThumbnails->Request(m.get(), 96);
            TKVMat *raw = m.get();
            MatList->push_back(std::move(m));
            if (IsExtraMatId(raw->Id))
                AddUserListItem(UserListbox, raw);
        }
    } catch (const EKivoError &e) {
        ShowFileError(this, e, fileName);
    }
}

// ---------------------------------------------------------------- work file

bool TKivoFrm::SaveWorkFile(const QString &fileName)
{
    if (!MayReplaceFile(this, fileName, WorkFileStamp))
        return false;
    WriteWorkFileToFile(fileName, *MatList, CurrentMatId, DefaultShell,
                        [this](QIODevice &device) { ColorScheme->SaveToStream(device); });
    WorkFileStamp = StampOfFile(fileName);
    return true;
}

void TKivoFrm::LoadWorkFile(const QString &fileName)
{
    // The whole file is read into new objects first; nothing the user had
    // changes unless it was read to its end.
    std::unique_ptr<TKVColorScheme> scheme;
    const TFileStamp stamp = StampOfFile(fileName);
    TWorkFile work = ReadWorkFileFromFile(fileName, [&](QIODevice &device) {
        scheme = std::make_unique<TKVColorScheme>();
        // A record without a picture keeps the picture of the current shell.
        scheme->Assign(*ColorScheme);
        scheme->LoadFromStream(device);
    });
    RemoveUnknownCommands(work.Mats);
    WorkFileStamp = stamp;

    UserListbox->clear();
    MatThumbnails->ForgetAll();
    *MatList = std::move(work.Mats);
    for (auto &m : *MatList) {
        if (m->Kind == mkCommon || m->Kind == mkUser) {
            MatThumbnails->Request(m.get(), 96);
            AddUserListItem(UserListbox, m.get());
        }
    }
    CurrentMatId = work.CurrentMatId;
    if (scheme) {
        ColorScheme = std::move(scheme);
        ApplyColorScheme(*ColorScheme);
    } else if (!DefaultShell) {
        // The file's robot wears the default colours: so does the robot.
        ResetRobotColours();
    }
    DefaultShell = work.DefaultShell;
    const QString shippedExtra = FindShippedFile(MatsFolder, rsKV4ExtraMatsEnKvm);
    if (QFile::exists(shippedExtra))
        MergeExtraMats(shippedExtra);
    if (QFile::exists(CommonFolder + ExtraMatsFile))
        MergeExtraMats(CommonFolder + ExtraMatsFile);
}

void TKivoFrm::OpenWorkFile(const QString &fileName)
{
    MouseMode = -1;
    StopAnimation();
    LoadWorkFile(fileName);
    AddToMRU(fileName);
    WorkFileName = fileName;
    SelectMat(CurrentMatId);
    if (Listbox->count() > 0)
        Listbox->setCurrentRow(0);
    UpdateCommandStatus();
    FileState = 2;
    UpdateCaption();
    FileSaveBtn->setEnabled(false);
    ShowUserMatsTab();
    if (CurrentMatId < 1000) {
        btnMats->setChecked(true);
        ShowIndexTab(0);
    } else if (CurrentMatId < 3000) {
        for (int i = 0; i < UserListbox->count(); ++i) {
            auto *mat = static_cast<TKVMat *>(UserListbox->item(i)->data(Qt::UserRole).value<void *>());
            if (mat && mat->Id == CurrentMatId) {
                UserListbox->setCurrentRow(i);
                break;
            }
        }
        btnExtraMats->setChecked(true);
        ShowIndexTab(3);
    }
    SelectMat(CurrentMatId);
    if (Listbox->count() > 0)
        Listbox->setCurrentRow(0);
    MouseMode = 0;
}

// ---------------------------------------------------------------- File menu

bool TKivoFrm::QuerySave()
{
    if (FileState == 0 || FileState == 2)
        return true;
    const int r = MessageDlg(WorkFileName + rsHasChangedDoYouWantToSaveTheChanges, TMsgDlgType::mtInformation,
                             mbYesNoCancel, this);
    // A save that did not happen (cancelled or failed) keeps the work, so
    // what asked must not go on.
    if (r == mrYes)
        return Save1Click();
    return r == mrNo;
}

void TKivoFrm::SetModified()
{
    if (FileState == 0)
        FileState = 1;
    else if (FileState == 2)
        FileState = 3;
    // Save stays disabled while the robot runs.
    UpdateFileButtons();
}

void TKivoFrm::UpdateCaption()
{
    const QString name = QFileInfo(WorkFileName).fileName();
    if (WorkFileName.isEmpty())
        setWindowTitle(rsVornellOnKivo);
    else if (FileState == 2)
        setWindowTitle(rsVornellOnKivo + QStringLiteral(" - ") + name);
    else if (FileState == 3)
        setWindowTitle(rsVornellOnKivo + QStringLiteral(" - *") + name);
}

void TKivoFrm::LoadMRU()
{
    m_mru.clear();
    auto settings = OpenUserSettings();
    settings->beginGroup(SettingsGroup(rsSoftwareVornellKivo4English) + QStringLiteral("/MRU"));
    for (int i = 1; i <= MRUMax; ++i) {
        const QString f = settings->value(QStringLiteral("MRU%1").arg(i)).toString();
        if (!f.isEmpty() && !m_mru.contains(f))
            m_mru << f;
    }
    settings->endGroup();
    AddToMRU(QString());
}

void TKivoFrm::SaveMRU()
{
    auto settings = OpenUserSettings();
    settings->beginGroup(SettingsGroup(rsSoftwareVornellKivo4English) + QStringLiteral("/MRU"));
    settings->remove(QString());
    for (int i = 0; i < m_mru.size(); ++i)
        settings->setValue(QStringLiteral("MRU%1").arg(i + 1), m_mru[i]);
    settings->endGroup();
}

void TKivoFrm::AddToMRU(const QString &fileName)
{
    if (!fileName.isEmpty()) {
        m_mru.removeAll(fileName);
        m_mru.prepend(fileName);
        while (m_mru.size() > MRUMax)
            m_mru.removeLast();
    }
    ReOpen1->clear();
    for (int i = 0; i < m_mru.size(); ++i) {
        const QString f = m_mru[i];
        QAction *a = ReOpen1->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(f)));
        connect(a, &QAction::triggered, this, [this, f] { MRUListClick(f); });
    }
    ReOpen1->setEnabled(!m_mru.isEmpty());
}

void TKivoFrm::File1Click()
{
    Save1->setEnabled(FileSaveBtn->isEnabled());
    SaveAs1->setEnabled(FileSaveBtn->isEnabled());
}

void TKivoFrm::FileNew1Click()
{
    if (!QuerySave())
        return;
    MouseMode = -1;
    StopAnimation();
    Listbox->clear();
    ClearObjectSelection();
    for (auto &m : *MatList) {
        m->ClearAllCommands();
        m->ClearSceneObjects();
    }
    WorkFileName.clear();
    FileState = 0;
    UpdateCaption();
    FileSaveBtn->setEnabled(false);
    UpdateCommandStatus();
    // "Reset to start": the mat itself current, its scene and page shown.
    ResetActClick();
    if (TKVMat *mat = CurrentMat())
        LoadMatScene(mat, true);
    ScoreLabel->setText(QString());
    EnableControls(true);
    HomeBtn->setEnabled(false);
    MouseMode = 0;
}


void TKivoFrm::OpenChosenWorkFile(const QString &fileName)
{
    TWaitCursor wait;
    try {
        OpenWorkFile(fileName);
    } catch (const std::exception &e) {
        wait.Restore();
        ShowFileError(this, e, fileName);
        MouseMode = 0;
    }
}

void TKivoFrm::MRUListClick(const QString &fileName)
{
    if (!QuerySave())
        return;
    MouseMode = -1;
    ClearObjectSelection();
    OpenChosenWorkFile(fileName);
}

QString TKivoFrm::WorkDialogFolder() const
{
    // The folder the settings file names; else that of the work file in
    // hand; else the user's documents (never the program's own folder, which
    // a school install keeps read-only).
    if (!WorkFolder.isEmpty())
        return WorkFolder;
    if (!WorkFileName.isEmpty() && QFileInfo(QFileInfo(WorkFileName).absolutePath()).isDir())
        return QFileInfo(WorkFileName).absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void TKivoFrm::Open1Click()
{
    if (!QuerySave())
        return;
    MouseMode = -1;
    ClearObjectSelection();
    QString fileName;
    if (GetOpenFileName) {
        fileName = GetOpenFileName(WorkDialogFolder());
    } else {
        QFileDialog dlg(this, rsOpen, WorkDialogFolder(), rsWorkFileFilter + QStringLiteral(";;*"));
        dlg.setObjectName(QStringLiteral("OpenDlg"));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        if (ShowModal(&dlg) == mrOk && !dlg.selectedFiles().isEmpty())
            fileName = dlg.selectedFiles().first();
    }
    if (fileName.isEmpty()) {
        MouseMode = 0;
        return;
    }
    OpenChosenWorkFile(fileName);
}

bool TKivoFrm::Save1Click()
{
    if (FileState == 0 || FileState == 1)
        return SaveAs1Click();
    MouseMode = -1;
    try {
        if (!SaveWorkFile(WorkFileName)) {
            MouseMode = 0;
            return false;
        }
    } catch (const std::exception &e) {
        ShowFileError(this, e, WorkFileName);
        MouseMode = 0;
        return false;
    }
    FileState = 2;
    UpdateCaption();
    FileSaveBtn->setEnabled(false);
    MouseMode = 0;
    return true;
}

bool TKivoFrm::SaveAs1Click()
{
    MouseMode = -1;
    ClearObjectSelection();
    // The dialog asks before overwriting the name it returns, so the ".kv4"
    // extension is put on first (asking about the file that is written).
    QString fileName;
    if (GetSaveFileName) {
        fileName = GetSaveFileName(WorkDialogFolder());
        if (!fileName.isEmpty()) {
            const QFileInfo fi(fileName);
            fileName = fi.path() + QLatin1Char('/') + fi.completeBaseName() + rsWorkFileExt;
        }
    } else {
        QFileDialog dlg(this, rsSaveAs, WorkDialogFolder(), rsWorkFileFilter);
        dlg.setObjectName(QStringLiteral("SaveDlg"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("kv4"));
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        while (ShowModal(&dlg) == mrOk && !dlg.selectedFiles().isEmpty()) {
            const QFileInfo fi(dlg.selectedFiles().first());
            const QString name = fi.path() + QLatin1Char('/') + fi.completeBaseName() + rsWorkFileExt;
            if (QFileInfo::exists(name) &&
                MessageDlg(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QDir::toNativeSeparators(name)),
                           TMsgDlgType::mtConfirmation, mbYesNo, this) != mrYes)
                continue;
            fileName = name;
            break;
        }
    }
    if (fileName.isEmpty()) {
        MouseMode = 0;
        return false;
    }
    try {
        if (!SaveWorkFile(fileName)) {
            MouseMode = 0;
            return false;
        }
    } catch (const std::exception &e) {
        ShowFileError(this, e, fileName);
        MouseMode = 0;
        return false;
    }
    WorkFileName = fileName;
    AddToMRU(fileName);
    FileState = 2;
    FileSaveBtn->setEnabled(false);
    UpdateCaption();
    MouseMode = 0;
    return true;
}
