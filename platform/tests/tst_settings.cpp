// The per-user settings reach their file whole or not at all: a disk that
// takes only part of the new file, a file that cannot be read, settings let
// go without a save. The file is read back as bytes, not through Qt's
// settings.

#include "platform/system/kivo_settings.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

namespace {
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A settings file of some size, as a school's long use leaves it.
QByteArray WriteStartSettings()
{
    QDir().mkpath(QFileInfo(UserSettingsFile()).absolutePath());
    {
        auto settings = OpenUserSettings();
        settings->clear();
        for (int i = 0; i < 200; ++i)
            settings->setValue(QStringLiteral("Software/Vornell/Kivo4/English/MRU/File%1").arg(i),
                               QStringLiteral("/home/pupil/Documents/kivo/work %1.kv4").arg(i));
        if (!SaveUserSettings(*settings))
            return {};
    }
    return Bytes(UserSettingsFile());
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        QFile::remove(UserSettingsFile());
        ::rmdir(QFile::encodeName(UserSettingsFile()).constData());
    }

    void savedWholeOrNotAtAll_data()
    {
        QTest::addColumn<bool>("explicitSave"); // SaveUserSettings, or the settings let go
        QTest::addColumn<bool>("room");
        QTest::newRow("saved on a full disk") << true << false;
        QTest::newRow("let go on a full disk") << false << false;
        QTest::newRow("saved with room") << true << true;
        QTest::newRow("let go with room") << false << true;
    }
    void savedWholeOrNotAtAll()
    {
        QFETCH(bool, explicitSave);
        QFETCH(bool, room);
        const QByteArray before = WriteStartSettings();
        QVERIFY(before.size() > 8 * 1024);
        {
            // Only part of the new, longer file fits.
            std::optional<TFileSizeLimit> full;
            if (!room) {
                full.emplace(before.size() + 512);
                QVERIFY(full->Active());
            }
            auto settings = OpenUserSettings();
            settings->setValue(QStringLiteral("Software/Vornell/Kivo4/English/Options/Notes"),
                               QString(4096, u'n'));
            if (explicitSave)
                QCOMPARE(SaveUserSettings(*settings), room);
        }
        const QByteArray after = Bytes(UserSettingsFile());
        if (!room) {
            QCOMPARE(after, before);
        } else {
            QVERIFY(after.startsWith(before.left(before.indexOf('\n'))));
            QVERIFY(after.contains("Notes=" + QByteArray(4096, 'n')));
            QVERIFY(after.contains("File199=/home/pupil/Documents/kivo/work 199.kv4"));
        }
        // Nothing else is left beside it.
        QCOMPARE(QDir(QFileInfo(UserSettingsFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Kivo.conf")});
    }

    // What cannot be read as a settings file (a folder in its place) is
    // never replaced, and the save says it failed.
    void unreadableFileIsNotReplaced()
    {
        QVERIFY(QDir().mkpath(UserSettingsFile()));
        auto settings = OpenUserSettings();
        settings->setValue(QStringLiteral("Software/Vornell/Kivo4/English/Options/Speed"), 4);
        QVERIFY(!SaveUserSettings(*settings));
        settings.reset();
        QVERIFY(QFileInfo(UserSettingsFile()).isDir());
    }

    // A value saved is read by the next settings opened, beside the values
    // it left alone.
    void laterSettingsSeeWhatWasSaved()
    {
        WriteStartSettings();
        {
            auto a = OpenUserSettings();
            a->setValue(QStringLiteral("Software/Vornell/Kivo4/English/Options/Speed"), 6);
            QVERIFY(SaveUserSettings(*a));
        }
        auto b = OpenUserSettings();
        QCOMPARE(b->value(QStringLiteral("Software/Vornell/Kivo4/English/Options/Speed")).toInt(), 6);
        QCOMPARE(b->value(QStringLiteral("Software/Vornell/Kivo4/English/MRU/File7")).toString(),
                 QStringLiteral("/home/pupil/Documents/kivo/work 7.kv4"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
