/*
 * Checks the file and path helpers one QtTest slot at a time, each slot working in its own fresh
 * QTemporaryDir. Each data-driven slot pairs a _data function that adds named rows with a body
 * that fetches the columns and compares one helper's result. The later slots test saving as a
 * whole. A save within a size cap reads back through the reader with the same cap. A failed save
 * leaves the earlier file, or no file at all, and names the path in its message. An unreadable
 * file is renamed beside itself. QTEST_GUILESS_MAIN runs the slots without a GUI.
 */
#include "common/program/html_FileUtils.h"
#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVStream.h"
#include "common/program/UserNameUtils.h"
#include "common/dialogs/uSharedDialogs.h"
#include "tests/support/FileSizeLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Creates the file or empties it, leaving it empty. QVERIFY returns only from this helper, so a
// failed open is recorded but the calling slot carries on.
void touch(const QString &path)
{
    // The QFile closes when it goes out of scope, so the empty file is on disk once touch returns.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

class TestFileUtils : public QObject {
    Q_OBJECT
private slots:
    void trailingSeparator_data();
    void trailingSeparator();
    void dirExists();
    void listFiles();
    void uniqueFileName_data();
    void uniqueFileName();
    void urlFileName_data();
    void urlFileName();
    void bareFileName_data();
    void bareFileName();
    void shippedFilesIgnoreCase();
    void vocabularyKeepsTheTextsExactly();
    void userName();
    void saveWithinReadersCap_data();
    void saveWithinReadersCap();
    void failedSaveSaysWhatIsOnTheDisk_data();
    void failedSaveSaysWhatIsOnTheDisk();
    void damagedFileKeptAside();
};

void TestFileUtils::trailingSeparator_data()
{
    // The rows show that an empty path gets no separator, that a path already ending in '/' is
    // unchanged, and that root stays a single '/'.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("appended") << "/a" << "/a/";
    QTest::newRow("already there") << "/a/" << "/a/";
    QTest::newRow("root") << "/" << "/";
}

void TestFileUtils::trailingSeparator()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(AddTrailingBackslash(path), expected);
}

void TestFileUtils::dirExists()
{
    // QTemporaryDir deletes the folder and everything in it when the slot ends.
    QTemporaryDir tmp;
    touch(tmp.filePath(QStringLiteral("file.txt")));
    // DirExists is true only for a folder: a plain file, a missing path and an empty string all
    // give false.
    QVERIFY(DirExists(tmp.path()));
    QVERIFY(!DirExists(tmp.filePath(QStringLiteral("file.txt"))));
    QVERIFY(!DirExists(tmp.filePath(QStringLiteral("missing"))));
    QVERIFY(!DirExists(QString()));
}

void TestFileUtils::listFiles()
{
    QTemporaryDir tmp;
    QStringList list{QStringLiteral("kept")};
    // ListFiles appends to the list it is given rather than replacing it. It returns true for an
    // existing folder even when that folder holds nothing.
    QVERIFY(ListFiles(tmp.path(), QString(), list));
    QCOMPARE(list, QStringList{QStringLiteral("kept")}); // empty folder adds nothing, list not cleared

    touch(tmp.filePath(QStringLiteral("a.jpg")));
    touch(tmp.filePath(QStringLiteral("b.png")));
    // With an empty mask the subfolder is listed alongside the files. The order is not fixed,
    // which is why the list is sorted before comparing.
    QDir(tmp.path()).mkdir(QStringLiteral("sub"));
    list.clear();
    QVERIFY(ListFiles(tmp.path(), QString(), list));
    list.sort();
    QCOMPARE(list, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("sub")}));
    list.clear();
    // A mask filters by name, so "*.jpg" drops both b.png and the subfolder.
    QVERIFY(ListFiles(tmp.path(), QStringLiteral("*.jpg"), list));
    QCOMPARE(list, QStringList{QStringLiteral("a.jpg")});

    QStringList untouched{QStringLiteral("x")};
    // A missing folder returns false and leaves the caller's list exactly as passed.
    QVERIFY(!ListFiles(tmp.filePath(QStringLiteral("missing")), QString(), untouched));
    QCOMPARE(untouched, QStringList{QStringLiteral("x")});
}

void TestFileUtils::uniqueFileName_data()
{
    QTest::addColumn<QStringList>("present"); // empty list with "<none>" = missing folder
    QTest::addColumn<QString>("expected");
    // Each row gives the names created before the call and the name UniqueFileName should give for
    // prefix "mat" and extension "jpg". That name carries the lowest free number from 1, padded to
    // three digits.
    QTest::newRow("missing folder") << QStringList{QStringLiteral("<none>")} << "mat001.jpg";
    QTest::newRow("empty folder") << QStringList{} << "mat001.jpg";
    // Names are compared ignoring case, so MAT002.JPG takes number 2 and the answer is 3.
    QTest::newRow("case is ignored") << QStringList{"mat001.jpg", "MAT002.JPG"} << "mat003.jpg";
    // The lowest unused number wins: with 1 and 3 taken the result is 2, not 4.
    QTest::newRow("first gap") << QStringList{"mat001.jpg", "mat003.jpg"} << "mat002.jpg";
    // Only names with the requested extension count, so mat001.png leaves 001 free for jpg.
    QTest::newRow("other extensions do not count") << QStringList{"mat001.png"} << "mat001.jpg";
    QStringList many;
    // Creates mat001.jpg through mat999.jpg; arg pads to three digits, so 7 becomes mat007.jpg.
    for (int i = 1; i <= 999; ++i)
        many << QStringLiteral("mat%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    // With all three-digit numbers taken, the number simply grows to four digits rather than
    // wrapping.
    QTest::newRow("above 999 gets more digits") << many << "mat1000.jpg";
}

void TestFileUtils::uniqueFileName()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    QString folder = tmp.path();
    // The sentinel row points the folder at a subfolder that is never created.
    if (present == QStringList{QStringLiteral("<none>")})
        folder = tmp.filePath(QStringLiteral("missing"));
    else
        for (const QString &name : present)
            touch(tmp.filePath(name));
    QCOMPARE(UniqueFileName(folder, QStringLiteral("mat"), QStringLiteral("jpg")), expected);
    // UniqueFileName only computes a name and creates no file, so the caller must create it.
    QVERIFY(!QFile::exists(QDir(folder).filePath(expected))); // only computed
}

void TestFileUtils::urlFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // UrlFileName keeps the text after the last '/', '\\' or drive colon. "C:a.jpg" gives a.jpg,
    // and a trailing slash gives an empty name.
    QTest::newRow("url") << "http://example.org/pages/info.html" << "info.html";
    QTest::newRow("trailing slash") << "file:///a/b/" << "";
    QTest::newRow("windows path") << "C:\\mats\\a.jpg" << "a.jpg";
    QTest::newRow("drive only") << "C:a.jpg" << "a.jpg";
    QTest::newRow("bare") << "a.jpg" << "a.jpg";
}

void TestFileUtils::urlFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(UrlFileName(url), expected);
}

void TestFileUtils::bareFileName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // BareFileName keeps only the last path component, dropping folders, ".." steps and absolute
    // roots. ".." alone and a name ending in a separator give an empty string.
    QTest::newRow("bare name") << "farm.jpg" << "farm.jpg";
    QTest::newRow("windows folder") << "C:\\Users\\x\\farm.jpg" << "farm.jpg";
    QTest::newRow("escape upwards") << "../../etc/passwd" << "passwd";
    QTest::newRow("absolute") << "/etc/passwd" << "passwd";
    QTest::newRow("dot dot alone") << ".." << "";
    QTest::newRow("folder only") << "mats/" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFileUtils::bareFileName()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(BareFileName(stored), expected);
}

void TestFileUtils::shippedFilesIgnoreCase()
{
    QTemporaryDir tmp;
    // The folder and file are created in mixed case while the lookup asks in lower case. The
    // result must be the path as spelled on disk.
    QDir(tmp.path()).mkpath(QStringLiteral("HTML/images"));
    touch(tmp.filePath(QStringLiteral("HTML/images/Splash.png")));
    const QString found = FindShippedFile(tmp.path(), QStringLiteral("html/images/splash.png"));
    QCOMPARE(found, tmp.filePath(QStringLiteral("HTML/images/Splash.png")));
    QVERIFY(QFile::exists(found));
    // A missing file gives the plain path, so callers report a sensible name.
    QCOMPARE(FindShippedFile(tmp.path(), QStringLiteral("html/none.png")), tmp.path() + QStringLiteral("/html/none.png"));
}

void TestFileUtils::vocabularyKeepsTheTextsExactly()
{
    // Each constant must match its literal character for character, including the carriage
    // returns, doubled and trailing spaces, and quotes. SettingsGroup must turn the key into a
    // slash-separated group path.
    QCOMPARE(rsCommandNOfN, QStringLiteral("Command %d of %d"));
    QCOMPARE(rsDeleteThisThumbnailThisCannotBeUndone, QStringLiteral("Delete this thumbnail?\r\nThis cannot be undone."));
    QCOMPARE(rsHasChangedDoYouWantToSaveTheChanges, QStringLiteral(" has changed.\rDo you want to save the changes?"));
    QCOMPARE(rsAddThisDrawingToMyTexuresGallery, QStringLiteral("Add this drawing to \"My texures gallery\"?"));
    QCOMPARE(rsCloseWithoutMakingAnyChanges, QStringLiteral("Close  without making any changes"));
    QCOMPARE(rsSpeed, QStringLiteral("Speed "));
    QCOMPARE(rsNotAValidFile, QStringLiteral("Not a valid file"));
    QCOMPARE(SettingsGroup(rsSoftwareVornellKivo4EnglishEditor), QStringLiteral("Software/Vornell/Kivo4/English/Editor"));
}

void TestFileUtils::userName()
{
    // The name must be non-empty and no longer than 253 characters.
    const QString name = CurrentUserName();
    QVERIFY(!name.isEmpty());
    QVERIFY(name.size() <= 253);
}

void TestFileUtils::saveWithinReadersCap_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("saved");
    // The cap is 1000 bytes: exactly 1000 is accepted and one byte more is refused.
    QTest::newRow("below the cap") << 999 << true;
    QTest::newRow("at the cap") << 1000 << true;
    QTest::newRow("past the cap") << 1001 << false;
}

// What the save writes, the reader with the same cap opens again; a save
// past the cap is refused beforehand and the previous file stays.
void TestFileUtils::saveWithinReadersCap()
{
    QFETCH(int, size);
    QFETCH(bool, saved);
    // The same cap goes to SaveUserFile and to OpenUserFile, so anything the save accepts the
    // reader opens again.
    constexpr qint64 cap = 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mats.kvm"));
    const QByteArray previous("the list as it was");
    // A small first save creates an earlier file whose content must survive a refused save.
    SaveUserFile(path, previous, cap);
    const QByteArray data(size, 'm');
    try {
        SaveUserFile(path, data, cap);
        QVERIFY2(saved, "a file its reader refuses was saved");
    } catch (const EWriteError &e) {
        QVERIFY2(!saved, qPrintable(e.Message()));
        // The message is the too-large text with the size and the cap filled in that order, then a
        // newline, then the path in native separators. For example, 1001 and 1000 fill the two
        // placeholders.
        QCOMPARE(e.Message(), rsFileTooLargeToSave.arg(size).arg(cap) + QLatin1Char('\n') + QDir::toNativeSeparators(path));
        // As the error box shows it: the file named once.
        const QString shown = FileErrorText(e, path);
        QCOMPARE(shown, e.Message());
        QCOMPARE(shown.count(QDir::toNativeSeparators(path)), 1);
    }
    QFile file;
    // Reading back with the cap gives either the new data or, after a refusal, the earlier
    // content.
    OpenUserFile(path, file, cap);
    QCOMPARE(file.readAll(), saved ? data : previous);
    // Only mats.kvm remains, hidden files included, so the save leaves no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mats.kvm"});
}

void TestFileUtils::failedSaveSaysWhatIsOnTheDisk_data()
{
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QString>("how"); // "data", "parts" (a writer), "refused" (a writer that gives up)
    QTest::addColumn<QString>("headline");
    // The headline depends on two things. Whether a file existed before picks the "file" or the
    // "new file" wording. A filled disk picks the DiskFull texts.
    QTest::newRow("disk full over a file") << true << "data" << rsDiskFullFileNotSaved;
    QTest::newRow("disk full, a new file") << false << "data" << rsDiskFullNewFileNotSaved;
    QTest::newRow("disk full over a file, by parts") << true << "parts" << rsDiskFullFileNotSaved;
    QTest::newRow("disk full, a new file, by parts") << false << "parts" << rsDiskFullNewFileNotSaved;
    QTest::newRow("refused over a file") << true << "refused" << rsFileNotSaved;
    QTest::newRow("refused, a new file") << false << "refused" << rsNewFileNotSaved;
}

// A failed save says the file on the disk is as it was when there was one,
// and that nothing was written when there was none.
void TestFileUtils::failedSaveSaysWhatIsOnTheDisk()
{
    QFETCH(bool, existed);
    QFETCH(QString, how);
    QFETCH(QString, headline);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("staffmat001.jpg"));
    const QByteArray previous("the picture as it was");
    // The earlier content is saved without any limit, before the limit object exists.
    if (existed)
        SaveUserFile(path, previous);
    // 64 KiB of data is far more than the 4096 given to TFileSizeLimit. The limit must report
    // active, and its scope ends with the try block, before the file is examined.
    const QByteArray data(64 * 1024, 'p');
    try {
        TFileSizeLimit limit(4096);
        QVERIFY(limit.Active());
        if (how == QLatin1String("data"))
            SaveUserFile(path, data);
        else
            SaveUserFile(path, [&](QIODevice &device) {
                if (how == QLatin1String("refused") || device.write(data) != data.size())
                    throw EWriteError(rsFileNotSaved, QStringLiteral("short"));
            });
        // Reaching this line means the save returned without an error, so the test fails.
        QFAIL("saved");
    } catch (const EWriteError &e) {
        QCOMPARE(e.Headline(), headline);
        QVERIFY(e.Message().contains(QDir::toNativeSeparators(path)));
    }
    // After a failure the file exists exactly when it existed before, and then with its earlier
    // bytes.
    QCOMPARE(QFileInfo::exists(path), existed);
    if (existed) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), previous);
    }
    // One file or none is left in the folder, so no partial or temporary file remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existed ? 1 : 0);
}

// A file that could not be read is moved beside itself under a dated name,
// numbered when that is taken; a file that is not there is not.
void TestFileUtils::damagedFileKeptAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ExtraMats.kvm"));
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The backup name puts " damaged ", the date and the time as hhmmss between the base name and
    // the extension.
    QCOMPARE(DamagedBackupName(path, when), dir.filePath(QStringLiteral("ExtraMats damaged 2026-03-04 050607.kvm")));
    QStringList kept;
    // The loop runs twice, so the second backup may fall within the same second as the first and
    // must not overwrite it.
    for (int i = 0; i < 2; ++i) {
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("damaged ") + QByteArray::number(i));
        }
        QString tried;
        // KeepDamagedFileAside moves the file and returns its new name. It reports through tried
        // the name it attempted, which on success is that same name.
        const QString backup = KeepDamagedFileAside(path, &tried);
        QVERIFY(!backup.isEmpty());
        QCOMPARE(tried, backup);
        QVERIFY(!QFileInfo::exists(path));
        QFile f(backup);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("damaged ") + QByteArray::number(i));
        QVERIFY2(QFileInfo(backup).fileName().startsWith(QStringLiteral("ExtraMats damaged ")), qPrintable(backup));
        kept << backup;
    }
    // Within the same second the second one is numbered.
    if (QFileInfo(kept[0]).completeBaseName().size() + 4 == QFileInfo(kept[1]).completeBaseName().size())
        QCOMPARE(kept[1], dir.filePath(QFileInfo(kept[0]).completeBaseName() + QStringLiteral(" (2).kvm")));
    QString tried;
    // With no file present the call returns an empty name but still reports, through tried, a name
    // it would have used, and no such file exists.
    QVERIFY(KeepDamagedFileAside(path, &tried).isEmpty());
    QVERIFY(!tried.isEmpty());
    QVERIFY(!QFileInfo::exists(tried));
}

QTEST_GUILESS_MAIN(TestFileUtils)
#include "tst_fileutils.moc"
