/*
 * Checks the settings reader TIniFile. reads() takes each row of reads_data(), parses its text
 * into a fresh reader and checks ReadInteger and ValueExists against that row. The other two cases
 * check files: a missing file answers with the caller's default, and a path that is not a regular
 * file is not loaded.
 */
#include "platform/system/kivo_inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void missingFileIsEmpty();
    void onlyARegularFileIsRead();
};

void TestIniFile::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // A row that expects -5 got the default back; exists tells a missing key apart from a key that
    // is present but holds no number, as with buttons=yes.
    QTest::addColumn<int>("expected"); // ReadInteger with default -5
    QTest::addColumn<bool>("exists");
    QTest::newRow("plain") << "[options]\nshowstep=0\n" << "options" << "showstep" << 0 << true;
    // Section and key match whatever their case: [Options] and ShowStep are found as OPTIONS and
    // showstep.
    QTest::newRow("case of section and key") << "[Options]\nShowStep=2\n" << "OPTIONS" << "showstep" << 2 << true;
    QTest::newRow("blanks and CRLF") << "[defsize]\r\n  width = 260 \r\n" << "defsize" << "width" << 260 << true;
    QTest::newRow("missing key") << "[defsize]\nheight=300\n" << "defsize" << "width" << -5 << false;
    QTest::newRow("other section") << "[printing]\nwidth=1\n" << "defsize" << "width" << -5 << false;
    QTest::newRow("not a number") << "[projector]\nbuttons=yes\n" << "projector" << "buttons" << -5 << true;
    // A line that starts with ';' defines no key, so the key is reported missing.
    QTest::newRow("comment") << "[a]\n;b=1\n" << "a" << "b" << -5 << false;
    // When a key appears twice, the first line gives the value.
    QTest::newRow("first of two") << "[a]\nb=1\nb=2\n" << "a" << "b" << 1 << true;
    // 0x10 reads as 16, so a 0x prefix is taken as hexadecimal.
    QTest::newRow("hex") << "[a]\nb=0x10\n" << "a" << "b" << 16 << true;
}

void TestIniFile::reads()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);
    TIniFile ini;
    ini.Parse(text);
    QCOMPARE(ini.ReadInteger(section, key, -5), expected);
    QFETCH(bool, exists);
    QCOMPARE(ini.ValueExists(section, key), exists);
}

void TestIniFile::missingFileIsEmpty()
{
    QTemporaryDir tmp;
    TIniFile missing(tmp.filePath(QStringLiteral("Kivo.ini")));
    QVERIFY(!missing.Loaded());
    QCOMPARE(missing.ReadString(QStringLiteral("programdata"), QStringLiteral("dir"), QStringLiteral("def")),
             QStringLiteral("def"));

    QFile f(tmp.filePath(QStringLiteral("Kivo.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte-order mark. The section after it must still be found, and
    // the value keeps its inner space.
    f.write("\xEF\xBB\xBF[programdata]\ndir=/srv/kivo data\n");
    f.close();
    TIniFile present(f.fileName());
    QVERIFY(present.Loaded());
    QCOMPARE(present.ReadString(QStringLiteral("programdata"), QStringLiteral("dir"), QString()),
             QStringLiteral("/srv/kivo data"));
}

void TestIniFile::onlyARegularFileIsRead()
{
    // A named pipe or a device in the settings file's place is not read, and
    // nothing waits on it.
    QTemporaryDir tmp;
    const QString pipe = tmp.filePath(QStringLiteral("Kivo.ini"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The temporary directory itself is a third path that is not a regular file. mkfifo must
    // succeed first, or the pipe case would only test a missing file.
    for (const QString &path : {pipe, QStringLiteral("/dev/zero"), tmp.path()}) {
        TIniFile ini(path);
        QVERIFY(!ini.Loaded());
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
