// The OpenGL driver loaded on a helper thread while the program makes its
// windows: the first 3D view then draws the same picture with the same
// driver as a program that loads it when the view is made, also when the
// view is made while the load is still running. Each way runs in a program
// of its own (this test started again), as the driver loads once a program.

#include "platform/scene/kivo_driverload.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <QDir>
#include <QThreadPool>

#include <cstdio>
#include <latch>

namespace {

// Shows a viewer of a red cube on blue and prints the driver's name and the
// colours at the view's centre and corner.
int ViewerChild(int argc, char **argv, const QByteArray &mode)
{
    QApplication app(argc, argv);
    std::future<void> load;
    if (mode != "--at-first-view") {
        load = BeginGLDriverLoad();
        if (load.valid() != (QGuiApplication::platformName() == QLatin1String("xcb")))
            return 2;
        if (mode == "--loaded-first" && load.valid())
            load.wait();
    }
    kscene::Scene scene;
    auto *cube = scene.Root()->AddNew<kscene::Cube>();
    cube->SetCubeSize(2, 2, 2);
    cube->OwnMaterial().Diffuse = cube->OwnMaterial().Ambient = cube->OwnMaterial().Emission =
        QVector4D(1, 0, 0, 1);
    auto *camera = scene.Root()->AddNew<kscene::Camera>();
    camera->TargetObject = cube;
    camera->SetPosition(0, 0, 10);
    kscene::SceneViewer viewer;
    viewer.SetScene(&scene);
    viewer.SetCamera(camera);
    viewer.SetLighting(false);
    viewer.SetBackgroundColor(Qt::blue);
    viewer.resize(160, 120);
    viewer.show();
    const QImage shot = viewer.Snapshot();
    if (load.valid())
        load.wait();
    std::printf("%s|%s|%s\n", qPrintable(viewer.GLRenderer()), qPrintable(QColor(shot.pixel(80, 60)).name()),
                qPrintable(QColor(shot.pixel(2, 2)).name()));
    return 0;
}

int ThreadsNow()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Starts the load, then as many pool tasks at once as the pool has threads
// (each waits until all run), and prints the process's threads after the
// load and after the tasks.
int PoolChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::future<void> load = BeginGLDriverLoad();
    if (!load.valid())
        return 2;
    load.wait();
    const int before = ThreadsNow();
    QThreadPool *pool = QThreadPool::globalInstance();
    const int n = pool->maxThreadCount();
    std::latch all(n);
    for (int i = 0; i < n; ++i)
        pool->start([&all] { all.arrive_and_wait(); });
    all.wait();
    const int after = ThreadsNow();
    pool->waitForDone();
    std::printf("%d %d\n", before, after);
    return 0;
}

QByteArray Run(const char *mode, const char *platform = nullptr)
{
    QProcess p;
    if (platform) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        p.setProcessEnvironment(env);
    }
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray("failed ") + QByteArray::number(p.exitCode()) + ": " + p.readAllStandardError();
    return p.readAllStandardOutput();
}

} // namespace

class TestDriverLoad : public QObject {
    Q_OBJECT
private slots:
    void sameViewAsLoadedAtFirstView_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("loaded before the view is made") << QByteArray("--loaded-first");
        QTest::newRow("view made while it loads") << QByteArray("--racing");
    }
    void sameViewAsLoadedAtFirstView()
    {
        QFETCH(QByteArray, mode);
        const QByteArray plain = Run("--at-first-view"), ahead = Run(mode.constData());
        QVERIFY2(!plain.startsWith("failed"), plain.constData());
        QVERIFY2(!ahead.startsWith("failed"), ahead.constData());
        QCOMPARE(ahead, plain);
        const QList<QByteArray> fields = plain.trimmed().split('|');
        QCOMPARE(fields.size(), 3);
        QVERIFY(!fields[0].isEmpty());
        QCOMPARE(fields[1], QByteArray("#ff0000"));
        QCOMPARE(fields[2], QByteArray("#0000ff"));
    }

    // The pool's threads are started before the driver loads (a thread that
    // starts while it loads waits for it): work given to the pool after
    // finds its threads made.
    void poolThreadsStartedBeforeTheLoad()
    {
        const QByteArray out = Run("--pool-threads");
        QVERIFY2(!out.startsWith("failed"), out.constData());
        const QList<QByteArray> counts = out.trimmed().split(' ');
        QCOMPARE(counts.size(), 2);
        QVERIFY2(counts[1].toInt() <= counts[0].toInt(), out.constData());
    }

    // Without an X display nothing is loaded ahead, and the view still draws.
    void nothingLoadedWithoutX()
    {
        const QByteArray out = Run("--racing", "offscreen");
        QVERIFY2(!out.startsWith("failed"), out.constData());
    }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--pool-threads")
        return PoolChild(1, argv);
    if (argc >= 2 && QByteArray(argv[1]).startsWith("--"))
        return ViewerChild(1, argv, QByteArray(argv[1]));
    QApplication app(argc, argv);
    TestDriverLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gl_driverload.moc"
