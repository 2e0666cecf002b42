#include "platform/system/kivo_settings.h"

#include "platform/files/kivo_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

namespace {

// The settings file is small; a larger one is not ours to read.
constexpr qint64 MaxSettingsBytes = 16 * 1024 * 1024;

// A copy of the settings file in a private folder, made before the settings
// over it. Qt writes its settings through a temporary file that it puts in
// place even when the disk took only part of it (its last flush's error is
// lost), so the settings are written to this copy and the copy's bytes then
// reach the real file through the checked save, whole or not at all.
struct TSettingsCopy {
    explicit TSettingsCopy(const QString &realFile) : RealFile(realFile)
    {
        if (QFileInfo::exists(realFile) &&
            !ReadRegularFile(realFile, Saved, MaxSettingsBytes).isEmpty())
            Unreadable = true;
        if (!Dir.isValid())
            return;
        CopyFile = Dir.filePath(QStringLiteral("Kivo.conf"));
        QFile copy(CopyFile);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(Saved) != Saved.size() || !copy.flush())
            CopyFile.clear();
    }
    QString RealFile;
    QTemporaryDir Dir;
    QString CopyFile;  // empty: the settings are read from the real file
    QByteArray Saved;  // the real file's bytes as last read or written
    bool Unreadable = false;
};

// Two values alike as the settings file holds them: what was a number or
// a string is read back as a string.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a == b)
        return true;
    return a.canConvert<QString>() && b.canConvert<QString>() && a.toString() == b.toString();
}

class TUserSettings final : private TSettingsCopy, public QSettings {
public:
    explicit TUserSettings(const QString &realFile)
        : TSettingsCopy(realFile), QSettings(CopyFile.isEmpty() ? realFile : CopyFile, QSettings::IniFormat)
    {
    }
    ~TUserSettings() override { Save(); }

    bool Save()
    {
        if (CopyFile.isEmpty()) {
            // No private copy could be made: Qt's own write is all there is.
            setAtomicSyncRequired(true);
            sync();
            return isWritable() && status() == QSettings::NoError;
        }
        sync();
        if (status() != QSettings::NoError)
            return false;
        QByteArray bytes;
        if (!ReadRegularFile(CopyFile, bytes, MaxSettingsBytes).isEmpty() || !Whole(bytes))
            return false;
        if (bytes == Saved && !Unreadable)
            return true;
        // A file that could not be read is never replaced by what was made
        // without it.
        if (Unreadable)
            return false;
        QDir().mkpath(QFileInfo(RealFile).absolutePath());
        if (!SaveFileSafely(RealFile, bytes).isEmpty())
            return false;
        Saved = bytes;
        return true;
    }

private:
    // Whether bytes, Qt's writing of these settings, hold every key and
    // value: Qt's settings writer does not notice a disk that took only part
    // of the file. They are read back from a file of their own, written and
    // checked here (a full disk fails that write too).
    bool Whole(const QByteArray &bytes)
    {
        const QString checkFile = Dir.filePath(QStringLiteral("check.conf"));
        {
            QFile check(checkFile);
            if (!check.open(QIODevice::WriteOnly | QIODevice::Truncate) || check.write(bytes) != bytes.size() ||
                !check.flush())
                return false;
        }
        const QSettings read(checkFile, QSettings::IniFormat);
        const QStringList keys = allKeys();
        bool whole = read.status() == QSettings::NoError && read.allKeys().size() == keys.size();
        for (qsizetype i = 0; whole && i < keys.size(); ++i)
            whole = read.contains(keys[i]) && SameValue(read.value(keys[i]), value(keys[i]));
        QFile::remove(checkFile);
        return whole;
    }
};

} // namespace

QString UserSettingsFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir + QStringLiteral("/Vornell/Kivo.conf");
}

std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<TUserSettings>(UserSettingsFile());
}

bool SaveUserSettings(QSettings &settings)
{
    if (auto *user = dynamic_cast<TUserSettings *>(&settings))
        return user->Save();
    settings.setAtomicSyncRequired(true);
    settings.sync();
    return settings.isWritable() && settings.status() == QSettings::NoError;
}
