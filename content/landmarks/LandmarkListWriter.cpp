/*
 * Serializes landmarks as a count followed by, for each one, its identity, its category byte, its
 * name, its picture file name and an empty string. SaveLandmarkList writes all of this through a
 * QSaveFile.
 */
#include "content/landmarks/LandmarkListWriter.h"

#include "common/model/uKVStream.h"

#include <QSaveFile>

void WriteLandmarkList(QIODevice &device, const std::vector<TLandmarkSource> &landmarks)
{
    TStreamWriter w(device);
    w.WriteInt32(int32_t(landmarks.size()));
    for (const TLandmarkSource &lm : landmarks) {
        w.WriteInt32(lm.Id);
        w.WriteByte(lm.Kind);
        w.WriteString(QString::fromUtf8(lm.Name));
        w.WriteString(LandmarkPictureName(lm));
        w.WriteString(QString()); // the extra text, which nothing reads
    }
}

void SaveLandmarkList(const QString &path, const std::vector<TLandmarkSource> &landmarks)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    WriteLandmarkList(file, landmarks);
    // QSaveFile replaces the file at path only on commit; if any earlier write failed, commit
    // returns false and the file that was there before is kept.
    if (!file.commit())
        throw EWriteError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
