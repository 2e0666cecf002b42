// The stored records of the model, field by field, in versions 27900 to
// 27903 (27903 is the only one written).
//
// Readers fill new objects and hand them over only when the whole record was
// read, so a failed read leaves the object it was called on as it was. Every
// count is checked against the bytes left with the smallest size of its
// records before anything is allocated.

#include "uKVCommands.h"

#include "kv_StrConstants.h"

#include <algorithm>

namespace {

bool AnsiStrings(int32_t version) { return version == MatFileVersion[0]; }
bool HasActivityMatKind(int32_t version) { return version == MatFileVersion[2] || version == MatFileVersion[3]; }
bool HasSquareValue(int32_t version) { return version == MatFileVersion[3]; }

// Reserving is only a hint: cap it so that a count that passed the size
// check still never reserves much more than the records it stands for.
constexpr int32_t MaxReserve = 4096;

template <typename T>
void WriteList(TStreamWriter &stream, const std::vector<std::unique_ptr<T>> &list)
{
    stream.WriteInt32(int32_t(list.size()));
    for (const auto &item : list)
        item->SaveToStream(stream);
}

template <typename T, typename ReadItem>
std::vector<std::unique_ptr<T>> ReadList(TStreamReader &stream, int32_t minItemBytes, ReadItem readItem)
{
    const int32_t n = stream.ReadCount(minItemBytes);
    std::vector<std::unique_ptr<T>> list;
    list.reserve(size_t(std::min(n, MaxReserve)));
    for (int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<T>();
        readItem(*item);
        list.push_back(std::move(item));
    }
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
    stream.WriteInt32(Id);
    stream.WriteInt32(Flat);
    stream.WriteVector(Position);
    stream.WriteVector(Up);
    stream.WriteVector(Direction);
}

void TKVSceneObject::LoadFromStream(TStreamReader &stream)
{
    TKVSceneObject o;
    o.Id = stream.ReadInt32();
    o.Flat = stream.ReadInt32();
    o.Position = stream.ReadVector();
    o.Up = stream.ReadVector();
    o.Direction = stream.ReadVector();
    *this = o;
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
    stream.WriteInt32(Col);
    stream.WriteInt32(Row);
    stream.WriteVector(Reserved);
    stream.WriteByte(Action);
    stream.WriteByte(Marker);
    stream.WriteVector(Colour);
    stream.WriteInt32(Value);
}

void TSquare::LoadFromStream(TStreamReader &stream, int32_t version)
{
    TSquare s = *this; // fields absent in the version keep their values
    s.Col = stream.ReadInt32();
    s.Row = stream.ReadInt32();
    s.Reserved = stream.ReadVector();
    s.Action = TSquareAction(stream.ReadByte());
    s.Marker = TMarkerShape(stream.ReadByte());
    s.Colour = stream.ReadVector();
    if (HasSquareValue(version))
        s.Value = stream.ReadInt32();
    *this = s;
}

// ---- TActivity: strings, a fixed block of 37 bytes (36 before 27902), then
// squares, placed objects and commands.

void TActivity::SaveToStream(TStreamWriter &stream) const
{
    stream.WriteString(Text);
    stream.WriteString(Audio);
    stream.WriteBool(IsHtml);
    stream.WriteByte(MatKind);
    stream.WriteInt32(Cols);
    stream.WriteInt32(Rows);
    stream.WriteByte(ActivityType);
    stream.WriteVector(HomePos);
    stream.WriteInt32(Heading);
    stream.WriteInt32(SumAnswer);
    stream.WriteBool(ShowAxes);
    stream.WriteBool(Done);
    WriteList(stream, Squares);
    WriteList(stream, SceneObjects);
    WriteList(stream, Commands);
}

void TActivity::LoadFromStream(TStreamReader &stream, int32_t version)
{
    const bool ansi = AnsiStrings(version);
    TActivity a;
    a.MatKind = MatKind; // absent before 27902: keeps its value
    a.Text = stream.ReadString(ansi);
    a.Audio = stream.ReadString(ansi);
    a.IsHtml = stream.ReadBool();
    if (HasActivityMatKind(version))
        a.MatKind = TMatKind(stream.ReadByte());
    a.Cols = stream.ReadInt32();
    a.Rows = stream.ReadInt32();
    a.ActivityType = TActivityType(stream.ReadByte());
    a.HomePos = stream.ReadVector();
    a.Heading = stream.ReadInt32();
    a.SumAnswer = stream.ReadInt32();
    a.ShowAxes = stream.ReadBool();
    a.Done = stream.ReadBool();
    a.Squares = ReadList<TSquare>(stream, SquareRecordSize(version),
                                  [&](TSquare &s) { s.LoadFromStream(stream, version); });
    a.SceneObjects = ReadList<TKVSceneObject>(stream, SceneObjectRecordSize,
                                              [&](TKVSceneObject &o) { o.LoadFromStream(stream); });
    a.Commands = ReadList<TKVCommand>(stream, CommandRecordSize,
                                      [&](TKVCommand &c) { c.LoadFromStream(stream); });
    *this = std::move(a);
}

// ---- TKVMat: 48 fixed bytes, three strings, 87 fixed bytes, then commands,
// placed objects and activities.

void TKVMat::SaveToStream(TStreamWriter &stream, bool keepCurrent) const
{
    stream.WriteInt32(Id);
    stream.WriteVector(HomePos);
    stream.WriteInt32(Heading);
    stream.WriteInt32(Cols);
    stream.WriteInt32(Rows);
    stream.WriteRect(ViewRect);
    stream.WriteString(Name);
    stream.WriteString(Picture);
    stream.WriteString(Audio);
    stream.WriteByte(Kind);
    stream.WriteVector(PerspectiveView.CameraPosition);
    stream.WriteVector(PerspectiveView.SceneBasePosition);
    stream.WriteVector(PlanView.CameraPosition);
    stream.WriteVector(PlanView.SceneBasePosition);
    stream.WriteVector(GridColour);
    stream.WriteBool(GridVisible);
    stream.WriteBool(ShowAxes);
    stream.WriteInt32(keepCurrent ? ActivityIndex : -1);
    WriteList(stream, Commands);
    WriteList(stream, SceneObjects);
    WriteList(stream, Activities);
}

void TKVMat::ReadRecord(TStreamReader &stream, int32_t version)
{
    const bool ansi = AnsiStrings(version);
    Id = stream.ReadInt32();
    HomePos = stream.ReadVector();
    Heading = stream.ReadInt32();
    Cols = stream.ReadInt32();
    Rows = stream.ReadInt32();
    ViewRect = stream.ReadRect();
    Name = stream.ReadString(ansi);
    Picture = stream.ReadString(ansi);
    Audio = stream.ReadString(ansi);
    Kind = TMatKind(stream.ReadByte());
    PerspectiveView.CameraPosition = stream.ReadVector();
    PerspectiveView.SceneBasePosition = stream.ReadVector();
    PlanView.CameraPosition = stream.ReadVector();
    PlanView.SceneBasePosition = stream.ReadVector();
    GridColour = stream.ReadVector();
    GridVisible = stream.ReadBool();
    ShowAxes = stream.ReadBool();
    ActivityIndex = stream.ReadInt32();
    Commands = ReadList<TKVCommand>(stream, CommandRecordSize,
                                    [&](TKVCommand &c) { c.LoadFromStream(stream); });
    SceneObjects = ReadList<TKVSceneObject>(stream, SceneObjectRecordSize,
                                            [&](TKVSceneObject &o) { o.LoadFromStream(stream); });
    Activities = ReadList<TActivity>(stream, ActivityRecordMinSize(version),
                                     [&](TActivity &a) { a.LoadFromStream(stream, version); });

    if (version == MatFileVersion[0]) {
        // The oldest files numbered common and own mats from 0.
        if (Kind == mkCommon && Id < 1000)
            Id += 900;
        else if (Kind == mkUser)
            Id = (Id >= 0 && Id < 2000) ? Id + 2000 : 2000;
    }
}

void TKVMat::LoadFromStream(TStreamReader &stream, int32_t version)
{
    TKVMat m;
    m.ReadRecord(stream, version);
    m.Thumbnail = std::move(Thumbnail); // never stored: the mat keeps its own
    *this = std::move(m);
}

// ---- Lists of mats.

TMatList ReadMatRecords(TStreamReader &stream, int32_t version)
{
    return ReadList<TKVMat>(stream, MatRecordMinSize,
                            [&](TKVMat &m) { m.LoadFromStream(stream, version); });
}

void WriteMatRecords(TStreamWriter &stream, const TMatList &mats, bool keepCurrent)
{
    stream.WriteInt32(int32_t(mats.size()));
    for (const auto &m : mats)
        m->SaveToStream(stream, keepCurrent);
}
