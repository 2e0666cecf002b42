// The mats of the editor's board: identities, start squares, the stored and
// built-in views, the tiles of the picture, the list commands, the new-mat
// dialogs, the grid settings, and placing objects with the mouse in the
// shown window.

#include "EditorTestFolder.h"

#include "KV_Library.h"
#include "kv_StrConstants.h"
#include "scene/kivo_scene.h"
#include "scene/kivo_viewer.h"
#include "system/kivo_settings.h"
#include "uCollageMain.h"
#include "uEditHome.h"
#include "uKVEditMain.h"
#include "uMatListFile.h"
#include "uNewImage.h"
#include "uNewMat.h"
#include "uNewVornellMat.h"
#include "uRenameMat.h"
#include "ui/kivo_colorpalette.h"
#include "ui/kivo_ui.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

using namespace et;
using namespace kscene;

Q_DECLARE_METATYPE(TVector)

namespace {

const QString kKey = SettingsGroup(rsSoftwareVornellKivo4EnglishEditor);

QVector3D V(const TVector &v)
{
    return QVector3D(v.X, v.Y, v.Z);
}

bool Near(const QVector3D &a, const QVector3D &b, float eps = 1e-3f)
{
    return (a - b).length() < eps;
}

bool NearV(const TVector &a, const TVector &b, float eps = 1e-3f)
{
    return std::fabs(a.X - b.X) < eps && std::fabs(a.Y - b.Y) < eps && std::fabs(a.Z - b.Z) < eps &&
           std::fabs(a.W - b.W) < eps;
}

QString Str(const TVector &v)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(v.X).arg(v.Y).arg(v.Z).arg(v.W);
}

QImage Picture(int w, int h, const QColor &colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A picture of four coloured quarters, so that the board shows which part
// of it is where.
QImage Quarters(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, y < h / 2 ? (x < w / 2 ? Qt::red : Qt::blue) : (x < w / 2 ? Qt::yellow : Qt::darkGreen));
    return img;
}

// A program folder with the build's robot and landmarks, and the user's own
// mats in the common folder (mode 0 unless told).
struct TMatsFolder : TEditorFolder {
    explicit TMatsFolder(const QString &showMenu = QString()) : TEditorFolder(showMenu)
    {
        for (const char *sub : {"3ds", "kvtexture", "landmarks", "Texture", "bitmaps"}) {
            const QString from = QStringLiteral(KIVO_PROGRAM_DIR "/") + QLatin1String(sub);
            if (QFileInfo(from).isDir())
                QFile::link(from, Path() + QLatin1String(sub));
        }
        QDir().mkpath(CommonPath() + QStringLiteral("mats"));
    }
    QString CommonMats() const { return CommonPath() + QStringLiteral("mats/"); }
    // Own mats of kind 1, their pictures (colour per mat) in the common folder.
    void OwnMats(std::initializer_list<std::pair<int32_t, const char *>> mats, int cols = 5, int rows = 5) const
    {
        TMatList list;
        int i = 0;
        for (const auto &[id, name] : mats) {
            auto m = Mat(id, cols, rows, QString::fromUtf8(name));
            m->Kind = mkCommon;
            m->HomePos = TVector();
            list.push_back(std::move(m));
            Picture(cols * 40, rows * 40, QColor::fromHsv((i++ * 70) % 360, 255, 230))
                .save(CommonMats() + QStringLiteral("mat%1.png").arg(id));
        }
        WriteMatListFile(CommonList(), list);
    }
};

void NoStartPrompt()
{
    auto s = OpenUserSettings();
    s->setValue(kKey + QStringLiteral("/showinfo"), 1);
    s->sync();
}

std::unique_ptr<TKVEditFrm> MakeWindow(const TEditorFolder &folder)
{
    auto w = std::make_unique<TKVEditFrm>(folder.Path());
    w->resize(1200, 900);
    return w;
}

bool ShowAndDraw(TKVEditFrm &w)
{
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    return QTest::qWaitFor([&] { return w.MouseMode == 0; });
}

bool Drawn(TKVEditFrm &w)
{
    w.GLViewer->update();
    return QTest::qWaitFor([&] { return w.MouseMode == 0; });
}

// A steep view straight over the board's middle.
void FixCamera(TKVEditFrm &w, const QVector3D &camera = QVector3D(0, 50, 50))
{
    w.GLCamera->SetPosition(camera);
    w.SceneBase->SetPosition(0, 0, 0);
    w.GLViewer->update();
}

QPoint ScreenOf(TKVEditFrm &w, const QVector3D &board)
{
    const QVector3D s = w.GLViewer->WorldToScreen(w.SceneBase->AbsoluteMatrix().map(board));
    return QPoint(int(std::floor(s.x())), int(std::floor(float(w.GLViewer->height()) - s.y())));
}

int LibraryId(const TKVEditFrm &w, int32_t flat)
{
    for (const auto &e : *w.ObjectLibrary)
        if (e->Flat == flat)
            return e->Id;
    return -1;
}

// Selects the library entry of that identity in its category's list.
bool SelectLibraryEntry(TKVEditFrm &w, int32_t id)
{
    for (int c = 0; c < w.LibCombo->count(); ++c) {
        w.LibCombo->setCurrentIndex(c);
        w.LibComboClick();
        for (int i = 0; i < w.LibListbox->count(); ++i) {
            const TKVLibObject *e = w.LibItemEntry(i);
            if (e && e->Id == id) {
                w.LibListbox->setCurrentRow(i);
                return true;
            }
        }
    }
    return false;
}

// Drops the selected library entry onto the 3D view at the board point, as
// the platform delivers the drop of a drag from the list.
void DropAt(TKVEditFrm &w, const QVector3D &board)
{
    std::unique_ptr<QMimeData> data(w.NewLibraryDragData());
    const QPoint at = ScreenOf(w, board);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.GLViewer, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.GLViewer, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.GLViewer, &drop);
}

Node *Place(TKVEditFrm &w, int32_t id, int32_t flat, const TVector &at)
{
    TKVMat *mat = w.SelectedMat();
    TKVSceneObject *placed = mat->AddSceneObject(id, flat, at);
    w.BuildSceneObjects(mat);
    for (int i = 0; i < w.ExtraDC->Count(); ++i)
        if (w.ExtraDC->Child(i)->TagObject == placed)
            return w.ExtraDC->Child(i);
    return nullptr;
}

QVector3D GripOf(const Node *object)
{
    const QVector3D p = object->Position();
    if (object->TagFloat > 0)
        return p + QVector3D(0, 0.05f, 0);
    return p + QVector3D(0, 1.0f, 0.1f);
}

TKVSceneObject *Placed(const Node *object)
{
    return static_cast<TKVSceneObject *>(object->TagObject);
}

// Presses on the object, moves the pointer so that the object follows by
// delta over the board, and releases there.
void Drag(TKVEditFrm &w, const Node *object, const QVector3D &delta)
{
    const QPoint at = ScreenOf(w, GripOf(object));
    QTest::mousePress(w.GLViewer, Qt::LeftButton, {}, at);
    const QVector3D grip(w.DragPoint.X, object->Position().y(), w.DragPoint.Z);
    const QPoint to = ScreenOf(w, grip + delta);
    QTest::mouseMove(w.GLViewer, to);
    QTest::mouseRelease(w.GLViewer, Qt::LeftButton, {}, to);
}

// The colour the viewer shows at a board point (beside the robot's start).
QColor BoardColour(TKVEditFrm &w, const QVector3D &board = QVector3D(7, 0, 7))
{
    const QImage shot = w.GLViewer->grabFramebuffer();
    return shot.pixelColor(ScreenOf(w, board));
}

// Keeps a picture of a window for a look at it when KIVO_SHOT_DIR names a folder.
void Shot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("KIVO_SHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool Reddish(const QColor &c)
{
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}

} // namespace

class TestEditorMats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UiScript::Enable(); }
    void init()
    {
        UiScript::Reset();
        OpenUserSettings()->clear();
        NoStartPrompt();
        QLocale::setDefault(QLocale::c());
    }
    void cleanup()
    {
        QCOMPARE(UiScript::Pending(), 0);
        QLocale::setDefault(QLocale::c());
    }

    // ---------------------------------------------------------------- pure routines

    void nextMatId_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("expected");
        QTest::newRow("above the largest") << QList<int>{1000, 1003, 2005} << 1000 << 2006;
        QTest::newRow("none at the base") << QList<int>{12, 13, 30} << 1000 << 1000;
        QTest::newRow("empty list") << QList<int>{} << 1000 << 1000;
        QTest::newRow("photo mat") << QList<int>{12, 1001, 2500} << 3000 << 3000;
        QTest::newRow("map after photos") << QList<int>{4028, 3001} << 4000 << 4029;
        QTest::newRow("order does not matter") << QList<int>{1005, 1000} << 1000 << 1006;
        QTest::newRow("maker's basic") << QList<int>{0, 1, 7} << 0 << 8;
    }
    void nextMatId()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, base);
        QFETCH(int, expected);
        TMatList mats;
        for (int id : ids)
            mats.push_back(Mat(id, 5, 5, QStringLiteral("m")));
        QCOMPARE(TKVEditFrm::NextMatID(mats, base), expected);
    }

    void newMatStart_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("screen");
        QTest::addColumn<TVector>("home");
        QTest::addColumn<TVector>("plan");
        QTest::addColumn<TVector>("perspective");
        const TVector centre; // as created
        QTest::newRow("4 x 4") << 4 << 4 << 864 << TVector(-3.5f, 0, 3.5f, 1) << TVector(0, 70, 2.4f, 1)
                               << TVector(0, 60, 66.8f, 1);
        QTest::newRow("5 x 5") << 5 << 5 << 864 << centre << TVector(0, 87.5f, 3, 1) << TVector(0, 75, 83.5f, 1);
        QTest::newRow("4 x 5") << 4 << 5 << 864 << TVector(-3.5f, 0, 0, 1) << TVector(0, 87.5f, 3, 1)
                               << TVector(0, 75, 83.5f, 1);
        QTest::newRow("5 x 4 on 1920 x 1080") << 5 << 4 << 1080 << TVector(0, 0, 3.5f, 1) << TVector(0, 70, 2.4f, 1)
                                              << TVector(0, 60, 66.8f, 1);
    }
    void newMatStart()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, screen);
        QFETCH(TVector, home);
        QFETCH(TVector, plan);
        QFETCH(TVector, perspective);
        TKVMat mat;
        mat.Cols = cols;
        mat.Rows = rows;
        const TKVMat fresh;
        TBoardFrm::SetNewMatStart(mat, screen);
        QVERIFY2(NearV(mat.HomePos, home), qPrintable(Str(mat.HomePos)));
        QCOMPARE(mat.Heading, 90);
        QVERIFY2(NearV(mat.PlanView.CameraPosition, plan), qPrintable(Str(mat.PlanView.CameraPosition)));
        QVERIFY2(NearV(mat.PerspectiveView.CameraPosition, perspective),
                 qPrintable(Str(mat.PerspectiveView.CameraPosition)));
        QCOMPARE(mat.PlanView.SceneBasePosition, fresh.PlanView.SceneBasePosition);
        QCOMPARE(mat.PerspectiveView.SceneBasePosition, fresh.PerspectiveView.SceneBasePosition);
    }

    void builtInViews_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("index");
        QTest::addColumn<TVector>("perspCamera");
        QTest::addColumn<TVector>("perspBase");
        QTest::addColumn<TVector>("planCamera");
        QTest::addColumn<TVector>("planBase");
        QTest::newRow("4 x 4") << 4 << 4 << 0 << TVector(0, 36.65f, 18.42f, 1) << TVector(0, 0, -1.74f, 1)
                               << TVector(0, 49.2f, 1.23f, 1) << TVector(0, 0, -0.1f, 1);
        QTest::newRow("5 x 4") << 5 << 4 << 1 << TVector(0, 41.14f, 18.05f, 1) << TVector(0, 0.8f, -1.5f, 1)
                               << TVector(0, 49.2f, 1.23f, 1) << TVector(0, 0, -0.16f, 1);
        QTest::newRow("5 x 5") << 5 << 5 << 2 << TVector(0, 45.61f, 23.93f, 1) << TVector(0, 0.8f, -2.05f, 1)
                               << TVector(0, 61.78f, 1.54f, 1) << TVector(0, 0, -0.24f, 1);
        QTest::newRow("4 x 5 has none") << 4 << 5 << -1 << TVector() << TVector() << TVector() << TVector();
        QTest::newRow("6 x 6 has none") << 6 << 6 << -1 << TVector() << TVector() << TVector() << TVector();
    }
    void builtInViews()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, index);
        QFETCH(TVector, perspCamera);
        QFETCH(TVector, perspBase);
        QFETCH(TVector, planCamera);
        QFETCH(TVector, planBase);
        QCOMPARE(TKVEditFrm::DefaultViewIndex(cols, rows), index);
        TKVMat mat;
        mat.Cols = cols;
        mat.Rows = rows;
        const TKVMat fresh;
        const TRectI rect{0, 0, 800, 600};
        TKVEditFrm::ApplyDefaultViewsTo(mat, rect);
        QCOMPARE(mat.ViewRect, rect);
        if (index < 0) {
            // Kept as created.
            QCOMPARE(mat.PerspectiveView, fresh.PerspectiveView);
            QCOMPARE(mat.PlanView, fresh.PlanView);
            return;
        }
        QCOMPARE(TKVEditFrm::DefaultView(0, index).CameraPosition, perspCamera);
        QCOMPARE(mat.PerspectiveView.CameraPosition, perspCamera);
        QCOMPARE(mat.PerspectiveView.SceneBasePosition, perspBase);
        QCOMPARE(mat.PlanView.CameraPosition, planCamera);
        QCOMPARE(mat.PlanView.SceneBasePosition, planBase);
    }

    void builtInViewOutOfRange()
    {
        for (int index : {-1, 3, 99})
            for (int kind : {0, 1})
                QCOMPARE(TKVEditFrm::DefaultView(kind, index), TKVEditFrm::DefaultView(kind, 2));
    }

    void tileRects_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("side"); // 0: no tiles
        QTest::newRow("fits") << QSize(500, 400) << 5 << 4 << 100;
        QTest::newRow("taller than its grid") << QSize(500, 900) << 5 << 4 << 100;
        QTest::newRow("too flat") << QSize(500, 100) << 5 << 5 << 20;
        QTest::newRow("narrow") << QSize(40, 500) << 4 << 4 << 10;
        QTest::newRow("smaller than the grid") << QSize(3, 3) << 5 << 5 << 0;
        QTest::newRow("no picture") << QSize(0, 0) << 5 << 5 << 0;
        QTest::newRow("no grid") << QSize(100, 100) << 0 << 5 << 0;
    }
    void tileRects()
    {
        QFETCH(QSize, picture);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, side);
        const std::vector<QRect> rects = TBoardFrm::SquareTileRects(picture, cols, rows);
        if (side == 0) {
            QVERIFY(rects.empty());
            return;
        }
        QCOMPARE(int(rects.size()), cols * rows);
        const QRect image(QPoint(0, 0), picture);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QRect &q = rects[size_t(r * cols + c)];
                QCOMPARE(q, QRect(c * side, r * side, side, side));
                QVERIFY(image.contains(q));
            }
    }

    void tileMaterial_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("material");
        // A 5 x 4 board: tile row 3 is the far row, the picture's top.
        QTest::newRow("far left") << 0 << 3 << 1;
        QTest::newRow("far right") << 4 << 3 << 5;
        QTest::newRow("second row") << 1 << 2 << 7;
        QTest::newRow("near left") << 0 << 0 << 16;
        QTest::newRow("near right") << 4 << 0 << 20;
    }
    void tileMaterial()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, material);
        QCOMPARE(TBoardFrm::TileMaterial(x, y, 5, 4), material);
    }

    void viewSettingsText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("base");
        QTest::newRow("point") << QStringLiteral("C") << QStringLiteral("0.00, 45.61, 23.93")
                               << QStringLiteral("0.00, 0.80, -2.05");
        QTest::newRow("comma") << QStringLiteral("de_DE") << QStringLiteral("0,00, 45,61, 23,93")
                               << QStringLiteral("0,00, 0,80, -2,05");
    }
    void viewSettingsText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, camera);
        QFETCH(QString, base);
        QLocale::setDefault(QLocale(locale));
        const TStoredView v = TKVEditFrm::DefaultView(0, 2);
        const QString text = TKVEditFrm::ViewSettingsText(5, 5, v.CameraPosition, v.SceneBasePosition);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Size 5 x 5"));
        QCOMPARE(lines[1], QStringLiteral("glCamera.Position.AsVector:=PointMake(%1);").arg(camera));
        QCOMPARE(lines[2], QStringLiteral("Scenebase.position.AsVector:=PointMake(%1);").arg(base));
    }

    // ---------------------------------------------------------------- the window: the list

    void listOperationsAtTheEnds()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}, {1001, "B"}, {1002, "C"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        QCOMPARE(Names(*MatList), (QStringList{"A", "B", "C"}));
        w->SelectMatRow(0);
        QVERIFY(!w->matMoveUpBtn->isEnabled());
        w->matMoveUpBtnClick(w->matMoveUpBtn);
        w->SelectMatRow(2);
        QVERIFY(!w->matMoveDnBtn->isEnabled());
        w->matMoveUpBtnClick(w->matMoveDnBtn);
        QCOMPARE(Names(*MatList), (QStringList{"A", "B", "C"}));
        QVERIFY(!w->Modified);
        // The last one up: list and rows move together.
        w->matMoveUpBtn->trigger();
        QCOMPARE(Names(*MatList), (QStringList{"A", "C", "B"}));
        QCOMPARE(w->TopicListbox->item(1)->text(), QStringLiteral("C"));
        QCOMPARE(w->TopicListbox->currentRow(), 1);
        QCOMPARE(w->SelectedMat()->Name, QStringLiteral("C"));
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    void deleteTheOnlyMat()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Only"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        QVERIFY(mat);
        mat->GridColour = TVector(0, 0, 1, 1);
        mat->HomePos = TVector(7, 0, 7, 1);
        Place(*w, LibraryId(*w, 0), 0, TVector(7, 0, -7, 1));
        w->ShowMat(mat);
        QVERIFY(w->MatLib->Count() > 1);
        QCOMPARE(w->ExtraDC->Count(), 1);
        UiScript::QueueAnswer(mrYes);
        w->DeleteMatBtn->trigger();
        QCOMPARE(UiScript::Messages().last().Text, rsDeleteMat);
        QVERIFY(MatList->empty());
        QCOMPARE(w->TopicListbox->count(), 0);
        QVERIFY(!w->SelectedMat());
        QCOMPARE(w->MatLib->Count(), 1);
        QCOMPARE(w->ExtraDC->Count(), 0);
        QCOMPARE(w->MarkerDC->Count(), 0);
        QVERIFY(w->Grid->Visible());
        QCOMPARE(w->Grid->LineColor, QVector4D(1, 1, 1, 1));
        QCOMPARE(w->KivoDC->Position(), QVector3D(0, 0, 0));
        QVERIFY(w->Modified);
        // Mat commands do nothing without a mat.
        w->RenameBtnClick();
        w->MatIDClick();
        w->btnChangeImageFileClick();
        w->TopicGridVisibleClick(w->TopicGridVisible);
        QVERIFY(UiScript::Dialogs().isEmpty());
        // Without a mat the board's limits are one square each way.
        float hx = 0, hz = 0;
        w->BoardHalfExtent(hx, hz);
        QCOMPARE(hx, 7.0f);
        QCOMPARE(hz, 7.0f);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    void identityAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("id"); // 12: unchanged
        QTest::newRow("number") << QStringLiteral("77") << int(mrOk) << 77;
        QTest::newRow("blanks around") << QStringLiteral(" 1234 ") << int(mrOk) << 1234;
        QTest::newRow("not a number") << QStringLiteral("12a") << int(mrOk) << 12;
        QTest::newRow("empty") << QString() << int(mrOk) << 12;
        QTest::newRow("cancel") << QStringLiteral("55") << int(mrCancel) << 12;
    }
    void identityAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        QFETCH(int, id);
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        QVERIFY(mat);
        QCOMPARE(mat->Id, 12);
        QString prompt, caption, start;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *box = qobject_cast<TInputBox *>(d);
            caption = d->windowTitle();
            Shot(d, QStringLiteral("InputBox"));
            prompt = box->Prompt->text();
            start = box->Edit->text();
            QTest::keyClicks(box->Edit, answer);
            QTest::mouseClick(result == mrOk ? box->OKBtn : box->CancelBtn, Qt::LeftButton);
            return -1;
        });
        w->MatID->trigger();
        QCOMPARE(caption, QStringLiteral("ID"));
        QCOMPARE(prompt, QStringLiteral("12"));
        QVERIFY(start.isEmpty());
        QCOMPARE(mat->Id, id);
        QCOMPARE(w->Modified, id != 12);
        UiScript::QueueAnswer(id != 12 ? mrNo : mrYes);
        w->close();
    }

    void rename()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Pond"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNameEdit *>(d);
            [&] {
                QCOMPARE(d->windowTitle(), QStringLiteral("Re-name the selected mat"));
                QCOMPARE(dlg->Edit1->text(), QStringLiteral("Pond"));
                QVERIFY(dlg->OKBtn->isEnabled());
                dlg->Edit1->clear();
                QVERIFY(!dlg->OKBtn->isEnabled());
                QTest::keyClicks(dlg->Edit1, QStringLiteral("Lake"));
                Shot(d, QStringLiteral("NameEdit"));
            }();
            QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            return -1;
        });
        w->RenameBtn->trigger();
        QCOMPARE(MatList->front()->Name, QStringLiteral("Pond"));
        QVERIFY(!w->Modified);
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNameEdit *>(d);
            dlg->Edit1->setText(QStringLiteral("Lake"));
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return -1;
        });
        w->RenameBtn->trigger();
        QCOMPARE(MatList->front()->Name, QStringLiteral("Lake"));
        QCOMPARE(w->TopicListbox->item(0)->text(), QStringLiteral("Lake"));
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // ---------------------------------------------------------------- pictures

    // A mat whose picture is missing or unreadable shows a plain board, not
    // the squares of the mat shown before; a picture of the wrong shape is
    // cut inside it.
    void missingPictureShowsPlainBoard()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Red"}, {1001, "Missing"}, {1002, "Broken"}, {1003, "Flat"}});
        Picture(200, 200, Qt::red).save(folder.CommonMats() + QStringLiteral("mat1000.png"));
        QFile::remove(folder.CommonMats() + QStringLiteral("mat1001.png"));
        WriteBytes(folder.CommonMats() + QStringLiteral("mat1002.png"), QByteArray("not a picture"));
        Picture(200, 20, Qt::red).save(folder.CommonMats() + QStringLiteral("mat1003.png"));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, QVector3D(0, 80, 1));
        QVERIFY(Drawn(*w));
        w->SelectMatRow(0);
        FixCamera(*w, QVector3D(0, 80, 1));
        QCOMPARE(w->MatLib->Count(), 26);
        QVERIFY(Drawn(*w));
        if (!qEnvironmentVariable("KIVO_SHOT_DIR").isEmpty())
            w->GLViewer->grabFramebuffer().save(qEnvironmentVariable("KIVO_SHOT_DIR") + QStringLiteral("/red.png"));
        QTRY_VERIFY(Reddish(BoardColour(*w)));
        for (int row : {1, 2}) {
            w->SelectMatRow(row);
            FixCamera(*w, QVector3D(0, 80, 1));
            QCOMPARE(w->MatLib->Count(), 1);
            QVERIFY(Drawn(*w));
            const QColor c = BoardColour(*w);
            QVERIFY2(!Reddish(c), qPrintable(c.name()));
            QCOMPARE(w->ExtraDC->Count(), 0);
        }
        // 200 x 20 on 5 x 5: squares of 4 pixels, all of them red.
        w->SelectMatRow(3);
        QCOMPARE(w->MatLib->Count(), 26);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Change image file keeps a bare name: the mat's picture stays in its
    // own folder whatever is typed.
    void changeImageFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: unchanged
        QTest::newRow("bare") << QStringLiteral("other.png") << QStringLiteral("other.png");
        QTest::newRow("path") << QStringLiteral("../../etc/other.png") << QStringLiteral("other.png");
        QTest::newRow("windows path") << QStringLiteral("C:\\pics\\other.png") << QStringLiteral("other.png");
        QTest::newRow("dots") << QStringLiteral("..") << QString();
    }
    void changeImageFile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        Picture(200, 200, Qt::green).save(folder.CommonMats() + QStringLiteral("other.png"));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        QString start;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNewImageFrm *>(d);
            start = dlg->Edit1->text();
            dlg->Edit1->clear();
            const bool offEmpty = dlg->OKBtn->isEnabled();
            QTest::keyClicks(dlg->Edit1, typed);
            Shot(d, QStringLiteral("NewImageFrm"));
            if (offEmpty || !dlg->OKBtn->isEnabled())
                return int(mrCancel);
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return -1;
        });
        w->btnChangeImageFile->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TNewImageFrm")});
        QCOMPARE(start, QStringLiteral("mat1000.png"));
        TKVMat *mat = MatList->front().get();
        if (stored.isEmpty()) {
            QCOMPARE(mat->Picture, QStringLiteral("mat1000.png"));
            QVERIFY(!w->Modified);
        } else {
            QCOMPARE(mat->Picture, stored);
            QCOMPARE(QFileInfo(mat->PicturePath()).absolutePath(), QFileInfo(folder.CommonMats()).absolutePath());
            QCOMPARE(w->MatLib->Count(), 26);
            QVERIFY(w->Modified);
        }
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Edit mat picture: only the user's own mats; the new picture is
    // written over the mat's picture in the common mats folder, whatever
    // name the list holds, and the list file is not changed.
    void editMatPicture()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Mine"}, {1001, "Shipped"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        MatList->at(1)->Kind = mkBuiltIn;
        w->SelectMatRow(1);
        UiScript::QueueAnswer(mrOk);
        w->EditMatImage->trigger();
        QCOMPARE(UiScript::Messages().last().Text, rsYouCanOnlyEditYourOwnMats);
        QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtInformation);

        TKVMat *mat = MatList->at(0).get();
        mat->Picture = QStringLiteral("../../outside.jpg");
        // Stored as PNG under that name: the edit writes a JPEG over it.
        Picture(200, 200, Qt::blue).save(folder.CommonMats() + QStringLiteral("outside.jpg"), "PNG");
        w->SelectMatRow(0);
        UiScript::Reset();
        UiScript::QueueDialog([&](QDialog *d) {
            auto *maker = qobject_cast<TCollageMainFrm *>(d);
            [&] { QVERIFY(maker); }();
            return int(mrOk);
        });
        w->EditMatImage->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TCollageMainFrm")});
        QVERIFY(UiScript::Messages().isEmpty());
        QVERIFY(!QFileInfo::exists(folder.CommonPath() + QStringLiteral("../outside.jpg")));
        QVERIFY(!QFileInfo::exists(folder.CommonPath() + QStringLiteral("outside.jpg")));
        QImageReader reader(folder.CommonMats() + QStringLiteral("outside.jpg"));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QVERIFY(!reader.read().isNull());
        QVERIFY(!w->Modified);
        QCOMPARE(w->MatLib->Count(), 26);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // An edited picture that cannot be written completely (the file size
    // limit stops the write) is reported, and the earlier picture stays as
    // it was.
    void editPictureWriteFails()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Mine"}});
        const QString path = folder.CommonMats() + QStringLiteral("mat1000.png");
        // Noise: its JPEG is far larger than the limit below.
        QImage noise(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noise.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * x + y * 13) % 256, (x * y * 7) % 256));
        QVERIFY(noise.save(path));
        const QByteArray before = ReadBytes(path);
        QVERIFY(!before.isEmpty());
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        UiScript::QueueDialog([&](QDialog *) {
            rlimit small = old;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
            return int(mrOk);
        });
        UiScript::QueueAnswer(mrOk);
        w->EditMatImage->trigger();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("mat1000.png")));
        QCOMPARE(ReadBytes(path), before);
        QCOMPARE(QDir(folder.CommonMats()).entryList(QDir::Files), QStringList{QStringLiteral("mat1000.png")});
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // A picture that cannot be stored is reported and no mat is added.
    void failedPictureWrite()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The common mats folder cannot hold files: a file is in its way.
        QDir(folder.CommonMats()).removeRecursively();
        WriteBytes(folder.CommonPath() + QStringLiteral("mats"), QByteArray("in the way"));
        UiScript::QueueAnswer(mrOk);
        w->AddCollageMat(Picture(1000, 1000, Qt::red), 5, QStringLiteral("Collage"), 5);
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("staffmat001.jpg")));
        QCOMPARE(MatList->size(), size_t(1));
        QCOMPARE(w->TopicListbox->count(), 1);
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // A collage mat is a kind-1 mat with its picture in the common folder.
    void collageMat()
    {
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        UiScript::QueueAnswer(mrOk);
        w->AddCollageMat(Quarters(4 * 512, 4 * 512), 4, QStringLiteral("Collage"), 4);
        QVERIFY(UiScript::Messages().isEmpty());
        TKVMat *mat = MatList->back().get();
        QCOMPARE(mat->Name, QStringLiteral("Collage"));
        QCOMPARE(int(mat->Kind), int(mkCommon));
        QCOMPARE(mat->Id, 1000);
        QCOMPARE(mat->Picture, QStringLiteral("staffmat001.jpg"));
        QVERIFY(mat->GridVisible);
        QCOMPARE(mat->GridColour, TVector(0, 0, 0, 1));
        QVERIFY(NearV(mat->HomePos, TVector(-3.5f, 0, 3.5f, 1)));
        QCOMPARE(QImageReader(folder.CommonMats() + QStringLiteral("staffmat001.jpg")).format(), QByteArray("jpeg"));
        QCOMPARE(w->SelectedMat(), mat);
        QCOMPARE(w->MatLib->Count(), 17);
        QVERIFY(w->Modified);
        UiScript::Reset();
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // ---------------------------------------------------------------- new mats through their dialogs

    // The wizard in the shown window, through its own controls: a name, a
    // picture chosen in the file dialog, the grid, Apply.
    void newPictureMatThroughTheWizard()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Pond"}, {1003, "Farm"}, {2005, "Town"}});
        const QString source = folder.Path() + QStringLiteral("holiday.png");
        QVERIFY(Quarters(800, 800).save(source));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        bool refused = false;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *wizard = qobject_cast<TNewMatFrm *>(d);
            [&] {
                QVERIFY(wizard);
                QCOMPARE(d->windowTitle(), QStringLiteral("Create a new mat"));
                // A used name in other letter case is refused.
                QTest::keyClicks(wizard->NameEdit, QStringLiteral("POND"));
                UiScript::QueueAnswer(mrOk);
                QTest::mouseClick(wizard->FwdBtn, Qt::LeftButton);
                refused = wizard->Page() == 0;
                wizard->NameEdit->clear();
                QTest::keyClicks(wizard->NameEdit, QStringLiteral("Holiday"));
                QTest::mouseClick(wizard->FwdBtn, Qt::LeftButton);
                QCOMPARE(wizard->Page(), 1);
                UiScript::QueueDialog([&](QDialog *f) {
                    static_cast<QFileDialog *>(f)->selectFile(source);
                    return int(mrOk);
                });
                QTest::mouseClick(wizard->ChoosePicBtn, Qt::LeftButton);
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
        QCOMPARE(mat->Picture, QStringLiteral("staffmat001.jpg"));
        QImageReader reader(folder.CommonMats() + mat->Picture);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage stored = reader.read();
        QCOMPARE(stored.width(), stored.height());
        QVERIFY(stored.width() >= 4 * 128);
        QCOMPARE(w->TopicListbox->currentRow(), 3);
        QCOMPARE(w->SelectedMat(), mat);
        QCOMPARE(w->MatLib->Count(), 17);
        QVERIFY(w->Modified);
        QVERIFY(w->MatSound->property(TKVEditFrm::kWantedEnabled).toBool());

        // An object from the library onto the 3D view, moved and turned.
        FixCamera(*w);
        QVERIFY(Drawn(*w));
        const int id = LibraryId(*w, 0);
        QVERIFY(SelectLibraryEntry(*w, id));
        w->Modified = false;
        DropAt(*w, QVector3D(7, 0, -7));
        QCOMPARE(w->ExtraDC->Count(), 1);
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        Node *object = w->ExtraDC->Child(0);
        QVERIFY(Near(object->Position(), QVector3D(7, 0, -7)));
        QCOMPARE(w->HeldObject, object);
        QVERIFY(w->Modified);
        QVERIFY(Drawn(*w));
        Drag(*w, object, QVector3D(-14, 0, 3.6f));
        QVERIFY2(Near(object->Position(), QVector3D(-7, 0, -3.5f)), qPrintable(Str(FromScene(object->Position(), 1))));
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QWidget *rotate = w->MainToolbar->widgetForAction(w->RotateObjBtn);
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        const float s = std::sqrt(0.5f);
        QVERIFY(Near(V(Placed(object)->Direction), QVector3D(s, 0, s)));

        // Saved, and found again by a second window on the same file.
        QVERIFY(w->SaveBtnClick());
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
        w.reset();
        const TMatList back = ReadMatListFile(folder.CommonList(), QStringLiteral("bad"));
        QCOMPARE(back.size(), size_t(4));
        QCOMPARE(back.back()->Name, QStringLiteral("Holiday"));
        QCOMPARE(back.back()->SceneObjects.size(), size_t(1));
        auto again = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*again));
        QCOMPARE(again->TopicListbox->item(3)->text(), QStringLiteral("Holiday"));
        again->SelectMatRow(3);
        QCOMPARE(again->MatLib->Count(), 17);
        QCOMPARE(again->ExtraDC->Count(), 1);
        const Node *found = again->ExtraDC->Child(0);
        QCOMPARE(found->Tag, id);
        QVERIFY(Near(found->Position(), QVector3D(-7, 0, -3.5f)));
        QVERIFY(Near(found->Direction(), QVector3D(s, 0, s)));
        UiScript::QueueAnswer(mrYes);
        again->close();
    }

    void makersMat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("builtInViews");
        QTest::newRow("basic 5 x 5") << 0 << 5 << 5 << int(mkBuiltIn) << 31 << true;
        QTest::newRow("photo 4 x 4") << 1 << 4 << 4 << int(mkExtra) << 3000 << true;
        QTest::newRow("photo 6 x 6") << 1 << 6 << 6 << int(mkExtra) << 3000 << false;
        QTest::newRow("map 5 x 4") << 2 << 5 << 4 << int(mkExtra) << 4000 << true;
    }
    void makersMat()
    {
        QFETCH(int, type);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(bool, builtInViews);
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNewVornellMatFrm *>(d);
            [&] {
                QVERIFY(dlg);
                QCOMPARE(d->windowTitle(), QStringLiteral("NewVornellMatFrm"));
                QCOMPARE(dlg->MatType(), -1);
                QVERIFY(!dlg->OKBtn->isEnabled());
                QTest::keyClicks(dlg->MatEdit, QStringLiteral("New mat"));
                QTest::keyClicks(dlg->FileEdit, QStringLiteral("sub/newmat.jpg"));
                // Both fields filled, no type yet.
                QVERIFY(!dlg->OKBtn->isEnabled());
                auto *radio = dlg->findChild<QRadioButton *>(QStringLiteral("MatType%1").arg(type));
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
                QCOMPARE(dlg->MatType(), type);
                QVERIFY(dlg->OKBtn->isEnabled());
                dlg->XSqSE->setValue(cols);
                dlg->YSqSE->setValue(rows);
                Shot(d, QStringLiteral("NewVornellMatFrm"));
            }();
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return -1;
        });
        w->TopicNew->trigger();
        QCOMPARE(MatList->size(), size_t(4));
        const TKVMat *mat = MatList->back().get();
        const TKVMat fresh;
        QCOMPARE(int(mat->Kind), kind);
        QCOMPARE(mat->Id, id);
        QCOMPARE(mat->Name, QStringLiteral("New mat"));
        QCOMPARE(mat->Picture, QStringLiteral("newmat.jpg"));
        QCOMPARE(mat->Cols, cols);
        QCOMPARE(mat->Rows, rows);
        QCOMPARE(mat->HomePos, fresh.HomePos);
        QCOMPARE(mat->ViewRect, w->ViewerRect());
        if (builtInViews) {
            const int index = TKVEditFrm::DefaultViewIndex(cols, rows);
            QCOMPARE(mat->PerspectiveView, TKVEditFrm::DefaultView(0, index));
            QCOMPARE(mat->PlanView, TKVEditFrm::DefaultView(1, index));
        } else {
            QCOMPARE(mat->PerspectiveView, fresh.PerspectiveView);
            QCOMPARE(mat->PlanView, fresh.PlanView);
        }
        QCOMPARE(w->SelectedMat(), mat);
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // ---------------------------------------------------------------- views and the grid

    void views()
    {
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        QVERIFY(mat);
        mat->PlanView = TStoredView{TVector(0, 61.78f, 1.54f, 1), TVector(0, 0, -0.24f, 1)};
        // The plan view as stored.
        w->btnPlanview->trigger();
        QVERIFY(w->btnPlanview->isChecked());
        QCOMPARE(w->MouseMode, -1);
        QVERIFY(Near(w->GLCamera->Position(), QVector3D(0, 61.78f, 1.54f)));
        QVERIFY(Near(w->SceneBase->Position(), QVector3D(0, 0, -0.24f)));
        QVERIFY(Drawn(*w));
        // Ticked already: nothing.
        w->GLCamera->SetPosition(1, 2, 3);
        w->btnPlanview->trigger();
        QVERIFY(w->btnPlanview->isChecked());
        QCOMPARE(w->MouseMode, 0);
        QCOMPARE(w->GLCamera->Position(), QVector3D(1, 2, 3));
        QVERIFY(!w->Modified);
        // The current view stored as the perspective view.
        w->SceneBase->SetPosition(0.5f, 0, -1);
        w->Perspective1->trigger();
        QCOMPARE(mat->PerspectiveView, (TStoredView{TVector(1, 2, 3, 1), TVector(0.5f, 0, -1, 1)}));
        QCOMPARE(mat->ViewRect, (TRectI{0, 0, w->GLViewer->width(), w->GLViewer->height()}));
        QVERIFY(w->Modified);
        w->btn3d->trigger();
        QVERIFY(w->btn3d->isChecked());
        QCOMPARE(w->GLCamera->Position(), QVector3D(1, 2, 3));
        // The clipboard's three lines.
        w->btnCopyViewSettings->trigger();
        const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines, (QStringList{QStringLiteral("Size 5 x 5"),
                                     QStringLiteral("glCamera.Position.AsVector:=PointMake(1.00, 2.00, 3.00);"),
                                     QStringLiteral("Scenebase.position.AsVector:=PointMake(0.50, 0.00, -1.00);")}));
        // The built-in views for the current mat, then for all.
        w->btnApplyToCurrent->trigger();
        QCOMPARE(w->MouseMode, -1);
        QCOMPARE(mat->PerspectiveView, TKVEditFrm::DefaultView(0, 2));
        QCOMPARE(mat->PlanView, TKVEditFrm::DefaultView(1, 2));
        QCOMPARE(w->GLCamera->Position(), QVector3D(1, 2, 3)); // the scene is not moved
        for (const auto &m : *MatList)
            m->PlanView = TStoredView{};
        w->btnApplyToAll->trigger();
        for (const auto &m : *MatList)
            QCOMPARE(m->PlanView, TKVEditFrm::DefaultView(1, 2));
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Opening the grid drop-down changes nothing; Show grid, the axes and
    // the grid colour change the mat and mark the file.
    void gridSettings()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        mat->GridVisible = false;
        w->TopicGridVisible->setChecked(true);
        QVERIFY(w->TopicGrid->isEnabled());
        QWidget *button = w->MainToolbar->widgetForAction(w->TopicGrid);
        QTimer::singleShot(0, w.get(), [&] {
            QTRY_VERIFY(w->TopicGridMenu->isVisible());
            w->TopicGridMenu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!w->TopicGridMenu->isVisible());
        QVERIFY(!w->TopicGridVisible->isChecked());
        QVERIFY(!w->Modified);
        w->TopicGridVisible->trigger();
        QVERIFY(mat->GridVisible);
        QVERIFY(w->Grid->Visible());
        QVERIFY(w->TopicGridVisible->isChecked());
        QVERIFY(w->Modified);
        // The axes of the mat (no activity is current).
        w->Modified = false;
        const bool axes = w->ShowAxes->isChecked();
        w->ShowAxes->trigger();
        QCOMPARE(mat->ShowAxes, !axes);
        QCOMPARE(w->AxisLabels->Visible(), !axes);
        QVERIFY(w->Modified);
        // ... and of the current activity, when there is one.
        auto activity = std::make_unique<TActivity>();
        TActivity *a = mat->AddActivity(std::move(activity));
        mat->ActivityIndex = 0;
        a->ShowAxes = false;
        w->ShowAxes->setChecked(false);
        w->ShowAxes->trigger();
        QVERIFY(a->ShowAxes);
        QCOMPARE(mat->ShowAxes, !axes);
        mat->ActivityIndex = -1;
        // The grid colour.
        w->Modified = false;
        QVERIFY(w->SpTBXSubmenuItem4->isEnabled());
        QVERIFY(w->GridColours);
        w->GridColours->SetColor(0x0000FF); // red in the low byte
        QCOMPARE(mat->GridColour, TVector(1, 0, 0, 1));
        QCOMPARE(w->Grid->LineColor, QVector4D(1, 0, 0, 1));
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    void startSquare()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        QVERIFY(w->TopicHome->isEnabled());
        QString caption;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TEditHomeFrm *>(d);
            caption = d->windowTitle();
            const TRectI r = dlg->SquareArray()[0].Rect;
            dlg->PicMouseDown(Qt::LeftButton, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            QTest::mouseClick(dlg->ApplyBtn, Qt::LeftButton);
            return -1;
        });
        w->TopicHome->trigger();
        QCOMPARE(caption, rsClickOnThePictureToSetTheStartSquare);
        // The first square of the dialog's grid, a corner of the board.
        QCOMPARE(mat->HomePos.X, -14.0f);
        QCOMPARE(std::fabs(mat->HomePos.Z), 14.0f);
        QCOMPARE(w->KivoDC->Position(), QVector3D(mat->HomePos.X, 0, mat->HomePos.Z));
        QVERIFY(w->Modified);
        // Without its picture the dialog is not shown.
        QFile::remove(mat->PicturePath());
        w->Modified = false;
        w->TopicHome->trigger();
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // ---------------------------------------------------------------- placing objects with the mouse

    void dragClampsAndSnaps_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QVector3D>("delta");
        QTest::addColumn<QVector3D>("expected");
        QTest::addColumn<float>("eps");
        QTest::newRow("snapped 4.9 to 3.5") << true << QVector3D(4.9f, 0, 0) << QVector3D(3.5f, 0, 0) << 1e-4f;
        QTest::newRow("4.9 not snapped") << false << QVector3D(4.9f, 0, 0) << QVector3D(4.9f, 0, 0) << 0.15f;
        QTest::newRow("held to the board") << false << QVector3D(40, 0, 0) << QVector3D(21, 0, 0) << 1e-3f;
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
        mat->HomePos = TVector(-14, 0, -14, 1);
        w->PlaceRobot(mat->HomePos, 90);
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        w->SnapBtn->setChecked(snap);
        Node *object = Place(*w, LibraryId(*w, 0), 0, TVector(0, 0, 0, 1));
        QVERIFY(object);
        QVERIFY(Drawn(*w));
        Drag(*w, object, delta);
        QVERIFY2(Near(object->Position(), expected, eps), qPrintable(Str(FromScene(object->Position(), 1))));
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QCOMPARE(w->PickBox->Position(), object->Position());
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
        const QPoint far = ScreenOf(*w, QVector3D(-30, 0, 0));
        TVector raw, held;
        QVERIFY(w->UnclampedGroundPoint(float(far.x()), float(far.y()), raw));
        QVERIFY(w->GroundPoint(float(far.x()), float(far.y()), held));
        QVERIFY2(raw.X < -29 && raw.X > -31, qPrintable(Str(raw)));
        QCOMPARE(held.X, -21.0f);
        QVERIFY(std::fabs(raw.Z - held.Z) < 1e-4f);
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
        QTest::addColumn<int>("flat");
        QTest::addColumn<float>("robotX");
        QTest::addColumn<float>("expectedX");
        QTest::newRow("landmark, robot right") << 0 << 3.5f << -3.5f;
        QTest::newRow("landmark, robot left") << 0 << -7.0f << 0.0f;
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
        mat->AddActivity(std::make_unique<TActivity>());
        TActivity *second = mat->AddActivity(std::make_unique<TActivity>());
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        QVERIFY(SelectLibraryEntry(*w, LibraryId(*w, 0)));
        DropAt(*w, QVector3D(14, 0, 14));
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        mat->ActivityIndex = 1;
        w->BuildSceneObjects(mat);
        QCOMPARE(w->ExtraDC->Count(), 0);
        DropAt(*w, QVector3D(-7, 0, 7));
        QCOMPARE(second->SceneObjects.size(), size_t(1));
        QCOMPARE(mat->SceneObjects.size(), size_t(1));
        QCOMPARE(w->ExtraDC->Count(), 1);
        // Moved with the mouse: the activity's object follows.
        Node *object = w->ExtraDC->Child(0);
        QVERIFY(Drawn(*w));
        Drag(*w, object, QVector3D(0, 0, -7));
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
        Node *object = Place(*w, LibraryId(*w, 0), 0, TVector(7, 0, 7, 1));
        QVERIFY(Drawn(*w));
        const QPoint at = ScreenOf(*w, GripOf(object));
        QTest::mouseClick(w->GLViewer, Qt::LeftButton, {}, at);
        QCOMPARE(w->HeldObject, object);
        QVERIFY(w->FlipBtn->isEnabled());
        w->Modified = false;
        QWidget *flip = w->MainToolbar->widgetForAction(w->FlipBtn);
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
        QVERIFY(!w->PickBox->Visible());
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
        QCOMPARE(w->MouseMode, 1);
        QTest::mouseMove(w->GLViewer, c + QPoint(30, 0));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, c + QPoint(30, 0));
        QCOMPARE(w->MouseMode, 0);
        const QVector3D turned = w->GLCamera->Position();
        QVERIFY(!Near(turned, before, 0.5f));
        QVERIFY(std::fabs(turned.length() - before.length()) < 0.01f);
        QVERIFY(Drawn(*w));
        QTest::mousePress(w->GLViewer, Qt::RightButton, {}, c);
        QTest::mouseMove(w->GLViewer, c + QPoint(0, 40));
        QTest::mouseRelease(w->GLViewer, Qt::RightButton, {}, c + QPoint(0, 40));
        QVERIFY(!Near(w->SceneBase->Position(), QVector3D(0, 0, 0), 0.1f));
        const float d = w->GLCamera->DistanceToTarget();
        QWheelEvent wheel(QPointF(c), w->GLViewer->mapToGlobal(QPointF(c)), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w->GLViewer, &wheel);
        QVERIFY(std::fabs(w->GLCamera->DistanceToTarget() - d * 1.05f * 1.05f) < 0.01f);
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // The board in 3D and in plan view: the picture's quarters where they
    // belong, its top at the far edge.
    void boardPictures()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}}, 4, 4);
        QVERIFY(Quarters(640, 640).save(folder.CommonMats() + QStringLiteral("mat1000.png")));
        auto w = MakeWindow(folder);
        const QString shots = qEnvironmentVariable("KIVO_SHOT_DIR");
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
        w->ShowMat(mat);
        QVERIFY(Drawn(*w));
        for (QAction *view : {w->btnPlanview, w->btn3d}) {
            view->trigger();
            QVERIFY(Drawn(*w));
            const QImage shot = w->GLViewer->grabFramebuffer();
            if (!shots.isEmpty())
                shot.save(shots + QLatin1Char('/') + view->objectName() + QStringLiteral(".png"));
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
};

QTEST_MAIN(TestEditorMats)
#include "tst_gl_editormats.moc"
