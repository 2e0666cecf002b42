// Where a run stands over Go, Stop, Home and the ticks that end commands:
// the command Go starts on and whether the step of a stopped command is kept.

#include "simulator/run/uKVRunState.h"

#include <QtTest>

namespace {
// Runs a list of count forward moves until command stopAt has come part-way.
TRunState RunUntil(int32_t count, int32_t stopAt)
{
    TRunState run;
    run.Start(count);
    TRunPose pose;
    const TRunSpeeds speeds;
    while (run.Counter() < stopAt) {
        if (run.Tick(pose, 0.05, speeds, count).Done)
            run.CommandDone(count);
    }
    run.Tick(pose, 0.05, speeds, count);
    return run;
}
} // namespace

class TestRunState : public QObject {
    Q_OBJECT
private slots:
    void goAfterStop_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("home");
        QTest::addColumn<int>("selectLine");  // -2: no line selected after Stop
        QTest::addColumn<int>("goLine");
        QTest::addColumn<bool>("keepsStep");
        QTest::newRow("mid run carries on") << 6 << 2 << false << -2 << 2 << true;
        QTest::newRow("first line carries on") << 6 << 0 << false << -2 << 0 << true;
        QTest::newRow("last line starts over") << 6 << 5 << false << -2 << 0 << false;
        QTest::newRow("home starts over") << 6 << 2 << true << -2 << 0 << false;
        QTest::newRow("a selected line starts there afresh") << 6 << 2 << false << 4 << 4 << false;
        QTest::newRow("the stopped line selected again carries on") << 6 << 2 << false << 2 << 2 << true;
        QTest::newRow("no line selected starts over") << 6 << 2 << false << -1 << 0 << false;
        QTest::newRow("a single command starts over") << 1 << 0 << false << -2 << 0 << false;
    }
    void goAfterStop()
    {
        QFETCH(int, count);
        QFETCH(int, stopAt);
        QFETCH(bool, home);
        QFETCH(int, selectLine);
        QFETCH(int, goLine);
        QFETCH(bool, keepsStep);
        TRunState run = RunUntil(count, stopAt);
        const float step = run.Step();
        QVERIFY(step > 0);
        run.Stop();
        QVERIFY(run.StoppedMidRun());
        if (home) {
            run.Rewind(count);
            QVERIFY(!run.StoppedMidRun());
        }
        if (selectLine != -2)
            run.Select(selectLine);
        QCOMPARE(run.Start(count), goLine);
        QCOMPARE(run.Counter(), goLine);
        QVERIFY(!run.StoppedMidRun());
        QCOMPARE(run.Step(), keepsStep ? step : 0.0f);
    }

    void commandsEndInTurn()
    {
        TRunState run;
        QCOMPARE(run.Start(3), 0);
        QVERIFY(!run.CommandDone(3));
        QCOMPARE(run.Counter(), 1);
        QVERIFY(!run.OnLast(3));
        QVERIFY(!run.CommandDone(3));
        QVERIFY(run.OnLast(3));
        // The last command's end ends the run; the counter stays on it.
        QVERIFY(run.CommandDone(3));
        QCOMPARE(run.Counter(), 2);
        QCOMPARE(run.Step(), 0.0f);
    }

    void emptyListHasNoCommand()
    {
        TRunState run;
        QCOMPARE(run.Start(0), -1);
        run.Rewind(0);
        QCOMPARE(run.Counter(), -1);
    }
};

QTEST_GUILESS_MAIN(TestRunState)
#include "tst_runstate.moc"
