// Storing the pictures of new and edited mats as JPEG files.

#include "common/board/uBoardFrm.h"

#include "common/model/uFileUtils.h"
#include "common/model/uKVStream.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QScreen>

#include "common/strings/kv_StrConstants.h"
#include "platform/files/kivo_files.h"
#include "platform/system/kivo_pool.h"

#include <algorithm>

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

// ---------------------------------------------------------------- the board's picture

QImage TBoardFrm::ReadMatPicture(const QString &fileName)
{
    QFile file;
    if (fileName.isEmpty() || !OpenRegularFile(fileName, file).isEmpty())
        return QImage();
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    return reader.read();
}

namespace {

// The size and time of a regular file (size -1 when it is none).
std::pair<qint64, QDateTime> FileStamp(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        return {-1, QDateTime()};
    return {info.size(), info.lastModified()};
}

} // namespace

void TBoardFrm::BeginMatPictureRead(std::function<QString()> locate)
{
    m_matPictureRead = RunOnPool([locate = std::move(locate)] {
        TMatPictureRead read;
        read.File = locate();
        std::tie(read.Size, read.Modified) = FileStamp(read.File);
        if (read.Size >= 0)
            read.Picture = ReadMatPicture(read.File);
        return read;
    });
}

QImage TBoardFrm::TakeMatPicture(const QString &fileName)
{
    std::future<TMatPictureRead> begun = std::move(m_matPictureRead);
    if (begun.valid()) {
        // A read that failed, or of a file written over since, is read again.
        try {
            const TMatPictureRead read = begun.get();
            if (!fileName.isEmpty() && read.File == fileName && read.Size >= 0 &&
                FileStamp(fileName) == std::pair(read.Size, read.Modified))
                return read.Picture;
        } catch (...) {
        }
    }
    return ReadMatPicture(fileName);
}

std::vector<QRect> TBoardFrm::SquareTileRects(const QSize &picture, int32_t cols, int32_t rows)
{
    std::vector<QRect> rects;
    if (cols < 1 || rows < 1 || picture.width() < 1 || picture.height() < 1)
        return rects;
    // A picture of another shape than its grid is cut from its top-left
    // corner in squares that all lie inside it.
    const int p = std::min(picture.width() / cols, picture.height() / rows);
    if (p < 1)
        return rects;
    rects.reserve(size_t(cols) * size_t(rows));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            rects.emplace_back(c * p, r * p, p, p);
    return rects;
}

int TBoardFrm::TileMaterial(int32_t x, int32_t y, int32_t cols, int32_t rows)
{
    return (rows - 1 - y) * cols + x + 1;
}

void TBoardFrm::SetNewMatStart(TKVMat &mat, int screenHeight)
{
    const int32_t cols = mat.Cols, rows = mat.Rows;
    // The start square's centre: the middle of the board when the count is
    // odd, half a square off it when it is even.
    if (cols % 2 == 0 || rows % 2 == 0) {
        const float x = cols % 2 == 1 ? 0.0f : -0.5f * SquareSize;
        const float z = rows % 2 == 1 ? 0.0f : 0.5f * SquareSize;
        mat.HomePos = TVector(x, 0, z, 1);
    }
    const float f = float(ReferenceScreenHeight) / float(screenHeight > 0 ? screenHeight : ReferenceScreenHeight);
    const float m = float(std::max(cols, rows));
    mat.PlanView.CameraPosition = TVector(0, m * 17.5f * f, m * 0.6f * f, 1);
    mat.PerspectiveView.CameraPosition = TVector(0, 15.0f * m * f, m * 16.7f * f, 1);
}

int TBoardFrm::ScreenPixelHeight() const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : ReferenceScreenHeight;
}
