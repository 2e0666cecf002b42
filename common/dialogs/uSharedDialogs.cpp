/*
 * Implements the shared picture and colour choosers and the file-error helpers. TOpenPictureDialog
 * remembers the folder, file and type filter of the last successful choice and reopens there.
 * TColorDlg keeps a colour with red in the low byte and converts it to and from QColor. Program()
 * returns the single pair kept for the whole run.
 */
#include "common/dialogs/uSharedDialogs.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uKVStream.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QStringList TOpenPictureDialog::Filters()
{
    return rsPictureFileFilter.split(QStringLiteral(";;"));
}

QString TOpenPictureDialog::InitialDir() const
{
    // Only a folder that is there: the dialog would take a missing one for
    // a file name to type.
    if (!m_initialDir.isEmpty() && QFileInfo(m_initialDir).isDir())
        return m_initialDir;
    // Before any choice, the pictures folder is tried, then Documents, then the home folder; each
    // is used only if it exists.
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
        const QString dir = QStandardPaths::writableLocation(location);
        if (!dir.isEmpty() && QFileInfo(dir).isDir())
            return dir;
    }
    return QDir::homePath();
}

QString TOpenPictureDialog::Execute(QWidget *parent)
{
    QFileDialog dlg(parent, rsChooseAPicture, InitialDir());
    dlg.setObjectName(QStringLiteral("OpenPicDlg"));
    dlg.setNameFilters(Filters());
    // Restores the picture type chosen last.
    if (!m_filter.isEmpty())
        dlg.selectNameFilter(m_filter);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (ShowModal(&dlg) != mrOk)
        return QString();
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return QString();
    // The remembered state changes only after OK with a file, so Cancel keeps the last folder and
    // type.
    m_fileName = files.first();
    m_initialDir = QFileInfo(m_fileName).absolutePath();
    m_filter = dlg.selectedNameFilter();
    return m_fileName;
}

bool TColorDlg::Execute(QWidget *parent)
{
    // Red is in the low byte: 0x0000FF starts the dialog at pure red.
    const QColor start(int(m_color & 0xFF), int((m_color >> 8) & 0xFF), int((m_color >> 16) & 0xFF));
    QColorDialog dlg(start, parent);
    dlg.setObjectName(QStringLiteral("ColorDlg"));
    if (ShowModal(&dlg) != mrOk)
        return false;
    const QColor c = dlg.currentColor();
    m_color = uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
    return true;
}

TSharedDialogs &TSharedDialogs::Program()
{
    // Created on the first call and kept until the program ends.
    static TSharedDialogs dialogs;
    return dialogs;
}

bool MayReplaceFile(QWidget *parent, const QString &fileName, const TFileStamp &known)
{
    // A file unchanged since it was read is replaced without asking.
    if (!ChangedSince(fileName, known))
        return true;
    return MessageDlg(rsFileChangedSinceReadOverwrite.arg(QDir::toNativeSeparators(fileName)),
                      TMsgDlgType::mtWarning, mbYesNo, parent) == mrYes;
}

QString FileErrorText(const std::exception &e, const QString &fileName)
{
    if (const auto *kivo = dynamic_cast<const EKivoError *>(&e)) {
        // A copy receives fileName, so the caught error itself is left unchanged.
        EKivoError named(*kivo);
        named.SetFile(fileName);
        return named.Message();
    }
    const QString text = QString::fromUtf8(e.what());
    if (fileName.isEmpty())
        return text;
    // Other errors get the file on a line of its own, with the platform's separators.
    return text + QLatin1Char('\n') + QDir::toNativeSeparators(fileName);
}

void ShowFileError(QWidget *parent, const std::exception &e, const QString &fileName)
{
    MessageDlg(FileErrorText(e, fileName), TMsgDlgType::mtError, mbOK, parent);
}
