// Start-up of the real programs as a user starts them, beside a bare Qt
// OpenGL window on the same X server:
// - Kivo3 and KVEditor3 from exec to their first frame on screen, and their
//   peak memory, each with fresh HOME and XDG folders so that the first-run
//   steps run; the peer is bench/bare_gl_window, at 1024 x 768, and once
//   more, beside the warm starts only, at the size the programs' windows
//   take on the benchmark's screen (1280 x 1024), which is what its compose
//   and swap cost scales with, and beside a bare top-level QOpenGLWindow
//   (bench/bare_gl_qwindow, no widgets) as a second peer;
// - the shell designer from the button press in a shown simulator window to
//   its first frame, beside a bare OpenGL window made in the same place;
// - Kivo3 from exec to its first frame with a school's own mats (each with a
//   picture of its own) listed in the common extra-mats list, beside the
//   same start with that list empty (the goal: at most 1.2 x).
// Each runs with an empty OpenGL shader cache (the driver compiles every
// shader, as on a machine's very first OpenGL start) and with one kept over
// the rounds (as at any later start); the first-run steps of the programs
// run in both. Ours and the peer run in alternating rounds; each benchmark reports ours
// as its time and the peer and the ratios as counters, and a summary of
// minimum and median of every figure follows at the end.
// Run under an X server: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_startup
// (the goal: time and peak memory each at most 1.5 x and 2 x the peer's).

#include "common/strings/kv_StrConstants.h"
#include "common/model/uMatListFile.h"
#include "common/board/uBoardFrm.h"
#include "platform/media/kivo_media.h"
#include "designers/shelldesigner/uKVDesign.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_firstframe.h"
#include "simulator/uKVMain.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

double NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

long long StatusKiB(pid_t pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.read(16384);
    const int at = text.indexOf(field);
    if (at < 0)
        return 0;
    const int start = at + int(strlen(field));
    const int end = text.indexOf('\n', start);
    return text.mid(start, end - start).replace("kB", "").trimmed().toLongLong();
}

struct TRun {
    bool Ok = false;
    double Ms = 0;        // exec (or press) to the first frame
    double PeakMiB = 0;   // peak resident memory after start
};

// Fresh user folders, as on a first run.
struct THome {
    QTemporaryDir Dir;
    QString Path() const { return Dir.path(); }
    THome()
    {
        for (const char *d : {"/.local/share", "/.config", "/.cache", "/.run", "/Documents"})
            QDir().mkpath(Dir.path() + QLatin1String(d));
        QFile::setPermissions(Dir.path() + QStringLiteral("/.run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// The OpenGL driver's shader cache: empty for every run (a machine where no
// OpenGL program ever ran), or one kept over the rounds (any later start).
QString g_driverCache;

std::vector<std::string> ChildEnvironment(const QString &home, const QString &frameFile)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string s(*e);
        const std::string name = s.substr(0, s.find('='));
        if (name == "HOME" || name.rfind("XDG_", 0) == 0 || name == "KIVO_FIRST_FRAME_FILE" ||
            name == "QT_QPA_PLATFORM" || name == "MESA_SHADER_CACHE_DIR")
            continue;
        env.push_back(s);
    }
    const std::string h = home.toStdString();
    env.push_back("HOME=" + h);
    env.push_back("XDG_DATA_HOME=" + h + "/.local/share");
    env.push_back("XDG_CONFIG_HOME=" + h + "/.config");
    env.push_back("XDG_CACHE_HOME=" + h + "/.cache");
    env.push_back("XDG_RUNTIME_DIR=" + h + "/.run");
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("KIVO_FIRST_FRAME_FILE=" + frameFile.toStdString());
    if (!g_driverCache.isEmpty())
        env.push_back("MESA_SHADER_CACHE_DIR=" + g_driverCache.toStdString());
    return env;
}

pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env)
{
    std::vector<char *> a, e;
    for (const auto &s : argv)
        a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    for (const auto &s : env)
        e.push_back(const_cast<char *>(s.c_str()));
    e.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits for the first line of the hook's file; false when the program ended
// or did not draw within a minute.
bool WaitForLine(const QString &file, pid_t pid, QByteArray &line)
{
    const double deadline = NowNs() + 60e9;
    while (NowNs() < deadline) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray all = f.readAll();
            const int nl = all.indexOf('\n');
            if (nl > 0) {
                line = all.left(nl);
                return true;
            }
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        usleep(1000);
    }
    return false;
}

// Runs a program with fresh user folders (given files by seed, when there
// is one, before the clock starts) until its first frame, lets it settle
// (the first-run steps after the window shows), reads its peak memory and
// ends it.
TRun RunProgram(const std::vector<std::string> &argv,
                const std::function<bool(const QString &home)> &seed = nullptr)
{
    TRun run;
    THome home;
    if (seed && !seed(home.Path()))
        return run;
    const QString frameFile = home.Path() + QStringLiteral("/first-frame");
    const auto env = ChildEnvironment(home.Path(), frameFile);
    const double t0 = NowNs();
    const pid_t pid = Spawn(argv, env);
    if (pid <= 0)
        return run;
    QByteArray line;
    if (WaitForLine(frameFile, pid, line)) {
        const QList<QByteArray> parts = line.split(' ');
        run.Ms = (parts.value(0).toDouble() - t0) / 1e6;
        usleep(700000);
        run.PeakMiB = double(StatusKiB(pid, "VmHWM:")) / 1024.0;
        run.Ok = run.PeakMiB > 0;
    }
    Stop(pid);
    return run;
}

// ---- the shell designer, in a child process of this program

class TBareGL : public QOpenGLWidget {
protected:
    void paintGL() override
    {
        QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
        f->glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
};

// The child: a shown simulator window, then either the designer button or
// a bare OpenGL window; writes "<ms> <peak before KiB> <peak after KiB>".
int DesignerChild(int argc, char **argv)
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    const bool designer = QByteArray(argv[2]) == "designer";
    const QString out = QString::fromLocal8Bit(argv[3]);
    TKivoStartup startup;
    startup.ProgramFolder = QStringLiteral(KIVO_PROGRAM_DIR);
    TKivoFrm w(startup);
    w.show();
    w.showinfo = false;
    while (!w.GLViewer || w.GLViewer->FramesDrawn() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const long long before = StatusKiB(getpid(), "VmHWM:");
    double t0 = 0, t1 = 0;
    auto finish = [&](QWidget *shown) {
        if (t1 == 0)
            t1 = NowNs();
        const long long after = StatusKiB(getpid(), "VmHWM:");
        QFile f(out);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number((t1 - t0) / 1e6) + ' ' + QByteArray::number(before) + ' ' +
                    QByteArray::number(after) + '\n');
        if (auto *dlg = qobject_cast<QDialog *>(shown))
            dlg->done(2);
        else
            shown->close();
    };
    if (designer) {
        bool connected = false;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *frm = dynamic_cast<TKVDesignFrm *>(w.KVDesignFrm.get());
            if (connected || !frm || !frm->GLViewer)
                return;
            connected = true;
            poll.stop();
            // The dialog's first frame: its widgets flushed and its 3D view
            // swapped, whichever comes last.
            WhenFirstFrameShown(frm->GLViewer, [&, frm] {
                if (t1 != 0)
                    return;
                t1 = NowNs();
                QTimer::singleShot(0, frm, [&, frm] { finish(frm); });
            });
        });
        poll.start();
        t0 = NowNs();
        w.KVColorBtn->trigger();
    } else {
        t0 = NowNs();
        auto *bare = new TBareGL;
        bare->resize(1024, 768);
        bool done = false;
        QObject::connect(bare, &QOpenGLWidget::frameSwapped, bare, [&] {
            if (!done) {
                done = true;
                t1 = NowNs();
                finish(bare);
            }
        });
        bare->show();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        delete bare;
    }
    return 0;
}

QString g_self;

TRun RunDesignerChild(const char *mode)
{
    TRun run;
    THome home;
    const QString outFile = home.Path() + QStringLiteral("/designer");
    const auto env = ChildEnvironment(home.Path(), QString());
    const pid_t pid = Spawn({g_self.toStdString(), "--designer-child", mode, outFile.toStdString()}, env);
    if (pid <= 0)
        return run;
    QByteArray line;
    if (WaitForLine(outFile, pid, line)) {
        const QList<QByteArray> parts = line.split(' ');
        run.Ms = parts.value(0).toDouble();
        run.PeakMiB = parts.value(2).toDouble() / 1024.0;
        run.Ok = true;
    }
    Stop(pid);
    return run;
}

// ---- Kivo3 with many own mats in the common extra-mats list

// The folders the programs take in a home of the children's environment,
// found as the programs find them.
struct TUserFolders {
    QString Common;     // the common data folder, ending with "/"
    QString OwnPictures; // the user's own mats' pictures, ending with "/"
};

TUserFolders UserFoldersOf(const QString &home)
{
    const char *names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    const QString values[] = {home, home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config")};
    QByteArray kept[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        had[i] = qEnvironmentVariableIsSet(names[i]);
        kept[i] = qgetenv(names[i]);
        qputenv(names[i], values[i].toLocal8Bit());
    }
    TUserFolders f;
    f.Common = TBoardFrm::CommonDataFolder(QString()) + QLatin1Char('/');
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = home;
    f.OwnPictures = QDir::cleanPath(documents) + QLatin1Char('/') + rsUserSubFolder + QStringLiteral("/mats/");
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            qputenv(names[i], kept[i]);
        else
            qunsetenv(names[i]);
    }
    return f;
}

// A 512 x 512 picture of its own for every mat: bands, rings and a grain,
// each of them set by the number, so that no two pictures are alike and
// each is about the size of a photographed or scanned mat.
QImage SchoolMatPicture(int n)
{
    QImage image(512, 512, QImage::Format_RGB32);
    uint32_t h = 2166136261u ^ uint32_t(n) * 16777619u;
    auto next = [&h] {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return h;
    };
    const int r0 = int(next() % 200) + 40, g0 = int(next() % 200) + 40, b0 = int(next() % 200) + 40;
    const int band = int(next() % 48) + 16, cx = int(next() % 512), cy = int(next() % 512);
    const int ring = int(next() % 40) + 12;
    for (int y = 0; y < 512; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 512; ++x) {
            const int dx = x - cx, dy = y - cy;
            const int d = int(std::sqrt(double(dx * dx + dy * dy)));
            const int grain = int(next() & 31) - 16;
            const int stripe = ((x + y) / band) % 2 ? 40 : -40;
            const int circle = (d / ring) % 2 ? 50 : 0;
            line[x] = qRgb(std::clamp(r0 + stripe + grain, 0, 255), std::clamp(g0 + circle + grain, 0, 255),
                           std::clamp(b0 - stripe + circle + grain, 0, 255));
        }
    }
    return image;
}

// A common extra-mats list and its mats' pictures, made once for a number
// of mats and given to each fresh home as links to the same files. The own
// mats (ids 2000 to 2999) come first; a list of more holds the common mats
// a school adds in the editor (ids 1000 to 1999, pictures in the common
// folder) too.
class TSchoolMats {
public:
    explicit TSchoolMats(int count)
    {
        TMatList mats;
        std::vector<std::pair<QString, int>> pictures; // file in Dir, number
        for (int i = 0; i < count; ++i) {
            const bool own = i < 1000;
            const int32_t id = own ? 2000 + i : 1000 + (i - 1000);
            auto m = testsupport::Mat(id, own ? mkUser : mkCommon, 8, 6,
                                      QStringLiteral("School mat %1").arg(i + 1));
            m->Picture = QStringLiteral("mat%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
            m->GridVisible = true;
            pictures.emplace_back((own ? QStringLiteral("own/") : QStringLiteral("common/")) + m->Picture, i);
            mats.push_back(std::move(m));
        }
        QDir().mkpath(m_dir.path() + QStringLiteral("/own"));
        QDir().mkpath(m_dir.path() + QStringLiteral("/common"));
        // The pictures on a few threads: a couple of thousand take a while.
        std::vector<std::thread> workers;
        const int threads = 4;
        std::vector<char> saved(pictures.size(), 0);
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (size_t i = size_t(t); i < pictures.size(); i += threads)
                    saved[i] = SchoolMatPicture(pictures[i].second)
                                   .save(m_dir.path() + QLatin1Char('/') + pictures[i].first, "JPG", 85);
            });
        for (auto &w : workers)
            w.join();
        m_ok = std::all_of(saved.begin(), saved.end(), [](char c) { return c != 0; });
        for (const auto &p : pictures)
            m_files.push_back(p.first);
        try {
            WriteMatListFile(m_dir.path() + QLatin1Char('/') + rsExtraMatsKvm, mats);
        } catch (const std::exception &) {
            m_ok = false;
        }
    }

    bool Ok() const { return m_ok; }

    // Puts the list in the home's common data folder and the pictures where
    // the programs look for them: the own mats' in the user's documents, the
    // common mats' in the common folder.
    bool Seed(const QString &home) const
    {
        const TUserFolders f = UserFoldersOf(home);
        QDir().mkpath(f.Common + QStringLiteral("mats"));
        QDir().mkpath(f.OwnPictures);
        if (!Place(rsExtraMatsKvm, f.Common + rsExtraMatsKvm))
            return false;
        for (const QString &file : m_files) {
            const bool own = file.startsWith(QStringLiteral("own/"));
            const QString bare = file.mid(file.indexOf(QLatin1Char('/')) + 1);
            if (!Place(file, (own ? f.OwnPictures : f.Common + QStringLiteral("mats/")) + bare))
                return false;
        }
        return true;
    }

private:
    bool Place(const QString &file, const QString &to) const
    {
        const QString from = m_dir.path() + QLatin1Char('/') + file;
        return link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ||
               QFile::copy(from, to);
    }

    QTemporaryDir m_dir;
    std::vector<QString> m_files;
    bool m_ok = false;
};

const TSchoolMats &SchoolMats(int count)
{
    static std::map<int, std::unique_ptr<TSchoolMats>> made;
    auto &m = made[count];
    if (!m)
        m = std::make_unique<TSchoolMats>(count);
    return *m;
}

// ---- the listed mats' thumbnails, in a child of this program

// The child: Kivo3's window on the seeded home; from the first frame until
// the last thumbnail is in, the window's answer to a press on the File menu
// (the menu's first paint after its popup) every 200 ms. Writes "<ms from
// the first frame to the last thumbnail> <CPU ms meanwhile> <slowest
// menu ms> <menus>".
int ThumbnailsChild(int argc, char **argv)
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[2]);
    TKivoStartup startup;
    startup.ProgramFolder = QStringLiteral(KIVO_PROGRAM_DIR);
    TKivoFrm w(startup);
    w.showinfo = false;
    w.show();
    while (!w.GLViewer || w.GLViewer->FramesDrawn() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto cpuNs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    const double t0 = NowNs(), c0 = cpuNs();
    double slowestMenu = 0, asked = 0;
    int menus = 0;
    struct TPaintSeen : QObject {
        bool Seen = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                Seen = true;
            return false;
        }
    } seen;
    w.File1->installEventFilter(&seen);
    QTimer press;
    press.setInterval(200);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (asked != 0)
            return;
        seen.Seen = false;
        asked = NowNs();
        w.File1->popup(w.mapToGlobal(QPoint(10, 10)));
    });
    press.start();
    while (w.MatThumbnails->Waiting() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (asked != 0 && seen.Seen) {
            slowestMenu = std::max(slowestMenu, (NowNs() - asked) / 1e6);
            ++menus;
            asked = 0;
            w.File1->hide();
        }
    }
    const double t1 = NowNs(), c1 = cpuNs();
    QFile f(out);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray::number((t1 - t0) / 1e6) + ' ' + QByteArray::number((c1 - c0) / 1e6) + ' ' +
                QByteArray::number(slowestMenu) + ' ' + QByteArray::number(menus) + '\n');
    return 0;
}

// ---- rounds and the summary

struct TSeries {
    std::vector<double> OursMs, PeerMs, OursMiB, PeerMiB;
};
std::map<std::string, TSeries> g_series;

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Min(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

template <class Ours, class Peer>
void Rounds(benchmark::State &state, std::string name, Ours ours, Peer peer, int warmArgument = 0)
{
    // The argument warmArgument is 1: the driver's shader cache kept over
    // the rounds, filled by one run of each before them.
    const bool warm = state.range(warmArgument) == 1;
    name += warm ? ", warm driver cache" : ", cold";
    QTemporaryDir cache;
    g_driverCache = warm ? cache.path() : QString();
    if (warm) {
        ours();
        peer();
    }
    TSeries &s = g_series[name];
    int round = 0;
    for (auto _ : state) {
        // Alternating order: peer first in even rounds, ours first in odd ones.
        TRun a, b;
        if (round++ % 2 == 0) {
            b = peer();
            a = ours();
        } else {
            a = ours();
            b = peer();
        }
        if (!a.Ok || !b.Ok) {
            state.SkipWithError("a program did not reach its first frame");
            return;
        }
        state.SetIterationTime(a.Ms / 1000.0);
        s.OursMs.push_back(a.Ms);
        s.PeerMs.push_back(b.Ms);
        s.OursMiB.push_back(a.PeakMiB);
        s.PeerMiB.push_back(b.PeakMiB);
    }
    state.counters["peer_ms"] = Median(s.PeerMs);
    state.counters["time_ratio"] = Median(s.OursMs) / std::max(Median(s.PeerMs), 1e-9);
    state.counters["peak_MiB"] = Median(s.OursMiB);
    state.counters["peer_peak_MiB"] = Median(s.PeerMiB);
    state.counters["mem_ratio"] = Median(s.OursMiB) / std::max(Median(s.PeerMiB), 1e-9);
    g_driverCache.clear();
}

TRun Bare() { return RunProgram({KIVO_BARE_GL_WINDOW}); }
TRun BareOfTheirSize() { return RunProgram({KIVO_BARE_GL_WINDOW, "1280", "1024"}); }
TRun BareGLQWindow() { return RunProgram({KIVO_BARE_GL_QWINDOW}); }

void BM_Kivo3StartToFirstFrame(benchmark::State &state)
{
    Rounds(state, "Kivo3 (exec to first frame)", [] { return RunProgram({KIVO_SIMULATOR_PROGRAM}); }, Bare);
}

void BM_KVEditor3StartToFirstFrame(benchmark::State &state)
{
    Rounds(state, "KVEditor3 (exec to first frame)", [] { return RunProgram({KIVO_EDITOR_PROGRAM}); }, Bare);
}

void BM_Kivo3BesideBareOfItsSize(benchmark::State &state)
{
    Rounds(state, "Kivo3 (beside a bare window of its size)", [] { return RunProgram({KIVO_SIMULATOR_PROGRAM}); },
           BareOfTheirSize);
}

void BM_KVEditor3BesideBareOfItsSize(benchmark::State &state)
{
    Rounds(state, "KVEditor3 (beside a bare window of its size)", [] { return RunProgram({KIVO_EDITOR_PROGRAM}); },
           BareOfTheirSize);
}

// Beside the other peer, a top-level QOpenGLWindow (no widgets, no
// composition): the programs' 3D view is a GL window of that kind among
// raster widgets. The ratios of the goal stay those beside bare_gl_window.
void BM_Kivo3BesideBareGLQWindow(benchmark::State &state)
{
    Rounds(state, "Kivo3 (beside a bare QOpenGLWindow)", [] { return RunProgram({KIVO_SIMULATOR_PROGRAM}); },
           BareGLQWindow);
}

void BM_KVEditor3BesideBareGLQWindow(benchmark::State &state)
{
    Rounds(state, "KVEditor3 (beside a bare QOpenGLWindow)", [] { return RunProgram({KIVO_EDITOR_PROGRAM}); },
           BareGLQWindow);
}

void BM_ShellDesignerFirstUse(benchmark::State &state)
{
    Rounds(state, "shell designer (press to first frame)", [] { return RunDesignerChild("designer"); },
           [] { return RunDesignerChild("bare"); });
}

// The series of these rounds; the summary gives them a line of their own.
const std::string ManyMatsSeries = "Kivo3 (beside the same with no mats listed), ";

// Argument 0: the mats listed; argument 1 as the others' argument 0. The
// peer is the same start with the common list there and empty.
void BM_Kivo3ManyListedMats(benchmark::State &state)
{
    const int count = int(state.range(0));
    const TSchoolMats &listed = SchoolMats(count);
    const TSchoolMats &none = SchoolMats(0);
    if (!listed.Ok() || !none.Ok()) {
        state.SkipWithError("the mats' list or pictures could not be written");
        return;
    }
    Rounds(
        state, ManyMatsSeries + std::to_string(count) + " mats listed",
        [&] { return RunProgram({KIVO_SIMULATOR_PROGRAM}, [&](const QString &h) { return listed.Seed(h); }); },
        [&] { return RunProgram({KIVO_SIMULATOR_PROGRAM}, [&](const QString &h) { return none.Seed(h); }); }, 1);
    // peer_ms and time_ratio: beside the start with none listed.
    state.counters["mats"] = count;
}

// The mats' thumbnails filling the list after Kivo3's first frame: the time
// until the last is in, the cores busy meanwhile (CPU time over that time)
// and the slowest answer to a press on the File menu meanwhile. Goals, on 4
// cores: at most 4 s, and the menu within 0.15 s.
void BM_Kivo3ListedMatsThumbnails(benchmark::State &state)
{
    const int count = int(state.range(0));
    const TSchoolMats &listed = SchoolMats(count);
    if (!listed.Ok()) {
        state.SkipWithError("the mats' list or pictures could not be written");
        return;
    }
    std::vector<double> ms, cores, menu;
    for (auto _ : state) {
        THome home;
        if (!listed.Seed(home.Path())) {
            state.SkipWithError("the mats could not be given to the home");
            return;
        }
        const QString outFile = home.Path() + QStringLiteral("/thumbnails");
        const pid_t pid =
            Spawn({g_self.toStdString(), "--thumbs-child", outFile.toStdString()}, ChildEnvironment(home.Path(), QString()));
        QByteArray line;
        const bool ok = pid > 0 && WaitForLine(outFile, pid, line);
        if (pid > 0)
            Stop(pid);
        if (!ok) {
            state.SkipWithError("the list did not fill");
            return;
        }
        const QList<QByteArray> parts = line.split(' ');
        ms.push_back(parts.value(0).toDouble());
        cores.push_back(parts.value(1).toDouble() / std::max(parts.value(0).toDouble(), 1e-9));
        menu.push_back(parts.value(2).toDouble());
        state.SetIterationTime(ms.back() / 1000.0);
    }
    state.counters["cores_busy"] = Median(cores);
    state.counters["slowest_menu_ms"] = *std::max_element(menu.begin(), menu.end());
    std::printf("%d listed mats, first frame to the last thumbnail: %.0f-%.0f ms (goal on 4 cores: at most 4000 ms), "
                "%.2f cores busy (median), slowest File menu %.0f ms (goal: at most 150 ms)\n",
                count, Min(ms), Median(ms), Median(cores), *std::max_element(menu.begin(), menu.end()));
    std::fflush(stdout);
}

int Rounds()
{
    const int n = qEnvironmentVariableIntValue("KIVO_BENCH_ROUNDS");
    return n >= 1 ? n : 7;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--designer-child")
        return DesignerChild(argc, argv);
    if (argc >= 3 && QByteArray(argv[1]) == "--thumbs-child")
        return ThumbnailsChild(argc, argv);
    g_self = QFileInfo(QString::fromLocal8Bit("/proc/self/exe")).canonicalFilePath();
    benchmark::RegisterBenchmark("BM_Kivo3StartToFirstFrame", BM_Kivo3StartToFirstFrame)
        ->ArgName("warm_driver_cache")->Arg(0)->Arg(1)
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_KVEditor3StartToFirstFrame", BM_KVEditor3StartToFirstFrame)
        ->ArgName("warm_driver_cache")->Arg(0)->Arg(1)
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Kivo3BesideBareOfItsSize", BM_Kivo3BesideBareOfItsSize)
        ->ArgName("warm_driver_cache")->Arg(1)
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_KVEditor3BesideBareOfItsSize", BM_KVEditor3BesideBareOfItsSize)
        ->ArgName("warm_driver_cache")->Arg(1)
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Kivo3BesideBareGLQWindow", BM_Kivo3BesideBareGLQWindow)
        ->ArgName("warm_driver_cache")->Arg(1)
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_KVEditor3BesideBareGLQWindow", BM_KVEditor3BesideBareGLQWindow)
        ->ArgName("warm_driver_cache")->Arg(1)
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ShellDesignerFirstUse", BM_ShellDesignerFirstUse)
        ->ArgName("warm_driver_cache")->Arg(0)->Arg(1)
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Kivo3ManyListedMats", BM_Kivo3ManyListedMats)
        ->ArgNames({"mats", "warm_driver_cache"})->Args({1000, 1})->Args({2000, 1})
        ->Iterations(Rounds())->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Kivo3ListedMatsThumbnails", BM_Kivo3ListedMatsThumbnails)
        ->ArgName("mats")->Arg(2000)
        ->Iterations(std::min(Rounds(), 3))->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool bareHeader = false;
    for (const auto &[name, s] : g_series) {
        if (s.OursMs.empty() || name.rfind(ManyMatsSeries, 0) == 0)
            continue;
        if (!bareHeader)
            std::printf("\n%-58s %22s %22s %13s\n", "min-median of the rounds", "ours", "bare GL window",
                        "ratio (med)");
        bareHeader = true;
        std::printf("%-58s %9.0f-%6.0f ms     %9.0f-%6.0f ms     %9.2f x\n", name.c_str(), Min(s.OursMs),
                    Median(s.OursMs), Min(s.PeerMs), Median(s.PeerMs), Median(s.OursMs) / Median(s.PeerMs));
        std::printf("%-58s %9.0f-%6.0f MiB    %9.0f-%6.0f MiB    %9.2f x\n", "  peak memory", Min(s.OursMiB),
                    Median(s.OursMiB), Min(s.PeerMiB), Median(s.PeerMiB), Median(s.OursMiB) / Median(s.PeerMiB));
    }
    bool header = false;
    for (const auto &[name, s] : g_series) {
        if (s.OursMs.empty() || name.rfind(ManyMatsSeries, 0) != 0)
            continue;
        if (!header)
            std::printf("\n%-58s %22s %22s %13s\n", "min-median of the rounds", "mats listed", "none listed",
                        "ratio (med)");
        header = true;
        const std::string what = "Kivo3 (exec to first frame), " + name.substr(ManyMatsSeries.size());
        std::printf("%-58s %9.0f-%6.0f ms     %9.0f-%6.0f ms     %9.2f x\n", what.c_str(), Min(s.OursMs),
                    Median(s.OursMs), Min(s.PeerMs), Median(s.PeerMs), Median(s.OursMs) / Median(s.PeerMs));
        std::printf("%-58s %9.0f-%6.0f MiB    %9.0f-%6.0f MiB    %9.2f x\n", "  peak memory", Min(s.OursMiB),
                    Median(s.OursMiB), Min(s.PeerMiB), Median(s.PeerMiB), Median(s.OursMiB) / Median(s.PeerMiB));
    }
    return 0;
}
