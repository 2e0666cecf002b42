// The stored records of the model, field by field, in versions 27900 to
// 27903 (27903 is the only one written).
//
// Readers fill new objects and hand them over only when the whole record was
// read, so a failed read leaves the object it was called on as it was. Every
// count is checked against the bytes left with the smallest size of its
// records before anything is allocated.

#include "common/model/uKVCommands.h"
#include "common/model/uKVCommands_Records.h"

#include "common/strings/kv_StrConstants.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Fixed parts of a record are read in one block and decoded field by field,
// in the order the record stores them: far fewer device reads than one per
// field. A reader on memory or a buffered one hands out the bytes where they
// lie; only a reader on a bare device copies them into scratch (kept apart
// from the block, so that the block's position stays in a register).
using TScratch = char[96];

class TBlock {
public:
    TBlock(TStreamReader &stream, int size, const char *what, TScratch &scratch)
    {
        Q_ASSERT(size <= int(sizeof scratch));
        if (stream.Windowed()) {
            m_p = stream.Take(size, what);
        } else {
            stream.ReadExact(scratch, size, what);
            m_p = scratch;
        }
    }
    // Bytes already taken from the stream.
    explicit TBlock(const char *p) : m_p(p) {}
    int32_t Int32() { return qFromLittleEndian<int32_t>(Take(4)); }
    float Single()
    {
        const uint32_t bits = qFromLittleEndian<uint32_t>(Take(4));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint8_t Byte() { return uint8_t(*Take(1)); }
    bool Bool() { return Byte() != 0; }
    TVector Vector()
    {
        TVector v;
        v.X = Single();
        v.Y = Single();
        v.Z = Single();
        v.W = Single();
        return v;
    }
    TRectI Rect()
    {
        TRectI r;
        r.Left = Int32();
        r.Top = Int32();
        r.Right = Int32();
        r.Bottom = Int32();
        return r;
    }

private:
    const char *Take(int n)
    {
        const char *p = m_p;
        m_p += n;
        return p;
    }
    const char *m_p = nullptr;
};

// A record is read in one of two ways by the same routines: decoded into
// its object, or walked over to find where the next record begins. A walk
// checks every count, length and fixed part against the bytes left exactly
// as the decode does (and so fails where and as the decode would), but
// stores and allocates nothing: it only moves the reader, which must be one
// on memory.
struct TDecode {
    static constexpr bool Walk = false;
};
struct TWalk {
    static constexpr bool Walk = true;
};

// A fixed part of size bytes, decoded by decode(TBlock) when decoding.
template <typename Mode, typename Decode>
void ReadFixed(TStreamReader &stream, int size, const char *what, Decode decode)
{
    if constexpr (Mode::Walk) {
        stream.Take(size, what);
    } else {
        TScratch scratch;
        decode(TBlock(stream, size, what, scratch));
    }
}

// A string, read or walked over (in Windows-1252 bytes in version 27900).
template <typename Mode = TDecode>
QString ReadText(TStreamReader &stream, bool ansi)
{
    if constexpr (Mode::Walk) {
        stream.SkipString(ansi);
        return QString();
    } else {
        return stream.ReadString(ansi);
    }
}

bool AnsiStrings(int32_t version) { return version == MatFileVersion[0]; }
bool HasActivityMatKind(int32_t version) { return version == MatFileVersion[2] || version == MatFileVersion[3]; }
bool HasSquareValue(int32_t version) { return version == MatFileVersion[3]; }

// The fixed part of a record is put together in memory and written in one go.
class TBlockOut {
public:
    TBlockOut &Int32(int32_t v)
    {
        qToLittleEndian<int32_t>(v, Take(4));
        return *this;
    }
    TBlockOut &Single(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        qToLittleEndian<uint32_t>(bits, Take(4));
        return *this;
    }
    TBlockOut &Byte(uint8_t v)
    {
        *Take(1) = char(v);
        return *this;
    }
    TBlockOut &Bool(bool v) { return Byte(v ? 1 : 0); }
    TBlockOut &Vector(const TVector &v) { return Single(v.X).Single(v.Y).Single(v.Z).Single(v.W); }
    TBlockOut &Rect(const TRectI &r) { return Int32(r.Left).Int32(r.Top).Int32(r.Right).Int32(r.Bottom); }
    void WriteTo(TStreamWriter &stream) const
    {
        if (stream.Device().write(m_data, m_pos) != m_pos)
            throw EWriteError(rsFileNotSaved, stream.Device().errorString());
    }

private:
    char *Take(int n)
    {
        Q_ASSERT(m_pos + n <= int(sizeof m_data));
        char *p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    char m_data[96];
    int m_pos = 0;
};

// A command list: the count, then one byte per command.
void WriteCommands(TStreamWriter &stream, const TCommandList &list)
{
    stream.WriteInt32(int32_t(list.size()));
    // The list holds the stored bytes themselves.
    const qint64 n = qint64(list.size());
    if (n > 0 && stream.Device().write(reinterpret_cast<const char *>(list.Items().data()), n) != n)
        throw EWriteError(rsFileNotSaved, stream.Device().errorString());
}

template <typename List>
void WriteList(TStreamWriter &stream, const List &list)
{
    stream.WriteInt32(int32_t(list.size()));
    for (const auto &item : list)
        item->SaveToStream(stream);
}

// The fixed records of squares and placed objects, field by field.
void DecodeObject(TBlock b, TKVSceneObject &o)
{
    o.Id = b.Int32();
    o.Flat = b.Int32();
    o.Position = b.Vector();
    o.Up = b.Vector();
    o.Direction = b.Vector();
}

// Value is absent before 27903 and keeps its value.
void DecodeSquare(TBlock b, TSquare &s, bool hasValue)
{
    s.Col = b.Int32();
    s.Row = b.Int32();
    s.Reserved = b.Vector();
    s.Action = TSquareAction(b.Byte());
    s.Marker = TMarkerShape(b.Byte());
    s.Colour = b.Vector();
    if (hasValue)
        s.Value = b.Int32();
}

// A list of fixed records (squares, placed objects): the count, then the
// records, read into one block the list owns (the count has been checked
// against the bytes left). As many records as the reader's window holds are
// taken at once and decoded where they lie, each into its item's place.
template <typename T, typename Mode, typename Decode>
TItemList<T> ReadRecords(TStreamReader &stream, int32_t recordBytes, const char *what, Decode decode)
{
    const int32_t n = stream.ReadCount(recordBytes);
    TItemList<T> list;
    if constexpr (Mode::Walk) {
        stream.Take(qint64(n) * recordBytes, what);
        return list;
    }
    if (!stream.Windowed()) {
        list.AppendMade(size_t(n), [&] {
            T item;
            TScratch scratch;
            decode(TBlock(stream, recordBytes, what, scratch), item);
            return item;
        });
        return list;
    }
    int32_t left = n, ready = 0;
    const char *p = nullptr;
    list.AppendMade(size_t(n), [&] {
        if (ready == 0) {
            ready = int32_t(std::min<qint64>(left, stream.WindowBytes() / recordBytes));
            if (ready == 0)
                ready = 1; // refills the window, or fails as the record is not there
            p = stream.Take(qint64(ready) * recordBytes, what);
        }
        T item;
        decode(TBlock(p), item);
        p += recordBytes;
        --ready;
        --left;
        return item;
    });
    return list;
}

// Squares, placed objects and activities: the count, then the records, read
// into one block the list owns. The count has been checked against the bytes
// left; items much larger in memory than their smallest record (an empty
// activity) are made as they are read beyond the first few, so that a count
// of records that are not there never makes a large block up front.
template <typename T, typename Mode, typename ReadItem>
TItemList<T> ReadItems(TStreamReader &stream, int32_t minItemBytes, ReadItem readItem)
{
    const int32_t n = stream.ReadCount(minItemBytes);
    if constexpr (Mode::Walk) {
        T scratch; // holds nothing: a walk stores no field
        for (int32_t i = 0; i < n; ++i)
            readItem(scratch);
        return TItemList<T>();
    }
    constexpr size_t FewItems = 64;
    const size_t upFront =
        sizeof(T) + sizeof(void *) <= 2 * size_t(minItemBytes) ? size_t(n) : std::min(size_t(n), FewItems);
    TItemList<T> list;
    list.AppendDefault(upFront);
    for (const auto &item : list)
        readItem(*item);
    for (size_t i = upFront; i < size_t(n); ++i)
        readItem(*list.Append());
    return list;
}

template <typename T, typename ReadItem>
std::vector<std::unique_ptr<T>> ReadList(TStreamReader &stream, int32_t minItemBytes, ReadItem readItem)
{
    const int32_t n = stream.ReadCount(minItemBytes);
    std::vector<std::unique_ptr<T>> list;
    // The count passed the size check: n pointers take at most 8 bytes for
    // each minItemBytes left (a twentieth of them for mats).
    list.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<T>();
        readItem(*item);
        list.push_back(std::move(item));
    }
    return list;
}

// A command list: the count, then one byte per command, read in chunks.
template <typename Mode>
TCommandList ReadCommands(TStreamReader &stream)
{
    const int32_t n = stream.ReadCount(CommandRecordSize);
    // ReadCount has checked that the n bytes are there.
    TCommandList list;
    if constexpr (Mode::Walk) {
        stream.Take(n, "a command list");
        return list;
    }
    std::vector<TKVCommand> &items = list.Items();
    items.resize(size_t(n));
    stream.ReadExact(reinterpret_cast<char *>(items.data()), n, "a command list");
    return list;
}

} // namespace

bool IsMatRecordVersion(int32_t version)
{
    return std::find(std::begin(MatFileVersion), std::end(MatFileVersion), version) != std::end(MatFileVersion);
}

int32_t SquareRecordSize(int32_t version)
{
    return HasSquareValue(version) ? 46 : 42;
}

int32_t ActivityRecordMinSize(int32_t version)
{
    return HasActivityMatKind(version) ? 57 : 56;
}

// ---- TKVSceneObject: 56 bytes in every version.

void TKVSceneObject::SaveToStream(TStreamWriter &stream) const
{
    TBlockOut().Int32(Id).Int32(Flat).Vector(Position).Vector(Up).Vector(Direction).WriteTo(stream);
}

void TKVSceneObject::LoadFromStream(TStreamReader &stream)
{
    TScratch scratch;
    DecodeObject(TBlock(stream, SceneObjectRecordSize, "a placed object", scratch), *this);
}

// ---- TKVCommand: one byte.

void TKVCommand::SaveToStream(TStreamWriter &stream) const
{
    stream.WriteByte(Code);
}

void TKVCommand::LoadFromStream(TStreamReader &stream)
{
    Code = TCommandCode(stream.ReadByte());
}

// ---- TSquare: 46 bytes in 27903, 42 before (no Value).

void TSquare::SaveToStream(TStreamWriter &stream) const
{
    TBlockOut()
        .Int32(Col)
        .Int32(Row)
        .Vector(Reserved)
        .Byte(Action)
        .Byte(Marker)
        .Vector(Colour)
        .Int32(Value)
        .WriteTo(stream);
}

void TSquare::LoadFromStream(TStreamReader &stream, int32_t version)
{
    TScratch scratch;
    DecodeSquare(TBlock(stream, SquareRecordSize(version), "a target square", scratch), *this,
                 HasSquareValue(version));
}

// ---- TActivity: strings, a fixed block of 37 bytes (36 before 27902), then
// squares, placed objects and commands.

void TActivity::SaveToStream(TStreamWriter &stream) const
{
    stream.WriteString(Text);
    stream.WriteString(Audio);
    TBlockOut()
        .Bool(IsHtml)
        .Byte(MatKind)
        .Int32(Cols)
        .Int32(Rows)
        .Byte(ActivityType)
        .Vector(HomePos)
        .Int32(Heading)
        .Int32(SumAnswer)
        .Bool(ShowAxes)
        .Bool(Done)
        .WriteTo(stream);
    WriteList(stream, Squares);
    WriteList(stream, SceneObjects);
    WriteCommands(stream, Commands);
}

namespace {

// An activity record, decoded into a or walked over (see TWalk).
template <typename Mode>
void ReadActivityRecord(TStreamReader &stream, int32_t version, TActivity &a)
{
    const bool ansi = AnsiStrings(version);
    a.Text = ReadText<Mode>(stream, ansi);
    a.Audio = ReadText<Mode>(stream, ansi);
    const bool hasKind = HasActivityMatKind(version);
    ReadFixed<Mode>(stream, hasKind ? 37 : 36, "an activity", [&](TBlock b) {
        a.IsHtml = b.Bool();
        if (hasKind)
            a.MatKind = TMatKind(b.Byte());
        a.Cols = b.Int32();
        a.Rows = b.Int32();
        a.ActivityType = TActivityType(b.Byte());
        a.HomePos = b.Vector();
        a.Heading = b.Int32();
        a.SumAnswer = b.Int32();
        a.ShowAxes = b.Bool();
        a.Done = b.Bool();
    });
    const bool hasValue = HasSquareValue(version);
    a.Squares = ReadRecords<TSquare, Mode>(stream, SquareRecordSize(version), "a target square",
                                           [hasValue](TBlock b, TSquare &s) { DecodeSquare(b, s, hasValue); });
    a.SceneObjects =
        ReadRecords<TKVSceneObject, Mode>(stream, SceneObjectRecordSize, "a placed object", DecodeObject);
    a.Commands = ReadCommands<Mode>(stream);
}

} // namespace

void TActivity::ReadRecord(TStreamReader &stream, int32_t version)
{
    ReadActivityRecord<TDecode>(stream, version, *this);
}

void TActivity::LoadFromStream(TStreamReader &stream, int32_t version)
{
    TActivity a;
    a.MatKind = MatKind; // absent before 27902: keeps its value
    a.ReadRecord(stream, version);
    *this = std::move(a);
}

// ---- TKVMat: 48 fixed bytes, three strings, 87 fixed bytes, then commands,
// placed objects and activities.

void TKVMat::SaveToStream(TStreamWriter &stream, bool keepCurrent) const
{
    TBlockOut().Int32(Id).Vector(HomePos).Int32(Heading).Int32(Cols).Int32(Rows).Rect(ViewRect).WriteTo(stream);
    stream.WriteString(Name);
    stream.WriteString(Picture);
    stream.WriteString(Audio);
    TBlockOut()
        .Byte(Kind)
        .Vector(PerspectiveView.CameraPosition)
        .Vector(PerspectiveView.SceneBasePosition)
        .Vector(PlanView.CameraPosition)
        .Vector(PlanView.SceneBasePosition)
        .Vector(GridColour)
        .Bool(GridVisible)
        .Bool(ShowAxes)
        .Int32(keepCurrent ? ActivityIndex : -1)
        .WriteTo(stream);
    WriteCommands(stream, Commands);
    WriteList(stream, SceneObjects);
    WriteList(stream, Activities);
}

namespace {

// A mat record, decoded into m or walked over (see TWalk).
template <typename Mode>
void ReadMatRecord(TStreamReader &stream, int32_t version, TKVMat &m)
{
    const bool ansi = AnsiStrings(version);
    ReadFixed<Mode>(stream, 48, "a mat record", [&](TBlock b) {
        m.Id = b.Int32();
        m.HomePos = b.Vector();
        m.Heading = b.Int32();
        m.Cols = b.Int32();
        m.Rows = b.Int32();
        m.ViewRect = b.Rect();
    });
    m.Name = ReadText<Mode>(stream, ansi);
    m.Picture = ReadText<Mode>(stream, ansi);
    m.Audio = ReadText<Mode>(stream, ansi);
    ReadFixed<Mode>(stream, 87, "a mat record", [&](TBlock b) {
        m.Kind = TMatKind(b.Byte());
        m.PerspectiveView.CameraPosition = b.Vector();
        m.PerspectiveView.SceneBasePosition = b.Vector();
        m.PlanView.CameraPosition = b.Vector();
        m.PlanView.SceneBasePosition = b.Vector();
        m.GridColour = b.Vector();
        m.GridVisible = b.Bool();
        m.ShowAxes = b.Bool();
        m.ActivityIndex = b.Int32();
    });
    m.Commands = ReadCommands<Mode>(stream);
    m.SceneObjects =
        ReadRecords<TKVSceneObject, Mode>(stream, SceneObjectRecordSize, "a placed object", DecodeObject);
    // A new activity's MatKind is mkBuiltIn until a record of 27902 or
    // later gives it one.
    m.Activities = ReadItems<TActivity, Mode>(stream, ActivityRecordMinSize(version), [&](TActivity &a) {
        ReadActivityRecord<Mode>(stream, version, a);
    });

    if (!Mode::Walk && version == MatFileVersion[0]) {
        // The oldest files numbered common and own mats from 0.
        if (m.Kind == mkCommon && m.Id < 1000)
            m.Id += 900;
        else if (m.Kind == mkUser)
            m.Id = (m.Id >= 0 && m.Id < 2000) ? m.Id + 2000 : 2000;
    }
}

} // namespace

void TKVMat::ReadRecord(TStreamReader &stream, int32_t version)
{
    ReadMatRecord<TDecode>(stream, version, *this);
}

void TKVMat::LoadFromStream(TStreamReader &stream, int32_t version)
{
    TKVMat m;
    m.ReadRecord(stream, version);
    m.Thumbnail = std::move(Thumbnail); // never stored: the mat keeps its own
    *this = std::move(m);
}

void SkipMatRecord(TStreamReader &stream, int32_t version)
{
    TKVMat scratch; // holds nothing: a walk stores no field
    ReadMatRecord<TWalk>(stream, version, scratch);
}

std::unique_ptr<TKVMat> ReadNewMatRecord(TStreamReader &stream, int32_t version)
{
    auto m = std::make_unique<TKVMat>();
    ReadMatRecord<TDecode>(stream, version, *m);
    return m;
}

// ---- Lists of mats.

TMatList ReadMatRecords(TStreamReader &stream, int32_t version)
{
    return ReadList<TKVMat>(stream, MatRecordMinSize, [&](TKVMat &m) { m.ReadRecord(stream, version); });
}

void WriteMatRecords(TStreamWriter &stream, const TMatList &mats, bool keepCurrent)
{
    stream.WriteInt32(int32_t(mats.size()));
    for (const auto &m : mats)
        m->SaveToStream(stream, keepCurrent);
}
