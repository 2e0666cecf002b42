// The shipped mats: both mat-list files read back with the mat-list reader,
// identities in their ranges, every picture there at a proper size, and every
// activity solved by the command list its source table keeps.

#include "content/mats/MatBuild.h"
#include "content/mats/MatTable.h"
#include "simulator/run/uKVActivityCheck.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "common/model/uMatListFile.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QSet>
#include <QtTest>

namespace {

// Checks the shipped output against its source tables. Each test builds a fresh ShippedMats, which
// reads both mat-list files back and pairs each read mat with its table entry by position. The
// tests compare each read mat with what BuildMat makes from the same entry, and check identity
// ranges, picture sizes and that every kind of activity and marker appears. Each activity is run
// with its stored command list through CheckActivity. Audio names are compared with the
// tab-separated list kept beside the sources.
const QString ProgramDir = QStringLiteral(KIVO_PROGRAM_DIR);
const QString SourceDir = QStringLiteral(KIVO_SOURCE_DIR);

// Reads from the "mats" folder of the built program folder, not from the source tree.
TMatList ReadShipped(const QString &name)
{
    return ReadMatListFile(ProgramDir + "/mats/" + name, rsNotAValidFile);
}

// One shipped mat as a table entry plus the mat read from its file. Mat points into the lists of
// the ShippedMats that made it, so it is only usable while that object lives.
struct TShipped {
    const TMatSource *Source;
    const TKVMat *Mat;
};

// Every shipped mat as read from its file, with its table entry.
class ShippedMats {
public:
    // Pairs by position and stops at the shorter of file and table. A count mismatch therefore
    // gives fewer pairs instead of an out-of-range read; filesReadBack checks the counts on their
    // own.
    ShippedMats()
    {
        Default = ReadShipped(QStringLiteral("default.kvm"));
        Extra = ReadShipped(QStringLiteral("KV4ExtraMats_en.kvm"));
        for (size_t i = 0; i < Default.size() && i < DefaultMats().size(); ++i)
            All.push_back({&DefaultMats()[i], Default[i].get()});
        for (size_t i = 0; i < Extra.size() && i < ExtraMats().size(); ++i)
            All.push_back({&ExtraMats()[i], Extra[i].get()});
    }
    TMatList Default, Extra;
    std::vector<TShipped> All;
};

// Clears the mat's commands first, so a pause added earlier by the test does not stay in front of
// the solution. Each letter's code becomes one TKVCommand, in order.
void AddSolution(TKVMat &mat, const char *solution)
{
    std::vector<uint8_t> codes;
    QVERIFY(ParseCommands(solution, codes));
    mat.ClearCommands();
    for (uint8_t c : codes)
        mat.AddCommand(std::make_unique<TKVCommand>(TCommandCode(c)));
}

// Each non-blank line is an audio file name, a tab, and the spoken text. A missing file gives an
// empty map, which fails the comparison in audioNamesListed if the table uses any audio. A line
// without exactly two parts keeps an empty text, which the later non-empty check rejects.
QMap<QString, QString> AudioNamesFile()
{
    QMap<QString, QString> names;
    QFile f(SourceDir + "/content/mats/audio-names.txt");
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(u'\t');
        names.insert(parts.value(0), parts.size() == 2 ? parts[1] : QString());
    }
    return names;
}

} // namespace

// Readable outcomes in failure messages.
char *toString(TCheckOutcome outcome)
{
    // QtTest calls this overload for QCOMPARE failure messages and frees the result with delete[],
    // hence the qstrdup copies.
    switch (outcome) {
    case TCheckOutcome::NotJudged: return qstrdup("NotJudged");
    case TCheckOutcome::Failed: return qstrdup("Failed");
    case TCheckOutcome::Succeeded: return qstrdup("Succeeded");
    }
    return qstrdup("?");
}

class TestShippedMats : public QObject {
    Q_OBJECT
private slots:
    // Beyond equal counts, this needs at least 12 mats in all. Each read mat must carry no
    // selected activity and no commands, whatever the table holds.
    void filesReadBack()
    {
        ShippedMats s;
        QCOMPARE(s.Default.size(), DefaultMats().size());
        QCOMPARE(s.Extra.size(), ExtraMats().size());
        QVERIFY(s.All.size() >= 12);
        // Each mat reads back as the table built it (every ActivityIndex -1).
        for (const TShipped &m : s.All) {
            const auto built = BuildMat(*m.Source);
            QCOMPARE(m.Mat->Id, built->Id);
            QCOMPARE(m.Mat->Name, built->Name);
            QCOMPARE(m.Mat->Picture, built->Picture);
            QCOMPARE(m.Mat->Audio, built->Audio);
            QCOMPARE(m.Mat->Cols, built->Cols);
            QCOMPARE(m.Mat->Rows, built->Rows);
            QCOMPARE(m.Mat->HomePos, built->HomePos);
            QCOMPARE(m.Mat->PerspectiveView, built->PerspectiveView);
            QCOMPARE(m.Mat->PlanView, built->PlanView);
            // Every mat reads back with the same reference view rectangle, whatever its size.
            QCOMPARE(m.Mat->ViewRect, ReferenceViewRect);
            QCOMPARE(m.Mat->ActivityIndex, -1);
            QCOMPARE(m.Mat->CommandCount(), 0);
            QCOMPARE(m.Mat->ActivityCount(), built->ActivityCount());
            for (int i = 0; i < built->ActivityCount(); ++i) {
                const TActivity *a = m.Mat->GetActivity(i), *b = built->GetActivity(i);
                QCOMPARE(a->Text, b->Text);
                // IsHtml must follow from the text alone: any '<' makes it HTML.
                QCOMPARE(a->IsHtml, a->Text.contains(u'<'));
                QCOMPARE(a->SquareCount(), b->SquareCount());
                QCOMPARE(a->Cols, m.Mat->Cols);
                QCOMPARE(a->MatKind, m.Mat->Kind);
                QVERIFY(a->Commands.empty());
                QVERIFY(!a->Done);
            }
        }
    }

    // A single set spans both files, so an identity used in both lists fails as a duplicate as
    // well.
    void identitiesAndKinds()
    {
        ShippedMats s;
        QSet<int32_t> ids;
        for (const auto &m : s.Default) {
            QCOMPARE(m->Kind, mkBuiltIn);
            QVERIFY2(m->Id >= 0 && m->Id < 1000, qPrintable(m->Name));
            QVERIFY2(!ids.contains(m->Id), qPrintable(m->Name));
            ids.insert(m->Id);
        }
        int photo = 0, map = 0;
        for (const auto &m : s.Extra) {
            QCOMPARE(m->Kind, mkExtra);
            QVERIFY2(m->Id >= 3000, qPrintable(m->Name));
            (m->Id < 4000 ? photo : map)++;
            QVERIFY2(!ids.contains(m->Id), qPrintable(m->Name));
            ids.insert(m->Id);
        }
        QVERIFY(photo >= 1);
        QVERIFY(map >= 1);
        // The simulator shows mat 4028 at start.
        QVERIFY(ids.contains(4028));
        bool found = false;
        for (const auto &m : s.Extra)
            found = found || (m->Id == 4028 && m->Id >= 4000);
        QVERIFY(found);
    }

    // BareFileName equal to the name means the picture name has no folder part. The square size is
    // width over columns in integer division, and then width and height must be exact multiples.
    // For example, 5 columns at 1280 pixels give 256, so the height must be 256 × Rows.
    void picturesFitTheGrid()
    {
        ShippedMats s;
        int smallest = 99, largest = 0;
        for (const TShipped &m : s.All) {
            QCOMPARE(BareFileName(m.Mat->Picture), m.Mat->Picture);
            const QString path = ProgramDir + "/mats/" + m.Mat->Picture;
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            const QImage img = reader.read();
            QVERIFY2(!img.isNull(), qPrintable(path));
            // Whole squares of 128 to 512 pixels, as the simulator cuts them.
            const int sq = img.width() / m.Mat->Cols;
            QVERIFY2(sq >= 128 && sq <= 512, qPrintable(path));
            QCOMPARE(img.width(), sq * m.Mat->Cols);
            QCOMPARE(img.height(), sq * m.Mat->Rows);
            smallest = std::min({smallest, m.Mat->Cols, m.Mat->Rows});
            largest = std::max({largest, m.Mat->Cols, m.Mat->Rows});
            QVERIFY(m.Mat->Cols >= 3 && m.Mat->Cols <= 8 && m.Mat->Rows >= 3 && m.Mat->Rows <= 8);
        }
        // Taken over all mats, the grid sizes must reach both ends of the 3 to 8 range, not just
        // stay inside it.
        QCOMPARE(smallest, 3);
        QCOMPARE(largest, 8);
    }

    // Collects over every mat and activity; the shipped set as a whole must use exactly the types
    // 0 to 4 and markers 0 to 4. It also needs at least one plain and one HTML text, one mat with
    // audio and one activity with audio.
    void everyKindOfActivity()
    {
        ShippedMats s;
        QSet<int> types, markers;
        bool plain = false, html = false, matAudio = false, activityAudio = false;
        for (const TShipped &m : s.All) {
            matAudio = matAudio || !m.Mat->Audio.isEmpty();
            for (const auto &a : m.Mat->Activities) {
                types.insert(a->ActivityType);
                (a->IsHtml ? html : plain) = true;
                activityAudio = activityAudio || !a->Audio.isEmpty();
                for (const auto &sq : a->Squares)
                    markers.insert(sq->Marker);
            }
        }
        QCOMPARE(types, QSet<int>({0, 1, 2, 3, 4}));
        QCOMPARE(markers, QSet<int>({0, 1, 2, 3, 4}));
        QVERIFY(plain && html && matAudio && activityAudio);
    }

    // One row per table activity. It is named by mat name and 1-based activity number, and carries
    // the mat identity and the 0-based index.
    void everyActivityIsSolved_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("activity");
        for (const auto *list : {&DefaultMats(), &ExtraMats()})
            for (const TMatSource &m : *list)
                for (size_t i = 0; i < m.Activities.size(); ++i)
                    QTest::newRow(qPrintable(QStringLiteral("%1 activity %2").arg(m.Name).arg(i + 1)))
                        << m.Id << int(i);
    }
    // Finds the read mat by identity; if an identity appeared twice the last match would be used,
    // which identitiesAndKinds rules out.
    void everyActivityIsSolved()
    {
        QFETCH(int, id);
        QFETCH(int, activity);
        ShippedMats s;
        TKVMat *mat = nullptr;
        const TMatSource *source = nullptr;
        for (const TShipped &m : s.All)
            if (m.Mat->Id == id) {
                mat = const_cast<TKVMat *>(m.Mat);
                source = m.Source;
            }
        QVERIFY(mat);
        // Set before CurrentActivity is asked for the home square, so the read-back start is the
        // one for this activity.
        mat->ActivityIndex = activity;
        const TActivitySource &as = source->Activities[size_t(activity)];

        // The start square of the file is the table's.
        int32_t col, row, startCol, startRow;
        QVERIFY(ParseSquare(as.Start, startCol, startRow));
        mat->CurrentActivity()->GetHomeSquare(col, row);
        QCOMPARE(col, startCol);
        QCOMPARE(row, startRow);

        // Standing still solves nothing.
        mat->AddCommand(std::make_unique<TKVCommand>(ccPause));
        // The single pause is the only command here, so failing shows the start square alone never
        // meets the goal.
        QCOMPARE(CheckActivity(mat), TCheckOutcome::Failed);

        AddSolution(*mat, as.Solution);
        // A longer list could not be keyed into the robot, so each stored solution must fit.
        QVERIFY2(mat->CommandCount() <= 40, "the real Kivo holds 40 commands");
        QCOMPARE(CheckActivity(mat), TCheckOutcome::Succeeded);

        // The solution keeps the robot on the mat all the way.
        for (int i = 0; i < mat->CommandCount(); ++i) {
            // Checks the square reached after each command, from the first command to the last,
            // against 0 to Cols−1 and 0 to Rows−1.
            SquareAfterCommand(mat, PoseAfter(*mat, i), col, row);
            QVERIFY2(col >= 0 && col < mat->Cols && row >= 0 && row < mat->Rows,
                     qPrintable(QStringLiteral("command %1 leaves the mat").arg(i + 1)));
        }

        // One command less is not enough (a sum total also counts the square
        // its last move ends on, so there the last pause may be spared).
        mat->DeleteCommand(mat->CommandCount() - 1);
        // Skipped when the solution had one command and nothing is left, and for sum-total
        // activities.
        if (mat->CommandCount() > 0 && as.Type != atSumTotal)
            QCOMPARE(CheckActivity(mat), TCheckOutcome::Failed);
    }

    // The listed file and the table must match as maps, so an unlisted name and a stale listed
    // name both fail. An audio name used twice in the table keeps its last spoken text.
    void audioNamesListed()
    {
        const QMap<QString, QString> listed = AudioNamesFile();
        QMap<QString, QString> used;
        for (const auto *list : {&DefaultMats(), &ExtraMats()})
            for (const TMatSource &m : *list) {
                if (*m.Audio)
                    used.insert(QString::fromUtf8(m.Audio), QString::fromUtf8(m.Spoken));
                for (const TActivitySource &a : m.Activities)
                    if (*a.Audio)
                        used.insert(QString::fromUtf8(a.Audio), QString::fromUtf8(a.Spoken));
            }
        QCOMPARE(listed, used);
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            QCOMPARE(BareFileName(it.key()), it.key());
            QVERIFY(it.key().endsWith(QStringLiteral(".mp3")));
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        }
    }

    // Audio files are optional build output, so the test skips unless an audio folder is found.
    // Once it is, every listed name must be a non-empty file.
    void audioFilesExist()
    {
        if (!QFileInfo(FindShippedFile(ProgramDir, QStringLiteral("audio"))).isDir())
            QSKIP("the sounds are not generated in this build");
        for (const QString &name : AudioNamesFile().keys()) {
            const QString path = FindShippedFile(ProgramDir, "audio/" + name);
            QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).size() > 0, qPrintable(path));
        }
    }
};

// QTEST_MAIN supplies main and runs each private slot; the moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestShippedMats)
#include "tst_shipped_mats.moc"
