#pragma once
// Little-endian record reading and writing over a QIODevice.
//
// Readers are bounded: every fixed field checks that the bytes are there, and
// every count or string length is checked against the bytes left before
// anything is allocated. Any shortfall throws EReadError with a clear message.

#include "common/model/uKVTypes.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

class QIODevice;

// Base of the errors that readers and writers of the stored files raise.
// Its text says first what happened in the user's words (the headline), then
// names the file once, then gives the detail:
//   The file is damaged or incomplete, so it cannot be read.
//   /home/anna/Documents/work.kv4
//
//   Details: the file ends inside a number
class EKivoError : public std::runtime_error {
public:
    explicit EKivoError(const QString &message);
    EKivoError(const QString &headline, const QString &detail);
    // The whole text, as what() gives it.
    QString Message() const { return QString::fromUtf8(m_text.c_str()); }
    const char *what() const noexcept override { return m_text.c_str(); }
    QString Headline() const { return m_headline; }
    QString Detail() const { return m_detail; }
    QString FileName() const { return m_file; }
    // Names the file the error is about, unless a file is named already.
    void SetFile(const QString &fileName);
    // Says what happened in other words (for one kind of file).
    void SetHeadline(const QString &headline);

private:
    void Compose();
    QString m_headline, m_detail, m_file;
    std::string m_text;
};

// A file of a version the reader does not accept.
class EBadFile : public EKivoError {
public:
    using EKivoError::EKivoError;
};

// A file that ends early or holds an impossible count or length.
class EReadError : public EKivoError {
public:
    using EKivoError::EKivoError;
};

// A file that cannot be opened, created or written.
class EWriteError : public EKivoError {
public:
    using EKivoError::EKivoError;
};

// Thrown by a reader on part of a file when it is to take a byte the part
// does not hold (see TStreamReader): no fault of the file.
struct TNotLoaded {};

class TStreamReader {
public:
    explicit TStreamReader(QIODevice &device);
    // Reads bytes already in memory (which must outlive the reader): the
    // same checks, without a device call per field.
    TStreamReader(const char *data, qint64 size);
    // Reads the size bytes in memory that a file holds before notLoaded more
    // (the part of it read so far): every count and length is checked
    // against all the bytes left, loaded or not, and a byte past the end of
    // the file raises EReadError as on any reader; taking a byte that is in
    // the file but not loaded raises TNotLoaded.
    TStreamReader(const char *data, qint64 size, qint64 notLoaded);
    // Reads at most size bytes of the device (a whole file, say) through a
    // buffer of its own of bufferBytes (at least MinBufferBytes): the same
    // checks, with the device read in large blocks ahead of what was taken.
    // Bytes beyond size are never read.
    TStreamReader(QIODevice &device, qint64 size, qint64 bufferBytes);
    static constexpr qint64 MinBufferBytes = 128;
    ~TStreamReader();
    TStreamReader(const TStreamReader &) = delete;
    TStreamReader &operator=(const TStreamReader &) = delete;

    int32_t ReadInt32();
    uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    // A string: a 32-bit count, then that many UTF-16LE code units, or, when
    // ansi is set, that many Windows-1252 bytes. The count is checked against
    // the bytes left before anything is allocated; 0 gives a null string.
    QString ReadString(bool ansi = false);
    // A reader on memory only: moves past a string, checked exactly as
    // ReadString checks it, decoding nothing.
    void SkipString(bool ansi = false);
    QByteArray ReadBytes(qint64 count);
    // A list count, checked so that count items of at least minItemBytes each
    // fit in what is left.
    int32_t ReadCount(qint64 minItemBytes);

    qint64 BytesLeft() const;
    // True when Take may be used: a reader on memory or a buffered one.
    bool Windowed() const { return m_device == nullptr || m_buffer != nullptr; }
    // A Windowed() reader: the bytes that Take hands out without reading.
    qint64 WindowBytes() const { return m_end - m_cur; }
    // Bytes read so far by a reader on memory.
    qint64 Consumed() const { return m_cur - m_begin; }
    // A reader on memory: the next byte it reads.
    const char *Next() const { return m_cur; }

    // Exactly size bytes into data; EReadError ("the file ends inside
    // <what>") when fewer are left.
    void ReadExact(char *data, qint64 size, const char *what)
    {
        if (m_device && !m_buffer)
            ReadFromDevice(data, size, what);
        else if (size <= m_end - m_cur) {
            if (size > 0)
                std::memcpy(data, m_cur, size_t(size));
            m_cur += size;
        } else
            ReadPast(data, size, what);
    }

    // A Windowed() reader only: the next size bytes where they lie (in the
    // reader's buffer, valid until the next read), checked as ReadExact
    // checks them. A buffered reader takes at most MinBufferBytes at once.
    const char *Take(qint64 size, const char *what)
    {
        Q_ASSERT(Windowed());
        if (size > m_end - m_cur)
            Refill(size, what);
        const char *p = m_cur;
        m_cur += size;
        return p;
    }

private:
    // A string's count, checked: the bytes of its text.
    qint64 ReadStringBytes(bool ansi);
    void ReadFromDevice(char *data, qint64 size, const char *what);
    void ReadPast(char *data, qint64 size, const char *what);
    void Refill(qint64 size, const char *what);
    [[noreturn]] static void ThrowEnds(const char *what);
    QIODevice *m_device = nullptr;
    const char *m_begin = nullptr, *m_cur = nullptr, *m_end = nullptr;
    std::unique_ptr<char[]> m_buffer; // a buffered reader's
    qint64 m_bufferBytes = 0;
    qint64 m_deviceLeft = 0; // bytes of the device not read yet (not loaded, on memory)
};

class TStreamWriter {
public:
    explicit TStreamWriter(QIODevice &device);

    void WriteInt32(int32_t value);
    void WriteByte(uint8_t value);
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    // Writes the count and the UTF-16LE code units.
    void WriteString(const QString &s);
    void WriteBytes(const QByteArray &bytes);
    QIODevice &Device() { return m_device; }

private:
    void WriteExact(const char *data, qint64 size);
    QIODevice &m_device;
};

// Windows-1252 text of the oldest mat files.
QString DecodeWindows1252(const QByteArray &bytes);
