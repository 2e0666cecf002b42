// The programs' sound player comes from the module beside them, loaded when
// the first sound is played: the programs themselves do not load Qt
// Multimedia at their start, a program without the module goes on silently,
// and the module's player works across the module boundary.

#include "platform/media/kivo_media.h"
#include "tests/support/EventsDrained.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <dlfcn.h>

class TestPlayerModule : public QObject {
    Q_OBJECT
private slots:
    void programsDoNotLinkMultimedia_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("simulator") << QStringLiteral("Kivo3");
        QTest::newRow("editor") << QStringLiteral("KVEditor3");
    }
    void programsDoNotLinkMultimedia()
    {
        QFETCH(QString, program);
        const QString path = QStringLiteral(KIVO_PROGRAM_DIR "/") + program;
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        // The libraries the loader maps at start, by the loader itself.
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {path});
        QVERIFY(ldd.waitForFinished(30000));
        const QByteArray libraries = ldd.readAllStandardOutput();
        QVERIFY2(libraries.contains("libQt6Widgets"), libraries.constData());
        QVERIFY2(!libraries.contains("libQt6Multimedia"), libraries.constData());
    }

    void missingModulePlaysNothing()
    {
        // The tests' folder holds no module: the player is silent, and each
        // sound ends as soon as the events run.
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/kivo_soundplayer.so")));
        auto player = CreateMediaPlayer();
        QVERIFY(player);
        int ends = 0;
        player->OnEnd = [&] { ++ends; };
        player->Play(QStringLiteral("/no/such/sound.wav"));
        QVERIFY(!player->Playing());
        QCOMPARE(ends, 0);
        QTRY_COMPARE(ends, 1);
        kt::DrainEvents();
        QCOMPARE(ends, 1);
        // A player let go before its sound ends calls nothing.
        player->Play(QStringLiteral("/no/such/sound.wav"));
        player.reset();
        kt::DrainEvents();
        QCOMPARE(ends, 1);
    }

    // What ends a silent sound, as the windows drive the player.
    void silentSoundEnds_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("ends");
        QTest::newRow("played") << "play" << 1;
        QTest::newRow("stopped before its end") << "play stop" << 0;
        QTest::newRow("paused") << "play pause" << 0;
        QTest::newRow("paused and resumed") << "play pause resume" << 1;
        QTest::newRow("resumed, never played") << "resume" << 0;
        QTest::newRow("resumed after stopping") << "play stop resume" << 0;
        QTest::newRow("played again") << "play play" << 1;
    }
    void silentSoundEnds()
    {
        QFETCH(QString, calls);
        QFETCH(int, ends);
        auto player = CreateMediaPlayer();
        int ended = 0;
        player->OnEnd = [&] { ++ended; };
        for (const QString &call : calls.split(QLatin1Char(' '))) {
            if (call == QLatin1String("play"))
                player->Play(QStringLiteral("/no/such/sound.wav"));
            else if (call == QLatin1String("stop"))
                player->Stop();
            else if (call == QLatin1String("pause"))
                player->Pause();
            else if (call == QLatin1String("resume"))
                player->Resume();
        }
        // A silent sound ends as the events run: once they have run, it has
        // ended or never will.
        kt::DrainEvents();
        QCOMPARE(ended, ends);
    }

    void factoryComesFirst()
    {
        SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
        QVERIFY(dynamic_cast<TFakeMediaPlayer *>(CreateMediaPlayer().get()));
        SetMediaPlayerFactory(nullptr);
    }

    void moduleMakesPlayers()
    {
        const QByteArray path = QByteArrayLiteral(KIVO_PROGRAM_DIR) + "/kivo_soundplayer.so";
        QVERIFY2(QFileInfo(QString::fromLocal8Bit(path)).isFile(), path.constData());
        void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        QVERIFY2(module, dlerror());
        using TNew = TMediaPlayer *(*)();
        auto make = reinterpret_cast<TNew>(dlsym(module, "KivoNewMediaPlayer"));
        QVERIFY(make);
        std::unique_ptr<TMediaPlayer> player(make());
        QVERIFY(player);
        QVERIFY(!player->Playing());
        player->Stop();
        player->Close();
        QVERIFY(!player->Playing());
    }
};

QTEST_MAIN(TestPlayerModule)
#include "tst_playermodule.moc"
