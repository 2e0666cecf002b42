// The first window rectangle of both main windows.

#include "common/board/uBoardFrm.h"

#include <QtTest>

// Checks the first window rectangle the board form computes. Each data row gives a screen size, an
// optional work area and the rectangle DefaultWindowRect must return. setDefaultBounds checks that
// SetDefaultBounds applies it through the screen and work-area overrides. TRectI is registered as
// a metatype so it can be a test column.
Q_DECLARE_METATYPE(TRectI)

class TestWindowRect : public QObject {
    Q_OBJECT
private slots:
    void defaultRect_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<bool>("hasWorkArea");
        QTest::addColumn<TRectI>("work");
        QTest::addColumn<TRectI>("expected");
        // 1040 * 4 / 3 = 1386.67 rounds to 1387, and (1920 - 1387) / 2 = 266.5 gives Left 266 and
        // Right 266 + 1387 = 1653, so a 4:3 window is centred in the wider work area.
        QTest::newRow("1920 x 1080, taskbar below") << 1920 << 1080 << true << TRectI{0, 0, 1920, 1040}
                                                   << TRectI{266, 0, 1653, 1040};
        QTest::newRow("1280 x 1024 (ratio 1.25)") << 1280 << 1024 << true << TRectI{0, 0, 1280, 984}
                                                 << TRectI{0, 0, 1280, 984};
        // At a ratio of exactly 1.4, as at 1.25, the whole work area is expected.
        QTest::newRow("1400 x 1000 (ratio exactly 1.4)") << 1400 << 1000 << true << TRectI{0, 0, 1400, 1000}
                                                        << TRectI{0, 0, 1400, 1000};
        QTest::newRow("taskbar on top") << 1920 << 1080 << true << TRectI{0, 40, 1920, 1080}
                                        << TRectI{266, 40, 1653, 1080};
        QTest::newRow("rounded to the nearest") << 1600 << 900 << true << TRectI{0, 0, 1600, 862}
                                                << TRectI{225, 0, 1374, 862}; // 862 * 4 / 3 = 1149.33
        QTest::newRow("no work area") << 1920 << 1080 << false << TRectI{} << TRectI{448, 0, 1472, 768};
        // Without a work area the window is 1024 by 768 at the top, centred on the screen width,
        // so an 800 wide screen gives (800 - 1024) / 2 = -112.
        QTest::newRow("no work area, small screen") << 800 << 600 << false << TRectI{} << TRectI{-112, 0, 912, 768};
    }
    void defaultRect()
    {
        QFETCH(int, screenWidth);
        QFETCH(int, screenHeight);
        QFETCH(bool, hasWorkArea);
        QFETCH(TRectI, work);
        QFETCH(TRectI, expected);
        const TRectI r = TBoardFrm::DefaultWindowRect(screenWidth, screenHeight,
                                                      hasWorkArea ? std::optional<TRectI>(work) : std::nullopt);
        QCOMPARE(r.Left, expected.Left);
        QCOMPARE(r.Top, expected.Top);
        QCOMPARE(r.Right, expected.Right);
        QCOMPARE(r.Bottom, expected.Bottom);
    }

    void setDefaultBounds()
    {
        TBoardFrm w;
        w.ScreenSizeOverride = QSize(1920, 1080);
        w.WorkAreaOverride = std::optional<TRectI>(TRectI{0, 0, 1920, 1040});
        w.SetDefaultBounds();
        // QRect takes a width, so the rectangle 266..1653 becomes width 1387.
        QCOMPARE(w.geometry(), QRect(266, 0, 1387, 1040));
        QVERIFY(!w.isMaximized());
        TBoardFrm m;
        m.ScreenSizeOverride = QSize(1920, 1080);
        m.WorkAreaOverride = std::optional<TRectI>();
        m.SetDefaultBounds();
        // Without a work area the form is maximized instead.
        QVERIFY(m.windowState() & Qt::WindowMaximized);
    }
};

QTEST_MAIN(TestWindowRect)
#include "tst_windowrect.moc"
