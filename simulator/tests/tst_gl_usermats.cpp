// The user's own mats in the simulator's main window: identities, the new
// mat's home square and views, the whole new-picture-mat flow through the
// wizard (the new mat current, listed with its thumbnail, the work changed,
// saved in a work file and opened again), new collage mats, editing an own
// mat's picture, deleting own mats, the "Extra mats" list and its tab
// button, and the failures: pictures that cannot be stored, names from
// files that point elsewhere, a full identity range.

#include "tests/support/KivoTestFolder.h"

#include "designers/collage/uCollageMain.h"
#include "designers/newmat/uNewMat.h"
#include "designers/collage/uSizeDlg.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "simulator/uWorkFile.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kt;

// Drives the simulator's main window, TKivoFrm, through what a user does with own mats, and tests
// its helpers for identities, new-mat views and JPEG saving through data tables. Each window test
// makes a throwaway program folder and opens a window on it. It then queues UiScript handlers for
// the dialogs and message answers the action will raise, triggers the action, and checks the
// global MatList, the list widget, the "Extra mats" tab button, FileState and the files under
// UserFolder. initTestCase moves HOME and the XDG folders into a temporary home, init clears
// scripts, settings and the MyKivo folder before each test, and cleanup fails any test that leaves
// a queued script unused. TVector is registered as a metatype so the data tables can carry it.
Q_DECLARE_METATYPE(TVector)

namespace QTest {
// QCOMPARE prints both sides through this when two TVectors differ; qstrdup gives the new[] buffer
// that QTest frees after printing.
template <>
char *toString(const TVector &v)
{
    // A home position prints as, for example, (-3.5, 0, 0, 1).
    return qstrdup(QStringLiteral("(%1, %2, %3, %4)").arg(v.X).arg(v.Y).arg(v.Z).arg(v.W).toUtf8().constData());
}
} // namespace QTest

namespace {

// Only ProgramFolder is set and the rest of the startup keeps its defaults; the unique_ptr lets a
// test destroy one window with reset before it makes the next.
std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder)
{
    TKivoStartup s;
    s.ProgramFolder = folder.Path();
    return std::make_unique<TKivoFrm>(s);
}

// A program folder whose extra mats hold no mat of 1000 to 2999, so the
// "Extra mats" list starts empty.
void NoListedExtraMats(const TProgramFolder &folder)
{
    TMatList list;
    // Mat 4028, "Town map", is still a mat of the window; deleteSelection expects it to become
    // current when the only own mat is deleted.
    list.push_back(Mat(4028, mkExtra, 4, 3, QStringLiteral("Town map")));
    WriteMatListFile(folder.Path() + QStringLiteral("mats/KV4ExtraMats_en.kvm"), list);
}

// Colour stripes: each fifth of the width its own colour.
QImage Stripes(int w, int h)
{
    // Column x takes colours[x * 5 / w]: for w = 1000, x = 100 gives 0 (red) and x = 999 gives 4
    // (magenta), so the left and right edges of any scaled copy can be told apart.
    static const QRgb colours[5] = {qRgb(230, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 230), qRgb(240, 200, 0),
                                    qRgb(200, 0, 200)};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colours[std::min(4, x * 5 / w)]);
    return img;
}

// Each channel may differ by up to tolerance and alpha is ignored, because JPEG storage and
// scaling shift colours a little; with 24, a red of 230 read back as 210 passes but 200 does not.
bool Near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Identities of the global MatList in list order; tests take a copy before an action and compare
// it afterwards to show that no mat was added or removed.
QList<int32_t> Ids()
{
    QList<int32_t> ids;
    for (const auto &m : *MatList)
        ids << m->Id;
    return ids;
}

// Identities 2000 to 2999 become mkUser and all others mkExtra, each 4 by 4 and named by its
// number: 1999 is an extra mat, 2000 an own one.
TMatList IdList(const QList<int32_t> &ids)
{
    TMatList mats;
    for (int32_t id : ids)
        mats.push_back(Mat(id, id >= 2000 && id < 3000 ? mkUser : mkExtra, 4, 4, QString::number(id)));
    return mats;
}

// Scripts the wizard: the name typed, the picture chosen through the open
// dialog, the squares set, then Apply (or Cancel). shot, when given,
// receives the grid page as drawn.
void QueueWizard(const QString &name, const QString &picture, int cols, int rows, bool apply,
                 QImage *shot = nullptr, QImage *view = nullptr)
{
    // The outer handler runs when the wizard opens; for any other dialog it returns 2, as the
    // other handlers here do for a dialog they should not go through.
    UiScript::QueueDialog([=](QDialog *d) {
        auto *w = qobject_cast<TNewMatFrm *>(d);
        if (!w)
            return 2;
        // Queued before the click on ChoosePicBtn, because the click raises the file dialog before
        // mouseClick returns and the dialog must find its script already waiting.
        UiScript::QueueDialog([picture](QDialog *fd) {
            auto *open = qobject_cast<QFileDialog *>(fd);
            if (!open)
                return 2;
            open->selectFile(picture);
            return 1;
        });
        QTest::keyClicks(w->NameEdit, name);
        QTest::keyClick(w->NameEdit, Qt::Key_Return);
        QTest::mouseClick(w->ChoosePicBtn, Qt::LeftButton);
        // FwdBtn moves to the grid page, where the square counts are set.
        QTest::mouseClick(w->FwdBtn, Qt::LeftButton);
        w->XSizeSE->setValue(cols);
        w->YSizeSE->setValue(rows);
        if (shot) {
            // Lets the spin boxes' new values repaint the page before it is grabbed.
            QApplication::processEvents();
            *shot = w->grab().toImage();
        }
        if (view)
            *view = w->ImgView->Buffer().copy();
        // This handler ends the wizard through its own Apply or Cancel button and returns -1,
        // unlike the handlers that return 1 or 2.
        QTest::mouseClick(apply ? w->ApplyBtn : w->CancelBtn, Qt::LeftButton);
        return -1;
    });
}

QString ShotDir()
{
    // Empty unless the environment names a folder; only then does newPictureMatFlow save its
    // screenshots.
    return qEnvironmentVariable("KIVO_SCREENSHOT_DIR");
}

} // namespace

class TestUserMats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The user's folders live in a home of this test's own, whoever
        // runs it.
        QVERIFY(m_home.isValid());
        // Set before any window is made or any QStandardPaths lookup runs, so the user's folders
        // resolve inside m_home.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toUtf8());
        // Unset so that an inherited documents folder cannot point outside the temporary home; the
        // check below confirms this.
        qunsetenv("XDG_DOCUMENTS_DIR");
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(m_home.path()));
        // From here on, dialogs and message boxes go to the UiScript queue instead of waiting for
        // a user.
        UiScript::Enable();
        // Each window made afterwards gets a TFakeMediaPlayer from this factory.
        SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
    }
    void init()
    {
        // Each test starts with empty script queues and records and with cleared user settings.
        UiScript::Reset();
        OpenUserSettings()->clear();
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Guards the recursive delete below, so it only ever runs inside the temporary home.
        QVERIFY(docs.startsWith(m_home.path()));
        // Removes what earlier tests wrote under MyKivo in the documents folder.
        QDir(docs + QStringLiteral("/MyKivo")).removeRecursively();
    }
    // A handler or answer left in the queue means the code under test skipped a dialog the test
    // expected, so the test fails here.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    // ---------------------------------------------------------------- identities

    void nextId_data()
    {
        // The rows show that the answer is not simply the lowest free identity: {2001} expects
        // 2002 rather than 2000, twenty mats from 3000 move it to 2020, and {2005, 2000} expects
        // 2001. The value -1 means that 2000 to 2999 are all taken, and a single free 2000 is
        // still found.
        QTest::addColumn<QList<int32_t>>("ids");
        QTest::addColumn<int>("next");
        QTest::newRow("none from 2000") << QList<int32_t>{12, 30, 1001, 1999} << 2000;
        QTest::newRow("2000, 2001") << QList<int32_t>{12, 2000, 2001} << 2002;
        QList<int32_t> twenty;
        for (int i = 0; i < 20; ++i)
            twenty << 3000 + i;
        QTest::newRow("twenty from 3000") << twenty << 2020;
        QTest::newRow("2000 deleted, 2001 kept") << QList<int32_t>{2001} << 2002;
        QTest::newRow("out of order") << QList<int32_t>{2005, 2000} << 2001;
        QTest::newRow("higher identities raise the walk") << QList<int32_t>{3000, 2001, 2002} << 2003;
        QList<int32_t> all, allButFirst;
        for (int id = 2000; id <= 2999; ++id) {
            all << id;
            if (id > 2000)
                allButFirst << id;
        }
        QTest::newRow("2000 to 2999 taken") << all << -1;
        QTest::newRow("only 2000 free") << allButFirst << 2000;
    }
    void nextId()
    {
        QFETCH(QList<int32_t>, ids);
        QFETCH(int, next);
        // IdList marks 3000 and above as mkExtra, so the twenty-from-3000 row gets 2020 from mats
        // that are not own mats.
        const TMatList mats = IdList(ids);
        QCOMPARE(TKivoFrm::NextUserMatId(mats), next);
        // Any real answer must be unused and inside the own-mat range; -1 carries no identity to
        // check.
        if (next >= 0) {
            QVERIFY(!ids.contains(next));
            QVERIFY(next >= 2000 && next <= 2999);
        }
    }

    void newMatHomeAndViews_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("screen");
        QTest::addColumn<TVector>("home");
        QTest::addColumn<TVector>("plan");
        QTest::addColumn<TVector>("perspective");
        // From the rows, with n the larger of cols and rows and s = 864 / screen: the plan camera
        // is (0, 17.5 n s, 0.6 n s) and the perspective camera is (0, 15 n s, 16.7 n s). 3x6 gives
        // n = 6, so plan Y is 105 and perspective Z is 100.2; the 1728 screen halves every 5x5
        // value.
        QTest::newRow("4x3") << 4 << 3 << 864 << TVector(-3.5f, 0, 0, 1) << TVector(0, 70, 2.4f, 1)
                             << TVector(0, 60, 66.8f, 1);
        // Home is offset by 3.5 on X when cols are even and by 3.5 on Z when rows are even; 5x5,
        // with both sides odd, expects the all-zero vector, W included.
        QTest::newRow("5x5") << 5 << 5 << 864 << TVector(0, 0, 0, 0) << TVector(0, 87.5f, 3, 1)
                             << TVector(0, 75, 83.5f, 1);
        QTest::newRow("4x4") << 4 << 4 << 864 << TVector(-3.5f, 0, 3.5f, 1) << TVector(0, 70, 2.4f, 1)
                             << TVector(0, 60, 66.8f, 1);
        QTest::newRow("3x6") << 3 << 6 << 864 << TVector(0, 0, 3.5f, 1) << TVector(0, 105, 3.6f, 1)
                             << TVector(0, 90, 100.2f, 1);
        QTest::newRow("5x5 on 1728") << 5 << 5 << 1728 << TVector(0, 0, 0, 0) << TVector(0, 43.75f, 1.5f, 1)
                                     << TVector(0, 37.5f, 41.75f, 1);
    }
    void newMatHomeAndViews()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, screen);
        QFETCH(TVector, home);
        QFETCH(TVector, plan);
        QFETCH(TVector, perspective);
        // 2000 is only the identity passed in; the checks below ask that it is stored as given.
        auto mat = TKivoFrm::NewUserMat(2000, QStringLiteral("Mine"), cols, rows, screen);
        QCOMPARE(mat->Kind, mkUser);
        QCOMPARE(mat->Id, 2000);
        QCOMPARE(mat->Name, QStringLiteral("Mine"));
        QCOMPARE(mat->Heading, 90);
        QVERIFY(mat->GridVisible);
        QCOMPARE(mat->GridColour, TVector(0, 0, 0, 1));
        QCOMPARE(mat->HomePos, home);
        // qFuzzyCompare is relative and fails against zero, so both sides are shifted by 1; W is
        // compared exactly.
        auto near = [](const TVector &a, const TVector &b) {
            return qFuzzyCompare(1 + a.X, 1 + b.X) && qFuzzyCompare(1 + a.Y, 1 + b.Y) &&
                   qFuzzyCompare(1 + a.Z, 1 + b.Z) && a.W == b.W;
        };
        QVERIFY(near(mat->PlanView.CameraPosition, plan));
        QVERIFY(near(mat->PerspectiveView.CameraPosition, perspective));
        // The scene base positions must stay at a default TKVMat's values; only the cameras follow
        // the mat's size.
        const TKVMat fresh;
        QCOMPARE(mat->PlanView.SceneBasePosition, fresh.PlanView.SceneBasePosition);
        QCOMPARE(mat->PerspectiveView.SceneBasePosition, fresh.PerspectiveView.SceneBasePosition);
    }

    // ---------------------------------------------------------------- the whole flow

    void newPictureMatFlow()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        const QString picture = folder.Path() + QStringLiteral("holiday.png");
        // 1000 by 800 has the 5:4 shape of the 5 by 4 squares chosen below, so the whole picture
        // fits the grid.
        QVERIFY(Stripes(1000, 800).save(picture));
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // There is no own mat or listed extra mat yet, so the tab button is hidden.
        QVERIFY(!w->btnExtraMats->isVisible());
        const int before = int(MatList->size());
        // Taken before the wizard runs, this is the identity the new mat must receive.
        const int32_t id = w->NextUserMatId();
        QImage gridPage, gridView;
        QueueWizard(QStringLiteral("Our class"), picture, 5, 4, true, &gridPage, &gridView);
        // The Mat menu's item, as the user picks it.
        w->NewPicMat1->trigger();
        // The wizard must be the first dialog; the file dialog opens inside it.
        QCOMPARE(UiScript::Dialogs().first(), QStringLiteral("TNewMatFrm"));
        QVERIFY(UiScript::Messages().isEmpty());

        QCOMPARE(int(MatList->size()), before + 1);
        TKVMat *mat = MatList->back().get();
        QCOMPARE(mat->Id, id);
        QCOMPARE(mat->Kind, mkUser);
        QCOMPARE(mat->Name, QStringLiteral("Our class"));
        QCOMPARE(mat->Cols, 5);
        QCOMPARE(mat->Rows, 4);
        // The first own mat's picture in a fresh user folder.
        QCOMPARE(mat->Picture, QStringLiteral("mat001.jpg"));
        QCOMPARE(w->CurrentMatId, id);
        QCOMPARE(w->CurrentMat(), mat);
        // Its views follow the screen it was made on.
        const float s = 864.0f / float(w->ScreenHeight());
        QVERIFY(qFuzzyCompare(mat->PlanView.CameraPosition.Y, 17.5f * 5 * s));
        // The JPEG, read back on its own: 5 x 4 squares of 256.
        const QString jpeg = UserFolder + QStringLiteral("mats/mat001.jpg");
        QImageReader reader(jpeg);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage stored = reader.read();
        // 5 by 4 squares of 256 pixels give 1280 by 1024.
        QCOMPARE(stored.size(), QSize(1280, 1024));
        // The centred grid over 1000 x 800 with 5 x 4 squares covers all of it.
        QVERIFY(Near(stored.pixel(100, 500), qRgb(230, 30, 30)));
        QVERIFY(Near(stored.pixel(1180, 500), qRgb(200, 0, 200)));
        // Listed, selected, with its 96-pixel thumbnail; the tab shows.
        QCOMPARE(w->UserListbox->count(), 1);
        QCOMPARE(w->UserListbox->item(0)->text(), QStringLiteral("Our class"));
        QCOMPARE(w->UserListbox->currentRow(), 0);
        // 96 high keeps the 5:4 shape, so the thumbnail is 120 wide.
        QCOMPARE(mat->Thumbnail.height(), 96);
        QCOMPARE(mat->Thumbnail.width(), 120);
        QVERIFY(w->btnExtraMats->isVisible());
        QVERIFY(w->btnExtraMats->isChecked());
        // Adding an own mat switches the index to tab 3, where UserListbox is shown.
        QCOMPARE(w->IndexTab, 3);
        QVERIFY(w->UserListbox->isVisibleTo(w.get()));
        // The work is changed.
        QCOMPARE(w->FileState, uint8_t(1));
        QVERIFY(w->FileSaveBtn->isEnabled());

        // The list draws the thumbnail and the name below it.
        QApplication::processEvents();
        const QImage list = w->UserListbox->viewport()->grab().toImage();
        const QRect r = w->UserListbox->visualItemRect(w->UserListbox->item(0));
        // A row with a thumbnail is 130 pixels high; the 2-pixel inset below lines up the
        // thumbnail's own pixels.
        QCOMPARE(r.height(), 130);
        // Columns 5 and 115 lie near both ends of the 120-pixel thumbnail, so a cropped or shifted
        // drawing fails one of the two checks.
        QVERIFY(Near(list.pixel(r.left() + 2 + 5, r.top() + 2 + 40), mat->Thumbnail.pixel(5, 40)));
        QVERIFY(Near(list.pixel(r.left() + 2 + 115, r.top() + 2 + 40), mat->Thumbnail.pixel(115, 40)));
        if (!ShotDir().isEmpty()) {
            gridPage.save(ShotDir() + QStringLiteral("/wizard-grid.png"));
            w->IndexDP->grab().save(ShotDir() + QStringLiteral("/extra-mats.png"));
        }
        // The grid page showed the picture under the grid: 440 x 352 view
        // pixels centred in the 640 x 460 view, squares of 88.
        QVERIFY(!gridPage.isNull());
        QCOMPARE(gridView.size(), QSize(640, 460));
        // The first square's centre is (144, 98), red; the last square's is 100 + 4 × 88 + 44 =
        // 496 by 54 + 3 × 88 + 44 = 362, magenta.
        QVERIFY(Near(gridView.pixel(100 + 44, 54 + 44), qRgb(230, 30, 30)));
        QVERIFY(Near(gridView.pixel(100 + 4 * 88 + 44, 54 + 3 * 88 + 44), qRgb(200, 0, 200)));
        // Exact values on the grid's left edge and bottom edge, and at (5, 5) outside the picture.
        QCOMPARE(gridView.pixel(100, 54 + 44), 0xFF3F3F3Fu);
        QCOMPARE(gridView.pixel(100 + 44, 54 + 352), 0xFF3F3F3Fu);
        QCOMPARE(gridView.pixel(5, 5), 0xFFB0B0B0u);

        // Saved in a work file, read back by the file reader, opened again.
        const QString work = folder.Path() + QStringLiteral("class.kv4");
        // Writes the window's mats, including the new one, to the .kv4 file.
        w->SaveWorkFile(work);
        // Read back without any window; the callback does nothing.
        TWorkFile read = ReadWorkFileFromFile(work, [](QIODevice &) {});
        QCOMPARE(read.CurrentMatId, id);
        bool found = false;
        for (const auto &m : read.Mats)
            if (m->Id == id) {
                found = true;
                QCOMPARE(m->Kind, mkUser);
                QCOMPARE(m->Name, QStringLiteral("Our class"));
                QCOMPARE(m->Picture, QStringLiteral("mat001.jpg"));
            }
        QVERIFY(found);
        // The first window is destroyed before the second is made, so the two never exist
        // together.
        w.reset();
        auto again = MakeWindow(folder);
        again->OpenWorkFile(work);
        QCOMPARE(again->CurrentMatId, id);
        QCOMPARE(again->UserListbox->count(), 1);
        TKVMat *opened = again->CurrentMat();
        QVERIFY(opened);
        // The list's pictures are made off the window's thread.
        again->MatThumbnails->Finish();
        QCOMPARE(opened->Thumbnail.height(), 96);
        QVERIFY(Near(opened->Thumbnail.pixel(5, 40), qRgb(230, 30, 30)));
        QCOMPARE(again->UserListbox->currentRow(), 0);
        QVERIFY(again->btnExtraMats->isVisible());
    }

    void cancelledWizardChangesNothing()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        const QString picture = folder.Path() + QStringLiteral("p.png");
        QVERIFY(Stripes(400, 400).save(picture));
        auto w = MakeWindow(folder);
        const QList<int32_t> ids = Ids();
        // With apply false, Cancel is clicked on the grid page after the picture was chosen.
        QueueWizard(QStringLiteral("No"), picture, 4, 4, false);
        w->actNewMatExecute();
        QCOMPARE(Ids(), ids);
        QVERIFY(!w->btnExtraMats->isVisible());
        QCOMPARE(w->FileState, uint8_t(0));
        // The picture is written only on Apply.
        QVERIFY(!QFile::exists(UserFolder + QStringLiteral("mats/mat001.jpg")));
    }

    void toolbarDropDown()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QMenu *menu = w->NewMatBtn->menu();
        QVERIFY(menu);
        // The drop-down holds the two new-mat actions; the Mat menu adds editing and deleting.
        QCOMPARE(menu->actions(), (QList<QAction *>{w->NewPicMat1, w->NewCollageMat1}));
        auto *b = qobject_cast<QToolButton *>(w->MainToolbar->widgetForAction(w->NewMatBtn));
        QVERIFY(b);
        // MenuButtonPopup splits the button into a main part and an arrow that opens the menu.
        QCOMPARE(b->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(w->Mat1->actions(),
                 (QList<QAction *>{w->NewPicMat1, w->NewCollageMat1, w->EditMatPic1, w->DeleteMat1}));
        QCOMPARE(w->NewPicMat1->text(), QStringLiteral("New picture mat"));
        QCOMPARE(w->NewCollageMat1->text(), QStringLiteral("New collage mat"));
        QCOMPARE(w->EditMatPic1->text(), QStringLiteral("Edit mat picture"));
        QCOMPARE(w->DeleteMat1->text(), QStringLiteral("Delete mat"));
        // A click on the button itself starts the wizard.
        UiScript::QueueDialog([](QDialog *d) { return qobject_cast<TNewMatFrm *>(d) ? 2 : 1; });
        // x = 4 hits the button's main part, away from the menu arrow on its right.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TNewMatFrm")});
    }

    // ---------------------------------------------------------------- failures

    // The mat folder cannot take the picture: the text is shown, nothing is
    // added, no file is left under the mat's name.
    void pictureCannotBeStored()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        const QString mats = UserFolder + QStringLiteral("mats");
        // A plain file named mats replaces the folder, so writing mats/mat001.jpg fails.
        QVERIFY(QDir(mats).removeRecursively());
        WriteText(mats, QStringLiteral("a file where the folder should be"));
        const QList<int32_t> ids = Ids();
        // One OK answer for the error message.
        UiScript::QueueAnswer(mrOk);
        w->AddCollageMat(Stripes(512 * 3, 512 * 3), 3, QStringLiteral("Lost"), 3);
        QCOMPARE(UiScript::Messages().size(), 1);
        // The message names the file that could not be written.
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("mat001.jpg")));
        QCOMPARE(Ids(), ids);
        QCOMPARE(w->UserListbox->count(), 0);
        QVERIFY(!w->btnExtraMats->isVisible());
        QCOMPARE(w->FileState, uint8_t(0));
        // The blocking file is neither removed nor replaced by a folder.
        QVERIFY(QFileInfo(mats).isFile());
    }

    void saveJpegFailures()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("keep.jpg"));
        QVERIFY(Stripes(100, 100).save(file, "JPEG"));
        // The good file's bytes, kept to show that the failed saves leave it untouched.
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // No picture: the old file stays as it was.
        QVERIFY_THROWS_EXCEPTION(EWriteError, TKivoFrm::SaveBitmapJpeg(QImage(), file));
        // A folder in the way.
        QVERIFY_THROWS_EXCEPTION(EWriteError, TKivoFrm::SaveBitmapJpeg(Stripes(10, 10), dir.path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Only keep.jpg remains: the failed saves leave no other file in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.jpg")});
        // A good save replaces it whole.
        TKivoFrm::SaveBitmapJpeg(Stripes(64, 32), file);
        // The 64 by 32 picture replaces the 100 by 100 one.
        QCOMPARE(QImageReader(file).size(), QSize(64, 32));
    }

    void identitiesUsedUp()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        // Every own identity from 2000 to 2999 is now taken.
        for (int id = 2000; id <= 2999; ++id)
            MatList->push_back(Mat(id, mkUser, 3, 3, QStringLiteral("m")));
        const size_t count = MatList->size();
        UiScript::QueueAnswer(mrOk);
        w->AddCollageMat(Stripes(384, 384), 3, QStringLiteral("One more"), 3);
        QCOMPARE(UiScript::Messages().size(), 1);
        // The refusal comes before any picture is written, so no mat001.jpg appears.
        QCOMPARE(UiScript::Messages().first().Text, rsNoRoomForAnotherOwnMat);
        QCOMPARE(MatList->size(), count);
        QVERIFY(!QFile::exists(UserFolder + QStringLiteral("mats/mat001.jpg")));
    }

    // ---------------------------------------------------------------- collage mats

    void newCollageMat()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        const int32_t id = w->NextUserMatId();
        UiScript::QueueDialog([](QDialog *d) {
            auto *size = qobject_cast<TSizeDlg *>(d);
            if (!size)
                return 2;
            // Three columns.
            size->XHsb->setValue(3);
            // Whatever range the bar has, this value must give 2 rows, as the checks below
            // require.
            size->YHsb->setValue(size->YHsb->maximum() - 2 + size->YHsb->minimum());
            QTest::keyClicks(size->NameEdit, QStringLiteral("Shapes"));
            return 1;
        });
        UiScript::QueueDialog([](QDialog *d) {
            auto *maker = qobject_cast<TCollageMainFrm *>(d);
            if (!maker)
                return 2;
            maker->FillSquare(0x0000FF); // red, as a Windows colour
            return 1;
        });
        w->NewCollageMat1->trigger();
        // The size dialog comes first, then the collage maker.
        QCOMPARE(UiScript::Dialogs(), (QStringList{"TSizeDlg", "TCollageMainFrm"}));
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat);
        QCOMPARE(mat->Id, id);
        QCOMPARE(mat->Kind, mkUser);
        QCOMPARE(mat->Name, QStringLiteral("Shapes"));
        QCOMPARE(mat->Cols, 3);
        QCOMPARE(mat->Rows, 2);
        const QImage stored(UserFolder + QStringLiteral("mats/") + mat->Picture);
        // Squares of 512: 3 by 2 gives 1536 by 1024.
        QCOMPARE(stored.size(), QSize(3 * 512, 2 * 512));
        // (256, 256) is the centre of the filled first square; (768, 256) is the centre of the
        // second, which is still white.
        QVERIFY(Near(stored.pixel(256, 256), qRgb(255, 0, 0)));
        QVERIFY(Near(stored.pixel(768, 256), qRgb(255, 255, 255)));
        QCOMPARE(w->UserListbox->count(), 1);
        QVERIFY(w->btnExtraMats->isVisible());
        QCOMPARE(w->FileState, uint8_t(1));
    }

    void cancelledCollageChangesNothing()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        const QList<int32_t> ids = Ids();
        UiScript::QueueDialog([](QDialog *d) {
            auto *size = qobject_cast<TSizeDlg *>(d);
            // The size dialog is accepted with the name X, whatever else it holds.
            if (size)
                QTest::keyClicks(size->NameEdit, QStringLiteral("X"));
            return 1;
        });
        // The collage maker is abandoned, which must leave the mat list and FileState as they
        // were.
        UiScript::QueueDialog([](QDialog *) { return 2; });
        w->actNewCollageExecute();
        QCOMPARE(Ids(), ids);
        QCOMPARE(w->FileState, uint8_t(0));
    }

    // ---------------------------------------------------------------- editing

    void editOwnMatPicture()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        // Three by three squares of 512 cut from a 1536-pixel stripes picture.
        w->AddCollageMat(Stripes(3 * 512, 3 * 512), 3, QStringLiteral("Edit me"), 3);
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat && mat->Kind == mkUser);
        w->FileState = 2; // as if saved
        const QString path = UserFolder + QStringLiteral("mats/") + mat->Picture;
        UiScript::QueueDialog([](QDialog *d) {
            auto *maker = qobject_cast<TCollageMainFrm *>(d);
            if (!maker)
                return 2;
            maker->FillSquare(0xFF0000); // blue
            return 1;
        });
        w->EditMatPic1->trigger();
        QVERIFY(UiScript::Messages().isEmpty());
        const QImage stored(path);
        QCOMPARE(stored.size(), QSize(3 * 512, 3 * 512));
        QVERIFY(Near(stored.pixel(256, 256), qRgb(0, 0, 255)));
        // x = 1280 of 1536 falls in the last stripe, so the squares that were not filled keep
        // their picture.
        QVERIFY(Near(stored.pixel(1280, 256), qRgb(200, 0, 200)));
        // The thumbnail is remade from the edited picture.
        QVERIFY(Near(mat->Thumbnail.pixel(10, 10), qRgb(0, 0, 255)));
        // The picture file was rewritten; the work itself is unchanged.
        QCOMPARE(w->FileState, uint8_t(2));
        // Cancel changes nothing.
        UiScript::QueueDialog([](QDialog *d) {
            // Fills green but returns 2, so the maker's change must not reach the file.
            if (auto *maker = qobject_cast<TCollageMainFrm *>(d))
                maker->FillSquare(0x00FF00);
            return 2;
        });
        w->actEditMatExecute();
        QVERIFY(Near(QImage(path).pixel(256, 256), qRgb(0, 0, 255)));
    }

    void editRefusesOtherMats()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Nothing selected: nothing happens.
        w->actEditMatExecute();
        // DeleteUserMat with nothing selected also does nothing.
        w->DeleteUserMat();
        QVERIFY(UiScript::Messages().isEmpty());
        w->UserListbox->setCurrentRow(0); // "Space", a shipped extra mat
        // The click handler makes the row's mat current: Space is 1001.
        w->UserListboxClick();
        QCOMPARE(w->CurrentMatId, 1001);
        // One OK answer for each of the two refusal messages.
        UiScript::QueueAnswer(mrOk);
        w->actEditMatExecute();
        UiScript::QueueAnswer(mrOk);
        w->actDeleteMatExecute();
        QCOMPARE(UiScript::Messages().size(), 2);
        QCOMPARE(UiScript::Messages()[0].Text, QStringLiteral("You can only edit your own mats"));
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtInformation);
        QCOMPARE(UiScript::Messages()[1].Text, QStringLiteral("You can only delete your own mats"));
        // Neither the collage maker nor a confirmation question opened.
        QVERIFY(UiScript::Dialogs().isEmpty());
        QCOMPARE(w->UserListbox->count(), 1);
    }

    // A picture name from a work file that points out of the user's mat
    // folder is used as a bare name.
    void editStaysInTheMatFolder_data()
    {
        // written is the bare name the edit must land on inside the mat folder; it is empty when
        // no name remains and the edit must be refused.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("written");
        QTest::newRow("parent folder") << "../outside.jpg" << "outside.jpg";
        QTest::newRow("absolute path") << "/tmp/kivo-outside.jpg" << "kivo-outside.jpg";
        QTest::newRow("backslashes") << "..\\..\\outside2.jpg" << "outside2.jpg";
        QTest::newRow("no name at all") << ".." << "";
    }
    void editStaysInTheMatFolder()
    {
        QFETCH(QString, picture);
        QFETCH(QString, written);
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto setup = MakeWindow(folder);
        const QString mats = UserFolder + QStringLiteral("mats/");
        // Stray files from earlier runs are removed so that the checks at the end mean something.
        QFile::remove(QStringLiteral("/tmp/kivo-outside.jpg"));
        QFile::remove(UserFolder + QStringLiteral("outside.jpg"));
        if (!written.isEmpty())
            QVERIFY(Stripes(1024, 1024).save(mats + written, "JPEG"));
        const QString work = folder.Path() + QStringLiteral("odd.kv4");
        TMatList mats2;
        mats2.push_back(Mat(2000, mkUser, 2, 2, QStringLiteral("Odd")));
        mats2.back()->Picture = picture;
        // The picture name goes into the work file as given, with 2000 as the current mat.
        WriteWorkFileToFile(work, mats2, 2000, true, nullptr);
        // The setup window is destroyed before the window under test is made.
        setup.reset();
        auto w = MakeWindow(folder);
        w->OpenWorkFile(work);
        QCOMPARE(w->CurrentMatId, 2000);
        QCOMPARE(w->UserListbox->currentRow(), 0);
        if (written.isEmpty()) {
            UiScript::QueueAnswer(mrOk);
            // With no usable name there is one message, and the maker never opens.
            w->actEditMatExecute();
            QCOMPARE(UiScript::Messages().size(), 1);
            QVERIFY(UiScript::Dialogs().isEmpty());
        } else {
            UiScript::QueueDialog([](QDialog *d) {
                if (auto *maker = qobject_cast<TCollageMainFrm *>(d))
                    maker->FillSquare(0x0000FF);
                return 1;
            });
            w->actEditMatExecute();
            QVERIFY(UiScript::Messages().isEmpty());
            // (100, 100) lies in the first square, which FillSquare turned red.
            QVERIFY(Near(QImage(mats + written).pixel(100, 100), qRgb(255, 0, 0)));
        }
        // In every row, nothing was written outside the user's mat folder.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/kivo-outside.jpg")));
        QVERIFY(!QFile::exists(UserFolder + QStringLiteral("outside.jpg")));
        QVERIFY(!QFile::exists(UserFolder + QStringLiteral("outside2.jpg")));
    }

    // ---------------------------------------------------------------- deleting

    void deleteSelection_data()
    {
        // current is the name of the mat that is current after the deletion, and tabVisible is the
        // tab button's state then.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("tabVisible");
        QTest::newRow("the middle one: the next takes its place") << 3 << 1 << "C" << true;
        QTest::newRow("the last one: the new last") << 3 << 2 << "B" << true;
        QTest::newRow("the first one") << 3 << 0 << "B" << true;
        // Deleting the only own mat leaves the extra mat from NoListedExtraMats current and hides
        // the tab button.
        QTest::newRow("the only one: the last mat of the list") << 1 << 0 << "Town map" << false;
    }
    void deleteSelection()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(QString, current);
        QFETCH(bool, tabVisible);
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        const QStringList names{"A", "B", "C"};
        // Each mat is 2 by 2 squares of 128, cut from a 256-pixel picture.
        for (int i = 0; i < count; ++i)
            w->AddCollageMat(Stripes(2 * 128, 2 * 128), 2, names[i], 2);
        QCOMPARE(w->UserListbox->count(), count);
        // Marks the work as saved before the deletion.
        w->FileState = 2;
        w->UserListbox->setCurrentRow(row);
        // Makes the chosen row's mat current, the one the Delete action then acts on.
        w->UserListboxClick();
        TKVMat *doomed = w->CurrentMat();
        const QString picture = UserFolder + QStringLiteral("mats/") + doomed->Picture;
        const int32_t doomedId = doomed->Id;
        // Yes confirms the deletion.
        UiScript::QueueAnswer(mrYes);
        w->DeleteMat1->trigger();
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Text, QStringLiteral("Delete mat [") + names[row] + QLatin1Char(']'));
        // The question offers only Yes and No.
        QCOMPARE(UiScript::Messages().first().Buttons, TMsgDlgButtons(mbYesNo));
        QVERIFY(!Ids().contains(doomedId));
        QCOMPARE(w->UserListbox->count(), count - 1);
        QCOMPARE(w->CurrentMat()->Name, current);
        // With no own mat left, there is no list entry to check.
        if (count > 1)
            QCOMPARE(w->UserListbox->currentItem()->text(), current);
        QCOMPARE(w->btnExtraMats->isVisible(), tabVisible);
        // After a deletion from a saved work, FileState is 3, not the 1 seen after adding to a
        // fresh one.
        QCOMPARE(w->FileState, uint8_t(3));
        // The picture file stays on disk.
        QVERIFY(QFile::exists(picture));
    }

    // The Delete key in the list, as the platform delivers it, asks the
    // same question; No keeps the mat.
    void deleteKey()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->AddCollageMat(Stripes(256, 256), 2, QStringLiteral("Keep"), 2);
        w->AddCollageMat(Stripes(256, 256), 2, QStringLiteral("Drop"), 2);
        // The key must reach the list, so the list takes focus.
        w->UserListbox->setFocus();
        UiScript::QueueAnswer(mrNo);
        // Drop was added last and is current, so the question names it.
        QTest::keyClick(w->UserListbox, Qt::Key_Delete);
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Text, QStringLiteral("Delete mat [Drop]"));
        QCOMPARE(w->UserListbox->count(), 2);
        UiScript::QueueAnswer(mrYes);
        QTest::keyClick(w->UserListbox, Qt::Key_Delete);
        QCOMPARE(w->UserListbox->count(), 1);
        QCOMPARE(w->CurrentMat()->Name, QStringLiteral("Keep"));
        // The deleted mat's identity is free again, the kept one's is not.
        QCOMPARE(w->NextUserMatId(), w->CurrentMatId + 1);
        // The deleted mat's picture stays, and no new mat takes its file.
        QVERIFY(QFile::exists(UserFolder + QStringLiteral("mats/mat002.jpg")));
        // The identity is reused, but the picture name moves on to mat003.jpg, so Drop's file is
        // not overwritten.
        w->AddCollageMat(Stripes(256, 256), 2, QStringLiteral("New"), 2);
        QCOMPARE(w->CurrentMat()->Picture, QStringLiteral("mat003.jpg"));
    }

    // The entry asked about and deleted is the selected one, also when
    // another mat was made current meanwhile: no entry keeps a freed mat.
    void deleteSelectedWhileAnotherIsCurrent()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        w->AddCollageMat(Stripes(256, 256), 2, QStringLiteral("A"), 2);
        w->AddCollageMat(Stripes(256, 256), 2, QStringLiteral("B"), 2);
        w->UserListbox->setCurrentRow(0);
        w->UserListboxClick();
        const int32_t a = w->CurrentMatId;
        // Mat 12 becomes current while A stays selected in the list.
        w->SelectMat(12);
        QCOMPARE(w->UserListbox->selectedItems().size(), 1);
        UiScript::QueueAnswer(mrYes);
        // Acts on the selected A, not on the current mat 12.
        w->DeleteUserMat();
        QCOMPARE(UiScript::Messages().first().Text, QStringLiteral("Delete mat [A]"));
        QVERIFY(!Ids().contains(a));
        QCOMPARE(w->UserListbox->count(), 1);
        // B remains the list's only entry and becomes current.
        QCOMPARE(w->UserListMat(0)->Name, QStringLiteral("B"));
        QCOMPARE(w->CurrentMat()->Name, QStringLiteral("B"));
    }

    // A school's worth of mats in the common list: all listed at the start
    // in file order with none of their pictures made there; once the window
    // is on screen each mat gets the thumbnail made on the spot, the list
    // draws it, and a click selects the mat as before.
    void manyCommonMatsFillIn()
    {
        QTemporaryDir common;
        // The ini text points the program data folder at the temporary common folder, which holds
        // ExtraMats.kvm and its pictures.
        TProgramFolder folder(QStringLiteral("[programdata]\ndir=%1\n").arg(common.path()), true);
        NoListedExtraMats(folder);
        const int count = 300;
        QVERIFY(QDir().mkpath(common.path() + QStringLiteral("/mats")));
        // Each mat's colour comes from its index, so a drawn thumbnail can be traced back to its
        // mat.
        auto colour = [](int i) { return qRgb(i % 256, (i * 7) % 256, 200 - i % 100); };
        TMatList list;
        for (int i = 0; i < count; ++i) {
            auto m = Mat(1000 + i, mkCommon, 4, 3, QStringLiteral("Class %1").arg(i));
            // Widths run from 160 to 199, so the thumbnails differ in width.
            QImage picture(160 + i % 40, 120, QImage::Format_RGB32);
            picture.fill(colour(i));
            QVERIFY(picture.save(common.path() + QStringLiteral("/mats/") + m->Picture));
            list.push_back(std::move(m));
        }
        WriteMatListFile(common.path() + QStringLiteral("/ExtraMats.kvm"), list);
        auto w = MakeWindow(folder);
        QCOMPARE(w->UserListbox->count(), count);
        // While the window is hidden, every thumbnail is still queued and none has been made.
        QCOMPARE(w->MatThumbnails->Waiting(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(w->UserListbox->item(i)->text(), QStringLiteral("Class %1").arg(i));
            QCOMPARE(w->UserListMat(i)->Id, 1000 + i);
            QVERIFY(w->UserListMat(i)->Thumbnail.isNull());
        }
        QVERIFY(w->btnExtraMats->isVisible());
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Allows up to two minutes for 300 thumbnails on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(w->MatThumbnails->Waiting(), 0, 120000);
        for (int i = 0; i < count; ++i) {
            const TKVMat *m = w->UserListMat(i);
            // A bare TKVMat with the same Kind and Picture makes its thumbnail at once; the queued
            // thumbnail must equal it pixel for pixel.
            TKVMat spot;
            spot.Kind = m->Kind;
            spot.Picture = m->Picture;
            spot.MakeThumbnail(96);
            QCOMPARE(m->Thumbnail, spot.Thumbnail);
            QCOMPARE(m->Thumbnail.height(), 96);
        }
        // The tab button brings up index tab 3.
        w->btnExtraMats->trigger();
        QCOMPARE(w->IndexTab, 3);
        QListWidgetItem *item = w->UserListbox->item(200);
        // Row 200 is far below the first screen, so it is scrolled into view before the grab.
        w->UserListbox->scrollToItem(item);
        QApplication::processEvents();
        const QImage shown = w->UserListbox->viewport()->grab().toImage();
        const QRect r = w->UserListbox->visualItemRect(item);
        QCOMPARE(r.height(), 130);
        // Each picture is a single colour, so a tolerance of 8 is enough.
        QVERIFY(Near(shown.pixel(r.left() + 2 + 40, r.top() + 2 + 40), colour(200), 8));
        QTest::mouseClick(w->UserListbox->viewport(), Qt::LeftButton, {}, r.center());
        // Row 200 holds mat 1000 + 200.
        QCOMPARE(w->CurrentMatId, 1200);
        QCOMPARE(w->UserListbox->currentRow(), 200);
    }

    // Clicking an entry makes its mat current; the pointer is a hand over
    // the entries.
    void listClickAndCursor()
    {
        TProgramFolder folder;
        NoListedExtraMats(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->AddCollageMat(Stripes(256, 256), 2, QStringLiteral("One"), 2);
        w->AddCollageMat(Stripes(256, 256), 2, QStringLiteral("Two"), 2);
        // The mat added last is current.
        QCOMPARE(w->CurrentMat()->Name, QStringLiteral("Two"));
        QWidget *vp = w->UserListbox->viewport();
        const QRect first = w->UserListbox->visualItemRect(w->UserListbox->item(0));
        QTest::mouseClick(vp, Qt::LeftButton, {}, first.center());
        QCOMPARE(w->CurrentMat()->Name, QStringLiteral("One"));
        // A move without a button moves the X server's pointer: the list
        // hears of it when the server's motion event comes in.
        QTest::mouseMove(vp, first.center());
        // LoadedMachineWaitMs bounds the wait for the server's motion event.
        QTRY_COMPARE_WITH_TIMEOUT(vp->cursor().shape(), Qt::PointingHandCursor, kt::LoadedMachineWaitMs);
        // y = 2 × 130 + 40 lies below the two 130-pixel entries, over empty list space.
        QTest::mouseMove(vp, QPoint(5, 2 * 130 + 40));
        QTRY_COMPARE_WITH_TIMEOUT(vp->cursor().shape(), Qt::ArrowCursor, kt::LoadedMachineWaitMs);
        // Index pictures off: plain names, 20 pixels high.
        w->ShowIndexPics->trigger();
        QCOMPARE(w->UserListbox->visualItemRect(w->UserListbox->item(1)).height(), 20);
        w->ShowIndexPics->trigger();
        QCOMPARE(w->UserListbox->visualItemRect(w->UserListbox->item(1)).height(), 130);
    }

private:
    // The temporary home for the whole run, removed when the test object goes.
    QTemporaryDir m_home;
};

// QTEST_MAIN makes the application and runs every private slot in order; the moc include builds
// the meta-object for the Q_OBJECT class declared here.
QTEST_MAIN(TestUserMats)
#include "tst_gl_usermats.moc"
