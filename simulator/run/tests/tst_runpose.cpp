// The pose arithmetic of a run: whole steps and the pose before a command.

#include "simulator/run/uKVRunPose.h"

#include <QtTest>

namespace {

std::unique_ptr<TKVMat> MatWithCommands(const QString &commands)
{
    auto mat = std::make_unique<TKVMat>();
    mat->Cols = 5;
    mat->Rows = 5;
    // Column 2, row 2 of the 5 × 5 mat, facing 90.
    mat->HomePos = SquareToWorld(5, 5, 2, 2); // the centre square
    mat->Heading = 90;
    for (const QChar c : commands) {
        const TCommandCode code = c == u'F' ? ccMoveForward : c == u'B' ? ccMoveBack : c == u'R' ? ccTurnRight
                                : c == u'L' ? ccTurnLeft : ccPause;
        mat->AddCommand(std::make_unique<TKVCommand>(code));
    }
    return mat;
}

} // namespace

class TestRunPose : public QObject {
    Q_OBJECT
private slots:
    void wholeStep_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("heading");
        QTest::addColumn<float>("dx");
        QTest::addColumn<float>("dz");
        QTest::addColumn<int>("newHeading");
        // A whole step is 7 units: 0 is +X, 90 is -Z, 180 is -X, 270 is +Z; back goes the other
        // way.
        QTest::newRow("forward 0") << 0 << 0 << 7.0f << 0.0f << 0;
        QTest::newRow("forward 90") << 0 << 90 << 0.0f << -7.0f << 90;
        QTest::newRow("forward 180") << 0 << 180 << -7.0f << 0.0f << 180;
        QTest::newRow("forward 270") << 0 << 270 << 0.0f << 7.0f << 270;
        QTest::newRow("back 0") << 1 << 0 << -7.0f << 0.0f << 0;
        QTest::newRow("back 90") << 1 << 90 << 0.0f << 7.0f << 90;
        QTest::newRow("back 180") << 1 << 180 << 7.0f << 0.0f << 180;
        QTest::newRow("back 270") << 1 << 270 << 0.0f << -7.0f << 270;
        // A right turn subtracts 90 and wraps, so 0 becomes 270; a left turn adds 90, so 270
        // becomes 0.
        QTest::newRow("right from 0") << 2 << 0 << 0.0f << 0.0f << 270;
        QTest::newRow("right from 90") << 2 << 90 << 0.0f << 0.0f << 0;
        QTest::newRow("left from 270") << 3 << 270 << 0.0f << 0.0f << 0;
        QTest::newRow("left from 90") << 3 << 90 << 0.0f << 0.0f << 180;
        QTest::newRow("pause") << 4 << 90 << 0.0f << 0.0f << 90;
        // Code 7 and heading 45 leave both position and heading unchanged.
        QTest::newRow("unknown code") << 7 << 90 << 0.0f << 0.0f << 90;
        QTest::newRow("move at 45") << 0 << 45 << 0.0f << 0.0f << 45;
    }
    void wholeStep()
    {
        QFETCH(int, code);
        QFETCH(int, heading);
        QFETCH(float, dx);
        QFETCH(float, dz);
        QFETCH(int, newHeading);
        TVector pos(1, 0.02f, 2, 1);
        int32_t h = heading;
        ApplyWholeStep(pos, h, uint8_t(code));
        // QCOMPARE on floats uses a fuzzy comparison, so 1 + dx need not match exactly bit for
        // bit.
        QCOMPARE(pos.X, 1 + dx);
        QCOMPARE(pos.Z, 2 + dz);
        // Checks that a step never touches the height.
        QCOMPARE(pos.Y, 0.02f);
        QCOMPARE(h, newHeading);
    }

    void poseAfterWalksTheList()
    {
        const auto mat = MatWithCommands("FRFLB");
        const TVector home = mat->HomePos;
        // PoseAfter(mat, i) gives the pose before command i, together with that command's code, so
        // index 0 is home.
        TRunPose p = PoseAfter(*mat, 0);
        QCOMPARE(p.Position, home);
        QCOMPARE(p.Heading, 90);
        QCOMPARE(p.Code, ccMoveForward);
        p = PoseAfter(*mat, 1);
        QCOMPARE(p.Position.Z, home.Z - 7.0f);
        QCOMPARE(p.Code, ccTurnRight);
        // After F (Z - 7), R (heading 0) and F (X + 7), the next command is L.
        p = PoseAfter(*mat, 3);
        QCOMPARE(p.Position.X, home.X + 7.0f);
        QCOMPARE(p.Position.Z, home.Z - 7.0f);
        QCOMPARE(p.Heading, 0);
        QCOMPARE(p.Code, ccTurnLeft);
        p = PoseAfter(*mat, 4);
        // The L at index 3 brought the heading back from 0 to 90.
        QCOMPARE(p.Heading, 90);
        QCOMPARE(p.Code, ccMoveBack);
    }

    void poseAfterPastTheListKeepsTheRunPose()
    {
        const auto mat = MatWithCommands("FF");
        TRunPose run;
        run.Position = TVector(3, 0, 4, 0);
        run.Heading = 180;
        run.Code = ccPause;
        // Asked for a pose past both commands, PoseAfter hands back run unchanged, code included.
        const TRunPose p = PoseAfter(mat.get(), 2, 2, run);
        QCOMPARE(p.Position, run.Position);
        QCOMPARE(p.Heading, 180);
        QCOMPARE(p.Code, ccPause);
        // Without a mat: the origin facing 0.
        const TRunPose none = PoseAfter(nullptr, 1, 5, run);
        QCOMPARE(none.Position, TVector());
        QCOMPARE(none.Heading, 0);
    }

    void poseAfterStartsFromTheCurrentActivity()
    {
        auto mat = MatWithCommands("");
        auto activity = std::make_unique<TActivity>();
        TActivity *a = mat->AddActivity(std::move(activity));
        // Square 0 is A1; this start and this command list replace the mat's own while the
        // activity is current.
        a->SetHomeSquare(0); // A1
        a->SetHeading(0);
        a->Commands.push_back(std::make_unique<TKVCommand>(ccMoveForward));
        a->Commands.push_back(std::make_unique<TKVCommand>(ccPause));
        mat->ActivityIndex = 0;
        TRunPose p = PoseAfter(*mat, 1);
        const TVector a1 = SquareToWorld(5, 5, 0, 0);
        // The activity's F at heading 0 moved one step along +X from A1; its command at index 1 is
        // the pause.
        QCOMPARE(p.Position.X, a1.X + 7.0f);
        QCOMPARE(p.Position.Z, a1.Z);
        QCOMPARE(p.Code, ccPause);
        // Back to the mat itself: its own start and its own (empty) list.
        mat->ActivityIndex = -1;
        // Index 0 of the mat's empty list still gives the mat's home and heading 90.
        p = PoseAfter(*mat, 0);
        QCOMPARE(p.Position, mat->HomePos);
        QCOMPARE(p.Heading, 90);
    }
};

QTEST_MAIN(TestRunPose)
#include "tst_runpose.moc"
