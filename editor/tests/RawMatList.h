#pragma once
// A reader of saved mat lists of its own, for checking what the editor
// wrote without the program's reader: the byte layout read field by field
// (little-endian, strings as a count of UTF-16 code units), version 27903
// only. It keeps what the tests look at: each mat's identity, grid, name,
// grid colour and the mat's own placed objects.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QVector3D>
#include <QVector4D>
#include <cstring>
#include <optional>
#include <vector>

namespace raw {

struct TPlaced {
    int32_t Id = 0;
    QVector3D Position;
};

struct TMat {
    int32_t Id = 0, Cols = 0, Rows = 0;
    QString Name;
    QVector4D GridColour;
    std::vector<TPlaced> Objects;
};

class TReader {
public:
    explicit TReader(const QByteArray &b) : m_b(b) {}
    bool Ok() const { return m_ok; }
    int32_t Int()
    {
        if (!Need(4))
            return 0;
        const int32_t v = qFromLittleEndian<qint32>(m_b.constData() + m_at);
        m_at += 4;
        return v;
    }
    float Single()
    {
        const int32_t bits = Int();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    QVector4D Vector()
    {
        const float x = Single(), y = Single(), z = Single(), w = Single();
        return QVector4D(x, y, z, w);
    }
    QString String()
    {
        const int32_t n = Int();
        if (n < 0 || !Need(qsizetype(n) * 2))
            return {};
        QString s;
        for (int32_t i = 0; i < n; ++i)
            s += QChar(qFromLittleEndian<quint16>(m_b.constData() + m_at + 2 * i));
        m_at += qsizetype(n) * 2;
        return s;
    }
    void Skip(qsizetype n)
    {
        if (Need(n))
            m_at += n;
    }
    // A list of fixed-size records.
    void SkipList(qsizetype recordSize)
    {
        const int32_t n = Int();
        if (n < 0)
            m_ok = false;
        else
            Skip(qsizetype(n) * recordSize);
    }

private:
    bool Need(qsizetype n)
    {
        if (!m_ok || n < 0 || m_b.size() - m_at < n)
            m_ok = false;
        return m_ok;
    }
    QByteArray m_b;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The mats of a version-27903 list; none when the bytes are not one.
inline std::optional<std::vector<TMat>> ReadList(const QByteArray &bytes)
{
    TReader r(bytes);
    if (r.Int() != 27903)
        return std::nullopt;
    const int32_t count = r.Int();
    std::vector<TMat> mats;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TMat m;
        m.Id = r.Int();
        r.Skip(16 + 4); // start square, heading
        m.Cols = r.Int();
        m.Rows = r.Int();
        r.Skip(16); // viewer rectangle
        m.Name = r.String();
        r.String(); // picture
        r.String(); // audio
        r.Skip(1 + 4 * 16); // kind, two stored views
        m.GridColour = r.Vector();
        r.Skip(1 + 1 + 4); // grid shown, axes shown, current activity
        r.SkipList(1); // commands
        const int32_t objects = r.Int();
        for (int32_t k = 0; k < objects && r.Ok(); ++k) {
            TPlaced p;
            p.Id = r.Int();
            r.Int(); // flat
            p.Position = r.Vector().toVector3D();
            r.Skip(32); // up, direction
            m.Objects.push_back(p);
        }
        const int32_t activities = r.Int();
        for (int32_t k = 0; k < activities && r.Ok(); ++k) {
            r.String(); // text
            r.String(); // audio
            r.Skip(37); // the fixed block
            r.SkipList(46); // target squares
            r.SkipList(56); // placed objects
            r.SkipList(1); // commands
        }
        mats.push_back(m);
    }
    if (!r.Ok())
        return std::nullopt;
    return mats;
}

} // namespace raw
