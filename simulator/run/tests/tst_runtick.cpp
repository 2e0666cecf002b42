// One tick of a run with fixed time steps: how far a command has come, where
// it leaves the robot and when it ends.

#include "simulator/run/uKVRunTick.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

struct TTicks {
    int Count = 0;          // ticks until the command ended (0: it never did)
    TTickResult Last;       // the result of the last tick run
    float Progress = 0;
};

// Ticks the command of pose with steps of dt until it ends, at most maxTicks.
TTicks TickUntilDone(const TRunPose &pose, double dt, const TRunSpeeds &speeds, bool last, int maxTicks = 1000)
{
    TTicks t;
    for (int i = 1; i <= maxTicks; ++i) {
        t.Last = RunTick(pose, t.Progress, dt, speeds, last);
        if (t.Last.Done) {
            t.Count = i;
            return t;
        }
    }
    return t;
}

TRunPose Pose(TCommandCode code, int heading, float x = 0, float z = 0)
{
    TRunPose p;
    p.Position = TVector(x, 0.5f, z, 1);
    p.Heading = heading;
    p.Code = code;
    return p;
}

} // namespace

class TestRunTick : public QObject {
    Q_OBJECT
private slots:
    void move_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("heading");
        QTest::addColumn<float>("dx");
        QTest::addColumn<float>("dz");
        QTest::newRow("forward 0") << 0 << 0 << 7.0f << 0.0f;
        QTest::newRow("forward 90") << 0 << 90 << 0.0f << -7.0f;
        QTest::newRow("forward 180") << 0 << 180 << -7.0f << 0.0f;
        QTest::newRow("forward 270") << 0 << 270 << 0.0f << 7.0f;
        QTest::newRow("back 0") << 1 << 0 << -7.0f << 0.0f;
        QTest::newRow("back 90") << 1 << 90 << 0.0f << 7.0f;
        QTest::newRow("back 180") << 1 << 180 << 7.0f << 0.0f;
        QTest::newRow("back 270") << 1 << 270 << 0.0f << -7.0f;
        QTest::newRow("forward at 45 stays") << 0 << 45 << 0.0f << 0.0f;
    }
    // At speed 10 with steps of 1/60 s a move never overshoots: its last
    // frame lands exactly one square from the start.
    void move()
    {
        QFETCH(int, code);
        QFETCH(int, heading);
        QFETCH(float, dx);
        QFETCH(float, dz);
        const TRunPose p = Pose(TCommandCode(code), heading, 3.5f, -10.5f);
        const TTicks t = TickUntilDone(p, 1.0 / 60, TRunSpeeds{}, false);
        QCOMPARE(t.Count, 43); // 42 ticks make 7.0 less a rounding, the 43rd passes it
        QCOMPARE(t.Progress, 7.0f);
        QCOMPARE(t.Last.Position.X, 3.5f + dx);
        QCOMPARE(t.Last.Position.Z, -10.5f + dz);
        QCOMPARE(t.Last.Position.Y, 0.5f);
        QCOMPARE(t.Last.Angle, float(heading));
    }

    // Exact binary steps: progress reaches 7.0 itself and is not yet done.
    void moveEqualToLimitIsNotDone()
    {
        float progress = 0;
        const TRunSpeeds speeds{8.0f, 80.0f, 1.0f};
        const TRunPose p = Pose(ccMoveForward, 0);
        for (int i = 0; i < 7; ++i)
            QVERIFY(!RunTick(p, progress, 0.125, speeds, false).Done);
        QCOMPARE(progress, 7.0f);
        const TTickResult r = RunTick(p, progress, 0.125, speeds, false);
        QVERIFY(r.Done);
        QCOMPARE(progress, 7.0f);
        QCOMPARE(r.Position.X, 7.0f);
    }

    void turn_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("heading");
        QTest::addColumn<float>("angle");
        QTest::newRow("right from 0") << 2 << 0 << -90.0f;
        QTest::newRow("right from 90") << 2 << 90 << 0.0f;
        QTest::newRow("left from 0") << 3 << 0 << 90.0f;
        QTest::newRow("left from 270") << 3 << 270 << 360.0f;
    }
    // A turn at 100 degrees per second ends exactly on the quarter turn.
    void turn()
    {
        QFETCH(int, code);
        QFETCH(int, heading);
        QFETCH(float, angle);
        const TRunPose p = Pose(TCommandCode(code), heading, 1, 2);
        const TTicks t = TickUntilDone(p, 1.0 / 60, TRunSpeeds{}, false);
        QCOMPARE(t.Count, 55); // 54 ticks make 90 less a rounding
        QCOMPARE(t.Progress, 90.0f);
        QCOMPARE(t.Last.Angle, angle);
        QCOMPARE(t.Last.Position.X, 1.0f);
        QCOMPARE(t.Last.Position.Z, 2.0f);
    }

    void turnEqualToLimitIsNotDone()
    {
        float progress = 0;
        const TRunSpeeds speeds{8.0f, 80.0f, 1.0f};
        const TRunPose p = Pose(ccTurnLeft, 90);
        for (int i = 0; i < 9; ++i)
            QVERIFY(!RunTick(p, progress, 0.125, speeds, false).Done);
        QCOMPARE(progress, 90.0f);
        QVERIFY(RunTick(p, progress, 0.125, speeds, false).Done);
        QCOMPARE(progress, 90.0f);
    }

    void pause_data()
    {
        QTest::addColumn<float>("pauseTime");
        QTest::addColumn<bool>("last");
        QTest::addColumn<int>("ticks");
        QTest::newRow("one second, 1/4 s steps") << 1.0f << false << 5; // 1.0 itself is not yet done
        QTest::newRow("final pause ends at once") << 1.0f << true << 1;
        QTest::newRow("final pause of 5 s ends at once") << 5.0f << true << 1;
        QTest::newRow("pause time 0 lasts one tick") << 0.0f << false << 1;
    }
    void pause()
    {
        QFETCH(float, pauseTime);
        QFETCH(bool, last);
        QFETCH(int, ticks);
        const TRunPose p = Pose(ccPause, 180, 4, 5);
        const TTicks t = TickUntilDone(p, 0.25, TRunSpeeds{10, 100, pauseTime}, last);
        QCOMPARE(t.Count, ticks);
        QCOMPARE(t.Last.Position.X, 4.0f);
        QCOMPARE(t.Last.Position.Z, 5.0f);
        QCOMPARE(t.Last.Angle, 180.0f);
    }

    void unknownCodeNeverEnds()
    {
        const TTicks t = TickUntilDone(Pose(TCommandCode(9), 0, 1, 1), 0.5, TRunSpeeds{}, true, 50);
        QCOMPARE(t.Count, 0);
        QCOMPARE(t.Last.Position.X, 1.0f);
    }

    // The speed dialog's lowest setting: 2 units and 20 degrees a second.
    void slowestSpeed()
    {
        float progress = 0;
        const TRunSpeeds speeds{2.0f, 20.0f, 1.0f};
        RunTick(Pose(ccMoveForward, 0), progress, 1.0, speeds, false);
        QCOMPARE(progress, 2.0f);
        progress = 0;
        RunTick(Pose(ccTurnRight, 0), progress, 1.0, speeds, false);
        QCOMPARE(progress, 20.0f);
    }

    void validSetting_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("in range") << 3.5 << 3.5f;
        QTest::newRow("low end") << 0.0 << 0.0f;
        QTest::newRow("high end") << 5.0 << 5.0f;
        QTest::newRow("negative") << -1.0 << 0.0f;
        QTest::newRow("too big") << 5.5 << 5.0f;
        QTest::newRow("huge") << 1e300 << 5.0f;
        QTest::newRow("tiny below") << -1e-300 << 0.0f;
        QTest::newRow("nan") << nan << 1.0f;
        QTest::newRow("infinity") << inf << 1.0f;
        QTest::newRow("minus infinity") << -inf << 1.0f;
    }
    void validSetting()
    {
        QFETCH(double, value);
        QFETCH(float, expected);
        QCOMPARE(ValidRunSetting(value, 0.0f, 5.0f, 1.0f), expected);
    }
};

QTEST_APPLESS_MAIN(TestRunTick)
#include "tst_runtick.moc"
