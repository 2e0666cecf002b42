/*
 * Tests the Ostrel copy program. A data-driven table runs RunOstrel in its own temporary folder
 * per row and collects the messages through a lambda instead of a box. One test drives the real
 * ShowInformationBox and answers it with a timer. One makes the target's folder read-only to force
 * the in-place copy; when the test runs as root, that copy happens in a forked child running as
 * nobody. The last starts the built program with no display variables and reads its standard
 * error.
 */
#include "installer/uOstrel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// QVERIFY in a void helper records the failure and returns from the helper only; the calling test
// goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// An unopenable file reads as "<missing>", so a comparison with expected contents fails and shows
// why, instead of matching an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestOstrel : public QObject {
    Q_OBJECT
private slots:
    void copies_data();
    void copies();
    void realBoxShowsOneInformationMessage();
    void copiesInPlaceWhenFolderIsReadOnly();
    void copiesWithoutDisplay();
};

// Each row: what the source and target are, whether it works, and what the
// target holds afterwards.
void TestOstrel::copies_data()
{
    QTest::addColumn<QString>("source");   // "src", "missing", "" (no argument)
    QTest::addColumn<QString>("target");   // relative to the temp folder; "" = no argument
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("succeeds");

    // The two successful rows differ only in whether an old target must be replaced.
    QTest::newRow("new file") << "src" << "lib.so" << false << true;
    QTest::newRow("existing file is replaced") << "src" << "lib.so" << true << true;
    QTest::newRow("no arguments") << "" << "" << false << false;
    QTest::newRow("only a source") << "src" << "" << false << false;
    // The target exists here so the test can check that a failed copy leaves the old contents in
    // place.
    QTest::newRow("missing source") << "missing" << "lib.so" << true << false;
    // "nowhere" is never created, so the target's folder does not exist.
    QTest::newRow("target folder missing") << "src" << "nowhere/lib.so" << false << false;
    // "sub" is the folder made below, so the target names a folder.
    QTest::newRow("target is a folder") << "src" << "sub" << false << false;
    // "src.so" is the source file itself, so both arguments name one file.
    QTest::newRow("same file on both sides") << "src" << "src.so" << false << false;
}

void TestOstrel::copies()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    QFETCH(bool, succeeds);

    QTemporaryDir tmp;
    QDir dir(tmp.path());
    dir.mkdir(QStringLiteral("sub"));
    // Every row gets this source, even rows that pass "missing" or no source, so the file check at
    // the end always applies.
    writeFile(dir.filePath(QStringLiteral("src.so")), "new library");

    // The program name comes first, as QCoreApplication::arguments() gives it; RunOstrel reads the
    // source and target from positions 1 and 2.
    QStringList args{QStringLiteral("Ostrel")};
    if (source == QLatin1String("src"))
        args << dir.filePath(QStringLiteral("src.so"));
    else if (source == QLatin1String("missing"))
        args << dir.filePath(QStringLiteral("missing.so"));
    // Rows without a target argument all have targetExists false, so writeFile is never called
    // with an empty path.
    const QString targetPath = target.isEmpty() ? QString() : dir.filePath(target);
    if (!target.isEmpty())
        args << targetPath;
    if (targetExists)
        writeFile(targetPath, "old library");

    QStringList shown;
    // Each call of the lambda stands for one box the real program would show.
    const int code = RunOstrel(args, [&](const QString &text) { shown << text; });

    // The exit code is 0 whether or not the copy worked; only the message tells the two apart.
    QCOMPARE(code, 0);
    // Exactly one message is expected per run, never zero and never two.
    QCOMPARE(shown, QStringList{succeeds ? QStringLiteral("MESA library installed")
                                         : QStringLiteral("Unable to copy MESA library")});
    if (succeeds)
        QCOMPARE(readFile(targetPath), QByteArray("new library"));
    else if (targetExists)
        QCOMPARE(readFile(targetPath), QByteArray("old library"));
    // The source is never touched, and no temporary file is left behind.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("src.so"))), QByteArray("new library"));
    // Only regular files are listed, so the "sub" folder is ignored; any other name would be a
    // leftover temporary file.
    const QStringList left = dir.entryList(QDir::Files);
    for (const QString &f : left)
        QVERIFY2(f == QLatin1String("src.so") || f == target, qPrintable(f));
}

// Needs a QGuiApplication so that ShowInformationBox builds a real QMessageBox and not a line on
// the standard error.
void TestOstrel::realBoxShowsOneInformationMessage()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("a.so"));
    writeFile(src, "x");
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int boxes = 0;
    // Answer the box as a user would: read it, press its only button.
    QTimer answer;
    answer.setInterval(10);
    // The timer fires inside the event loop of box.exec(), which blocks RunOstrel until the button
    // is clicked. Once the box closes, activeModalWidget() is null, so later ticks count nothing.
    connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++boxes;
            text = box->text();
            icon = box->icon();
            // A failing QCOMPARE here returns only from the lambda; the test still fails.
            QCOMPARE(box->buttons().size(), 1);
            box->buttons().first()->click();
        }
    });
    answer.start();
    const int code = RunOstrel({QStringLiteral("Ostrel"), src, tmp.filePath(QStringLiteral("b.so"))}, ShowInformationBox);
    answer.stop();
    QCOMPARE(code, 0);
    // More than one box would show up here as a count above 1.
    QCOMPARE(boxes, 1);
    QCOMPARE(text, QStringLiteral("MESA library installed"));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("b.so"))), QByteArray("x"));
}

void TestOstrel::copiesInPlaceWhenFolderIsReadOnly()
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    QVERIFY(dir.mkdir(QStringLiteral("system")));
    const QString folder = dir.filePath(QStringLiteral("system"));
    const QString src = dir.filePath(QStringLiteral("new.so"));
    const QString target = dir.filePath(QStringLiteral("system/lib.so"));
    writeFile(src, "new library");
    writeFile(target, "old library");
    // The file may be replaced, its folder takes no new files. Folder rights
    // bind an ordinary user only, so as root the copy runs as "nobody".
    const bool root = geteuid() == 0;
    // The uid and gid the child drops to; the comment above calls it "nobody".
    const uid_t nobody = 65534;
    // These modes let the unprivileged child enter the temporary folder, read the source and write
    // the target.
    QCOMPARE(chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    QCOMPARE(chmod(QFile::encodeName(src).constData(), 0644), 0);
    QCOMPARE(chmod(QFile::encodeName(target).constData(), 0666), 0);
    if (root)
        QCOMPARE(chown(QFile::encodeName(target).constData(), nobody, nobody), 0);
    // The folder is made read-only last, after every file inside it has been written.
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
    bool copied = false;
    if (root) {
        // The copy runs in a child so the test process keeps root and can restore the folder
        // afterwards.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The gid is set first, because after setuid the child could no longer change it. Exit
            // code 3 marks this step failing and is told apart below.
            if (setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(3);
            // _exit leaves the child without running the test framework's exit handlers or
            // destructors.
            _exit(CopyOverwriting(src, target) ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) != 3, "cannot run as nobody");
        copied = WEXITSTATUS(status) == 0;
    } else {
        copied = CopyOverwriting(src, target);
    }
    // The folder's rights are restored before any check can return early, so QTemporaryDir can
    // still delete what is inside.
    chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY(copied);
    QCOMPARE(readFile(target), QByteArray("new library"));
    // A single file in the folder shows the copy was written in place, with no temporary file
    // beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("lib.so")});
}

void TestOstrel::copiesWithoutDisplay()
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("a.so"));
    const QString target = tmp.filePath(QStringLiteral("b.so"));
    writeFile(src, "library");
    // Removing these three variables makes DisplayAvailable() false, so the program builds a plain
    // QCoreApplication and prints the message instead of showing a box.
    QProcess ostrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    ostrel.setProcessEnvironment(env);
    // QProcess supplies the program name as the first argument, so only the source and target are
    // passed.
    ostrel.start(QStringLiteral(OSTREL_PROGRAM), {src, target});
    QVERIFY(ostrel.waitForFinished(30000));
    QCOMPARE(ostrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ostrel.exitCode(), 0);
    QCOMPARE(readFile(target), QByteArray("library"));
    QVERIFY2(QString::fromLocal8Bit(ostrel.readAllStandardError()).contains(QStringLiteral("MESA library installed")),
             "the message is not on the standard error");
}

// QTEST_MAIN creates the application object all the tests share; the real-box test depends on it
// being a GUI application.
QTEST_MAIN(TestOstrel)
#include "tst_ostrel.moc"
