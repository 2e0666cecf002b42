#pragma once
// The data model both programs share: mats, their activities, target squares,
// robot commands and placed 3D objects, with their stored records and the
// square geometry of a mat.
//
// Lists own their items: removing, clearing or freeing a list frees its items.
// An item handed to an Add or Insert operation is moved into the list's own
// storage: use the pointer the operation returns, not the one handed over.

#include "common/model/uItemList.h"
#include "common/model/uKVStream.h"
#include "common/model/uKVTypes.h"

#include <QImage>
#include <QString>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>
#include <compare>
#include <iterator>

// ---- Byte enumerations, stored as one byte each. Any byte value may be held
// (a stored file can carry anything); the named values are the meaningful ones.

enum TCommandCode : uint8_t {
    ccMoveForward = 0,
    ccMoveBack = 1,
    ccTurnRight = 2,
    ccTurnLeft = 3,
    ccPause = 4,
};

enum TMatKind : uint8_t {
    mkBuiltIn = 0, // picture in MatsFolder, audio in AudioFolder
    mkCommon = 1,  // picture in CommonFolder + "mats/", audio in CommonFolder + "audio/"
    mkUser = 2,    // picture in UserFolder + "mats/", audio in CommonFolder + "audio/"
    mkExtra = 3,   // shipped extra mat: found like kind 0
};

enum TActivityType : uint8_t {
    atSequence = 0,    // visit the targets in sequence
    atAnyOrder = 1,    // visit the targets in any order (default of a new activity)
    atEndOnTarget = 2, // end on a target
    atSumTotal = 3,
    atSpelling = 4,
};

enum TSquareAction : uint8_t {
    saVisit = 0,
    saAvoid = 1,
    saPauseOn = 2,
    saNoTarget = 3, // returned by TActivity::SquareAction for a square that is no target
};

enum TMarkerShape : uint8_t {
    msNone = 0,
    msSquare = 1, // square frame
    msRing = 2,
    msCross = 3,
    msTick = 4,
};

// Record versions: MatFileVersion[0..3] of kv_StrConstants.h (27900..27903);
// only 27903 is written.
inline constexpr int32_t MatRecordWriteVersion = 27903;
// True for 27900..27903.
bool IsMatRecordVersion(int32_t version);

// Smallest stored sizes in bytes of each record (empty strings and lists).
inline constexpr int32_t CommandRecordSize = 1;
inline constexpr int32_t SceneObjectRecordSize = 56;
int32_t SquareRecordSize(int32_t version);   // 46 in 27903, 42 otherwise
int32_t ActivityRecordMinSize(int32_t version); // 57 in 27902/27903, 56 otherwise
inline constexpr int32_t MatRecordMinSize = 159;

// A stored camera view: the camera position and the position of the scene's
// SceneBase dummy cube, which carries the mat.
struct TStoredView {
    TVector CameraPosition;
    TVector SceneBasePosition;
    friend bool operator==(const TStoredView &, const TStoredView &) = default;
};

// A square's rectangle on a mat picture with its target data (for drawing).
struct TSquareInfo {
    TRectI Rect;
    bool IsTarget = false;
    TSquareAction Action = saVisit;
    TMarkerShape Marker = msNone;
    TColor Colour = 0; // Windows colour, red in the low byte
    int32_t Value = 0;
};
using TSquareArray = std::vector<TSquareInfo>;

// A set of square indices 0..255.
using TTargetSet = std::bitset<256>;

class TKVSceneObject;
class TKVCommand;
class TSquare;
class TActivity;
class TKVMat;

class TCommandList;
// Placed objects, target squares and activities are held in blocks their
// list owns; each stays where it is until it is removed (see uItemList.h).
using TSceneObjectList = TItemList<TKVSceneObject>;
using TSquareList = TItemList<TSquare>;
using TActivityList = TItemList<TActivity>;
using TMatList = std::vector<std::unique_ptr<TKVMat>>;

// The folder in which the audio of a mat (and its activities) of that kind
// is found, ending with "/": AudioFolder for kinds 0 and 3, CommonFolder +
// "audio/" otherwise.
QString AudioFolderOfKind(TMatKind kind);
// The folder of the pictures of mats of that kind, ending with "/".
QString PictureFolderOfKind(TMatKind kind);

// Every loaded mat. Created by the main window when it is created and freed
// when it is destroyed.
extern std::unique_ptr<TMatList> MatList;

// What the model needs of a 3D scene object built from a placed object: the
// placed object it stands for (its object tag) and its current vectors. The
// scene's proxy nodes implement it.
struct TSceneObjectRef {
    virtual ~TSceneObjectRef() = default;
    virtual TKVSceneObject *ObjectTag() const = 0;
    virtual TVector Position() const = 0;
    virtual TVector Up() const = 0;
    virtual TVector Direction() const = 0;
};

// One object of the 3D object library placed on a mat or in an activity.
class TKVSceneObject {
public:
    int32_t Id = 0;        // object-library identity
    TVector Position;      // world units
    int32_t Flat = 0;      // 1: lies flat, the robot drives over it
    TVector Up{0, 1, 0, 0};
    TVector Direction{0, 0, 1, 0};

    void Assign(const TKVSceneObject *source);
    // The 56-byte record.
    void SaveToStream(TStreamWriter &stream) const;
    void LoadFromStream(TStreamReader &stream);
};

// One robot command.
class TKVCommand {
public:
    TCommandCode Code = ccMoveForward;

    TKVCommand() = default;
    explicit TKVCommand(TCommandCode code) : Code(code) {}

    // "Move forward", "Move back", "Turn right", "Turn left", "Pause"; '' for any other code.
    QString GetCaption() const;
    void Assign(const TKVCommand *source);
    void SaveToStream(TStreamWriter &stream) const;
    void LoadFromStream(TStreamReader &stream);
};

// A command list, held as compactly as it is stored: one byte a command
// (a list of a million commands costs a megabyte). Elements are reached as
// pointers, which stay valid until the list changes.
class TCommandList {
public:
    template <typename Item, typename Ptr>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Ptr;
        using difference_type = std::ptrdiff_t;
        using pointer = Ptr;
        using reference = Ptr;
        Iterator() = default;
        explicit Iterator(Item *p) : m_p(p) {}
        Ptr operator*() const { return m_p; }
        Ptr operator[](difference_type n) const { return m_p + n; }
        Iterator &operator++() { ++m_p; return *this; }
        Iterator operator++(int) { Iterator t = *this; ++m_p; return t; }
        Iterator &operator--() { --m_p; return *this; }
        Iterator &operator+=(difference_type n) { m_p += n; return *this; }
        Iterator operator+(difference_type n) const { return Iterator(m_p + n); }
        Iterator operator-(difference_type n) const { return Iterator(m_p - n); }
        difference_type operator-(const Iterator &o) const { return m_p - o.m_p; }
        auto operator<=>(const Iterator &) const = default;
        Item *Raw() const { return m_p; }

    private:
        Item *m_p = nullptr;
    };
    using iterator = Iterator<TKVCommand, TKVCommand *>;
    using const_iterator = Iterator<const TKVCommand, const TKVCommand *>;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    void reserve(size_t n) { m_items.reserve(n); }
    TKVCommand *operator[](size_t i) { return &m_items[i]; }
    const TKVCommand *operator[](size_t i) const { return &m_items[i]; }
    TKVCommand *back() { return &m_items.back(); }
    const TKVCommand *back() const { return &m_items.back(); }
    iterator begin() { return iterator(m_items.data()); }
    iterator end() { return iterator(m_items.data() + m_items.size()); }
    const_iterator begin() const { return const_iterator(m_items.data()); }
    const_iterator end() const { return const_iterator(m_items.data() + m_items.size()); }

    // Appends a copy of the command (nullptr: nothing).
    void push_back(const std::unique_ptr<TKVCommand> &command)
    {
        if (command)
            m_items.push_back(*command);
    }
    void push_back(TKVCommand command) { m_items.push_back(command); }
    // Inserts a copy before position; returns the new element.
    iterator insert(iterator position, const std::unique_ptr<TKVCommand> &command)
    {
        const auto at = m_items.begin() + (position.Raw() - m_items.data());
        return iterator(&*m_items.insert(at, command ? *command : TKVCommand()));
    }
    void erase(iterator position) { m_items.erase(m_items.begin() + (position.Raw() - m_items.data())); }
    // Removes the commands for which pred(const TKVCommand &) holds; returns
    // how many went.
    template <typename Pred>
    size_t RemoveIf(Pred pred)
    {
        return size_t(std::erase_if(m_items, pred));
    }
    // The stored bytes, for reading and writing in blocks.
    std::vector<TKVCommand> &Items() { return m_items; }
    const std::vector<TKVCommand> &Items() const { return m_items; }

private:
    std::vector<TKVCommand> m_items;
};
static_assert(sizeof(TKVCommand) == 1, "a command is held in one byte");

// One target square of an activity. Row 0 is the bottom row of the picture.
class TSquare {
public:
    int32_t Col = 0;
    int32_t Row = 0;
    TVector Reserved; // kept and copied, never given a meaning
    TSquareAction Action = saVisit;
    TMarkerShape Marker = msNone;
    TVector Colour; // marker colour: red, green, blue, alpha
    int32_t Value = 0; // what the square adds in a sum-total activity

    void Assign(const TSquare *source);
    void SaveToStream(TStreamWriter &stream) const;
    // Value is read only in version 27903; otherwise it keeps its value.
    void LoadFromStream(TStreamReader &stream, int32_t version);
};

// One activity of a mat.
class TActivity {
public:
    int32_t Cols = 0; // copies of the mat's grid size
    int32_t Rows = 0;
    TSquareList Squares;
    QString Text;
    TActivityType ActivityType = atAnyOrder;
    TVector HomePos;        // centre of the start square: x and z
    int32_t Heading = 90;   // 0 faces +x, 90 -z, 180 -x, 270 +z
    TSceneObjectList SceneObjects;
    QString Audio;          // file name of the spoken instructions; '' = none
    bool IsHtml = false;
    int32_t SumAnswer = 0;
    bool ShowAxes = false;
    TCommandList Commands;
    bool Done = false;
    TMatKind MatKind = mkBuiltIn; // copy of the owning mat's kind, to find the audio

    // Deep copy; nothing for nullptr or the activity itself.
    void Assign(const TActivity *source);

    int32_t GetHeading() const { return Heading; }
    void SetHeading(int32_t heading) { Heading = heading; }

    int32_t SquareCount() const { return int32_t(Squares.size()); }
    TSquare *GetSquare(int32_t index) const;
    // Appends the square (nothing for nullptr) and returns it.
    TSquare *AddSquare(std::unique_ptr<TSquare> square);

    int32_t SceneObjectCount() const { return int32_t(SceneObjects.size()); }
    TKVSceneObject *GetSceneObject(int32_t index) const;
    TKVSceneObject *AddSceneObject(int32_t id, int32_t flat, const TVector &position);

    // The audio file by MatKind: '' when Audio holds no usable name.
    QString AudioPath() const;
    // Text := text; IsHtml := the text contains "<".
    void SetText(const QString &text);

    // Target squares minus those to avoid.
    int32_t TargetCount() const;
    // The start square of HomePos.
    void GetHomeSquare(int32_t &col, int32_t &row) const;
    // HomePos x and z := the centre of square index (Row * Cols + Col);
    // nothing when Cols is 0.
    void SetHomeSquare(int32_t index);
    // Indices of the squares to visit or pause on that lie in 0..255.
    TTargetSet TargetSet() const;
    // The first target square at (col, row) fills Action, Marker, Colour and
    // Value of info; False (info untouched) when there is none.
    bool FindSquare(int32_t col, int32_t row, TSquareInfo &info) const;
    // The same with the row counted from the top of the picture.
    bool FindSquareFromTop(int32_t col, int32_t rowFromTop, TSquareInfo &info) const;
    // Action of the first target square with that index; saNoTarget when none.
    TSquareAction SquareAction(int32_t index) const;

    // The text ready for an HTML page (defined with the picture routines).
    QString GetHtmlText() const;

    void SaveToStream(TStreamWriter &stream) const;
    // Fills this activity; on failure it is left as it was.
    void LoadFromStream(TStreamReader &stream, int32_t version);

private:
    friend class TKVMat;
    // Fills a new activity (one a failure may leave half filled).
    void ReadRecord(TStreamReader &stream, int32_t version);
};

// One mat.
class TKVMat {
public:
    int32_t Id = -1;
    TVector HomePos;
    int32_t Heading = 90;
    TCommandList Commands;
    TSceneObjectList SceneObjects;
    TActivityList Activities;
    int32_t Cols = 0;
    int32_t Rows = 0;
    QImage Thumbnail; // null = none; made on demand, never stored
    QString Name;
    QString Picture; // file name, no folder
    TMatKind Kind = mkBuiltIn;
    QString Audio;   // file name, no folder; '' = none
    TStoredView PerspectiveView{TVector(0, 20, 100, 1), TVector()};
    TStoredView PlanView{TVector(0, 70.15f, 1.76f, 1), TVector()};
    TVector GridColour{0, 0, 0, 1};
    bool GridVisible = true;
    bool ShowAxes = false;
    int32_t ActivityIndex = -1; // current activity; -1 = the mat itself
    TRectI ViewRect;            // viewer at the time the views were stored

    // Deep copy; the thumbnail is copied only when both mats hold one.
    // Nothing for nullptr or the mat itself.
    void Assign(const TKVMat *source);

    // ---- The current command list: the current activity's, or the mat's own
    // when there is no current activity (ActivityIndex -1 or out of range).
    int32_t CommandCount() const;
    TKVCommand *GetCommand(int32_t index) const;
    QString CommandCaption(int32_t index) const;
    // Appends the command (nothing for nullptr) and returns it.
    TKVCommand *AddCommand(std::unique_ptr<TKVCommand> command);
    // Inserts before position; a position outside 0..count is clamped to it.
    TKVCommand *InsertCommand(std::unique_ptr<TKVCommand> command, int32_t position);
    // Removes and frees; nothing when the index is out of range.
    void DeleteCommand(int32_t index);
    // Clears the current list; an activity's Done is cleared with it.
    void ClearCommands();
    // Every activity's list and Done flag, then the mat's own list;
    // ActivityIndex := -1.
    void ClearAllCommands();

    // ---- Placed objects. Add and Get are routed like the command list;
    // SceneObjectCount and ClearSceneObjects act on the mat's own list.
    TKVSceneObject *AddSceneObject(int32_t id, int32_t flat, const TVector &position);
    TKVSceneObject *GetSceneObject(int32_t index) const;
    int32_t SceneObjectCount() const { return int32_t(SceneObjects.size()); }
    // Removes and frees the object when the current list holds it.
    void DeleteSceneObject(TKVSceneObject *object);
    void ClearSceneObjects();
    // Writes the scene object's position, up and direction back to the
    // placed object its tag refers to, when the current list holds it.
    void UpdateSceneObject(const TSceneObjectRef *sceneObject);

    // ---- Activities.
    int32_t ActivityCount() const { return int32_t(Activities.size()); }
    TActivity *GetActivity(int32_t index) const;
    // GetActivity(ActivityIndex): nullptr for the mat itself.
    TActivity *CurrentActivity() const;
    int32_t CompletedCount() const;
    // True when there is a current activity with audio.
    bool HasActivityAudio() const;
    // Copies Cols, Rows and Kind into the activity, appends it and returns it.
    TActivity *AddActivity(std::unique_ptr<TActivity> activity);
    // Removes and frees; ActivityIndex is moved back when it is past the end.
    void DeleteActivity(int32_t index);

    // ---- Files by kind (bare file names only).
    QString PicturePath() const;
    QString AudioPath() const;

    // ---- Stored views scaled to the viewer rectangle.
    TVector PerspectiveCamera(const TRectI &viewer) const;
    TVector PlanCamera(const TRectI &viewer) const;

    // ---- Pictures and HTML (defined with the picture routines).
    // Thumbnail from the picture file; nothing when it does not exist.
    void MakeThumbnail(int height);
    void MakeThumbnailFromGraphic(const QImage &picture, int height);
    void MakeThumbnailFromBitmap(const QImage &bitmap, int height);
    // The mat's name, picture (unless noPicture), current activity text and
    // current command list as HTML.
    QString BuildHtml(const QString &picturePath, bool noPicture) const;

    // ---- Record. keepCurrent False writes ActivityIndex as -1.
    void SaveToStream(TStreamWriter &stream, bool keepCurrent) const;
    // Fills this mat from a record of that version (the thumbnail stays);
    // on failure the mat is left as it was.
    void LoadFromStream(TStreamReader &stream, int32_t version);

private:
    TCommandList &CurrentCommands();
    const TCommandList &CurrentCommands() const;
    TSceneObjectList &CurrentSceneObjects();
    const TSceneObjectList &CurrentSceneObjects() const;
    friend TMatList ReadMatRecords(TStreamReader &stream, int32_t version);
    // Fills a new mat (one a failure may leave half filled).
    void ReadRecord(TStreamReader &stream, int32_t version);
};

// ---- Square geometry.

// Centre of square (col, row) of a cols x rows mat: y 0.02, w 1.
TVector SquareToWorld(int32_t cols, int32_t rows, int32_t col, int32_t row);

// ---- Lists of mat records, as mat-list and work files hold them.

// A count, then that many mat records of the version; returns new mats.
TMatList ReadMatRecords(TStreamReader &stream, int32_t version);
// The same from the next size bytes of a device (the rest of a file), in
// parts of partBytes or more: up to threads - 1 other threads read the parts
// ahead, at their offsets, and decode the mats the walk over each part finds
// whole in it. A file is read by its descriptor without moving it; any
// other device is sought and read by one thread at a time.
// The same mats and the same error as ReadMatRecords on a reader of those
// bytes; a device that gives fewer bytes than size is read again from where
// the list began, as ReadMatRecords on a reader in blocks reads it.
TMatList ReadMatRecordsOnThreads(QIODevice &device, qint64 size, int32_t version, int threads, qint64 partBytes);
// The count, then each mat in version 27903.
void WriteMatRecords(TStreamWriter &stream, const TMatList &mats, bool keepCurrent);
