/*
 * Reads and writes shell schemes and shell galleries in a little-endian binary form. A scheme
 * record holds three 32-bit colours, three bools and two length-prefixed pictures, the thumbnail
 * then the texture. Pictures are written as 32-bit top-down BMPs and read either in that form or,
 * for older data, as ordinary BMPs after their headers are checked. A gallery file holds a
 * version, a count and that many records. Reads build their values aside and take them over only
 * at the end, and TKVGallery remembers a file it could not read and will not save over it.
 * LoadUserGallery moves a damaged file aside and keeps the shells read before the damage, shown
 * first, until a save to that file succeeds.
 */
#include "designers/shells/kvDesignerObj.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "platform/files/kivo_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Byte order is little-endian whatever the host's.
void PutInt32(char *p, int32_t v) { qToLittleEndian<int32_t>(v, p); }
void PutInt16(char *p, int16_t v) { qToLittleEndian<int16_t>(v, p); }
int32_t GetInt32(const char *p) { return qFromLittleEndian<int32_t>(p); }
int16_t GetInt16(const char *p) { return qFromLittleEndian<int16_t>(p); }

void CheckPictureSize(int64_t w, int64_t h)
{
    // The sides come in as 64-bit values, so sizes taken from 32-bit or unsigned fields cannot
    // wrap before the check.
    if (w <= 0 || h <= 0 || w > MaxSchemePictureSide || h > MaxSchemePictureSide)
        throw EReadError(rsFileDamaged, QStringLiteral("a picture of %1 x %2 pixels is not a shell picture").arg(w).arg(h));
}

// An ordinary BMP of an older file: the size its header declares must be a
// shell picture's, and uncompressed pixel rows must all be present.
void CheckOrdinaryBmp(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    const char *p = bytes.constData();
    // 26 bytes cover every field the oldest header reads, up to the bit count at 24–25.
    if (size < 26 || p[0] != 'B' || p[1] != 'M')
        throw EReadError(rsFileDamaged, QStringLiteral("not a readable picture"));
    // The cast to uint32_t keeps a header size with the top bit set from turning negative.
    const int64_t headerSize = uint32_t(GetInt32(p + 14));
    int64_t w = 0, h = 0, bpp = 0, compression = 0;
    // The fields sit at 18, 20 and 24, with the plane count at 22.
    if (headerSize == 12) { // the oldest header: 16-bit sizes
        w = uint16_t(GetInt16(p + 18));
        h = uint16_t(GetInt16(p + 20));
        bpp = uint16_t(GetInt16(p + 24));
    } else if (headerSize >= 40 && size >= 54) {
        w = GetInt32(p + 18);
        h = GetInt32(p + 22);
        // A negative height marks top-down rows; only its size is checked.
        if (h < 0)
            h = -h;
        bpp = uint16_t(GetInt16(p + 28));
        compression = uint32_t(GetInt32(p + 30));
    } else {
        throw EReadError(rsFileDamaged, QStringLiteral("not a readable picture"));
    }
    CheckPictureSize(w, h);
    const int64_t offset = uint32_t(GetInt32(p + 10));
    // A pixel offset past the end leaves 0 bytes, so any picture fails the row check below.
    const int64_t available = offset <= size ? size - offset : 0;
    // Only uncompressed (0) and bit-field (3) data are size-checked here; compressed data is left
    // to the image reader.
    if (compression == 0 || compression == 3) {
        if (bpp <= 0 || bpp > 32)
            throw EReadError(rsFileDamaged, QStringLiteral("not a readable picture"));
        // Rows are padded to 4 bytes. With a width of 3 at 24 bits, (72 + 31) / 32 = 3 words gives
        // 12 bytes: 9 of pixels and 3 of padding.
        const int64_t rowBytes = ((w * bpp + 31) / 32) * 4;
        if (rowBytes * h > available)
            throw EReadError(rsFileDamaged, QStringLiteral("a picture of %1 x %2 pixels needs more than the %3 bytes it has")
                                 .arg(w).arg(h).arg(available));
    }
}

// Reads an optional picture: its length, then that many bytes. Returns a null
// image when the length is 0.
QImage ReadPicture(TStreamReader &reader, const char *what)
{
    const int32_t length = reader.ReadInt32();
    if (length < 0)
        throw EReadError(rsFileDamaged, QStringLiteral("the %1 has a negative length %2")
                             .arg(QLatin1String(what)).arg(length));
    // A length of 0 means no picture.
    if (length == 0)
        return QImage();
    const QByteArray bytes = reader.ReadBytes(length);
    try {
        return DecodeSchemePicture(bytes);
    } catch (const EReadError &e) {
        throw EReadError(rsFileDamaged, QStringLiteral("the %1 of a shell: %2").arg(QLatin1String(what), e.Detail()));
    }
}

void WritePicture(TStreamWriter &writer, const QImage *picture)
{
    // A missing picture and a null one are both written as length 0, and ReadPicture turns that
    // back into a null image.
    if (!picture || picture->isNull()) {
        writer.WriteInt32(0);
        return;
    }
    const QByteArray bytes = EncodeSchemePicture(*picture);
    // EncodeSchemePicture keeps the size within INT32_MAX, so the cast keeps the value.
    writer.WriteInt32(int32_t(bytes.size()));
    writer.WriteBytes(bytes);
}

void CopyPicture(std::unique_ptr<QImage> &target, const QImage &source)
{
    // Copies are always ARGB32. An existing target object is assigned to rather than replaced, so
    // pointers to it stay valid.
    const QImage copy = source.convertToFormat(QImage::Format_ARGB32);
    if (target)
        *target = copy;
    else
        target = std::make_unique<QImage>(copy);
}

// The path under which a file is remembered: its canonical path when it
// exists, else its absolute, cleaned path.
QString FileKey(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a missing file. The key lets two spellings of one existing
    // file compare equal.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The path under which rescued shells are kept: the file need not exist
// (it was moved aside), so its folder's canonical path and its name.
QString RescueKey(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The folder is resolved rather than the file, since the file may have been moved away; when
    // the folder is gone too, the cleaned absolute path is used.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

std::unique_ptr<TKVColorScheme> CopyScheme(const TKVColorScheme &scheme)
{
    auto copy = std::make_unique<TKVColorScheme>();
    copy->Assign(scheme);
    return copy;
}

} // namespace

QByteArray EncodeSchemePicture(const QImage &picture)
{
    // After the conversion every pixel is four bytes in its scanline, as the loop below expects.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const qint64 pixelBytes = qint64(w) * h * 4;
    // The total goes into a 32-bit size field and into the QByteArray's size, so it must fit in
    // INT32_MAX.
    if (SchemePictureHeaderBytes + pixelBytes > INT32_MAX)
        throw EWriteError(rsFileNotSaved, QStringLiteral("a picture of %1 x %2 pixels is too large to store").arg(w).arg(h));
    QByteArray out(int(SchemePictureHeaderBytes + pixelBytes), '\0');
    char *p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    // The header holds the file size, a reserved 0, the pixel offset, a header size of 40, the
    // width, a negative height, 1 plane, 32 bits, no compression and the pixel byte count.
    PutInt32(p + 2, int32_t(SchemePictureHeaderBytes + pixelBytes));
    PutInt32(p + 6, 0);
    PutInt32(p + 10, int32_t(SchemePictureHeaderBytes));
    PutInt32(p + 14, 40);
    PutInt32(p + 18, w);
    // The negative height stores the rows top to bottom, the order the scanline loop writes them
    // in.
    PutInt32(p + 22, -h);
    PutInt16(p + 26, 1);
    PutInt16(p + 28, 32);
    PutInt32(p + 30, 0);
    PutInt32(p + 34, int32_t(pixelBytes));
    // 38..53: resolution and palette counts stay 0.
    char *dst = p + SchemePictureHeaderBytes;
    for (int y = 0; y < h; ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // The bytes go out in the order blue, green, red, alpha.
            const QRgb c = reinterpret_cast<const QRgb *>(row)[x];
            *dst++ = char(qBlue(c));
            *dst++ = char(qGreen(c));
            *dst++ = char(qRed(c));
            *dst++ = char(qAlpha(c));
        }
    }
    return out;
}

QImage DecodeSchemePicture(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    const char *p = bytes.constData();
    // Only 32-bit, uncompressed, single-plane pictures take this path; anything else goes to the
    // ordinary-BMP path below.
    if (size >= SchemePictureHeaderBytes && p[0] == 'B' && p[1] == 'M' && GetInt16(p + 26) == 1
        && GetInt16(p + 28) == 32 && GetInt32(p + 30) == 0) {
        const int64_t headerSize = GetInt32(p + 14);
        const int32_t w = GetInt32(p + 18);
        const int32_t rawH = GetInt32(p + 22);
        const int32_t offset = GetInt32(p + 10);
        // INT32_MIN is refused because negating it overflows.
        if (headerSize < 40 || w <= 0 || rawH == 0 || rawH == INT32_MIN)
            throw EReadError(rsFileDamaged, QStringLiteral("not a valid picture (size %1 x %2)").arg(w).arg(rawH));
        const int32_t h = rawH < 0 ? -rawH : rawH;
        CheckPictureSize(w, h);
        // The pixels must start after the 14-byte file header and the DIB header, and not beyond
        // the data.
        if (offset < int64_t(14) + headerSize || offset > size)
            throw EReadError(rsFileDamaged, QStringLiteral("not a valid picture (pixels at %1)").arg(offset));
        const qint64 available = size - offset;
        const qint64 rowBytes = qint64(w) * 4;
        // The division keeps the test from overflowing. With a width of 64 a row is 256 bytes, so
        // 16384 available bytes allow a height of up to 64.
        if (rowBytes > available || qint64(h) > available / rowBytes)
            throw EReadError(rsFileDamaged, QStringLiteral("a picture of %1 x %2 pixels needs more than the %3 bytes it has")
                                 .arg(w).arg(h).arg(available));
        QImage image(w, h, QImage::Format_ARGB32);
        // A QImage that cannot be allocated is null.
        if (image.isNull())
            throw EReadError(rsFileDamaged, QStringLiteral("a picture of %1 x %2 pixels cannot be held").arg(w).arg(h));
        const char *src = p + offset;
        for (int32_t row = 0; row < h; ++row) {
            // Bottom-up rows fill from the last scanline: with a height of 64, stored row 0 goes
            // to y = 63.
            const int32_t y = rawH < 0 ? row : h - 1 - row;
            QRgb *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int32_t x = 0; x < w; ++x) {
                const uchar *b = reinterpret_cast<const uchar *>(src);
                // Stored bytes are blue, green, red, alpha.
                dst[x] = qRgba(b[2], b[1], b[0], b[3]);
                src += 4;
            }
        }
        return image;
    }
    // Any other image: an older file holding an ordinary BMP.
    CheckOrdinaryBmp(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // size() reads only the header, so the declared size is checked before any decoding.
    const QSize declared = reader.size();
    if (!declared.isValid())
        throw EReadError(rsFileDamaged, QStringLiteral("not a readable picture"));
    CheckPictureSize(declared.width(), declared.height());
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw EReadError(rsFileDamaged, QStringLiteral("not a readable picture: %1").arg(reader.errorString()));
    return image.convertToFormat(QImage::Format_ARGB32);
}

void TKVColorScheme::Assign(const TKVColorScheme &source)
{
    if (&source == this)
        return;
    Body = source.Body;
    Stripe = source.Stripe;
    Head = source.Head;
    BodyTextured = source.BodyTextured;
    StripesTextured = source.StripesTextured;
    ButtonsVisible = source.ButtonsVisible;
    // A picture missing in the source leaves this scheme's own picture in place.
    if (source.Thumbnail)
        CopyPicture(Thumbnail, *source.Thumbnail);
    if (source.Texture)
        CopyPicture(Texture, *source.Texture);
}

void TKVColorScheme::SaveToStream(QIODevice &device) const
{
    // Build the record in memory so that a failing write leaves no half
    // record behind on the device's side of this call.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TStreamWriter writer(buffer);
    writer.WriteInt32(int32_t(Body));
    writer.WriteInt32(int32_t(Head));
    writer.WriteInt32(int32_t(Stripe));
    writer.WriteBool(BodyTextured);
    writer.WriteBool(StripesTextured);
    writer.WriteBool(ButtonsVisible);
    WritePicture(writer, Thumbnail.get());
    WritePicture(writer, Texture.get());
    // The finished record reaches the device in a single write.
    TStreamWriter(device).WriteBytes(buffer.data());
}

void TKVColorScheme::LoadFromStream(QIODevice &device)
{
    // Everything is read first and taken over at the end, so a damaged
    // record leaves this scheme as it was.
    TStreamReader reader(device);
    // The colours are read in the order they are written, body, head then stripe, which differs
    // from the order of the fields.
    const TColor body = TColor(reader.ReadInt32());
    const TColor head = TColor(reader.ReadInt32());
    const TColor stripe = TColor(reader.ReadInt32());
    const bool bodyTextured = reader.ReadBool();
    const bool stripesTextured = reader.ReadBool();
    const bool buttonsVisible = reader.ReadBool();
    const QImage thumbnail = ReadPicture(reader, "thumbnail");
    const QImage texture = ReadPicture(reader, "texture");

    Body = body;
    Head = head;
    Stripe = stripe;
    BodyTextured = bodyTextured;
    StripesTextured = stripesTextured;
    ButtonsVisible = buttonsVisible;
    // A picture missing in the record leaves the current one in place.
    if (!thumbnail.isNull())
        CopyPicture(Thumbnail, thumbnail);
    if (!texture.isNull())
        CopyPicture(Texture, texture);
}

void TKVColorScheme::SetThumbnail(const QImage &picture)
{
    CopyPicture(Thumbnail, picture);
}

void TKVColorScheme::SetTexture(const QImage &picture)
{
    CopyPicture(Texture, picture);
}

void TKVColorScheme::LoadFromFile(const QString &fileName)
{
    QFile file;
    TFileFailure failure;
    // A non-empty result means the file could not be opened as a regular file within
    // MaxShellFileBytes; failure.Reason gives the detail.
    if (!OpenRegularFile(fileName, file, MaxShellFileBytes, &failure).isEmpty()) {
        EReadError error(rsFileNotOpened, failure.Reason);
        error.SetFile(fileName);
        throw error;
    }
    try {
        TStreamReader reader(file);
        reader.ReadInt32(); // a value that readers skip
        // The record goes into a temporary, so a damaged file leaves this scheme unchanged.
        TKVColorScheme scheme;
        scheme.LoadFromStream(file);
        Assign(scheme); // a record without a picture keeps this scheme's

    } catch (EReadError &e) {
        // The error is caught by reference and rethrown as it stands, so the shell-file headline
        // and the file name go with it to the caller.
        if (e.Headline() == rsFileDamaged)
            e.SetHeadline(rsShellFileDamaged);
        e.SetFile(fileName);
        throw;
    }
}

TKVColorScheme *TKVGallery::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)].get();
}

void TKVGallery::Add(std::unique_ptr<TKVColorScheme> scheme)
{
    // A null scheme is ignored; otherwise the gallery takes ownership.
    if (scheme)
        m_items.push_back(std::move(scheme));
}

void TKVGallery::Remove(TKVColorScheme *scheme)
{
    if (!scheme)
        return;
    // Schemes are matched by address. An unknown pointer changes nothing; a matched one is
    // destroyed with its entry.
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [scheme](const std::unique_ptr<TKVColorScheme> &s) { return s.get() == scheme; });
    if (it != m_items.end())
        m_items.erase(it);
}

void TKVGallery::Clear()
{
    m_items.clear();
}

std::vector<std::unique_ptr<TKVColorScheme>>
TKVGallery::ReadSchemes(QIODevice &device, std::vector<std::unique_ptr<TKVColorScheme>> *readable)
{
    TStreamReader reader(device);
    reader.ReadInt32(); // version: read, not checked
    const int32_t n = reader.ReadInt32();
    if (n < 0)
        throw EReadError(rsShellGalleryDamaged, QStringLiteral("it gives a negative number of shells, %1").arg(n));
    // The count is checked against the bytes left before reserving, so a damaged count of a
    // million with a few hundred bytes left fails at once instead of reserving a huge vector.
    if (qint64(n) * SchemeRecordMinBytes > reader.BytesLeft())
        throw EReadError(rsShellGalleryDamaged, QStringLiteral("%1 shells cannot fit in the %2 bytes left")
                             .arg(n).arg(reader.BytesLeft()));
    std::vector<std::unique_ptr<TKVColorScheme>> schemes;
    schemes.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto scheme = std::make_unique<TKVColorScheme>();
        try {
            scheme->LoadFromStream(device);
        } catch (const EReadError &e) {
            // The schemes read whole before the damaged one are handed to the caller through
            // readable.
            if (readable)
                *readable = std::move(schemes);
            throw EReadError(rsShellGalleryDamaged,
                             QStringLiteral("shell %1 of %2: %3").arg(i + 1).arg(n).arg(e.Detail()));
        }
        schemes.push_back(std::move(scheme));
    }
    return schemes;
}

void TKVGallery::LoadFromFile(const QString &fileName)
{
    LoadFile(fileName, nullptr);
}

void TKVGallery::LoadFile(const QString &fileName, std::vector<std::unique_ptr<TKVColorScheme>> *readable)
{
    QFile file;
    TFileFailure failure;
    if (!OpenRegularFile(fileName, file, MaxGalleryFileBytes, &failure).isEmpty()) {
        // Only an existing file is marked unreadable, so a missing file does not block a later
        // save to that path.
        if (QFileInfo::exists(fileName))
            m_unreadableFile = FileKey(fileName);
        EReadError error(rsFileNotOpened, failure.Reason);
        error.SetFile(fileName);
        throw error;
    }
    try {
        auto schemes = ReadSchemes(file, readable);
        // m_items is replaced only after a full read, and a good read clears any earlier
        // unreadable mark for the same file.
        m_items = std::move(schemes);
        if (m_unreadableFile == FileKey(fileName))
            m_unreadableFile.clear();
    } catch (EReadError &e) {
        // Any read error marks the file, so SaveToFile will refuse to write over it.
        m_unreadableFile = FileKey(fileName);
        if (e.Headline() == rsFileDamaged)
            e.SetHeadline(rsShellGalleryDamaged);
        e.SetFile(fileName);
        throw;
    }
}

QString TKVGallery::LoadUserGallery(const QString &fileName)
{
    const QString key = RescueKey(fileName);
    // The shells rescued from this file before stand first, as they stood
    // in the file they came from.
    auto withRescued = [&](std::vector<std::unique_ptr<TKVColorScheme>> read) {
        m_items.clear();
        // Copies are shown, and the rescued originals stay in m_rescued until a save writes them.
        if (m_rescuedFile == key)
            for (const auto &scheme : m_rescued)
                m_items.push_back(CopyScheme(*scheme));
        for (auto &scheme : read)
            m_items.push_back(std::move(scheme));
    };
    // A missing file that is not a dangling link counts as an empty gallery: only rescued shells
    // are shown, and no message is given.
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink()) {
        withRescued({});
        return QString();
    }
    std::vector<std::unique_ptr<TKVColorScheme>> readable;
    try {
        LoadFile(fileName, &readable);
        withRescued(std::move(m_items));
        return QString();
    } catch (const EKivoError &e) {
        // What could be read is said first.
        const int kept = int(readable.size());
        EKivoError told(e);
        // With 3 shells kept, for example, the headline becomes rsShellGalleryFirstShellsRead
        // filled in with 3.
        if (kept > 0)
            told.SetHeadline(kept == 1 ? rsShellGalleryFirstShellRead : rsShellGalleryFirstShellsRead.arg(kept));
        QString backup;
        // An empty result means the file was moved aside. If it was not, the unreadable mark
        // stays, so saves to the file keep refusing.
        if (KeepDamagedFileAside(fileName, &backup).isEmpty()) {
            // The file is still there, with these shells in it.
            withRescued(std::move(readable));
            return rsGalleryDamagedNotKeptAside.arg(told.Message(), QDir::toNativeSeparators(backup));
        }
        // The path no longer names the damaged file, so saving there is allowed again.
        m_unreadableFile.clear();
        // The shells read whole before the damage are now in no gallery file:
        // they are kept here, and shown, until a save writes them.
        if (kept > 0) {
            // Shells rescued from another file are dropped; shells from this same file are added
            // after the earlier ones.
            if (m_rescuedFile != key)
                m_rescued.clear();
            m_rescuedFile = key;
            for (auto &scheme : readable)
                m_rescued.push_back(std::move(scheme));
        }
        // The shells just read now live in m_rescued, so they are shown through its copies.
        withRescued({});
        return (kept > 0 ? rsGalleryDamagedShellsKept : rsGalleryDamagedNewGallery)
            .arg(told.Message(), QDir::toNativeSeparators(backup));
    }
}

TKVGallery &TKVGallery::User()
{
    // The gallery is a function-local static, made on the first call.
    static TKVGallery gallery;
    return gallery;
}

void TKVGallery::SaveToStream(QIODevice &device) const
{
    TStreamWriter writer(device);
    writer.WriteInt32(GalleryFileVersion);
    writer.WriteInt32(int32_t(m_items.size()));
    for (const auto &scheme : m_items)
        scheme->SaveToStream(device);
}

void TKVGallery::SaveToFile(const QString &fileName)
{
    // A file that failed to read is never overwritten, which keeps what may still be recoverable
    // in it.
    if (!m_unreadableFile.isEmpty() && m_unreadableFile == FileKey(fileName))
        throw EWriteError(QStringLiteral("The shell gallery \"%1\" could not be read, so it is not overwritten.")
                              .arg(QDir::toNativeSeparators(fileName)));
    QByteArray data;
    {
        // The whole gallery, rescued shells included since they are in m_items, is built in memory
        // before SaveUserFile writes it.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        SaveToStream(buffer);
    }
    SaveUserFile(fileName, data, MaxGalleryFileBytes);
    // The rescued shells are dropped only when SaveUserFile returned normally for the file they
    // came from.
    if (!m_rescued.empty() && m_rescuedFile == RescueKey(fileName)) {
        m_rescued.clear();
        m_rescuedFile.clear();
    }
}
