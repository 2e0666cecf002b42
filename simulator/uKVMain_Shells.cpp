// The robot's shell from the shell designer and the shell gallery, the
// one-time import of older shell files and the exit dialog.

#include "simulator/uKVMain.h"

#include "designers/shelldesigner/uKVDesign.h"
#include "designers/shells/uKVGallery.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_settings.h"
#include "simulator/uExitFrm.h"
#include "common/model/uFileUtils.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QFrame>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

namespace {

// The scheme as the gallery file stores it.
QByteArray SchemeRecord(const TKVColorScheme &scheme)
{
    QBuffer record;
    record.open(QIODevice::WriteOnly);
    scheme.SaveToStream(record);
    return record.data();
}

} // namespace

void TKivoFrm::ConnectShellButtons()
{
    connect(KVColorBtn, &QAction::triggered, this, &TKivoFrm::KVCustomiserBtnClick);
    connect(GalleryBtn, &QAction::triggered, this, &TKivoFrm::GalleryBtnClick);
}

void TKivoFrm::CreateDesigner()
{
    if (Designer)
        return;
    auto designer = std::make_unique<TKVDesignFrm>(this, ProgramFolder);
    Designer = designer.get();
    KVDesignFrm = std::move(designer);
}

void TKivoFrm::KVCustomiserBtnClick()
{
    CreateDesigner();
    if (!Designer || Designer->ShowDesigner() != 1)
        return;
    std::unique_ptr<TKVColorScheme> scheme = Designer->GetColorScheme();
    if (!scheme)
        return;
    TakeShell(*scheme, true);
}

void TKivoFrm::GalleryBtnClick()
{
    TGalleryFrm dlg(this, ProgramFolder);
    if (dlg.SchemeCount() < 1) {
        MessageDlg(rsNoColourSchemesAvailable, TMsgDlgType::mtInformation, mbOK, this);
        return;
    }
    if (ShowModal(&dlg) != mrOk)
        return;
    MouseMode = -1;
    const TKVColorScheme *scheme = dlg.SelectedScheme();
    if (!scheme)
        return;
    TakeShell(*scheme, false);
}

void TKivoFrm::TakeShell(const TKVColorScheme &scheme, bool markModified)
{
    ApplyColorScheme(scheme);
    if (!ColorScheme)
        ColorScheme = std::make_unique<TKVColorScheme>();
    ColorScheme->Assign(scheme);
    if (markModified)
        SetModified();
    UpdateCaption();
    UpdateFileButtons();
}

QStringList TKivoFrm::ImportShellFiles()
{
    QStringList messages;
    const QString key = SettingsGroup(rsSoftwareVornellKivoCommon) + QStringLiteral("/KVXImported");
    {
        auto settings = OpenUserSettings();
        if (settings->contains(key) && settings->value(key).toInt() != 0)
            return messages;
    }
    QStringList names;
    if (ListFiles(DocKivoFolder, QStringLiteral("*.kvx"), names)) {
        TKVGallery &gallery = TKVGallery::User();
        const auto emptied = qScopeGuard([&gallery] { gallery.Clear(); });
        const QString userGallery = TGalleryFrm::UserGalleryFile();
        // A damaged gallery is set aside and a new one started: the import
        // goes on, and nothing the user had is lost.
        const QString damage = gallery.LoadUserGallery(userGallery);
        if (!damage.isEmpty())
            messages << damage;
        // A file that cannot be read is named and passed over: the others
        // are imported, and the import is done once.
        QStringList unreadable;
        // A start whose flag could not be stored (a full disk) imports once
        // more: a shell the gallery already holds, record for record, is
        // not added again.
        QSet<QByteArray> held;
        for (int i = 0; i < gallery.Count(); ++i)
            held.insert(SchemeRecord(*gallery.Items(i)));
        for (const QString &name : names) {
            const QString file = DocKivoFolder + BareFileName(name);
            if (!QFile::exists(file))
                continue;
            auto scheme = std::make_unique<TKVColorScheme>();
            try {
                scheme->LoadFromFile(file);
            } catch (const EKivoError &) {
                unreadable << QDir::toNativeSeparators(file);
                continue;
            }
            if (held.contains(SchemeRecord(*scheme)))
                continue;
            gallery.Add(std::move(scheme));
        }
        QDir().mkpath(UserFolder + QStringLiteral("gallery"));
        gallery.SaveToFile(userGallery);
        if (!unreadable.isEmpty())
            messages << rsOldShellFilesNotRead.arg(unreadable.join(QLatin1Char('\n')));
    }
    auto settings = OpenUserSettings();
    settings->setValue(key, 1);
    // Written and checked as every settings write. A flag that does not
    // reach the disk (a full disk) stays set for this run and goes with the
    // settings written at the close, which tells the user when they cannot
    // be written; should it be lost all the same, the import at the next
    // start adds nothing twice, so nothing more is done here.
    SaveUserSettings(*settings);
    return messages;
}

int TKivoFrm::ShowExitDialog(bool workChanged, bool &saveFile)
{
    TExitFrm dlg(this, ProgramFolder, Designer);
    dlg.Prepare(workChanged);
    const int result = ShowModal(&dlg);
    saveFile = dlg.ChkSaveFile->isChecked() && !dlg.FilePanel->isHidden();
    return result;
}
