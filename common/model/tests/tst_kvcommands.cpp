// The mat model: defaults, routing of the command and placed-object lists by
// the current activity, activities, paths by kind and deep copies.

#include "tests/support/MatFixtures.h"

#include "common/strings/kv_StrConstants.h"

#include <QtTest>

using namespace fx;

namespace {

// A mat with two activities; each list holds a command whose code tells
// where it lives: 0 the mat's own, 1 the first activity, 2 the second.
std::unique_ptr<TKVMat> MatWithTwoActivities()
{
    auto m = std::make_unique<TKVMat>();
    // Five columns by four rows and the user kind are set before any activity is added, because
    // AddActivity copies the grid and the kind into each activity it takes.
    m->Cols = 5;
    m->Rows = 4;
    m->Kind = mkUser;
    m->Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(0)));
    for (int i = 1; i <= 2; ++i) {
        auto a = std::make_unique<TActivity>();
        a->Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(i)));
        // Both activities start done, so CompletedCount starts at 2 and the clearing tests can see
        // Done reset to false.
        a->Done = true;
        // AddActivity takes ownership; ActivityIndex is left at -1, so the mat's own list is
        // current until a test sets it.
        m->AddActivity(std::move(a));
    }
    return m;
}

// Implements TSceneObjectRef with plain fields, so each test sets exactly what UpdateSceneObject
// reads: the tag that finds the model object, and the three vectors it copies.
struct TFakeSceneObject : TSceneObjectRef {
    // Left null, it drives UpdateSceneObject down the path where no model object is named.
    TKVSceneObject *tag = nullptr;
    TVector position, up, direction;
    TKVSceneObject *ObjectTag() const override { return tag; }
    TVector Position() const override { return position; }
    TVector Up() const override { return up; }
    TVector Direction() const override { return direction; }
};

} // namespace

// QTest runs each private slot as a test, and feeds the rows of a slot ending in _data to the slot
// of the same name without it.
class TestKVCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newMat();
    void newActivity();
    void captions_data();
    void captions();
    void routing_data();
    void routing();
    void addCommandLandsInCurrentList();
    void insertCommand_data();
    void insertCommand();
    void deleteCommand();
    void clearCommands_data();
    void clearCommands();
    void clearAllCommands();
    void placedObjectsRouting_data();
    void placedObjectsRouting();
    void deleteSceneObjectSearchesOnlyCurrentList();
    void updateSceneObject();
    void placedObjectsStayPut_data();
    void placedObjectsStayPut();
    void activitiesStayPut();
    void addActivityCopiesGridAndKind();
    void deleteActivity_data();
    void deleteActivity();
    void completedAndAudio();
    void paths_data();
    void paths();
    void setText_data();
    void setText();
    void assignMatIsDeep();
    void assignThumbnail_data();
    void assignThumbnail();
    void assignNilAndSelf();
    void assignActivitySquareObject();
    void nullItemsAreIgnored();
};

// Runs once before every other test. The expected paths in paths_data and the picture folder in
// newMat are built from exactly these four folders, so changing one means changing those rows.
void TestKVCommands::initTestCase()
{
    MatsFolder = QStringLiteral("/prog/mats/");
    AudioFolder = QStringLiteral("/prog/audio/");
    CommonFolder = QStringLiteral("/data/Vornell/kivo3/");
    UserFolder = QStringLiteral("/home/u/Documents/MyKivo/English/");
}

void TestKVCommands::newMat()
{
    TKVMat m;
    QCOMPARE(m.Id, -1);
    QCOMPARE(m.Heading, 90);
    QCOMPARE(m.CommandCount(), 0);
    // On an empty list an index past the end gives a null command and an empty caption rather than
    // failing.
    QCOMPARE(m.GetCommand(0), nullptr);
    QCOMPARE(m.CommandCaption(0), QString());
    QCOMPARE(m.CurrentActivity(), nullptr);
    QCOMPARE(m.PicturePath(), MatsFolder);
    QCOMPARE(m.AudioPath(), QString());
    QCOMPARE(m.ActivityIndex, -1);
    QCOMPARE(m.PerspectiveView.CameraPosition, TVector(0, 20, 100, 1));
    QCOMPARE(m.PlanView.CameraPosition, TVector(0, 70.15f, 1.76f, 1));
    QCOMPARE(m.GridColour, TVector(0, 0, 0, 1));
    QVERIFY(m.GridVisible);
    QVERIFY(m.ViewRect.IsEmpty());
    QVERIFY(m.Thumbnail.isNull());
    // With no current activity there is no activity whose audio could count.
    QVERIFY(!m.HasActivityAudio());
}

void TestKVCommands::newActivity()
{
    TActivity a;
    QCOMPARE(a.ActivityType, atAnyOrder);
    QCOMPARE(a.Heading, 90);
    QCOMPARE(a.GetHeading(), 90);
    a.SetHeading(270);
    QCOMPARE(a.Heading, 270);
    QCOMPARE(a.GetSquare(0), nullptr);
    QCOMPARE(a.GetSquare(-1), nullptr);
    QCOMPARE(a.GetSceneObject(0), nullptr);
    // AddSceneObject returns the object it now owns and keeps the position as given, w included.
    // Up defaults to (0,1,0,0) and direction to (0,0,1,0).
    TKVSceneObject *o = a.AddSceneObject(605, 1, TVector(1, 2, 3, 4));
    QCOMPARE(a.GetSceneObject(0), o);
    QCOMPARE(o->Id, 605);
    QCOMPARE(o->Flat, 1);
    QCOMPARE(o->Position, TVector(1, 2, 3, 4));
    QCOMPARE(o->Up, TVector(0, 1, 0, 0));
    QCOMPARE(o->Direction, TVector(0, 0, 1, 0));
    QCOMPARE(a.GetSceneObject(1), nullptr);
}

// Only codes 0 to 4 have captions. Every other code tried, including 5, 7 and 255, gives an empty
// string.
void TestKVCommands::captions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0") << 0 << "Move forward";
    QTest::newRow("1") << 1 << "Move back";
    QTest::newRow("2") << 2 << "Turn right";
    QTest::newRow("3") << 3 << "Turn left";
    QTest::newRow("4") << 4 << "Pause";
    QTest::newRow("5") << 5 << "";
    QTest::newRow("7") << 7 << "";
    QTest::newRow("255") << 255 << "";
}

void TestKVCommands::captions()
{
    QFETCH(int, code);
    QFETCH(QString, caption);
    // The int is cast straight to TCommandCode, so codes past the named ones can be built and
    // their empty captions checked.
    const TKVCommand c{TCommandCode(code)};
    QCOMPARE(c.GetCaption(), caption);
    TKVMat m;
    m.AddCommand(std::make_unique<TKVCommand>(TCommandCode(code)));
    // The mat's CommandCaption gives the same text as the command's own GetCaption.
    QCOMPARE(m.CommandCaption(0), caption);
}

void TestKVCommands::routing_data()
{
    QTest::addColumn<int>("activityIndex");
    QTest::addColumn<int>("listCode"); // which list the routed operations see
    // Code 0 marks the mat's own command, and 1 and 2 mark the first and second activity, as
    // MatWithTwoActivities builds them.
    QTest::newRow("mat itself") << -1 << 0;
    QTest::newRow("first activity") << 0 << 1;
    QTest::newRow("second activity") << 1 << 2;
    // An index that names no activity acts as the mat itself.
    QTest::newRow("past the end") << 2 << 0;
    QTest::newRow("far past the end") << 1000 << 0;
    QTest::newRow("below -1") << -7 << 0;
}

// Count, get, add and delete all go to the list picked by ActivityIndex. Any index that names no
// activity falls back to the mat's own list.
void TestKVCommands::routing()
{
    QFETCH(int, activityIndex);
    QFETCH(int, listCode);
    auto m = MatWithTwoActivities();
    m->ActivityIndex = activityIndex;
    QCOMPARE(m->CommandCount(), 1);
    QVERIFY(m->GetCommand(0));
    // One command per list, coded by its owner, so the code read tells which list GetCommand
    // reached.
    QCOMPARE(int(m->GetCommand(0)->Code), listCode);
    QCOMPARE(m->GetCommand(1), nullptr);
    QCOMPARE(m->GetCommand(-1), nullptr);
    // CurrentActivity and GetActivity agree for every index, both giving null where no activity
    // exists.
    QCOMPARE(m->CurrentActivity(), m->GetActivity(activityIndex));
    // The new command goes to the end of the current list. Deleting index 0 then removes the
    // original, so only the pause is left.
    m->AddCommand(std::make_unique<TKVCommand>(ccPause));
    QCOMPARE(m->CommandCount(), 2);
    m->DeleteCommand(0);
    QCOMPARE(m->CommandCount(), 1);
    QCOMPARE(m->GetCommand(0)->Code, ccPause);
    // The other lists are untouched.
    const int32_t counts[3] = {int32_t(m->Commands.size()), int32_t(m->Activities[0]->Commands.size()),
                               int32_t(m->Activities[1]->Commands.size())};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(counts[i], 1);
    // No activity in this mat has audio, so routing alone never makes HasActivityAudio true.
    QCOMPARE(m->HasActivityAudio(), false);
}

void TestKVCommands::addCommandLandsInCurrentList()
{
    TKVMat m;
    m.AddActivity(std::make_unique<TActivity>());
    // With ActivityIndex at -1 the command lands in the mat's own list.
    m.AddCommand(std::make_unique<TKVCommand>(ccTurnLeft));
    QCOMPARE(m.Commands.size(), size_t(1));
    m.ActivityIndex = 0;
    // Switching to the activity shows its own list, which is empty, and hides the mat's command.
    QCOMPARE(m.CommandCount(), 0);
    m.AddCommand(std::make_unique<TKVCommand>(ccMoveBack));
    QCOMPARE(m.CommandCount(), 1);
    QCOMPARE(m.Commands.size(), size_t(1));
    QCOMPARE(m.Commands[0]->Code, ccTurnLeft);
}

// Each row inserts a pause (code 4) into the list 0,1,2. For example, position 2 gives 0,1,4,2,
// and position 3, the count, appends.
void TestKVCommands::insertCommand_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("order"); // codes of the list afterwards
    QTest::newRow("front") << 0 << "4012";
    QTest::newRow("middle") << 2 << "0142";
    QTest::newRow("count appends") << 3 << "0124";
    // Outside 0..count the position is clamped to it.
    QTest::newRow("past the end") << 9 << "0124";
    QTest::newRow("negative") << -1 << "4012";
}

void TestKVCommands::insertCommand()
{
    QFETCH(int, position);
    QFETCH(QString, order);
    // Runs once on the mat's own list and once on an activity, so both routes must insert and
    // clamp alike.
    for (int activityIndex : {-1, 0}) {
        TKVMat m;
        m.AddActivity(std::make_unique<TActivity>());
        m.ActivityIndex = activityIndex;
        for (TCommandCode c : {ccMoveForward, ccMoveBack, ccTurnRight})
            m.AddCommand(std::make_unique<TKVCommand>(c));
        // InsertCommand returns the command it placed, now owned by the list.
        TKVCommand *inserted = m.InsertCommand(std::make_unique<TKVCommand>(ccPause), position);
        QVERIFY(inserted);
        QCOMPARE(inserted->Code, ccPause);
        QString got;
        for (int i = 0; i < m.CommandCount(); ++i)
            got += QString::number(m.GetCommand(i)->Code);
        QCOMPARE(got, order);
    }
}

void TestKVCommands::deleteCommand()
{
    TKVMat m;
    m.AddCommand(std::make_unique<TKVCommand>(ccMoveBack));
    // Indexes 1 and -1 are both outside a one-command list, so nothing is deleted.
    m.DeleteCommand(1);
    m.DeleteCommand(-1);
    QCOMPARE(m.CommandCount(), 1);
    m.DeleteCommand(0);
    QCOMPARE(m.CommandCount(), 0);
    // Deleting from an empty list does nothing.
    m.DeleteCommand(0);
    QCOMPARE(m.CommandCount(), 0);
}

// matCommands is the size of the mat's own list after clearing. Clearing an activity's list also
// sets that activity's Done to false, and leaves the other activity's Done alone.
void TestKVCommands::clearCommands_data()
{
    QTest::addColumn<int>("activityIndex");
    QTest::addColumn<int>("matCommands");
    QTest::addColumn<bool>("done0");
    QTest::addColumn<bool>("done1");
    QTest::newRow("mat itself: no Done touched") << -1 << 0 << true << true;
    QTest::newRow("first activity") << 0 << 1 << false << true;
    QTest::newRow("second activity") << 1 << 1 << true << false;
    QTest::newRow("out of range acts as the mat") << 4 << 0 << true << true;
}

void TestKVCommands::clearCommands()
{
    QFETCH(int, activityIndex);
    QFETCH(int, matCommands);
    QFETCH(bool, done0);
    QFETCH(bool, done1);
    auto m = MatWithTwoActivities();
    m->ActivityIndex = activityIndex;
    m->ClearCommands();
    QCOMPARE(m->CommandCount(), 0);
    QCOMPARE(int(m->Commands.size()), matCommands);
    QCOMPARE(m->Activities[0]->Done, done0);
    QCOMPARE(m->Activities[1]->Done, done1);
    // ClearCommands never changes ActivityIndex, even when the index names no activity.
    QCOMPARE(m->ActivityIndex, activityIndex);
}

// ClearAllCommands empties every list, resets every Done and sets ActivityIndex to -1. It leaves
// placed objects where they are.
void TestKVCommands::clearAllCommands()
{
    auto m = MatWithTwoActivities();
    m->ActivityIndex = 1;
    // ActivityIndex is 1 at this point, so the object goes to the second activity. That is why its
    // count is checked after clearing.
    m->AddSceneObject(600, 1, TVector());
    m->ClearAllCommands();
    QCOMPARE(m->ActivityIndex, -1);
    QVERIFY(m->Commands.empty());
    for (const auto &a : m->Activities) {
        QVERIFY(a->Commands.empty());
        QVERIFY(!a->Done);
    }
    QCOMPARE(m->CompletedCount(), 0);
    QCOMPARE(m->Activities[1]->SceneObjectCount(), 1); // placed objects stay
}

// owner names the list the object must land in: -1 for the mat's own list, or an activity index.
void TestKVCommands::placedObjectsRouting_data()
{
    QTest::addColumn<int>("activityIndex");
    QTest::addColumn<int>("owner"); // -1 the mat, else the activity
    QTest::newRow("mat itself") << -1 << -1;
    QTest::newRow("second activity") << 1 << 1;
    QTest::newRow("out of range acts as the mat") << 5 << -1;
}

void TestKVCommands::placedObjectsRouting()
{
    QFETCH(int, activityIndex);
    QFETCH(int, owner);
    auto m = MatWithTwoActivities();
    m->ActivityIndex = activityIndex;
    // AddSceneObject and GetSceneObject follow ActivityIndex, like the command operations.
    TKVSceneObject *o = m->AddSceneObject(700, 0, TVector(1, 0, 2, 0));
    QCOMPARE(m->GetSceneObject(0), o);
    QCOMPARE(m->GetSceneObject(1), nullptr);
    // Picks the list the object should have reached, to check it sits there and only there.
    const TSceneObjectList &list = owner < 0 ? m->SceneObjects : m->Activities[size_t(owner)]->SceneObjects;
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list[0].get(), o);
    // Count and clear always see the mat's own list.
    QCOMPARE(m->SceneObjectCount(), owner < 0 ? 1 : 0);
    m->ClearSceneObjects();
    QVERIFY(m->SceneObjects.empty());
    // ClearSceneObjects empties only the mat's own list, so an object placed in the second
    // activity survives it.
    QCOMPARE(m->Activities[1]->SceneObjectCount(), owner == 1 ? 1 : 0);
}

void TestKVCommands::deleteSceneObjectSearchesOnlyCurrentList()
{
    auto m = MatWithTwoActivities();
    // ActivityIndex is still -1, so this object goes to the mat's own list.
    TKVSceneObject *own = m->AddSceneObject(600, 1, TVector());
    m->ActivityIndex = 0;
    // Now placed in the first activity's list.
    TKVSceneObject *act = m->AddSceneObject(601, 1, TVector());
    m->DeleteSceneObject(own); // not in the current list: nothing
    QCOMPARE(m->SceneObjectCount(), 1);
    // A null object is ignored.
    m->DeleteSceneObject(nullptr);
    m->DeleteSceneObject(act);
    QCOMPARE(m->Activities[0]->SceneObjectCount(), 0);
    m->ActivityIndex = 9; // no such activity: the mat's own list
    m->DeleteSceneObject(own);
    QCOMPARE(m->SceneObjectCount(), 0);
}

void TestKVCommands::updateSceneObject()
{
    auto m = MatWithTwoActivities();
    TKVSceneObject *own = m->AddSceneObject(600, 1, TVector(1, 1, 1, 1));
    m->ActivityIndex = 1;
    // Placed with ActivityIndex 1, so this object lives in the second activity.
    TKVSceneObject *act = m->AddSceneObject(601, 0, TVector(2, 2, 2, 2));

    TFakeSceneObject scene;
    scene.position = TVector(5, 6, 7, 8);
    // The w components are non-zero, so the checks below show that all four components of each
    // vector are copied.
    scene.up = TVector(0, 0, 1, 0.5f);
    scene.direction = TVector(1, 0, 0, 0.25f);

    scene.tag = own; // not in the current activity's list: nothing
    m->UpdateSceneObject(&scene);
    QCOMPARE(own->Position, TVector(1, 1, 1, 1));

    scene.tag = act;
    m->UpdateSceneObject(&scene);
    QCOMPARE(act->Position, TVector(5, 6, 7, 8));
    QCOMPARE(act->Up, TVector(0, 0, 1, 0.5f));
    QCOMPARE(act->Direction, TVector(1, 0, 0, 0.25f));
    // Only position, up and direction are copied; the Id stays.
    QCOMPARE(act->Id, 601);

    // A null reference, and then a reference with a null tag, are both ignored.
    m->UpdateSceneObject(nullptr);
    scene.tag = nullptr;
    m->UpdateSceneObject(&scene);

    // Back on the mat's own list, the same reference now reaches the mat's object.
    m->ActivityIndex = -1;
    scene.tag = own;
    m->UpdateSceneObject(&scene);
    QCOMPARE(own->Position, TVector(5, 6, 7, 8));
}

// The watched object sits at index before, after the earlier ones. For example, in "one after
// deleted" it is at index 3, and index 6 is the second object placed after it. In "first deleted"
// index 0 is the one object placed before it.
void TestKVCommands::placedObjectsStayPut_data()
{
    QTest::addColumn<int>("current"); // -1: the mat's own list
    QTest::addColumn<int>("before");  // objects placed before the one watched
    QTest::addColumn<int>("after");   // objects placed after it
    QTest::addColumn<int>("deleted"); // index deleted afterwards; -1 none
    QTest::newRow("mat, many placed after") << -1 << 0 << 100 << -1;
    QTest::newRow("activity, many placed after") << 1 << 3 << 100 << -1;
    QTest::newRow("one before deleted") << -1 << 3 << 5 << 1;
    QTest::newRow("one after deleted") << 0 << 3 << 5 << 6;
    QTest::newRow("first deleted, more placed") << -1 << 1 << 40 << 0;
}

// The scene keeps a pointer to each placed object it shows and writes a
// dragged object back through it: the pointer must stay good, whatever else
// is placed or removed in the meantime, and a freed place never becomes
// another object while the watched one lives.
void TestKVCommands::placedObjectsStayPut()
{
    QFETCH(int, current);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, deleted);
    auto m = MatWithTwoActivities();
    m->ActivityIndex = current;
    for (int i = 0; i < before; ++i)
        m->AddSceneObject(100 + i, 0, TVector(float(i), 0, 0, 1));
    TKVSceneObject *watched = m->AddSceneObject(42, 1, TVector(4, 0.02f, 2, 1));
    for (int i = 0; i < after; ++i)
        m->AddSceneObject(200 + i, 0, TVector(0, 0, float(i), 1));
    if (deleted >= 0) {
        // One delete and three adds leave the list two longer, which the size check below counts
        // in.
        m->DeleteSceneObject(m->GetSceneObject(deleted));
        for (int i = 0; i < 3; ++i)
            QVERIFY(m->AddSceneObject(300 + i, 0, TVector()) != watched);
    }
    QCOMPARE(watched->Id, 42);
    QCOMPARE(watched->Position, TVector(4, 0.02f, 2, 1));
    int found = 0;
    const TSceneObjectList &list = current < 0 ? m->SceneObjects : m->GetActivity(current)->SceneObjects;
    for (const auto &o : list)
        found += o.get() == watched;
    QCOMPARE(found, 1);
    // For example, "one before deleted" places 3 + 1 + 5 objects, then removes one and adds three,
    // for 11.
    QCOMPARE(int(list.size()), before + 1 + after + (deleted >= 0 ? 2 : 0));

    TFakeSceneObject scene;
    scene.tag = watched;
    scene.position = TVector(-7, 0, 7, 1);
    m->UpdateSceneObject(&scene);
    QCOMPARE(watched->Position, TVector(-7, 0, 7, 1));
    // Copies are copies: placed anew, the watched object stays with its mat.
    TKVMat copy;
    copy.Assign(m.get());
    copy.ActivityIndex = current;
    // SceneObjectCount reads the mat's own list, so both sides are compared on that list whatever
    // ActivityIndex is.
    QCOMPARE(copy.SceneObjectCount(), m->SceneObjectCount());
    // GetSceneObject follows the copy's ActivityIndex, which names the same list as in the source,
    // so every index of the watched list is checked.
    for (int i = 0; i < int(list.size()); ++i)
        QVERIFY(copy.GetSceneObject(i) != watched);
    // The list reference still names the source mat's list, which shrinks by one.
    m->DeleteSceneObject(watched);
    QCOMPARE(int(list.size()), before + after + (deleted >= 0 ? 2 : 0));
}

void TestKVCommands::activitiesStayPut()
{
    TKVMat m;
    // AddActivity returns the activity it now owns, so the pointer can be watched across later
    // changes.
    TActivity *first = m.AddActivity(std::make_unique<TActivity>());
    first->SetText(QStringLiteral("Visit the <b>farm</b>"));
    first->AddSquare(std::make_unique<TSquare>())->Value = 9;
    std::vector<TActivity *> added;
    for (int i = 0; i < 30; ++i) {
        auto a = std::make_unique<TActivity>();
        a->SumAnswer = i;
        a->Audio = QStringLiteral("a%1.wav").arg(i);
        added.push_back(m.AddActivity(std::move(a)));
    }
    QCOMPARE(m.GetActivity(0), first);
    QCOMPARE(first->Text, QStringLiteral("Visit the <b>farm</b>"));
    // Index 0 is the first activity and added[i] sits at index i+1, so index 5 holds added[4].
    // After deleting it, 31 activities become 30 and added[5] moves down to index 5.
    m.DeleteActivity(5); // the fifth added
    QCOMPARE(m.ActivityCount(), 30);
    QCOMPARE(m.GetActivity(5), added[5]);
    QCOMPARE(added[5]->SumAnswer, 5);
    // Moved in the list (the editor's up and down buttons): the items stay.
    m.Activities.Swap(0, 1);
    QCOMPARE(m.GetActivity(0), added[0]);
    QCOMPARE(m.GetActivity(1), first);
    QCOMPARE(first->GetSquare(0)->Value, 9);
    QCOMPARE(added[29]->Audio, QStringLiteral("a29.wav"));
    TKVMat copy;
    copy.Assign(&m);
    QCOMPARE(copy.ActivityCount(), 30);
    QVERIFY(copy.GetActivity(1) != first);
    QCOMPARE(copy.GetActivity(1)->Text, first->Text);
    // The copy keeps its own activities after the source list is cleared, which shows Assign made
    // new ones.
    m.Activities.clear();
    QCOMPARE(copy.GetActivity(29)->Audio, QStringLiteral("a29.wav"));
}

void TestKVCommands::addActivityCopiesGridAndKind()
{
    TKVMat m;
    m.Cols = 6;
    m.Rows = 3;
    m.Kind = mkExtra;
    auto a = std::make_unique<TActivity>();
    a->Cols = 1;
    a->MatKind = mkUser;
    // The activity's own Cols and MatKind are overwritten with the mat's 6, 3 and extra kind. Rows
    // is set as well.
    TActivity *added = m.AddActivity(std::move(a));
    QCOMPARE(m.GetActivity(0), added);
    QCOMPARE(added->Cols, 6);
    QCOMPARE(added->Rows, 3);
    QCOMPARE(added->MatKind, mkExtra);
    QCOMPARE(m.GetActivity(1), nullptr);
    QCOMPARE(m.GetActivity(-1), nullptr);
}

// expected is ActivityIndex after the delete. For example, deleting the last of three while it is
// current leaves two, and the index becomes 1. An index that names no activity deletes nothing and
// leaves the index as it was.
void TestKVCommands::deleteActivity_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("expected");
    QTest::newRow("last while current") << 3 << 2 << 2 << 2 << 1;
    QTest::newRow("only one while current") << 1 << 0 << 0 << 0 << -1;
    QTest::newRow("second of three while current") << 3 << 1 << 1 << 2 << 1;
    QTest::newRow("before the current last") << 3 << 2 << 0 << 2 << 1;
    QTest::newRow("mat itself current") << 2 << -1 << 0 << 1 << -1;
    QTest::newRow("index out of range") << 2 << 1 << 2 << 2 << 1;
    QTest::newRow("negative index") << 2 << 1 << -1 << 2 << 1;
}

void TestKVCommands::deleteActivity()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, deleted);
    QFETCH(int, remaining);
    QFETCH(int, expected);
    TKVMat m;
    for (int i = 0; i < count; ++i) {
        auto a = std::make_unique<TActivity>();
        // SumAnswer records each activity's starting index, so the loop below can tell the deleted
        // one is gone.
        a->SumAnswer = i;
        m.AddActivity(std::move(a));
    }
    m.ActivityIndex = current;
    m.DeleteActivity(deleted);
    QCOMPARE(m.ActivityCount(), remaining);
    QCOMPARE(m.ActivityIndex, expected);
    for (int i = 0; i < remaining; ++i)
        QVERIFY(m.GetActivity(i)->SumAnswer != deleted || deleted < 0 || deleted >= count);
}

void TestKVCommands::completedAndAudio()
{
    auto m = MatWithTwoActivities();
    // CompletedCount counts the activities whose Done is true.
    QCOMPARE(m->CompletedCount(), 2);
    m->Activities[0]->Done = false;
    QCOMPARE(m->CompletedCount(), 1);
    m->Activities[1]->Audio = QStringLiteral("two.wma");
    // Only the current activity's audio counts. With ActivityIndex at -1, the second activity's
    // audio is not seen.
    QVERIFY(!m->HasActivityAudio());
    m->ActivityIndex = 0;
    QVERIFY(!m->HasActivityAudio());
    m->ActivityIndex = 1;
    QVERIFY(m->HasActivityAudio());
    m->ActivityIndex = 2;
    // Index 2 names no activity, so there is no audio.
    QVERIFY(!m->HasActivityAudio());
}

// Kinds 0 and 3 use MatsFolder and AudioFolder. Kind 1 uses the mats and audio folders under
// CommonFolder. Kind 2 keeps pictures under UserFolder and audio under CommonFolder. Kind 7 takes
// its picture from MatsFolder and its audio from CommonFolder.
void TestKVCommands::paths_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("picturePath");
    QTest::addColumn<QString>("audioPath");
    QTest::newRow("built-in") << 0 << "a.jpg" << "a.mp3" << "/prog/mats/a.jpg" << "/prog/audio/a.mp3";
    QTest::newRow("common") << 1 << "a.jpg" << "a.mp3" << "/data/Vornell/kivo3/mats/a.jpg"
                            << "/data/Vornell/kivo3/audio/a.mp3";
    QTest::newRow("own: picture with the user, audio common")
        << 2 << "mat001.jpg" << "b.wma" << "/home/u/Documents/MyKivo/English/mats/mat001.jpg"
        << "/data/Vornell/kivo3/audio/b.wma";
    QTest::newRow("extra: like built-in") << 3 << "x.jpg" << "x.mp3" << "/prog/mats/x.jpg" << "/prog/audio/x.mp3";
    QTest::newRow("unknown kind") << 7 << "x.jpg" << "x.mp3" << "/prog/mats/x.jpg" << "/data/Vornell/kivo3/audio/x.mp3";
    // An empty picture name gives the picture folder alone, while an empty audio name gives an
    // empty path.
    QTest::newRow("no audio") << 1 << "" << "" << "/data/Vornell/kivo3/mats/" << "";
    // Names from a file are bare names: no folder, no way up.
    QTest::newRow("folders stripped") << 0 << "..\\..\\secret\\p.jpg" << "/etc/passwd" << "/prog/mats/p.jpg"
                                      << "/prog/audio/passwd";
    // A name of only .. is treated as no name. Names with folders, split at either slash, keep
    // just their last part.
    QTest::newRow("dot-dot alone") << 1 << ".." << ".." << "/data/Vornell/kivo3/mats/" << "";
}

void TestKVCommands::paths()
{
    QFETCH(int, kind);
    QFETCH(QString, picture);
    QFETCH(QString, audio);
    QFETCH(QString, picturePath);
    QFETCH(QString, audioPath);
    TKVMat m;
    m.Kind = TMatKind(kind);
    m.Picture = picture;
    m.Audio = audio;
    QCOMPARE(m.PicturePath(), picturePath);
    QCOMPARE(m.AudioPath(), audioPath);
    // An activity builds its audio path from its own MatKind by the same rule as the mat.
    TActivity a;
    a.MatKind = TMatKind(kind);
    a.Audio = audio;
    QCOMPARE(a.AudioPath(), audioPath);
}

// IsHtml becomes true when the text holds a '<', so "1 < 2" counts as HTML with no tag at all.
void TestKVCommands::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isHtml");
    QTest::newRow("plain") << "Go to the red square" << false;
    QTest::newRow("html") << "<b>Go</b>" << true;
    QTest::newRow("less than") << "1 < 2" << true;
    QTest::newRow("empty") << "" << false;
}

void TestKVCommands::setText()
{
    QFETCH(QString, text);
    QFETCH(bool, isHtml);
    TActivity a;
    // IsHtml starts as the opposite of the expected value, so SetText must set it both ways rather
    // than leave it.
    a.IsHtml = !isHtml;
    a.SetText(text);
    QCOMPARE(a.Text, text);
    QCOMPARE(a.IsHtml, isHtml);
}

void TestKVCommands::assignMatIsDeep()
{
    auto source = FullMat();
    source->ActivityIndex = 0;
    // The second activity is pushed straight onto the list, not through AddActivity.
    source->Activities.push_back(std::make_unique<TActivity>());
    TKVMat dest;
    // The five activities and the command already in dest are all replaced, so dest ends with the
    // source's two activities.
    for (int i = 0; i < 5; ++i)
        dest.AddActivity(std::make_unique<TActivity>());
    dest.AddCommand(std::make_unique<TKVCommand>(ccPause));
    dest.Assign(source.get());
    QVERIFY(SameMat(dest, *source));
    QCOMPARE(dest.ActivityCount(), 2);
    // Assign copies ActivityIndex too.
    QCOMPARE(dest.ActivityIndex, 0);
    // Deep: the copies are new objects.
    QVERIFY(dest.Activities[0].get() != source->Activities[0].get());
    // Each change is made on dest. The source values checked below are the fixture's 1,
    // ccTurnRight, ccMoveForward and 3.5.
    dest.Activities[0]->Squares[0]->Col = 42;
    dest.Activities[0]->Commands[0]->Code = ccMoveBack;
    dest.Commands[0]->Code = ccPause;
    dest.SceneObjects[0]->Position.X = 99;
    QCOMPARE(source->Activities[0]->Squares[0]->Col, 1);
    QCOMPARE(source->Activities[0]->Commands[0]->Code, ccTurnRight);
    QCOMPARE(source->Commands[0]->Code, ccMoveForward);
    QCOMPARE(source->SceneObjects[0]->Position.X, 3.5f);
}

// The thumbnail is copied only when both sides already have one. Otherwise dest keeps whatever it
// had, whether an image or none. An invalid QSize stands for no image.
void TestKVCommands::assignThumbnail_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("dest");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("both: copied") << QSize(4, 3) << QSize(2, 2) << QSize(4, 3);
    QTest::newRow("source only: dest stays without") << QSize(4, 3) << QSize() << QSize();
    QTest::newRow("dest only: dest keeps its own") << QSize() << QSize(2, 2) << QSize(2, 2);
}

void TestKVCommands::assignThumbnail()
{
    QFETCH(QSize, source);
    QFETCH(QSize, dest);
    QFETCH(QSize, expected);
    TKVMat s, d;
    if (source.isValid())
        s.Thumbnail = QImage(source, QImage::Format_ARGB32);
    if (dest.isValid())
        d.Thumbnail = QImage(dest, QImage::Format_ARGB32);
    d.Assign(&s);
    QCOMPARE(d.Thumbnail.isNull(), !expected.isValid());
    if (expected.isValid())
        QCOMPARE(d.Thumbnail.size(), expected);
}

void TestKVCommands::assignNilAndSelf()
{
    auto m = FullMat();
    m->Assign(nullptr);
    // Compared with a fresh FullMat, so any change made by the null or self Assign would show.
    QVERIFY(SameMat(*m, *FullMat()));
    m->Assign(m.get());
    QVERIFY(SameMat(*m, *FullMat()));
    TActivity &a = *m->Activities[0];
    a.Assign(&a);
    a.Assign(nullptr);
    QVERIFY(SameActivity(a, *FullActivity()));
}

void TestKVCommands::assignActivitySquareObject()
{
    auto source = FullActivity();
    source->IsHtml = true;
    TActivity a;
    // Two blank squares in the target are replaced, not merged, so SameActivity holds afterwards.
    a.Squares.push_back(std::make_unique<TSquare>());
    a.Squares.push_back(std::make_unique<TSquare>());
    a.Assign(source.get());
    QVERIFY(SameActivity(a, *source));
    // The change to the copy's square leaves the source's 7.
    a.Squares[0]->Value = -1;
    QCOMPARE(source->Squares[0]->Value, 7);

    TSquare s;
    s.Assign(FullSquare().get());
    QVERIFY(SameSquare(s, *FullSquare()));
    TKVSceneObject o;
    o.Assign(FullObject().get());
    QVERIFY(SameObject(o, *FullObject()));
    TKVCommand c;
    c.Assign(nullptr);
    // A command defaults to ccMoveForward, and assigning null keeps that code.
    QCOMPARE(c.Code, ccMoveForward);
    const TKVCommand pause(ccPause);
    c.Assign(&pause);
    QCOMPARE(c.Code, ccPause);
}

// Adding or inserting null returns null and adds nothing. The three counts stay at 0.
void TestKVCommands::nullItemsAreIgnored()
{
    TKVMat m;
    QCOMPARE(m.AddCommand(nullptr), nullptr);
    QCOMPARE(m.InsertCommand(nullptr, 0), nullptr);
    QCOMPARE(m.AddActivity(nullptr), nullptr);
    TActivity a;
    QCOMPARE(a.AddSquare(nullptr), nullptr);
    QCOMPARE(m.CommandCount(), 0);
    QCOMPARE(m.ActivityCount(), 0);
    QCOMPARE(a.SquareCount(), 0);
}

// Builds a main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this cpp.
QTEST_GUILESS_MAIN(TestKVCommands)
#include "tst_kvcommands.moc"
