/*
 * Copies a chosen sound file into an audio folder and plays audio files through a media player.
 * TakeSoundFile reduces the chosen path to a bare name and skips the copy when the chosen file is
 * already the folder's own file. It asks before replacing a file of the same name, then reads the
 * whole source under a 512 MiB cap and writes it to the target. Any EKivoError from that read or
 * write is shown in an error box and yields false. ChooseSoundFile is a replaceable function
 * object whose default is the open-file dialog.
 */
#include "editor/uActivityAudio.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVStream.h"
#include "platform/ui/kivo_ui.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Spoken instructions are short; anything larger is not a sound file meant
// for this.
constexpr qint64 MaxSoundFileSize = qint64(512) * 1024 * 1024;

QString OpenSoundFileDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Sound file (*.mp3 *.wma *.MP3 *.WMA)"));
}

} // namespace

std::function<QString(QWidget *parent)> ChooseSoundFile = OpenSoundFileDialog;

bool TakeSoundFile(QWidget *parent, const QString &chosen, const QString &folder, QString &name)
{
    const QString bare = BareFileName(QFileInfo(chosen).fileName());
    if (bare.isEmpty())
        return false;
    const QString target = AddTrailingBackslash(folder) + bare;
    // A canonical path is empty for a file that does not exist, so a missing target never equals
    // the source; the non-empty check keeps two empty paths from counting as the same file.
    const QString from = QFileInfo(chosen).canonicalFilePath();
    const QString to = QFileInfo(target).canonicalFilePath();
    if (!from.isEmpty() && from == to) {
        // The folder's own file: nothing to copy.
        name = bare;
        return true;
    }
    if (QFileInfo::exists(target)) {
        const QString question = QStringLiteral("The audio folder already holds a file named \"%1\".\n"
                                                "Replace it with the chosen file?")
                                     .arg(bare);
        if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbYesNo, parent) != mrYes)
            return false;
    }
    try {
        QFile source;
        OpenUserFile(chosen, source, MaxSoundFileSize);
        const QByteArray bytes = source.readAll();
        // A short read, where fewer bytes came back than the file's size, is raised as an
        // EReadError so it reaches the same catch and message as a failed open or save.
        if (bytes.size() != source.size())
            throw EReadError(QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(chosen),
                                                                         source.errorString()));
        // The folder is created before saving so a target folder that does not exist yet can be
        // used; mkpath's own result is not checked.
        QDir().mkpath(QFileInfo(target).path());
        SaveUserFile(target, bytes);
    } catch (const EKivoError &e) {
        MessageDlg(QStringLiteral("The sound file could not be copied into the audio folder:\n%1").arg(e.Message()),
                   TMsgDlgType::mtError, mbOK, parent);
        return false;
    }
    name = bare;
    return true;
}

bool AudioFileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool PlayAudioFile(TMediaPlayer *player, const QString &path)
{
    if (!player || !AudioFileExists(path))
        return false;
    player->Close();
    player->Play(path);
    return true;
}
