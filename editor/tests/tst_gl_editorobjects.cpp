// Objects on the editor's board with real mouse events: a picture mat made
// through the wizard, an object dropped on it, moved, turned, saved and
// found again; clamping, snapping, the drop beside the robot, routing to
// the mat or its activity, flipping and deleting, the camera, and the
// board's look in 3D and plan view.

#include "editor/tests/EditorMatsWindow.h"
#include "editor/tests/RawMatList.h"

#include <QApplication>
#include <QMenuBar>
#include <QWindow>

using namespace et;
using namespace emt;
using namespace kscene;

// Drives the mats editor window through its own widgets and real input events, with one private
// slot for each case and data-driven cases taking their rows from the matching _data slot. Each
// case builds a scratch mats folder with TMatsFolder, opens a window on it with MakeWindow and
// waits for it to show and draw. Most cases also fix the camera so that ScreenOf can turn board
// coordinates into the pixels used for clicks and drags. Questions a call will raise are answered
// by queuing a reply or a dialog handler through UiScript before that call, which is why each case
// that opens a window queues an answer just before close. Results are checked twice, on the scene
// nodes in ExtraDC and on the SceneObjects stored in the mat or activity, and saving is checked by
// reading the list file back.
class TestEditorObjects : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all cases, so every case finds its dialogs already routed to the queued
    // answers and handlers.
    void initTestCase() { UiScript::Enable(); }
    // Each case starts from a fresh mats setup and tears it down afterwards, so global state such
    // as MatList does not leak between cases or data rows.
    void init() { StartMatsCase(); }
    void cleanup() { EndMatsCase(); }

    // The wizard in the shown window, through its own controls: a name, a
    // picture chosen in the file dialog, the grid, Apply.
    void newPictureMatThroughTheWizard()
    {
        // Owns three mats whose highest id is 2005, so the new mat is expected to get the next id,
        // 2006.
        TMatsFolder folder;
        folder.OwnMats({{1000, "Pond"}, {1003, "Farm"}, {2005, "Town"}});
        const QString source = folder.Path() + QStringLiteral("holiday.png");
        // The picture is written into the scratch folder, where the file dialog below will pick
        // it.
        QVERIFY(Quarters(800, 800).save(source));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        bool refused = false;
        // The handler runs when the wizard opens modally from TopicNew, and it drives the wizard
        // page by page from inside that call.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *wizard = qobject_cast<TNewMatFrm *>(d);
            // QVERIFY and QCOMPARE leave a void function with return on failure, but the handler
            // must return an int, so the checks sit in a lambda of their own; a failed check only
            // leaves that lambda, and Apply is still clicked so the modal wizard does not stay
            // open.
            [&] {
                QVERIFY(wizard);
                QCOMPARE(d->windowTitle(), QStringLiteral("Create a new mat"));
                // A used name in other letter case is refused.
                QTest::keyClicks(wizard->NameEdit, QStringLiteral("POND"));
                // Forward with a taken name shows a message box, and this answer dismisses it; the
                // name check ignores case, since "POND" is refused for the existing "Pond".
                UiScript::QueueAnswer(mrOk);
                QTest::mouseClick(wizard->FwdBtn, Qt::LeftButton);
                // Staying on page 0 after Forward is how the refusal shows up, and the result is
                // checked only once the wizard has closed.
                refused = wizard->Page() == 0;
                wizard->NameEdit->clear();
                QTest::keyClicks(wizard->NameEdit, QStringLiteral("Holiday"));
                QTest::mouseClick(wizard->FwdBtn, Qt::LeftButton);
                QCOMPARE(wizard->Page(), 1);
                // The file dialog opened by ChoosePicBtn is answered by selecting the prepared
                // picture and returning mrOk as if the user pressed Open.
                UiScript::QueueDialog([&](QDialog *f) {
                    static_cast<QFileDialog *>(f)->selectFile(source);
                    return int(mrOk);
                });
                QTest::mouseClick(wizard->ChoosePicBtn, Qt::LeftButton);
                // Only the file name is kept, without the folder it came from.
                QCOMPARE(wizard->PictureFile, QStringLiteral("holiday.png"));
                QTest::mouseClick(wizard->FwdBtn, Qt::LeftButton);
                QCOMPARE(wizard->Page(), 2);
                wizard->XSizeSE->setValue(4);
                wizard->YSizeSE->setValue(4);
            }();
            QTest::mouseClick(wizard->ApplyBtn, Qt::LeftButton);
            return -1;
        });
        w->TopicNew->trigger();
        QVERIFY(refused);
        QCOMPARE(UiScript::Messages().first().Text,
                 QStringLiteral("There is already a mat called POND\nPlease choose another name"));
        // Three owned mats plus the new one; it is appended, which is also why the list row
        // checked below is 3.
        QCOMPARE(MatList->size(), size_t(4));
        TKVMat *mat = MatList->back().get();
        QCOMPARE(mat->Name, QStringLiteral("Holiday"));
        QCOMPARE(int(mat->Kind), int(mkCommon));
        QCOMPARE(mat->Id, 2006);
        QCOMPARE(mat->Cols, 4);
        QCOMPARE(mat->Rows, 4);
        QVERIFY(mat->ShowAxes);
        QVERIFY(NearV(mat->HomePos, TVector(-3.5f, 0, 3.5f, 1)));
        QCOMPARE(mat->ViewRect, w->ViewerRect());
        // The mat does not keep the chosen name holiday.png; it gets a stored picture of its own
        // in the common mats folder, checked below to be a JPEG.
        QCOMPARE(mat->Picture, QStringLiteral("staffmat001.jpg"));
        QImageReader reader(folder.CommonMats() + mat->Picture);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage stored = reader.read();
        QCOMPARE(stored.width(), stored.height());
        // The stored picture is square, and for the four columns set on the grid page it must give
        // at least 128 pixels to each column.
        QVERIFY(stored.width() >= 4 * 128);
        QCOMPARE(w->TopicListbox->currentRow(), 3);
        QCOMPARE(w->SelectedMat(), mat);
        QCOMPARE(w->MatLib->Count(), 17);
        QVERIFY(w->Modified);
        // The sound control reads its wanted state from a property rather than isEnabled.
        QVERIFY(w->MatSound->property(TKVEditFrm::kWantedEnabled).toBool());

        // An object from the library onto the 3D view, moved and turned.
        FixCamera(*w);
        QVERIFY(Drawn(*w));
        const int id = LibraryId(*w, 0);
        QVERIFY(SelectLibraryEntry(*w, id));
        // Cleared so that the drop alone is shown to mark the window modified.
        w->Modified = false;
        DropAt(*w, QVector3D(7, 0, -7));
        QCOMPARE(w->ExtraDC->Count(), 1);
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        Node *object = w->ExtraDC->Child(0);
        QVERIFY(Near(object->Position(), QVector3D(7, 0, -7)));
        // A dropped object becomes the held object straight away.
        QCOMPARE(w->HeldObject, object);
        QVERIFY(w->Modified);
        QVERIFY(Drawn(*w));
        Drag(*w, object, QVector3D(-14, 0, 3.6f));
        // Starting at (7, 0, -7), a delta of (-14, 0, 3.6) aims at (-7, 0, -3.4); the expected Z
        // of -3.5 matches a 3.5 step, the same step the snap rows of dragClampsAndSnaps expect.
        QVERIFY2(Near(object->Position(), QVector3D(-7, 0, -3.5f)), qPrintable(Str(FromScene(object->Position(), 1))));
        // The stored placement must follow the scene node, not just the drawing.
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QWidget *rotate = w->MainToolbar->widgetForAction(w->RotateObjBtn);
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        // s is about 0.7071, so (s, 0, s) is a unit direction turned 45 degrees between X and Z.
        const float s = std::sqrt(0.5f);
        QVERIFY(Near(V(Placed(object)->Direction), QVector3D(s, 0, s)));

        // Saved, and found again by a second window on the same file.
        QVERIFY(w->SaveBtnClick());
        QVERIFY(!w->Modified);
        // Close asks a question, and mrYes is queued for it ahead of the call.
        UiScript::QueueAnswer(mrYes);
        w->close();
        w.reset();
        // The list file is read without any window, showing that the object was written with the
        // mat and not just kept in memory.
        const TMatList back = ReadMatListFile(folder.CommonList(), QStringLiteral("bad"));
        QCOMPARE(back.size(), size_t(4));
        QCOMPARE(back.back()->Name, QStringLiteral("Holiday"));
        QCOMPARE(back.back()->SceneObjects.size(), size_t(1));
        auto again = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*again));
        QCOMPARE(again->TopicListbox->item(3)->text(), QStringLiteral("Holiday"));
        // Selecting the row builds the mat's scene, which is what puts the saved object back into
        // ExtraDC.
        again->SelectMatRow(3);
        QCOMPARE(again->MatLib->Count(), 17);
        QCOMPARE(again->ExtraDC->Count(), 1);
        const Node *found = again->ExtraDC->Child(0);
        // The node's Tag carries the library id it was dropped from, so the reloaded object is
        // matched to the same library entry.
        QCOMPARE(found->Tag, id);
        QVERIFY(Near(found->Position(), QVector3D(-7, 0, -3.5f)));
        QVERIFY(Near(found->Direction(), QVector3D(s, 0, s)));
        UiScript::QueueAnswer(mrYes);
        again->close();
    }

    // The mat being edited stays selected whatever the mouse and the keys do
    // on the mat list: an object moved on the board afterwards is saved with
    // it, and Delete deletes the mat on the board.
    void matListKeepsTheMatBeingEdited_data()
    {
        // Each row names one gesture on the mat list that must not drop the selection of the mat
        // being edited.
        QTest::addColumn<QString>("gesture");
        QTest::newRow("click on the blank below the mats") << QStringLiteral("blank");
        QTest::newRow("Ctrl+click on the selected mat") << QStringLiteral("ctrl-click");
        QTest::newRow("Ctrl+Space") << QStringLiteral("ctrl-space");
    }
    void matListKeepsTheMatBeingEdited()
    {
        QFETCH(QString, gesture);
        // A ready-made folder; the checks below expect its list to read Farm, Shapes and Zoo, with
        // Shapes in row 1.
        TMatsFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // Keyboard events such as Ctrl+Space and Ctrl+S below need the window to be active.
        QVERIFY(ActivateTestWindow(w.get()));
        QListWidget *list = w->TopicListbox;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        TKVMat *shapes = (*MatList)[1].get();
        QCOMPARE(w->SelectedMat(), shapes);
        FixCamera(*w);
        QVERIFY(Drawn(*w));
        QVERIFY(SelectLibraryEntry(*w, LibraryId(*w, 0)));
        DropAt(*w, QVector3D(7, 0, -7));
        QCOMPARE(shapes->SceneObjects.size(), size_t(1));

        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        // A point 20 pixels below the last item, on the empty part of the list.
        const QPoint blank(10, last.bottom() + 20);
        // If the list were full, the blank point would fall outside the viewport and the click
        // would not test the blank area at all.
        QVERIFY(blank.y() < list->viewport()->height());
        // The list must hold focus for the Ctrl+Space row to reach it.
        list->setFocus();
        if (gesture == QLatin1String("blank"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, blank);
        else if (gesture == QLatin1String("ctrl-click"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(list->item(1)).center());
        else
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        // In a plain list each of these gestures could clear the selection; here row 1 stays
        // selected and still drives SelectedMat.
        QVERIFY(list->item(1)->isSelected());
        QCOMPARE(w->SelectedMat(), shapes);
        // The mat actions stay enabled, which they would not be without a selected mat.
        for (QAction *a : {w->DeleteMatBtn, w->DeleteMat2, w->RenameBtn, w->TopicGrid})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QCOMPARE(w->ExtraDC->Count(), 1);

        // Moved on the board, saved with Ctrl+S, read back by a reader of
        // its own.
        QVERIFY(Drawn(*w));
        Node *object = w->ExtraDC->Child(0);
        Drag(*w, object, QVector3D(-14, 0, 3.6f));
        // A tolerance of 1 unit makes sure the drag really moved the object and the save below is
        // not simply storing the drop position.
        QVERIFY(!Near(object->Position(), QVector3D(7, 0, -7), 1.0f));
        QVERIFY(w->Modified);
        list->setFocus();
        // Ctrl+S is sent while the list, not the viewer, holds focus, so the shortcut must work
        // from the list.
        QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w->Modified);
        // raw::ReadList parses the bytes on its own, apart from the editor's reader, and returns
        // nothing when it cannot parse them.
        auto saved = raw::ReadList(ReadBytes(folder.DefaultList()));
        QVERIFY(saved);
        QCOMPARE(saved->size(), size_t(3));
        QCOMPARE((*saved)[1].Name, QStringLiteral("Shapes"));
        QCOMPARE((*saved)[1].Objects.size(), size_t(1));
        QVERIFY2(Near((*saved)[1].Objects[0].Position, object->Position()),
                 qPrintable(Str(FromScene(object->Position(), 1))));

        // Delete in the mats toolbar deletes the mat on the board.
        if (gesture == QLatin1String("blank"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, blank);
        UiScript::QueueAnswer(mrYes); // "Delete mat"
        QTest::mouseClick(w->MatTB->widgetForAction(w->DeleteMatBtn), Qt::LeftButton);
        // Shapes, the mat on the board, is the one removed, and the selection falls to the first
        // remaining mat.
        QCOMPARE(Names(*MatList), (QStringList{"Farm", "Zoo"}));
        QCOMPARE(w->SelectedMat(), (*MatList)[0].get());
        QVERIFY(w->SaveBtnClick());
        saved = raw::ReadList(ReadBytes(folder.DefaultList()));
        QVERIFY(saved);
        QCOMPARE(saved->size(), size_t(2));
        // Row 1 of the saved list now holds Zoo, so the deletion reached the file.
        QCOMPARE((*saved)[1].Name, QStringLiteral("Zoo"));
        UiScript::QueueAnswer(mrYes); // "Close program"
        w->close();
    }

    void dragClampsAndSnaps_data()
    {
        // Each row gives the snap setting, the drag from the origin, where the object must end,
        // and how close it must be.
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QVector3D>("delta");
        QTest::addColumn<QVector3D>("expected");
        QTest::addColumn<float>("eps");
        // With snap on, 4.9 ends on 3.5 because it lies nearer 3.5 than 7; the tight tolerance is
        // possible because the snapped value is exact.
        QTest::newRow("snapped 4.9 to 3.5") << true << QVector3D(4.9f, 0, 0) << QVector3D(3.5f, 0, 0) << 1e-4f;
        // Without snap the end point depends on how screen pixels map back to the board, hence the
        // wider tolerance.
        QTest::newRow("4.9 not snapped") << false << QVector3D(4.9f, 0, 0) << QVector3D(4.9f, 0, 0) << 0.15f;
        // A 40-unit drag stops at 21, the limit of the board.
        QTest::newRow("held to the board") << false << QVector3D(40, 0, 0) << QVector3D(21, 0, 0) << 1e-3f;
        // The clamp holds in Z too, and 21 is itself on the 3.5 step, so snapping and clamping
        // agree.
        QTest::newRow("held to the near edge") << true << QVector3D(0, 0, 30) << QVector3D(0, 0, 21) << 1e-3f;
    }
    void dragClampsAndSnaps()
    {
        QFETCH(bool, snap);
        QFETCH(QVector3D, delta);
        QFETCH(QVector3D, expected);
        QFETCH(float, eps);
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // The robot goes to (-14, 0, -14), away from the origin and from every drag path, which
        // all run along +X or +Z.
        mat->HomePos = TVector(-14, 0, -14, 1);
        w->PlaceRobot(mat->HomePos, 90);
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        w->SnapBtn->setChecked(snap);
        // The object is placed directly at the origin rather than dropped, so the drag below
        // starts from a known spot.
        Node *object = Place(*w, LibraryId(*w, 0), 0, TVector(0, 0, 0, 1));
        QVERIFY(object);
        QVERIFY(Drawn(*w));
        Drag(*w, object, delta);
        QVERIFY2(Near(object->Position(), expected, eps), qPrintable(Str(FromScene(object->Position(), 1))));
        QCOMPARE(V(Placed(object)->Position), object->Position());
        // The pick box follows the object to its new place.
        QCOMPARE(w->PickBox->Position(), object->Position());
        // After the release nothing is still being dragged, and MouseMode is back to 0, the same
        // idle value the camera case sees after a release.
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 0);
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // The point taken at a press is not held to the board; GroundPoint is.
    void groundPointWithoutClamp()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        Node *object = Place(*w, LibraryId(*w, 0), 0, TVector(0, 0, 0, 1));
        w->HeldObject = object;
        // A screen point that lands 30 units to the left, beyond the board's limit of 21.
        const QPoint far = ScreenOf(*w, QVector3D(-30, 0, 0));
        TVector raw, held;
        // The unclamped point comes out near -30, so it keeps the full distance, while GroundPoint
        // gives exactly -21; Z is the same in both because only X was out of range.
        QVERIFY(w->UnclampedGroundPoint(float(far.x()), float(far.y()), raw));
        QVERIFY(w->GroundPoint(float(far.x()), float(far.y()), held));
        QVERIFY2(raw.X < -29 && raw.X > -31, qPrintable(Str(raw)));
        QCOMPARE(held.X, -21.0f);
        QVERIFY(std::fabs(raw.Z - held.Z) < 1e-4f);
        // With no held object, UnclampedGroundPoint fails and leaves a default TVector, so it only
        // gives a point while an object is held.
        w->HeldObject = nullptr;
        QVERIFY(!w->UnclampedGroundPoint(float(far.x()), float(far.y()), raw));
        QCOMPARE(raw, TVector());
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Dropped onto the robot: a standing object goes beside it, a flat one
    // stays; the placed object stores where it stands.
    void dropBesideTheRobot_data()
    {
        // flat picks the library entry by index: 0 is an object that stands up, 1 a flat one.
        QTest::addColumn<int>("flat");
        QTest::addColumn<float>("robotX");
        QTest::addColumn<float>("expectedX");
        // The expected values put a standing object 7 units from the robot along X, on the side
        // toward X = 0: robot at 3.5 gives -3.5, robot at -7 gives 0.
        QTest::newRow("landmark, robot right") << 0 << 3.5f << -3.5f;
        QTest::newRow("landmark, robot left") << 0 << -7.0f << 0.0f;
        // The flat object keeps the drop point even when it is under the robot.
        QTest::newRow("arrow stays") << 1 << 3.5f << 3.5f;
    }
    void dropBesideTheRobot()
    {
        QFETCH(int, flat);
        QFETCH(float, robotX);
        QFETCH(float, expectedX);
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // The robot stands exactly where the object will be dropped.
        mat->HomePos = TVector(robotX, 0, 0, 1);
        w->PlaceRobot(mat->HomePos, 90);
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        QVERIFY(SelectLibraryEntry(*w, LibraryId(*w, flat)));
        DropAt(*w, QVector3D(robotX, 0, 0));
        QCOMPARE(w->ExtraDC->Count(), 1);
        const Node *object = w->ExtraDC->Child(0);
        QVERIFY2(Near(object->Position(), QVector3D(expectedX, 0, 0)), qPrintable(Str(FromScene(object->Position(), 1))));
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        // The stored position is the moved one, not the point of the drop.
        QVERIFY(NearV(mat->SceneObjects[0]->Position, TVector(expectedX, 0, 0, 1)));
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // A drop goes to the current activity when there is one, else to the
    // mat; each shows only its own.
    void dropRouting()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // Two activities are added, but the mat starts on none of them, so the first drop goes to
        // the mat.
        mat->AddActivity(std::make_unique<TActivity>());
        TActivity *second = mat->AddActivity(std::make_unique<TActivity>());
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        QVERIFY(SelectLibraryEntry(*w, LibraryId(*w, 0)));
        DropAt(*w, QVector3D(14, 0, 14));
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        // Choosing activity index 1, the second one, and rebuilding shows that activity's objects
        // only; it has none yet, so the mat's object must vanish from the scene.
        mat->ActivityIndex = 1;
        w->BuildSceneObjects(mat);
        QCOMPARE(w->ExtraDC->Count(), 0);
        DropAt(*w, QVector3D(-7, 0, 7));
        // The second drop lands in the activity only, and the mat still holds just its first
        // object.
        QCOMPARE(second->SceneObjects.size(), size_t(1));
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        QCOMPARE(w->ExtraDC->Count(), 1);
        // Moved with the mouse: the activity's object follows.
        Node *object = w->ExtraDC->Child(0);
        QVERIFY(Drawn(*w));
        Drag(*w, object, QVector3D(0, 0, -7));
        // A drag of (0, 0, -7) takes the object from (-7, 0, 7) to (-7, 0, 0), and the activity's
        // stored object follows it.
        QVERIFY(Near(V(second->SceneObjects[0]->Position), QVector3D(-7, 0, 0)));
        // Back to the mat itself: the activity's object leaves the scene.
        mat->ActivityIndex = -1;
        w->BuildSceneObjects(mat);
        QCOMPARE(w->ExtraDC->Count(), 1);
        QVERIFY(Near(w->ExtraDC->Child(0)->Position(), QVector3D(14, 0, 14)));
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    void flipAndDelete()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        // Placed directly at (7, 0, 7); a click on its grip below is what makes it held.
        Node *object = Place(*w, LibraryId(*w, 0), 0, TVector(7, 0, 7, 1));
        QVERIFY(Drawn(*w));
        const QPoint at = ScreenOf(*w, GripOf(object));
        QTest::mouseClick(w->GLViewer, Qt::LeftButton, {}, at);
        QCOMPARE(w->HeldObject, object);
        // Flip is only tested once an object is held, and then the button is enabled.
        QVERIFY(w->FlipBtn->isEnabled());
        w->Modified = false;
        QWidget *flip = w->MainToolbar->widgetForAction(w->FlipBtn);
        // The flip is given a right press.
        QTest::mousePress(flip, Qt::RightButton);
        QTest::mouseRelease(flip, Qt::RightButton);
        // On its front: its up is its former direction.
        QVERIFY(Near(object->Up(), QVector3D(0, 0, 1)));
        QVERIFY(Near(V(Placed(object)->Up), QVector3D(0, 0, 1)));
        QVERIFY(w->Modified);
        // Delete with the viewer having the keyboard.
        w->activateWindow();
        w->GLViewer->setFocus();
        QTest::keyClick(w->GLViewer, Qt::Key_Delete);
        QCOMPARE(w->ExtraDC->Count(), 0);
        QVERIFY(mat->SceneObjects.empty());
        QVERIFY(!w->HeldObject);
        // Deleting the held object also clears the hold and hides the pick box.
        QVERIFY(!w->PickBox->Visible());
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // A right press on the rotate or the flip button, as the window system
    // delivers it (a press and then a context-menu request), does only that
    // button's work: no menu opens over the toolbar, and a left press on
    // rotate turns the object back.
    void rightPressOnObjectButtons_data()
    {
        // Each row picks the button that gets the right press, rotate or flip.
        QTest::addColumn<bool>("rotate");
        QTest::newRow("rotate") << true;
        QTest::newRow("flip") << false;
    }
    void rightPressOnObjectButtons()
    {
        QFETCH(bool, rotate);
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        Node *object = Place(*w, LibraryId(*w, 0), 0, TVector(7, 0, 7, 1));
        QVERIFY(Drawn(*w));
        QTest::mouseClick(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, GripOf(object)));
        QCOMPARE(w->HeldObject, object);
        // Kept so the effect of the button, and the later undoing of the turn, can be compared
        // with the start.
        const QVector3D up = object->Up(), direction = object->Direction();
        w->Modified = false;
        QWidget *button = w->MainToolbar->widgetForAction(rotate ? w->RotateObjBtn : w->FlipBtn);
        QWindow *window = w->windowHandle();
        // The button centre in window coordinates, because the events go to the QWindow rather
        // than the button.
        const QPoint at = button->mapTo(w.get(), button->rect().center());
        // Sending to the QWindow makes Qt deliver the press and then a context-menu request, as a
        // real right click does; a press sent straight to the widget would skip the request.
        QTest::mousePress(window, Qt::RightButton, {}, at);
        QTest::mouseRelease(window, Qt::RightButton, {}, at);
        // Lets the context-menu request be handled before checking that no popup opened.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // The toolbar's own menu, had it opened, could have hidden the toolbar.
        QVERIFY(w->MainToolbar->isVisible());
        QVERIFY(w->Modified);
        // A right press turns the object about its up axis, and a left press on the same button
        // turns it back.
        if (rotate) {
            QVERIFY(Near(object->Up(), up));
            QVERIFY(!Near(object->Direction(), direction));
            QVERIFY(Near(V(Placed(object)->Direction), object->Direction()));
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            QVERIFY2(Near(object->Direction(), direction), qPrintable(Str(FromScene(object->Direction(), 0))));
        } else {
            // On its front: its up is its former direction.
            QVERIFY(Near(object->Up(), direction));
            QVERIFY(Near(V(Placed(object)->Up), direction));
        }
        // Checked again after the left press, so neither button opens a menu.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // The window's menu of panels (a right click on the menu bar) names
    // every item: the four panels, and nothing for the main toolbar, which
    // cannot be closed.
    void panelMenuNamesEveryItem()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        QMenuBar *bar = w->menuBar();
        // Six pixels inside the right end of the menu bar, clear of its menu titles, so the right
        // click reaches the bar itself.
        const QPoint at = bar->mapTo(w.get(), QPoint(bar->width() - 6, bar->height() / 2));
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, at);
        // The popup can appear after the click returns, so the check retries until a QMenu is the
        // active popup.
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList items;
        // Hidden entries and separators are left out, so only what the user sees is compared.
        for (const QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                items << a->text();
        menu->close();
        QCOMPARE(items, (QStringList{QStringLiteral("Mats"), QStringLiteral("Activities"), QStringLiteral("3D Objects"),
                                     QStringLiteral("Activity information")}));
        // Opening the menu did not hide the main toolbar.
        QVERIFY(w->MainToolbar->isVisible());
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // The camera under the mouse: a left drag on the board turns the view,
    // a right drag shifts the scene, the wheel zooms.
    void camera()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        const QPoint c(w->GLViewer->width() / 2, w->GLViewer->height() / 2);
        const QVector3D before = w->GLCamera->Position();
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, c);
        // A left press on the board without an object under it puts the window in mouse mode 1.
        QCOMPARE(w->MouseMode, 1);
        QTest::mouseMove(w->GLViewer, c + QPoint(30, 0));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, c + QPoint(30, 0));
        QCOMPARE(w->MouseMode, 0);
        const QVector3D turned = w->GLCamera->Position();
        QVERIFY(!Near(turned, before, 0.5f));
        // The camera moves but keeps its distance from the origin, so the left drag orbits it
        // rather than moving it in a straight line.
        QVERIFY(std::fabs(turned.length() - before.length()) < 0.01f);
        QVERIFY(Drawn(*w));
        QTest::mousePress(w->GLViewer, Qt::RightButton, {}, c);
        QTest::mouseMove(w->GLViewer, c + QPoint(0, 40));
        QTest::mouseRelease(w->GLViewer, Qt::RightButton, {}, c + QPoint(0, 40));
        // The right drag moves the scene base, not the camera.
        QVERIFY(!Near(w->SceneBase->Position(), QVector3D(0, 0, 0), 0.1f));
        const float d = w->GLCamera->DistanceToTarget();
        // A vertical angle delta of 240 is two steps of 120.
        QWheelEvent wheel(QPointF(c), w->GLViewer->mapToGlobal(QPointF(c)), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w->GLViewer, &wheel);
        // Each step scales the distance by 1.05, so two steps give d times 1.1025.
        QVERIFY(std::fabs(w->GLCamera->DistanceToTarget() - d * 1.05f * 1.05f) < 0.01f);
        // Camera moves do not count as edits to the mat.
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // The board in 3D and in plan view: the picture's quarters where they
    // belong, its top at the far edge.
    void boardPictures()
    {
        TMatsFolder folder;
        // The mat is set up as a 4 x 4 grid, and its picture is written under the name the editor
        // looks for with id 1000.
        folder.OwnMats({{1000, "A"}}, 4, 4);
        QVERIFY(Quarters(640, 640).save(folder.CommonMats() + QStringLiteral("mat1000.png")));
        auto w = MakeWindow(folder);
        const QString shots = qEnvironmentVariable("KIVO_SHOT_DIR");
        // The larger window is only used when pictures are to be saved.
        if (!shots.isEmpty())
            w->resize(1700, 1000);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // Views that show the whole board in the viewer of this window.
        const float m = 4.0f * 1100.0f / float(std::max(w->GLViewer->width(), 1));
        mat->PerspectiveView = TStoredView{TVector(0, 10.5f * m, 7.0f * m, 1), TVector(0, 0, -1.74f, 1)};
        mat->PlanView = TStoredView{TVector(0, 13.0f * m, 0.3f * m, 1), TVector(0, 0, -0.1f, 1)};
        mat->ShowAxes = true;
        mat->HomePos = TVector(-3.5f, 0, 3.5f, 1);
        // Showing the mat again applies the views, axes and home position set above.
        w->ShowMat(mat);
        QVERIFY(Drawn(*w));
        for (QAction *view : {w->btnPlanview, w->btn3d}) {
            view->trigger();
            QVERIFY(Drawn(*w));
            const QImage shot = w->GLViewer->grabFramebuffer();
            if (!shots.isEmpty())
                shot.save(shots + QLatin1Char('/') + view->objectName() + QStringLiteral(".png"));
            // The far-left and near-right corners of the board, just inside its edge at 10.5, must
            // show the picture's red and green quarters in both views; this pins the picture's top
            // to the far edge.
            const QPoint farLeft = ScreenOf(*w, QVector3D(-10.5f, 0, -10.5f));
            const QPoint nearRight = ScreenOf(*w, QVector3D(10.5f, 0, 10.5f));
            const QColor a = shot.pixelColor(farLeft), b = shot.pixelColor(nearRight);
            QVERIFY2(Reddish(a), qPrintable(a.name()));
            QVERIFY2(b.green() > 60 && b.red() < 60 && b.blue() < 60, qPrintable(b.name()));
        }
        Shot(w.get(), QStringLiteral("window"));
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // The built-in views of a 5 x 5 maker's mat in a window of the default
    // size on a 1920 x 1080 screen, kept when KIVO_SHOT_DIR names a folder.
    void builtInViewShots()
    {
        const QString shots = qEnvironmentVariable("KIVO_SHOT_DIR");
        if (shots.isEmpty())
            QSKIP("no folder for the pictures");
        // A ready-made folder rather than one with owned mats, so its own mat is what gets shown.
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        w->resize(1440, 1030);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // The default views are worked out from the viewer's size, so they are applied after the
        // window has been resized and shown.
        TKVEditFrm::ApplyDefaultViewsTo(*mat, w->ViewerRect());
        mat->ShowAxes = true;
        w->ShowMat(mat);
        for (QAction *view : {w->btnPlanview, w->btn3d}) {
            view->trigger();
            QVERIFY(Drawn(*w));
            // The saved picture takes in the whole window including the viewers, and its name
            // follows the view's object name.
            GrabWithViewers(w.get()).save(shots + QStringLiteral("/builtin_") + view->objectName() + QStringLiteral(".png"));
        }
        UiScript::QueueAnswer(mrYes);
        w->close();
    }
};

// Creates the application the widget tests need, runs every private slot in order and returns the
// result as the exit code.
QTEST_MAIN(TestEditorObjects)
#include "tst_gl_editorobjects.moc"
