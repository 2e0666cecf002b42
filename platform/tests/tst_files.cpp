/*
 * Checks the file helpers through real files in temporary folders: saves that replace a file whole
 * and leave no temporary file behind, failures that keep the earlier file and name the path and
 * the system's reason, and reads and opens that refuse anything but regular files. A process-wide
 * fsync hook, switched on by setting a watched folder, records when that folder is synced and what
 * the watched file held then. Helpers read files back and build byte patterns to compare against.
 */
#include "platform/files/kivo_files.h"
#include "platform/base/kivo_resample.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// Every fsync of this test passes here first: a folder being synced is
// noted with what its watched file holds at that moment.
namespace {
// An empty folder name switches the fsync hook off, so only the test that sets it is observed.
QString g_watchedFolder, g_watchedFile;
// Holds "<missing>" when the watched file could not be opened at the moment of the folder sync.
QByteArray g_fileAtFolderSync;
int g_folderSyncs = 0;
} // namespace

// Defined in the test program, so fsync calls that resolve to this global symbol pass through here
// before reaching the C library's fsync.
extern "C" int fsync(int fd)
{
    using TFsync = int (*)(int);
    // Looked up once, as the next fsync after this one in symbol lookup order, which is the C
    // library's.
    static const auto real = reinterpret_cast<TFsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    // Only folders are looked at, so syncs of the file itself pass through uncounted.
    if (!g_watchedFolder.isEmpty() && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        char link[4096] = {};
        // readlink writes no terminating NUL; the zeroed buffer and the size one short keep room
        // for it, and the returned length n bounds the string.
        const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link, sizeof link - 1);
        // Both sides are made canonical so that a temporary path reached through a symlink still
        // matches the descriptor's resolved path.
        if (n > 0 && QFileInfo(QString::fromLocal8Bit(link, int(n))).canonicalFilePath() ==
                         QFileInfo(g_watchedFolder).canonicalFilePath()) {
            ++g_folderSyncs;
            QFile f(g_watchedFile);
            // Capturing the contents here lets the test tell whether the rename had already
            // happened when the folder was synced.
            g_fileAtFolderSync = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        }
    }
    // Every call ends in the real fsync, so the hook never changes what a save sees.
    return real(fd);
}

namespace {
// "<missing>" stands in for a file that cannot be opened, so a comparison with the expected
// contents fails visibly.
QByteArray ReadBack(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Bytes step by 7 from the seed and wrap as char: seed 3 gives 3, 10, 17, and so on, so shifted or
// truncated data does not compare equal.
QByteArray Pattern(int size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i * 7);
    return b;
}
} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void savesAndReplaces();
    void syncsFolderAfterRename();
    void failedSaveKeepsPreviousFile_data();
    void failedSaveKeepsPreviousFile();
    void abandonedSaveKeepsPreviousFile();
    void cannotCreateNamesFileAndReason();
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void readsWithinSizeCap();
    void picturesOnlyFromRegularFiles();
};

void TestFiles::savesAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.kvw"));
    // An empty string means success; the same call is used for the first write and for the
    // replacement.
    QVERIFY(SaveFileSafely(path, QByteArray("first")).isEmpty());
    QCOMPARE(ReadBack(path), QByteArray("first"));
    const QByteArray big = Pattern(200000, 3);
    QVERIFY(SaveFileSafely(path, big).isEmpty());
    QCOMPARE(ReadBack(path), big);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
}

void TestFiles::syncsFolderAfterRename()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mats.kvm"));
    QVERIFY(SaveFileSafely(path, QByteArray("old")).isEmpty());
    g_watchedFolder = dir.path();
    g_watchedFile = path;
    g_folderSyncs = 0;
    g_fileAtFolderSync.clear();
    const QString error = SaveFileSafely(path, QByteArray("new list"));
    // Switched off at once, so syncs after this save are not counted.
    g_watchedFolder.clear();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The folder was synced once the rename had made the new file its entry.
    QCOMPARE(g_folderSyncs, 1);
    QCOMPARE(g_fileAtFolderSync, QByteArray("new list"));
}

void TestFiles::failedSaveKeepsPreviousFile_data()
{
    QTest::addColumn<int>("size");
    // Smaller than the write buffer: the bytes only reach the disk at the
    // flush, where the failure shows.
    QTest::newRow("small file") << 6000;
    // Well past the write buffer, so the limit is reached by writes before the flush as well.
    QTest::newRow("larger than the buffer") << 300000;
}

void TestFiles::failedSaveKeepsPreviousFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mats.kvm"));
    const QByteArray previous = Pattern(900, 11);
    QVERIFY(SaveFileSafely(path, previous).isEmpty());
    QString error;
    {
        // The inner block ends the limit object's lifetime before the previous file is read back.
        TFileSizeLimit limit(1024);
        QVERIFY(limit.Active());
        error = SaveFileSafely(path, Pattern(size, 5));
    }
    QVERIFY2(!error.isEmpty(), "a failed save was reported as success");
    // The reason must be the system's file-too-large message, and the path is expected in native
    // separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(error.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(error));
    QCOMPARE(ReadBack(path), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestFiles::abandonedSaveKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gallery.kvg"));
    QVERIFY(SaveFileSafely(path, QByteArray("old")).isEmpty());
    // The writer overload: returning false abandons the save after partial output.
    QString error = SaveFileSafely(path, [](QIODevice &d) {
        d.write("partial");
        return false;
    });
    QVERIFY(!error.isEmpty());
    QCOMPARE(ReadBack(path), QByteArray("old"));
    error = SaveFileSafely(path, [](QIODevice &d) -> bool {
        d.write("partial");
        // An exception from the writer must become the returned error text, not escape the call.
        throw std::runtime_error("the shell is broken");
    });
    QVERIFY(error.contains(QStringLiteral("the shell is broken")));
    QCOMPARE(ReadBack(path), QByteArray("old"));
}

void TestFiles::cannotCreateNamesFileAndReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/a.kvw"));
    const QString error = SaveFileSafely(path, QByteArray("x"));
    QVERIFY(error.contains(QDir::toNativeSeparators(path)));
    QVERIFY2(!error.contains(QStringLiteral("Unknown error")), qPrintable(error));
    // The system's reason must end the message, so an unrecognised error code cannot slip through.
    QVERIFY2(error.endsWith(QString::fromLocal8Bit(strerror(ENOENT))), qPrintable(error));
}

void TestFiles::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("link to a regular file") << "link" << true;
    QTest::newRow("named pipe") << "fifo" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestFiles::opensOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("ExtraMats.kvm"));
    {
        QFile f(regular);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    QString path = regular;
    if (kind == QLatin1String("link")) {
        path = dir.filePath(QStringLiteral("link.kvm"));
        // A symlink to a regular file counts as regular: the link is followed.
        QVERIFY(QFile::link(regular, path));
    } else if (kind == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("pipe.kvm"));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("folder.kvx"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("device")) {
        // A character device that never ends on reading.
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("missing.kvm"));
    }
    QCOMPARE(IsRegularFile(path), opens);
    QFile file;
    const QString error = OpenRegularFile(path, file); // must return at once, even for the pipe
    QCOMPARE(error.isEmpty(), opens);
    QCOMPARE(file.isOpen(), opens);
    if (opens) {
        QCOMPARE(file.readAll(), QByteArray("abc"));
    } else {
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    }
}

void TestFiles::readsWithinSizeCap()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QVERIFY(SaveFileSafely(path, Pattern(5000, 1)).isEmpty());
    QByteArray data;
    // A cap equal to the file's size is allowed: 5000 bytes read with a cap of 5000, while 4999
    // fails below.
    QVERIFY(ReadRegularFile(path, data, 5000).isEmpty());
    QCOMPARE(data, Pattern(5000, 1));
    QByteArray kept("kept");
    const QString error = ReadRegularFile(path, kept, 4999);
    QVERIFY(error.contains(QStringLiteral("too large")));
    // On failure the output buffer is left as it was.
    QCOMPARE(kept, QByteArray("kept"));
    QVERIFY(!ReadRegularFile(QStringLiteral("/dev/zero"), kept, 1 << 20).isEmpty());
    QCOMPARE(kept, QByteArray("kept"));
}

void TestFiles::picturesOnlyFromRegularFiles()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("mat.png"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A named pipe with a picture suffix, a device and a folder; each must fail without blocking
    // and name its path.
    for (const QString &path : {pipe, QStringLiteral("/dev/zero"), dir.path()}) {
        QString error;
        QVERIFY(LoadPicture(path, &error).isNull());
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY(LoadPictureScaled(path, QSize(8, 8), &error).isNull());
        QVERIFY(!PictureFileSize(path).isValid());
    }
    const QString real = dir.filePath(QStringLiteral("real.png"));
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(real));
    // A small real PNG confirms that regular picture files still load and report their size.
    QCOMPARE(LoadPicture(real).size(), QSize(4, 3));
    QCOMPARE(PictureFileSize(real), QSize(4, 3));
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
