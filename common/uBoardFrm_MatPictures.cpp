// Storing the pictures of new and edited mats as JPEG files.

#include "uBoardFrm.h"

#include "uFileUtils.h"
#include "uKVStream.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

namespace {

// The usual quality of stored photographs: no visible blocks at mat size.
constexpr int JpegQuality = 90;

// Replaces fileName by data as a whole: written to a temporary file beside
// it, checked at the write, the flush and the commit, and renamed over the
// old file only when all of it is there. Any failure leaves the old file as
// it was and throws.
void CommitFileData(const QString &fileName, const QByteArray &data)
{
    SaveUserFile(fileName, data);
}

} // namespace

void TBoardFrm::SaveBitmapJpeg(const QImage &bitmap, const QString &fileName)
{
    if (bitmap.isNull())
        throw EWriteError(QStringLiteral("There is no picture to store in %1.")
                              .arg(QDir::toNativeSeparators(fileName)));
    if (QFileInfo(fileName).isDir())
        throw EWriteError(QStringLiteral("Cannot create the file %1.").arg(QDir::toNativeSeparators(fileName)));
    // The picture is encoded in memory first, so nothing is written unless
    // all of it could be made.
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(JpegQuality);
        if (!writer.write(bitmap.convertToFormat(QImage::Format_RGB32)))
            throw EWriteError(QStringLiteral("Cannot make the picture %1: %2")
                                  .arg(QDir::toNativeSeparators(fileName), writer.errorString()));
    }
    CommitFileData(fileName, data);
}

void TBoardFrm::SaveMatPicture(const QImage &bitmap, const TKVMat &mat) const
{
    if (BareFileName(mat.Picture).isEmpty())
        throw EWriteError(QStringLiteral("The mat %1 has no picture file name.").arg(mat.Name));
    SaveBitmapJpeg(bitmap, mat.PicturePath());
}
