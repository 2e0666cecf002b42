// An object dragged from the library list onto the editor's 3D view with
// the pointer of the X server (xdotool): the press on the list starts the
// drag, the release over the board drops the object onto the selected mat.
// It moves the server's pointer, so it runs alone on the server.

#include "tests/support/WindowFocus.h"
#include "editor/tests/EditorMatsWindow.h"
#include "editor/tests/RawMatList.h"

#include <QProcess>

using namespace et;
using namespace emt;
using namespace kscene;

namespace {

// Runs xdotool with these commands while the test goes on waiting for
// events (the drag runs its own event loop inside the press).
QProcess *StartXdotool(QObject *parent, const QStringList &args)
{
    auto *p = new QProcess(parent);
    p->start(QStringLiteral("xdotool"), args);
    return p;
}

QStringList At(const QPoint &p)
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

} // namespace

class TestEditorDrag : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UiScript::Enable(); }
    void init()
    {
        UiScript::Reset();
        OpenUserSettings()->clear();
        NoStartPrompt();
    }
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    void dragFromTheLibraryList()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        w->move(0, 0);
        QVERIFY(ShowAndDraw(*w));
        QVERIFY(ActivateTestWindow(w.get()));
        TKVMat *mat = w->SelectedMat();
        FixCamera(*w);
        QVERIFY(Drawn(*w));
        const int id = LibraryId(*w, 0);
        QVERIFY(SelectLibraryEntry(*w, id));
        const int row = w->LibListbox->currentRow();
        const QRect item = w->LibListbox->visualItemRect(w->LibListbox->item(row));
        const QPoint from = w->LibListbox->viewport()->mapToGlobal(item.center());
        const QPoint to = w->GLViewer->mapToGlobal(ScreenOf(*w, QVector3D(7, 0, 7)));
        const QPoint half((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        QStringList args = At(from);
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1")
             << QStringLiteral("sleep") << QStringLiteral("0.3");
        args << At(from + QPoint(0, 12)) << At(half) << At(to - QPoint(3, 0)) << At(to);
        args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess *xdo = StartXdotool(this, args);
        QTRY_COMPARE_WITH_TIMEOUT(w->ExtraDC->Count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(xdo->state(), QProcess::NotRunning, 10000);
        QCOMPARE(xdo->exitStatus(), QProcess::NormalExit);
        QCOMPARE(xdo->exitCode(), 0);
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        QCOMPARE(mat->SceneObjects[0]->Id, id);
        const Node *object = w->ExtraDC->Child(0);
        QVERIFY2(Near(object->Position(), QVector3D(7, 0, 7)), qPrintable(Str(FromScene(object->Position(), 1))));
        QVERIFY(NearV(mat->SceneObjects[0]->Position, TVector(7, 0, 7, 1)));
        QCOMPARE(w->HeldObject, object);
        QVERIFY(w->Modified);
        // The 3D view takes the mouse again once it has been drawn; then the
        // object is moved with the server's pointer, two squares left.
        QTRY_COMPARE(w->MouseMode, 0);
        const QPoint grip = w->GLViewer->mapToGlobal(ScreenOf(*w, GripOf(object)));
        const QPoint left = w->GLViewer->mapToGlobal(ScreenOf(*w, GripOf(object) - QVector3D(14, 0, 0)));
        args = At(grip);
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1");
        args << At(QPoint((grip.x() + left.x()) / 2, grip.y())) << At(left);
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
        w->Modified = false;
        xdo = StartXdotool(this, args);
        QTRY_COMPARE_WITH_TIMEOUT(xdo->state(), QProcess::NotRunning, 10000);
        QCOMPARE(xdo->exitCode(), 0);
        QTRY_VERIFY(NearV(mat->SceneObjects[0]->Position, TVector(-7, 0, 7, 1)));
        QVERIFY2(Near(object->Position(), QVector3D(-7, 0, 7)), qPrintable(Str(FromScene(object->Position(), 1))));
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 0);
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // The lion dragged from the library far past the bottom-right corner of
    // a 5 x 4 mat, then held by its body (away from its middle) and dragged
    // further: its own place stops at the board's limit (half a square past
    // the edge), on screen, in the mat and in the saved list.
    void dragPastTheCorner()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}}, 5, 4);
        auto w = MakeWindow(folder);
        w->move(0, 0);
        QVERIFY(ShowAndDraw(*w));
        QVERIFY(ActivateTestWindow(w.get()));
        TKVMat *mat = w->SelectedMat();
        mat->HomePos = TVector(-14, 0, -10.5f, 1);
        w->PlaceRobot(mat->HomePos, 90);
        FixCamera(*w, QVector3D(0, 100, 100));
        QVERIFY(Drawn(*w));
        // Unsnapped, so that the place is the one the drag gives.
        w->SnapBtn->setChecked(false);
        const int id = LibraryId(*w, 0);
        QVERIFY(SelectLibraryEntry(*w, id));
        // A point well past the corner that the view shows.
        QPoint farOnView(-1, -1);
        const QRect inside = w->GLViewer->rect().adjusted(10, 10, -10, -30);
        for (const QVector3D &p : {QVector3D(35, 0, 30), QVector3D(30, 0, 26), QVector3D(26, 0, 22), QVector3D(24, 0, 20)})
            if (inside.contains(ScreenOf(*w, p))) {
                farOnView = ScreenOf(*w, p);
                break;
            }
        QVERIFY(inside.contains(farOnView));
        const QPoint far = w->GLViewer->mapToGlobal(farOnView);
        const int row = w->LibListbox->currentRow();
        const QRect item = w->LibListbox->visualItemRect(w->LibListbox->item(row));
        const QPoint from = w->LibListbox->viewport()->mapToGlobal(item.center());
        QStringList args = At(from);
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1")
             << QStringLiteral("sleep") << QStringLiteral("0.3");
        args << At(from + QPoint(0, 12)) << At((from + far) / 2) << At(far - QPoint(3, 0)) << At(far);
        args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess *xdo = StartXdotool(this, args);
        QTRY_COMPARE_WITH_TIMEOUT(w->ExtraDC->Count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(xdo->state(), QProcess::NotRunning, 10000);
        QCOMPARE(xdo->exitCode(), 0);
        const Node *object = w->ExtraDC->Child(0);
        QVERIFY2(Near(object->Position(), QVector3D(21, 0, 17.5f)), qPrintable(Str(FromScene(object->Position(), 1))));
        // Held by its body, above its foot: the point under the pointer is
        // not the object's place.
        QTRY_COMPARE(w->MouseMode, 0);
        QVERIFY(Drawn(*w));
        const QPoint grip = w->GLViewer->mapToGlobal(ScreenOf(*w, GripOf(object)));
        args = At(grip);
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1");
        args << At((grip + far) / 2) << At(far + QPoint(0, 20)) << At(far);
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
        w->Modified = false;
        xdo = StartXdotool(this, args);
        QTRY_COMPARE_WITH_TIMEOUT(xdo->state(), QProcess::NotRunning, 10000);
        QCOMPARE(xdo->exitCode(), 0);
        QTRY_VERIFY(w->Modified);
        QTRY_COMPARE(w->MouseMode, 0);
        QVERIFY2(Near(object->Position(), QVector3D(21, 0, 17.5f)), qPrintable(Str(FromScene(object->Position(), 1))));
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        QVERIFY2(NearV(mat->SceneObjects[0]->Position, TVector(21, 0, 17.5f, 1)),
                 qPrintable(Str(mat->SceneObjects[0]->Position)));
        // Saved so, as a reader of the test's own finds it.
        QVERIFY(w->SaveBtnClick());
        const auto saved = raw::ReadList(ReadBytes(folder.CommonList()));
        QVERIFY(saved);
        QCOMPARE(saved->size(), size_t(1));
        QCOMPARE((*saved)[0].Objects.size(), size_t(1));
        QCOMPARE((*saved)[0].Objects[0].Id, id);
        const QVector3D stored = (*saved)[0].Objects[0].Position;
        QVERIFY2(Near(stored, QVector3D(21, 0, 17.5f)), qPrintable(QStringLiteral("%1, %2, %3").arg(stored.x()).arg(stored.y()).arg(stored.z())));
        UiScript::QueueAnswer(mrYes); // "Close program"
        w->close();
    }
};

QTEST_MAIN(TestEditorDrag)
#include "tst_gl_editordrag.moc"
