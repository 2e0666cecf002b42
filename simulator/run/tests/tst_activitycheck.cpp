// The activity checks: each of the five judged on small runs that show one
// rule at a time, plus the square arithmetic they share.

#include "simulator/run/uKVActivityCheck.h"

#include <QtTest>

namespace {

// A mat of cols × rows with one activity, current, starting on start
// ("A1" = column 0, row 0) at heading. Squares: "B1v", "C1a", "D1p3"
// (square, action v/a/p, optional value), separated by blanks. Commands:
// F B R L P.
std::unique_ptr<TKVMat> MakeRun(int cols, int rows, int type, const QString &start, int heading,
                                const QString &squares, int sumAnswer, const QString &commands)
{
    // For "D1p3" the square loop below gives Col 3 (from the letter), Row 0 (from "1"), pause-on
    // (from 'p') and Value 3. A code without trailing digits gets value 0.
    auto mat = std::make_unique<TKVMat>();
    mat->Cols = cols;
    mat->Rows = rows;
    auto activity = std::make_unique<TActivity>();
    activity->ActivityType = TActivityType(type);
    activity->SumAnswer = sumAnswer;
    TActivity *a = mat->AddActivity(std::move(activity));
    // "C2" on a 5-column mat gives column 2, row 1, home square 1 * 5 + 2 = 7.
    const int startCol = start.at(0).toLatin1() - 'A';
    const int startRow = start.mid(1).toInt() - 1;
    a->SetHomeSquare(startRow * cols + startCol);
    a->SetHeading(heading);
    for (const QString &code : squares.split(u' ', Qt::SkipEmptyParts)) {
        auto sq = std::make_unique<TSquare>();
        sq->Col = code.at(0).toLatin1() - 'A';
        int i = 1;
        QString digits;
        while (i < code.size() && code.at(i).isDigit())
            digits += code.at(i++);
        sq->Row = digits.toInt() - 1;
        const QChar action = code.at(i++);
        // Any action letter other than v or a gives pause-on.
        sq->Action = action == u'v' ? saVisit : action == u'a' ? saAvoid : saPauseOn;
        sq->Value = code.mid(i).toInt();
        a->AddSquare(std::move(sq));
    }
    // Makes the one activity current; notJudged sets -1 to get free play.
    mat->ActivityIndex = 0;
    for (const QChar c : commands) {
        // Commands go to the mat's own list. Any letter other than F, B, R or L gives a pause.
        const TCommandCode code = c == u'F' ? ccMoveForward : c == u'B' ? ccMoveBack : c == u'R' ? ccTurnRight
                                : c == u'L' ? ccTurnLeft : ccPause;
        mat->AddCommand(std::make_unique<TKVCommand>(code));
    }
    return mat;
}

} // namespace

// Needed so TCheckOutcome can be a data column and be read by QFETCH.
Q_DECLARE_METATYPE(TCheckOutcome)

// Readable outcomes in failure messages.
char *toString(TCheckOutcome outcome)
{
    switch (outcome) {
    case TCheckOutcome::NotJudged: return qstrdup("NotJudged");
    case TCheckOutcome::Failed: return qstrdup("Failed");
    case TCheckOutcome::Succeeded: return qstrdup("Succeeded");
    }
    return qstrdup("?");
}

class TestActivityCheck : public QObject {
    Q_OBJECT
private slots:
    void checks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("heading");
        QTest::addColumn<QString>("squares");
        QTest::addColumn<int>("sumAnswer");
        QTest::addColumn<QString>("commands");
        // Types by row names: 0 sequence, 1 any order, 2 end on a target, 3 sum total, 4 spelling.
        // Moves, from squareAfterCommand: heading 0 goes one column right, 90 one row down, 180
        // left, 270 up; R takes 90 away and L adds it.
        QTest::addColumn<TCheckOutcome>("expected");

        const auto ok = TCheckOutcome::Succeeded, fail = TCheckOutcome::Failed;
        // In sequence: A = A2, B = B1, C = B2.
        const QString abc = QStringLiteral("A2v B1v B2v");
        // From A1 at 90: F to A2 (A), R to 0, F to B2 (C), R to 270, F to B1 (B), then B back down
        // to B2 (C).
        QTest::newRow("sequence A C B C") << 0 << 5 << 5 << "A1" << 90 << abc << 0 << "FRFRFB" << ok;
        QTest::newRow("sequence A C ends on C") << 0 << 5 << 5 << "A1" << 90 << abc << 0 << "FRF" << fail;
        // F to A2 (A), B back to A1, R, F to B1 (B), L, F to B2 (C), R, F on to C2, off every
        // target.
        QTest::newRow("sequence A B C ends elsewhere") << 0 << 5 << 5 << "A1" << 90 << abc << 0 << "FBRFLFRF" << ok;
        // Route A2, B2, B1, then B to A1, R, F to B1: C comes before B.
        QTest::newRow("sequence in the wrong order") << 0 << 5 << 5 << "A1" << 90 << abc << 0 << "FRFBRF" << fail;
        QTest::newRow("sequence pause-on met by a pause") << 0 << 5 << 5 << "A1" << 0 << "B1p" << 0 << "FP" << ok;
        QTest::newRow("sequence pause-on passed without a pause") << 0 << 5 << 5 << "A1" << 0 << "B1p" << 0 << "FF" << fail;
        QTest::newRow("sequence start on a pause-on square") << 0 << 5 << 5 << "A1" << 0 << "A1p" << 0 << "L" << fail;
        QTest::newRow("sequence pause on the start square") << 0 << 5 << 5 << "A1" << 0 << "A1p" << 0 << "P" << ok;
        QTest::newRow("sequence same square twice") << 0 << 5 << 5 << "A1" << 0 << "B1v B1v" << 0 << "F" << fail;
        // Route B1, C1, back to B1; reaching B1 a second time does not count for the second B1.
        QTest::newRow("sequence same square twice, revisited") << 0 << 5 << 5 << "A1" << 0 << "B1v B1v" << 0 << "FFB" << fail;

        // Spelling CAT on B1, C1, D1.
        const QString cat = QStringLiteral("B1p C1p D1p");
        QTest::newRow("spelling ends on T") << 4 << 5 << 5 << "A1" << 0 << cat << 0 << "FPFPF" << ok;
        QTest::newRow("spelling pauses on T at the end") << 4 << 5 << 5 << "A1" << 0 << cat << 0 << "FPFPFP" << ok;
        // After the pause on D1, B goes back to C1 and F returns to D1, so T is counted again.
        QTest::newRow("spelling T counted twice") << 4 << 5 << 5 << "A1" << 0 << cat << 0 << "FPFPFPBF" << fail;
        QTest::newRow("spelling without the pause on A") << 4 << 5 << 5 << "A1" << 0 << cat << 0 << "FPFF" << fail;
        QTest::newRow("spelling a repeated letter needs two pauses")
            << 4 << 5 << 5 << "A1" << 0 << "B1p B1p C1p" << 0 << "FPPF" << ok;
        QTest::newRow("spelling a repeated letter paused once")
            << 4 << 5 << 5 << "A1" << 0 << "B1p B1p C1p" << 0 << "FPF" << fail;

        // Any order with an avoid square.
        const QString any = QStringLiteral("B1v C1v B2a");
        QTest::newRow("any order all and ends on one") << 1 << 5 << 5 << "A1" << 0 << any << 0 << "FF" << ok;
        // F to B1, L, F onto B2 (avoid), R, F to C2, R, F to C1: both targets are reached, but the
        // route crosses B2.
        QTest::newRow("any order crosses the avoid square") << 1 << 5 << 5 << "A1" << 0 << any << 0 << "FLFRFRF" << fail;
        QTest::newRow("any order ends on no target") << 1 << 5 << 5 << "A1" << 0 << any << 0 << "FFF" << fail;
        // R turns from 90 to 0 and F reaches B1 only; C1 is never reached.
        QTest::newRow("any order misses one") << 1 << 5 << 5 << "A1" << 90 << any << 0 << "RF" << fail;
        QTest::newRow("any order pause-on needs a pause") << 1 << 5 << 5 << "A1" << 0 << "B1p C1p" << 0 << "FPF" << fail;
        QTest::newRow("any order pause-on paused") << 1 << 5 << 5 << "A1" << 0 << "B1p C1p" << 0 << "FPFP" << ok;
        QTest::newRow("unknown type judged as any order") << 9 << 5 << 5 << "A1" << 0 << any << 0 << "FF" << ok;
        // On a 3 × 3 mat, forward from C1 (column 2) goes to column 3, which wraps to A2.
        QTest::newRow("off the right edge wraps to the next row")
            << 1 << 3 << 3 << "C1" << 0 << "A2v" << 0 << "F" << ok;

        // End on a target: B1 to visit, D1 to pause on.
        const QString end = QStringLiteral("B1v D1p");
        QTest::newRow("end on a visit target alone") << 2 << 5 << 5 << "A1" << 0 << end << 0 << "F" << ok;
        QTest::newRow("end on pause-on after a visit") << 2 << 5 << 5 << "A1" << 0 << end << 0 << "FFF" << ok;
        // L, F to A2, R, three F to D2, R to 270, F up to D1, the pause-on target, with B1 never
        // visited. Adding P in the next row is enough to succeed.
        QTest::newRow("end on pause-on, nothing visited") << 2 << 5 << 5 << "A1" << 0 << end << 0 << "LFRFFFRF" << fail;
        QTest::newRow("end on pause-on with a pause") << 2 << 5 << 5 << "A1" << 0 << end << 0 << "LFRFFFRFP" << ok;
        QTest::newRow("end elsewhere") << 2 << 5 << 5 << "A1" << 0 << end << 0 << "FF" << fail;

        // Sum total: B1 is 3, C1 is 4, both to pause on; the answer is 7.
        const QString sum = QStringLiteral("B1p3 C1p4");
        QTest::newRow("sum pauses on both") << 3 << 5 << 5 << "A1" << 0 << sum << 7 << "FPFP" << ok;
        QTest::newRow("sum ends with a turn") << 3 << 5 << 5 << "A1" << 0 << sum << 7 << "FPFPL" << ok;
        QTest::newRow("sum ends on no target") << 3 << 5 << 5 << "A1" << 0 << sum << 7 << "FPFPF" << ok;
        // B1 is paused on (3), and C1 is reached by the last move (4), so 3 + 4 = 7 even without a
        // final pause.
        QTest::newRow("sum last move counts without a pause") << 3 << 5 << 5 << "A1" << 0 << sum << 7 << "FPF" << ok;
        QTest::newRow("sum passing without pauses") << 3 << 5 << 5 << "A1" << 0 << sum << 7 << "FFP" << fail;
        // The extra pause on C1 adds its 4 again, so the total no longer matches 7.
        QTest::newRow("sum final pause counted once more") << 3 << 5 << 5 << "A1" << 0 << sum << 7 << "FPFPP" << fail;
        // Start on B1 (value 3) with the answer 4: four L turns keep the robot on B1, then F and P
        // on C1 give 4, so B1's 3 is never added.
        QTest::newRow("sum start square never counts") << 3 << 5 << 5 << "B1" << 0 << sum << 4 << "LLLLFP" << ok;
    }

    void checks()
    {
        QFETCH(int, type);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QString, start);
        QFETCH(int, heading);
        QFETCH(QString, squares);
        QFETCH(int, sumAnswer);
        QFETCH(QString, commands);
        QFETCH(TCheckOutcome, expected);
        const auto mat = MakeRun(cols, rows, type, start, heading, squares, sumAnswer, commands);
        QCOMPARE(CheckActivity(mat.get()), expected);
    }

    void notJudged()
    {
        // Free play: no current activity.
        auto mat = MakeRun(5, 5, 1, "A1", 0, "B1v", 0, "");
        // The commands from MakeRun were empty; one move is added after leaving the activity, so
        // there is something to judge.
        mat->ActivityIndex = -1;
        mat->AddCommand(std::make_unique<TKVCommand>(ccMoveForward));
        QCOMPARE(CheckActivity(mat.get()), TCheckOutcome::NotJudged);
        QCOMPARE(CheckActivity(nullptr), TCheckOutcome::NotJudged);
        // An activity without target squares is not judged, whatever its type.
        for (int type = 0; type <= 4; ++type) {
            const auto empty = MakeRun(5, 5, type, "A1", 0, "", 0, "F");
            QCOMPARE(CheckActivity(empty.get()), TCheckOutcome::NotJudged);
        }
    }

    void outcomeSetsDone()
    {
        TActivity a;
        ApplyCheckOutcome(a, TCheckOutcome::Succeeded);
        QVERIFY(a.Done);
        // NotJudged leaves Done as it was (true here), and only Failed clears it.
        ApplyCheckOutcome(a, TCheckOutcome::NotJudged);
        QVERIFY(a.Done);
        ApplyCheckOutcome(a, TCheckOutcome::Failed);
        QVERIFY(!a.Done);
    }

    void squareOfPoseAtEveryCentre()
    {
        TKVMat mat;
        // Round trip for every square of every mat from 1 × 1 to 10 × 10: the world centre of (c,
        // r) must map back to (c, r).
        for (int cols = 1; cols <= 10; ++cols)
            for (int rows = 1; rows <= 10; ++rows) {
                mat.Cols = cols;
                mat.Rows = rows;
                for (int c = 0; c < cols; ++c)
                    for (int r = 0; r < rows; ++r) {
                        int32_t col = -1, row = -1;
                        SquareOfPose(&mat, SquareToWorld(cols, rows, c, r), col, row);
                        QCOMPARE(col, c);
                        QCOMPARE(row, r);
                    }
            }
        int32_t col = 5, row = 5;
        // Without a mat, the result is (0, 0) whatever the pose and whatever col and row held
        // before.
        SquareOfPose(nullptr, TVector(7, 0, 7, 0), col, row);
        QCOMPARE(col, 0);
        QCOMPARE(row, 0);
    }

    void squareAfterCommand_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        // From C3 of a 5 × 5 mat, column 2, row 2.
        QTest::newRow("forward 0") << 0 << 0 << 3 << 2;
        QTest::newRow("forward 90") << 0 << 90 << 2 << 3;
        QTest::newRow("forward 180") << 0 << 180 << 1 << 2;
        QTest::newRow("forward 270") << 0 << 270 << 2 << 1;
        QTest::newRow("back 0") << 1 << 0 << 1 << 2;
        QTest::newRow("back 90") << 1 << 90 << 2 << 1;
        QTest::newRow("back 180") << 1 << 180 << 3 << 2;
        QTest::newRow("back 270") << 1 << 270 << 2 << 3;
        QTest::newRow("turn right") << 2 << 90 << 2 << 2;
        QTest::newRow("turn left") << 3 << 90 << 2 << 2;
        QTest::newRow("pause") << 4 << 90 << 2 << 2;
        // 45 is not a multiple of 90, so a forward move leaves the square as it is.
        QTest::newRow("forward at 45") << 0 << 45 << 2 << 2;
    }
    void squareAfterCommand()
    {
        QFETCH(int, code);
        QFETCH(int, heading);
        QFETCH(int, col);
        QFETCH(int, row);
        TKVMat mat;
        mat.Cols = 5;
        mat.Rows = 5;
        TRunPose pose;
        pose.Position = SquareToWorld(5, 5, 2, 2);
        pose.Heading = heading;
        pose.Code = TCommandCode(code);
        int32_t c = -1, r = -1;
        SquareAfterCommand(&mat, pose, c, r);
        QCOMPARE(c, col);
        QCOMPARE(r, row);
    }
};

QTEST_MAIN(TestActivityCheck)
#include "tst_activitycheck.moc"
