/*
 * Reads and writes little-endian fields, and builds the text of the errors that both directions
 * raise. EKivoError rebuilds its whole message in Compose whenever the headline or file changes,
 * and what() returns that stored text. TStreamReader works on one of three sources: a device read
 * field by field, bytes already in memory (possibly only the loaded front of a file), or a device
 * read through a buffer of its own. The memory and buffered forms share one window (m_cur to
 * m_end) that Refill and ReadPast top up from the device. Every count and length is checked
 * against BytesLeft before anything is allocated. TStreamWriter writes the same layout back.
 */
#include "common/model/uKVStream.h"

#include "common/strings/kv_StrConstants.h"

#include <QDir>
#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

// std::runtime_error gets an empty string because what() is overridden to return m_text, which
// Compose fills.
EKivoError::EKivoError(const QString &message) : std::runtime_error(std::string()), m_headline(message)
{
    Compose();
}

EKivoError::EKivoError(const QString &headline, const QString &detail)
    : std::runtime_error(std::string()), m_headline(headline), m_detail(detail)
{
    Compose();
}

void EKivoError::SetFile(const QString &fileName)
{
    // The first non-empty file name wins; later names and empty names are ignored, so an inner
    // reader's name is not replaced by an outer one.
    if (!m_file.isEmpty() || fileName.isEmpty())
        return;
    m_file = fileName;
    Compose();
}

void EKivoError::SetHeadline(const QString &headline)
{
    m_headline = headline;
    Compose();
}

// The layout is the headline, then a newline and the native path, then a blank line and the detail
// through rsErrorDetails; with no headline and no file the detail stands alone, without the blank
// line.
void EKivoError::Compose()
{
    QString text = m_headline;
    if (!m_file.isEmpty())
        text += QLatin1Char('\n') + QDir::toNativeSeparators(m_file);
    if (!m_detail.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + rsErrorDetails.arg(m_detail);
    // The text is kept as a std::string owned by the error, so the pointer what() returns lives as
    // long as the error.
    m_text = text.toStdString();
}

TStreamReader::TStreamReader(QIODevice &device) : m_device(&device) {}

TStreamReader::TStreamReader(const char *data, qint64 size)
    : m_begin(data), m_cur(data), m_end(data + std::max<qint64>(size, 0))
{
}

// With no device and no buffer, notLoaded counts only toward BytesLeft; Refill and ReadPast throw
// TNotLoaded when a byte within it is wanted.
TStreamReader::TStreamReader(const char *data, qint64 size, qint64 notLoaded)
    : m_begin(data), m_cur(data), m_end(data + std::max<qint64>(size, 0)), m_deviceLeft(std::max<qint64>(notLoaded, 0))
{
}

// The buffer is at least MinBufferBytes, no larger than size, and never 0: size 50 with
// bufferBytes 65536 gives 50, and size 0 gives 1.
TStreamReader::TStreamReader(QIODevice &device, qint64 size, qint64 bufferBytes)
    : m_device(&device),
      m_bufferBytes(std::max<qint64>(std::min(std::max(bufferBytes, MinBufferBytes), size), 1)),
      m_deviceLeft(std::max<qint64>(size, 0))
{
    m_buffer.reset(new char[size_t(m_bufferBytes)]);
    // The window starts empty, so the first read goes through Refill.
    m_begin = m_cur = m_end = m_buffer.get();
}

TStreamReader::~TStreamReader() = default;

qint64 TStreamReader::BytesLeft() const
{
    if (!m_device)
        return (m_end - m_cur) + m_deviceLeft;
    if (m_buffer)
        return (m_end - m_cur) + m_deviceLeft;
    // Without a buffer of its own the reader asks the device: bytesAvailable for a stream, and
    // size minus pos for a seekable device.
    if (m_device->isSequential())
        return m_device->bytesAvailable();
    return m_device->size() - m_device->pos();
}

void TStreamReader::ThrowEnds(const char *what)
{
    throw EReadError(rsFileDamaged, QStringLiteral("the file ends inside %1").arg(QLatin1String(what)));
}

void TStreamReader::Refill(qint64 size, const char *what)
{
    const qint64 have = m_end - m_cur;
    // This checks against the bytes the file still holds, loaded or not, so running past the end
    // is EReadError before TNotLoaded is considered.
    if (size > have + m_deviceLeft)
        ThrowEnds(what);
    if (!m_buffer)
        throw TNotLoaded();
    Q_ASSERT(size <= m_bufferBytes);
    char *start = m_buffer.get();
    // The unread tail moves to the buffer's start so the reads below can append to it. For
    // example, 10 bytes left at offset 100 of a 128-byte buffer move to offset 0, leaving 118
    // bytes free.
    if (have > 0 && m_cur != start)
        std::memmove(start, m_cur, size_t(have));
    m_begin = m_cur = start;
    char *end = start + have;
    while (end - start < size) {
        // Each read is limited by the free room and by m_deviceLeft, so bytes beyond the size
        // given at construction are never read.
        const qint64 got = m_device->read(end, std::min(m_bufferBytes - (end - start), m_deviceLeft));
        if (got <= 0) {
            // m_end is set before throwing so the window stays consistent with what was actually
            // read.
            m_end = end;
            ThrowEnds(what);
        }
        end += got;
        m_deviceLeft -= got;
    }
    m_end = end;
}

void TStreamReader::ReadPast(char *data, qint64 size, const char *what)
{
    // More than the window holds: what it holds, then the rest.
    const qint64 have = m_end - m_cur;
    if (size > have + m_deviceLeft)
        ThrowEnds(what);
    if (!m_buffer)
        throw TNotLoaded();
    if (have > 0)
        std::memcpy(data, m_cur, size_t(have));
    // The window is emptied so the following Refill has nothing to move.
    m_cur = m_end;
    data += have;
    qint64 rest = size - have;
    // A short rest goes through the buffer. More than half the buffer is read directly into the
    // destination: with a 65536-byte buffer, a rest of 40000 bypasses it.
    if (rest <= m_bufferBytes / 2) {
        Refill(rest, what);
        std::memcpy(data, m_cur, size_t(rest));
        m_cur += rest;
        return;
    }
    // A long text: straight from the device into its place.
    while (rest > 0) {
        const qint64 got = m_device->read(data, rest);
        if (got <= 0)
            ThrowEnds(what);
        data += got;
        rest -= got;
        m_deviceLeft -= got;
    }
}

void TStreamReader::ReadFromDevice(char *data, qint64 size, const char *what)
{
    if (size == 0)
        return;
    // The device reader checks only that the read returned every byte; a short read means the file
    // ended.
    const qint64 got = m_device->read(data, size);
    if (got != size)
        ThrowEnds(what);
}

int32_t TStreamReader::ReadInt32()
{
    char b[4];
    ReadExact(b, 4, "a number");
    return qFromLittleEndian<int32_t>(b);
}

uint8_t TStreamReader::ReadByte()
{
    char b;
    ReadExact(&b, 1, "a byte field");
    return uint8_t(b);
}

QByteArray TStreamReader::ReadBytes(qint64 count)
{
    if (count < 0)
        throw EReadError(rsFileDamaged, QStringLiteral("a negative length %1").arg(count));
    // The length is checked before the QByteArray is allocated, so a damaged length cannot ask for
    // more memory than the file could supply.
    if (count > BytesLeft())
        throw EReadError(rsFileDamaged, QStringLiteral("a length of %1 bytes is more than the %2 bytes left")
                             .arg(count).arg(BytesLeft()));
    QByteArray bytes(int(count), Qt::Uninitialized);
    ReadExact(bytes.data(), count, "a block of data");
    return bytes;
}

qint64 TStreamReader::ReadStringBytes(bool ansi)
{
    const int32_t n = ReadInt32();
    if (n < 0)
        throw EReadError(rsFileDamaged, QStringLiteral("a text of negative length %1").arg(n));
    // The product is taken in qint64, so n = 0x7FFFFFFF does not overflow. For n = 5, UTF-16 gives
    // 10 bytes and ansi gives 5.
    const qint64 bytes = ansi ? qint64(n) : qint64(n) * 2;
    if (bytes > BytesLeft())
        throw EReadError(rsFileDamaged, QStringLiteral("a text of %1 bytes is longer than the %2 bytes left")
                             .arg(bytes).arg(BytesLeft()));
    return bytes;
}

QString TStreamReader::ReadString(bool ansi)
{
    const qint64 bytes = ReadStringBytes(ansi);
    if (bytes == 0)
        return QString();
    if (ansi) {
        QByteArray raw(int(bytes), Qt::Uninitialized);
        ReadExact(raw.data(), bytes, "a text");
        return DecodeWindows1252(raw);
    }
    // The code units are read straight into the string.
    const qsizetype n = qsizetype(bytes / 2);
    QString s(n, Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(s.data());
    ReadExact(reinterpret_cast<char *>(units), bytes, "a text");
    // Code units are swapped only on big-endian hosts; on little-endian hosts the bytes are
    // already in place.
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        for (qsizetype i = 0; i < n; ++i)
            units[i] = qFromLittleEndian(units[i]);
    return s;
}

void TStreamReader::SkipString(bool ansi)
{
    const qint64 bytes = ReadStringBytes(ansi);
    // Take moves past the text without copying it; it asserts a windowed reader.
    if (bytes > 0)
        Take(bytes, "a text");
}

int32_t TStreamReader::ReadCount(qint64 minItemBytes)
{
    const int32_t n = ReadInt32();
    if (n < 0)
        throw EReadError(rsFileDamaged, QStringLiteral("a negative count %1").arg(n));
    // minItemBytes 0 skips the room check. For example, n = 1000 items of 8 bytes against 4000
    // bytes left needs 8000 and throws.
    if (minItemBytes > 0 && qint64(n) * minItemBytes > BytesLeft())
        throw EReadError(rsFileDamaged, QStringLiteral("a count of %1 is more than the %2 bytes left can hold")
                             .arg(n).arg(BytesLeft()));
    return n;
}

TStreamWriter::TStreamWriter(QIODevice &device) : m_device(device) {}

void TStreamWriter::WriteExact(const char *data, qint64 size)
{
    if (size == 0)
        return;
    // A short write raises EWriteError with the device's own error string as the detail.
    if (m_device.write(data, size) != size)
        throw EWriteError(rsFileNotSaved, m_device.errorString());
}

void TStreamWriter::WriteInt32(int32_t value)
{
    char b[4];
    qToLittleEndian<int32_t>(value, b);
    WriteExact(b, 4);
}

void TStreamWriter::WriteByte(uint8_t value)
{
    const char b = char(value);
    WriteExact(&b, 1);
}

void TStreamWriter::WriteString(const QString &s)
{
    const int n = int(s.size());
    // The count and all the code units are built in one buffer and go out in a single write: "ab"
    // becomes 4 + 4 = 8 bytes. Strings are always written as UTF-16, never in the ansi form.
    QByteArray raw(4 + 2 * n, Qt::Uninitialized);
    qToLittleEndian<int32_t>(n, raw.data());
    for (int i = 0; i < n; ++i)
        qToLittleEndian<uint16_t>(s[i].unicode(), raw.data() + 4 + 2 * i);
    WriteExact(raw.constData(), raw.size());
}

void TStreamWriter::WriteBytes(const QByteArray &bytes)
{
    WriteExact(bytes.constData(), bytes.size());
}

QString DecodeWindows1252(const QByteArray &bytes)
{
    // 0x80..0x9F differ from Latin-1; the five unassigned bytes map to the
    // C1 control of the same value, as Windows does.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s(bytes.size(), Qt::Uninitialized);
    // Each byte becomes exactly one UTF-16 unit; bytes outside 0x80..0x9F keep their own value as
    // the code point.
    for (int i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        s[i] = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return s;
}
