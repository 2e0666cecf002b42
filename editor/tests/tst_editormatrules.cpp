// The editor's rules for new mats: identities, start squares and views of
// new mats, the built-in view table, the tiles a picture is cut into and
// the tile-to-material map, and the view settings' clipboard lines.

#include "editor/tests/EditorMatsWindow.h"

using namespace et;
using namespace emt;
using namespace kscene;

// Checks, one data row at a time, the static rules that the board and edit forms use for new mats.
// Each `_data` slot fills a table that Qt Test feeds row by row to the slot of the same name.
// `init` and `cleanup` wrap every row, so each case starts from `StartMatsCase` and ends with
// `EndMatsCase`. The built-in view table ties several tests together: `builtInViews`,
// `builtInViewOutOfRange` and `viewSettingsText` all read `DefaultView`, and the clipboard text is
// checked against table entry 2.
class TestEditorMatRules : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, not per row, unlike the two slots below.
    void initTestCase() { UiScript::Enable(); }
    void init() { StartMatsCase(); }
    void cleanup() { EndMatsCase(); }

    void nextMatId_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("expected");
        // The expected id is one past the largest id at or above the base, or the base itself when
        // there is none. For example, in {4028, 3001} with base 4000 only 4028 counts, giving
        // 4029, and in {12, 1001, 2500} with base 3000 nothing counts, giving 3000.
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
        // In these rows an even column count moves home x to -3.5 and an even row count moves home
        // z to 3.5, so 5 x 5 stays at the centre. Both cameras scale with rows alone: plan height
        // is 17.5 per row (4 x 17.5 = 70, 5 x 17.5 = 87.5) and perspective depth is 16.7 per row.
        QTest::newRow("4 x 4") << 4 << 4 << 864 << TVector(-3.5f, 0, 3.5f, 1) << TVector(0, 70, 2.4f, 1)
                               << TVector(0, 60, 66.8f, 1);
        QTest::newRow("5 x 5") << 5 << 5 << 864 << centre << TVector(0, 87.5f, 3, 1) << TVector(0, 75, 83.5f, 1);
        QTest::newRow("4 x 5") << 4 << 5 << 864 << TVector(-3.5f, 0, 0, 1) << TVector(0, 87.5f, 3, 1)
                               << TVector(0, 75, 83.5f, 1);
        // The 1080 screen gives the same cameras as 864 here, so only the grid shape decides them.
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
        // Positions go through `NearV` rather than `QCOMPARE` because they are scaled floats, and
        // `Str` prints the actual vector on failure.
        QVERIFY2(NearV(mat.HomePos, home), qPrintable(Str(mat.HomePos)));
        QCOMPARE(mat.Heading, 90);
        QVERIFY2(NearV(mat.PlanView.CameraPosition, plan), qPrintable(Str(mat.PlanView.CameraPosition)));
        QVERIFY2(NearV(mat.PerspectiveView.CameraPosition, perspective),
                 qPrintable(Str(mat.PerspectiveView.CameraPosition)));
        // The start rule must move only the cameras; both scene bases must stay as a
        // default-constructed mat has them.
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
        // Only 4 x 4, 5 x 4 and 5 x 5 have a table entry, at index 0, 1 and 2; any other shape
        // gets -1.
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
        // The view rectangle is stored even when no entry exists, so this check comes before the
        // early return.
        QCOMPARE(mat.ViewRect, rect);
        if (index < 0) {
            // Kept as created.
            QCOMPARE(mat.PerspectiveView, fresh.PerspectiveView);
            QCOMPARE(mat.PlanView, fresh.PlanView);
            return;
        }
        // Kind 0 is the perspective entry, so the mat's perspective camera must match the table
        // itself.
        QCOMPARE(TKVEditFrm::DefaultView(0, index).CameraPosition, perspCamera);
        QCOMPARE(mat.PerspectiveView.CameraPosition, perspCamera);
        QCOMPARE(mat.PerspectiveView.SceneBasePosition, perspBase);
        QCOMPARE(mat.PlanView.CameraPosition, planCamera);
        QCOMPARE(mat.PlanView.SceneBasePosition, planBase);
    }

    void builtInViewOutOfRange()
    {
        // Any index outside 0 to 2, negative or too large, falls back to entry 2, the 5 x 5 views,
        // for both kinds.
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
        // The tile side is the smaller of width / cols and height / rows in integer division. For
        // example 500 / 5 = 100 against 100 / 5 = 20 gives 20, and 3 / 5 = 0 gives no tiles at
        // all.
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
        // Tiles are row-major from the picture's top-left, index r * cols + c, abutting squares
        // with no gap. Any leftover strip on the right or bottom is never used, which the
        // containment check confirms.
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
        // Values are printed with two decimals and the default locale's decimal mark, while the ",
        // " between components stays fixed. Under de_DE, 45.61 becomes 45,61.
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
        // The formatting reads `QLocale`'s default, so it is set before the text is built.
        QLocale::setDefault(QLocale(locale));
        const TStoredView v = TKVEditFrm::DefaultView(0, 2);
        const QString text = TKVEditFrm::ViewSettingsText(5, 5, v.CameraPosition, v.SceneBasePosition);
        // Lines are joined by CRLF with no trailing break, so splitting yields exactly three
        // parts.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Size 5 x 5"));
        QCOMPARE(lines[1], QStringLiteral("glCamera.Position.AsVector:=PointMake(%1);").arg(camera));
        QCOMPARE(lines[2], QStringLiteral("Scenebase.position.AsVector:=PointMake(%1);").arg(base));
    }
};

// `QTEST_MAIN` supplies `main`, and the `.moc` include is needed because this `Q_OBJECT` class
// lives in a `.cpp`.
QTEST_MAIN(TestEditorMatRules)
#include "tst_editormatrules.moc"
