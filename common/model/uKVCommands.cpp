// The mat model: defaults, deep copies, the routed command and placed-object
// lists, activities and the file paths by mat kind.

#include "common/model/uKVCommands.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"

#include <algorithm>

// A global owner of the mat list, null until something assigns it.
std::unique_ptr<TMatList> MatList;

namespace {

template <typename T>
T *ItemAt(const std::vector<std::unique_ptr<T>> &list, int32_t index)
{
    // Out-of-range indexes give null instead of failing, so -1 or size() return nullptr; this is
    // what lets an ActivityIndex of -1 mean "no activity".
    if (index < 0 || index >= int32_t(list.size()))
        return nullptr;
    return list[size_t(index)].get();
}

template <typename T>
T *ItemAt(const TItemList<T> &list, int32_t index)
{
    if (index < 0 || index >= int32_t(list.size()))
        return nullptr;
    return list[size_t(index)].get();
}

TKVCommand *ItemAt(const TCommandList &list, int32_t index)
{
    if (index < 0 || index >= int32_t(list.size()))
        return nullptr;
    // Entries are turned into a writable pointer so that callers can change a command through
    // GetCommand.
    return const_cast<TKVCommand *>(list[size_t(index)]);
}

void CopyList(TCommandList &dest, const TCommandList &source)
{
    // Command lists are copied by plain assignment, unlike the owning lists below, which get new
    // items.
    dest = source;
}

template <typename T>
void CopyList(std::vector<std::unique_ptr<T>> &dest, const std::vector<std::unique_ptr<T>> &source)
{
    // Build the copies first so that a failed allocation leaves dest as it was.
    std::vector<std::unique_ptr<T>> copies;
    copies.reserve(source.size());
    for (const auto &item : source) {
        // Each copy is default-built and then filled by Assign; with the Assign methods in this
        // file, a null source entry becomes a default item rather than null.
        auto copy = std::make_unique<T>();
        copy->Assign(item.get());
        copies.push_back(std::move(copy));
    }
    // dest is replaced only once every copy exists, and its old items are freed then.
    dest = std::move(copies);
}

template <typename T>
void CopyList(TItemList<T> &dest, const TItemList<T> &source)
{
    // As above: the copies are made in a list of their own first.
    TItemList<T> copies;
    // Reserving the full count first puts all the copies and their entries in one block of the new
    // list.
    copies.reserve(source.size());
    for (const auto &item : source)
        copies.Append()->Assign(item.get());
    // The move frees dest's old items, so pointers into the old list, such as those the scene
    // holds, are no longer valid afterwards.
    dest = std::move(copies);
}

QString FolderByKind(TMatKind kind, bool audio)
{
    // Audio of built-in and extra mats lives in AudioFolder; audio of every other kind, user mats
    // included, lives under CommonFolder's audio subfolder.
    if (audio)
        return (kind == mkBuiltIn || kind == mkExtra) ? AudioFolder : CommonFolder + QStringLiteral("audio/");
    switch (kind) {
    case mkCommon:
        return CommonFolder + QStringLiteral("mats/");
    case mkUser:
        return UserFolder + QStringLiteral("mats/");
    // Pictures of mkCommon and mkUser mats have folders of their own; every other kind uses
    // MatsFolder.
    default:
        return MatsFolder;
    }
}

QString AudioPathFor(const QString &audio, TMatKind kind)
{
    const QString bare = BareFileName(audio);
    // Stored audio is reduced to a bare name first; when nothing usable is left, the path is empty
    // rather than the folder itself.
    if (bare.isEmpty())
        return QString();
    return FolderByKind(kind, true) + bare;
}

} // namespace

QString AudioFolderOfKind(TMatKind kind)
{
    return FolderByKind(kind, true);
}

QString PictureFolderOfKind(TMatKind kind)
{
    return FolderByKind(kind, false);
}

// ---- TKVSceneObject

void TKVSceneObject::Assign(const TKVSceneObject *source)
{
    // A null source or self-assignment changes nothing.
    if (!source || source == this)
        return;
    Id = source->Id;
    Position = source->Position;
    Flat = source->Flat;
    Up = source->Up;
    Direction = source->Direction;
}

// ---- TKVCommand

QString TKVCommand::GetCaption() const
{
    // Codes outside these five yield an empty caption.
    switch (Code) {
    case ccMoveForward:
        return rsMoveForward;
    case ccMoveBack:
        return rsMoveBack;
    case ccTurnRight:
        return rsTurnRight;
    case ccTurnLeft:
        return rsTurnLeft;
    case ccPause:
        return rsPause;
    }
    return QString();
}

void TKVCommand::Assign(const TKVCommand *source)
{
    // Only Code is copied; a null source leaves the command as it was.
    if (source)
        Code = source->Code;
}

// ---- TSquare

void TSquare::Assign(const TSquare *source)
{
    if (!source || source == this)
        return;
    Col = source->Col;
    Row = source->Row;
    Reserved = source->Reserved;
    Action = source->Action;
    Marker = source->Marker;
    Colour = source->Colour;
    Value = source->Value;
}

// ---- TActivity

void TActivity::Assign(const TActivity *source)
{
    if (!source || source == this)
        return;
    Text = source->Text;
    ActivityType = source->ActivityType;
    HomePos = source->HomePos;
    Heading = source->Heading;
    Cols = source->Cols;
    Rows = source->Rows;
    Done = source->Done;
    Audio = source->Audio;
    IsHtml = source->IsHtml;
    SumAnswer = source->SumAnswer;
    ShowAxes = source->ShowAxes;
    MatKind = source->MatKind;
    // These lists are deep-copied, so the activity shares no squares, commands or scene objects
    // with source.
    CopyList(Squares, source->Squares);
    CopyList(Commands, source->Commands);
    CopyList(SceneObjects, source->SceneObjects);
}

TSquare *TActivity::GetSquare(int32_t index) const
{
    return ItemAt(Squares, index);
}

TSquare *TActivity::AddSquare(std::unique_ptr<TSquare> square)
{
    // A null square is not added and gives nullptr.
    if (!square)
        return nullptr;
    Squares.push_back(std::move(square));
    return Squares.back().get();
}

TKVSceneObject *TActivity::GetSceneObject(int32_t index) const
{
    return ItemAt(SceneObjects, index);
}

static TKVSceneObject *AppendSceneObject(TSceneObjectList &list, int32_t id, int32_t flat, const TVector &position)
{
    // Append builds a default object in place, so Up and Direction keep their defaults; the
    // pointer stays valid until that object is removed or its list is cleared.
    TKVSceneObject *object = list.Append();
    object->Id = id;
    object->Flat = flat;
    object->Position = position;
    return object;
}

TKVSceneObject *TActivity::AddSceneObject(int32_t id, int32_t flat, const TVector &position)
{
    return AppendSceneObject(SceneObjects, id, flat, position);
}

QString TActivity::AudioPath() const
{
    return AudioPathFor(Audio, MatKind);
}

void TActivity::SetText(const QString &text)
{
    Text = text;
    // Any '<' marks the text as HTML, so "3 < 5" counts as well as "<b>3</b>".
    IsHtml = text.contains(QLatin1Char('<'));
}

// ---- TKVMat

void TKVMat::Assign(const TKVMat *source)
{
    if (!source || source == this)
        return;
    Id = source->Id;
    HomePos = source->HomePos;
    Heading = source->Heading;
    Cols = source->Cols;
    Rows = source->Rows;
    Name = source->Name;
    Picture = source->Picture;
    Kind = source->Kind;
    Audio = source->Audio;
    PerspectiveView = source->PerspectiveView;
    PlanView = source->PlanView;
    GridColour = source->GridColour;
    GridVisible = source->GridVisible;
    ShowAxes = source->ShowAxes;
    ActivityIndex = source->ActivityIndex;
    ViewRect = source->ViewRect;
    // Thumbnail is taken from source only when both this mat and source already have one.
    if (!Thumbnail.isNull() && !source->Thumbnail.isNull())
        Thumbnail = source->Thumbnail;
    // These lists are deep-copied, including every activity with its own lists.
    CopyList(Commands, source->Commands);
    CopyList(SceneObjects, source->SceneObjects);
    CopyList(Activities, source->Activities);
}

TCommandList &TKVMat::CurrentCommands()
{
    // When ActivityIndex names an activity, that activity's list is used; otherwise, as with -1,
    // the mat's own list is used. The command methods below all go through this.
    TActivity *a = CurrentActivity();
    return a ? a->Commands : Commands;
}

const TCommandList &TKVMat::CurrentCommands() const
{
    const TActivity *a = CurrentActivity();
    return a ? a->Commands : Commands;
}

TSceneObjectList &TKVMat::CurrentSceneObjects()
{
    TActivity *a = CurrentActivity();
    return a ? a->SceneObjects : SceneObjects;
}

const TSceneObjectList &TKVMat::CurrentSceneObjects() const
{
    const TActivity *a = CurrentActivity();
    return a ? a->SceneObjects : SceneObjects;
}

int32_t TKVMat::CommandCount() const
{
    return int32_t(CurrentCommands().size());
}

TKVCommand *TKVMat::GetCommand(int32_t index) const
{
    return ItemAt(CurrentCommands(), index);
}

QString TKVMat::CommandCaption(int32_t index) const
{
    const TKVCommand *c = GetCommand(index);
    return c ? c->GetCaption() : QString();
}

TKVCommand *TKVMat::AddCommand(std::unique_ptr<TKVCommand> command)
{
    if (!command)
        return nullptr;
    TCommandList &list = CurrentCommands();
    list.push_back(command);
    return list.back();
}

TKVCommand *TKVMat::InsertCommand(std::unique_ptr<TKVCommand> command, int32_t position)
{
    if (!command)
        return nullptr;
    TCommandList &list = CurrentCommands();
    // Position is clamped: -3 inserts at the front, and 99 with four commands appends at index 4.
    const int32_t at = std::clamp(position, int32_t(0), int32_t(list.size()));
    return *list.insert(list.begin() + at, command);
}

void TKVMat::DeleteCommand(int32_t index)
{
    TCommandList &list = CurrentCommands();
    // An index out of range is ignored.
    if (index >= 0 && index < int32_t(list.size()))
        list.erase(list.begin() + index);
}

void TKVMat::ClearCommands()
{
    // Clearing an activity's commands also marks it as not done.
    if (TActivity *a = CurrentActivity()) {
        a->Commands.clear();
        a->Done = false;
    } else {
        Commands.clear();
    }
}

void TKVMat::ClearAllCommands()
{
    for (auto &a : Activities) {
        a->Commands.clear();
        a->Done = false;
    }
    Commands.clear();
    // An index of -1 sends command and scene-object routing back to the mat's own lists.
    ActivityIndex = -1;
}

TKVSceneObject *TKVMat::AddSceneObject(int32_t id, int32_t flat, const TVector &position)
{
    return AppendSceneObject(CurrentSceneObjects(), id, flat, position);
}

TKVSceneObject *TKVMat::GetSceneObject(int32_t index) const
{
    return ItemAt(CurrentSceneObjects(), index);
}

void TKVMat::DeleteSceneObject(TKVSceneObject *object)
{
    if (!object)
        return;
    TSceneObjectList &list = CurrentSceneObjects();
    // The object is found by its address in the current list only, and anything in another list is
    // left alone; erasing frees it, so the caller's pointer must not be used afterwards.
    auto it = std::find_if(list.begin(), list.end(), [object](const auto &p) { return p.get() == object; });
    if (it != list.end())
        list.erase(it);
}

void TKVMat::ClearSceneObjects()
{
    // Unlike the other scene-object methods, this clears only the mat's own list, never the
    // current activity's.
    SceneObjects.clear();
}

void TKVMat::UpdateSceneObject(const TSceneObjectRef *sceneObject)
{
    if (!sceneObject)
        return;
    // ObjectTag links the object shown back to its model entry; objects without a tag are ignored.
    TKVSceneObject *tag = sceneObject->ObjectTag();
    if (!tag)
        return;
    // Only the current list is searched; position, up and direction are written back, while Id and
    // Flat stay as they were.
    for (const auto &p : CurrentSceneObjects()) {
        if (p.get() == tag) {
            p->Position = sceneObject->Position();
            p->Up = sceneObject->Up();
            p->Direction = sceneObject->Direction();
            return;
        }
    }
}

TActivity *TKVMat::GetActivity(int32_t index) const
{
    return ItemAt(Activities, index);
}

TActivity *TKVMat::CurrentActivity() const
{
    return GetActivity(ActivityIndex);
}

int32_t TKVMat::CompletedCount() const
{
    // Counts the activities whose Done flag is set.
    return int32_t(std::count_if(Activities.begin(), Activities.end(), [](const auto &a) { return a->Done; }));
}

bool TKVMat::HasActivityAudio() const
{
    const TActivity *a = CurrentActivity();
    return a && !a->Audio.isEmpty();
}

TActivity *TKVMat::AddActivity(std::unique_ptr<TActivity> activity)
{
    if (!activity)
        return nullptr;
    // The activity takes the mat's grid size and kind, overriding whatever it held before.
    activity->Cols = Cols;
    activity->Rows = Rows;
    activity->MatKind = Kind;
    Activities.push_back(std::move(activity));
    return Activities.back().get();
}

void TKVMat::DeleteActivity(int32_t index)
{
    if (index < 0 || index >= ActivityCount())
        return;
    Activities.erase(Activities.begin() + index);
    // An index past the new end steps back by one: with three activities and index 2, any deletion
    // leaves index 1; deleting the only activity at index 0 leaves -1.
    if (ActivityIndex > ActivityCount() - 1)
        --ActivityIndex;
}

QString TKVMat::PicturePath() const
{
    // Unlike AudioPath, an empty or unusable Picture yields the folder alone.
    return FolderByKind(Kind, false) + BareFileName(Picture);
}

QString TKVMat::AudioPath() const
{
    // Uses the mat's own kind to choose the folder, as activities use their MatKind.
    return AudioPathFor(Audio, Kind);
}
