// The activity panel shows activity texts from work files and mat lists:
// their pictures come from the program's folders only. A picture elsewhere
// is neither shown nor opened, a named pipe never holds the window up, and
// the page itself shows at once.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "platform/html/kivo_htmlview.h"
#include "platform/ui/kivo_wrapbar.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QDockWidget>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QToolBar>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kt;

namespace {

// Watches a named pipe: whoever opens it for reading is let go at once (an
// open for writing meets it) and noted, so a test that would hang fails.
class TPipeGuard {
public:
    explicit TPipeGuard(const QString &pipe) : m_pipe(QFile::encodeName(pipe))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                ::usleep(2000);
            }
        });
    }
    ~TPipeGuard()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Opened() const { return m_opened; }

private:
    QByteArray m_pipe;
    std::atomic<bool> m_stop{false}, m_opened{false};
    std::thread m_thread;
};

// The names of the files of a folder that were opened or read since it was
// made.
class TFolderWatch {
public:
    explicit TFolderWatch(const QString &folder)
    {
        m_fd = inotify_init1(IN_NONBLOCK);
        if (m_fd >= 0)
            m_wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~TFolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Watching() const { return m_fd >= 0 && m_wd >= 0; }
    QStringList Touched()
    {
        QStringList out;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + i);
                if (e->len > 0)
                    out << QFile::decodeName(e->name);
                i += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return out;
    }

private:
    int m_fd = -1, m_wd = -1;
};

QImage Solid(QColor colour)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

int CountNear(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += std::abs(qRed(c) - qRed(colour)) < 16 && std::abs(qGreen(c) - qGreen(colour)) < 16 &&
                 std::abs(qBlue(c) - qBlue(colour)) < 16;
        }
    return n;
}

// The activity panel as the screen shows it.
QImage PanelOnScreen(TKivoFrm &w)
{
    QWidget *view = w.InfoEWB->viewport();
    const QRect r(view->mapToGlobal(QPoint(0, 0)), view->size());
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// Where the page in view shows the link to href whose text holds text, in
// the view's viewport; empty when the page has no such link.
QRect LinkInView(THtmlView &view, const QString &href, const QString &text)
{
    QTextDocument *doc = view.document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().anchorHref() != href || !f.text().contains(text))
                continue;
            QTextCursor first(doc), last(doc);
            first.setPosition(f.position());
            last.setPosition(f.position() + f.length());
            return view.cursorRect(first).united(view.cursorRect(last));
        }
    return QRect();
}

} // namespace

class TestKivoPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // The activity panel, hidden for a mat without activities, comes back
    // at the height it starts with, and its page's "Next activity" link is
    // in view: whether the window started with it hidden (a work file on the
    // command line) or the user closed it and opened it again.
    void activityPanelComesBackAtItsHeight_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("work file without activities, then an index link") << "workfile";
        QTest::newRow("closed, then its toolbar button") << "button";
    }

    void activityPanelComesBackAtItsHeight()
    {
        QFETCH(QString, route);
        const QString program = QStringLiteral(KIVO_PROGRAM_DIR "/");
        QTemporaryDir dir;
        const QString work = dir.filePath(QStringLiteral("free play.kv4"));
        int normal = 0;
        int32_t farm = -1, noActivities = -1;
        {
            auto w = kt::MakeKivoWindow(program);
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            QVERIFY(w->InfoDP->isVisible());
            normal = w->InfoDP->height();
            // Farm friends, and a mat whose activities the editor took away.
            for (const auto &m : *MatList)
                if (m->Name == QStringLiteral("Farm friends"))
                    farm = m->Id;
                else if (noActivities < 0 && m->ActivityCount() > 0 && m->Id < 1000)
                    noActivities = m->Id;
            QVERIFY(farm >= 0 && noActivities >= 0);
            TKVMat *bare = w->FindMat(noActivities);
            while (bare->ActivityCount() > 0)
                bare->DeleteActivity(0);
            w->SelectMat(noActivities);
            w->GetSaveFileName = [&](const QString &) { return work; };
            QVERIFY(w->SaveAs1Click());
        }
        QVERIFY(normal > 0);

        std::unique_ptr<TKivoFrm> w;
        if (route == QLatin1String("workfile")) {
            w = kt::MakeKivoWindow(program, {work});
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            QCOMPARE(w->CurrentMatId, noActivities);
            QVERIFY(!w->InfoDP->isVisible());
            // The link of the index page, clicked.
            const QString link = QStringLiteral("!%1").arg(farm);
            const QRect where = LinkInView(*w->IndexEWB, link, QString());
            QVERIFY2(!where.isEmpty(), "no link to Farm friends on the index page");
            QTest::mouseClick(w->IndexEWB->viewport(), Qt::LeftButton, {}, where.center());
        } else {
            w = kt::MakeKivoWindow(program);
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            w->InfoDP->close();
            QTRY_VERIFY(w->ActInfoBtn->isVisible());
            QWidget *button = w->MainToolbar->widgetForAction(w->ActInfoBtn);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(w->InfoDP->isVisible());
        if (route == QLatin1String("workfile"))
            QCOMPARE(w->CurrentMatId, farm);
        QTRY_COMPARE(w->InfoDP->height(), normal);
        // Each activity's page shows its "Next activity" link whole.
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat && mat->ActivityCount() > 0);
        for (int i = 0; i < mat->ActivityCount(); ++i) {
            QWidget *next = w->ActivityTB->widgetForAction(w->NextAct);
            QVERIFY(next);
            QTest::mouseClick(next, Qt::LeftButton);
            QCOMPARE(mat->ActivityIndex, i);
            QCoreApplication::processEvents();
            const QRect link = LinkInView(*w->InfoEWB, QStringLiteral("go"), QStringLiteral("Next activity"));
            QVERIFY2(!link.isEmpty(), "no Next activity link on the page");
            QVERIFY2(w->InfoEWB->viewport()->rect().contains(link),
                     qPrintable(QStringLiteral("activity %1: link at %2,%3 %4x%5 in a view %6 high")
                                    .arg(i).arg(link.x()).arg(link.y()).arg(link.width()).arg(link.height())
                                    .arg(w->InfoEWB->viewport()->height())));
        }
    }

    // A heading at the start of an activity's text has the size the
    // activity page's style sheet gives it (h2 21 pixels) and a line of its
    // own above the text after it.
    void activityHeadingTakesThePagesSize()
    {
        auto w = kt::MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        TKVMat *mat = nullptr;
        for (const auto &m : *MatList)
            if (m->ActivityCount() > 0) {
                mat = m.get();
                break;
            }
        QVERIFY(mat);
        w->SelectMat(mat->Id);
        mat->GetActivity(0)->SetText(QStringLiteral("<h2>Go to the <b>duck</b></h2>Then walk to the pond."));
        QTest::mouseClick(w->ActivityTB->widgetForAction(w->NextAct), Qt::LeftButton);
        QCOMPARE(mat->ActivityIndex, 0);
        QTextDocument *doc = w->InfoEWB->document();
        QTextBlock heading, after;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.text() == QStringLiteral("Go to the duck"))
                heading = b;
            else if (b.text() == QStringLiteral("Then walk to the pond."))
                after = b;
        QVERIFY2(heading.isValid() && after.isValid(), qPrintable(doc->toPlainText()));
        QCOMPARE(heading.blockFormat().headingLevel(), 2);
        for (auto it = heading.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().font().pixelSize(), 21);
        QCoreApplication::processEvents();
        const QRectF top = doc->documentLayout()->blockBoundingRect(heading);
        const QRectF below = doc->documentLayout()->blockBoundingRect(after);
        QVERIFY(top.bottom() <= below.top());
        QVERIFY(heading.layout()->lineAt(0).height() > after.layout()->lineAt(0).height());
    }

    void activityPicturesOnlyFromTheProgram_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("work file on the command line") << "workfile";
        QTest::newRow("extra mat, next activity") << "next";
    }

    void activityPicturesOnlyFromTheProgram()
    {
        QFETCH(QString, route);
        TProgramFolder folder;
        QTemporaryDir elsewhere;
        QVERIFY(Solid(Qt::red).save(elsewhere.filePath(QStringLiteral("red.png"))));
        QVERIFY(Solid(Qt::blue).save(folder.Path() + QStringLiteral("HTML/own.png")));
        const QString pipe = elsewhere.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString red = elsewhere.filePath(QStringLiteral("red.png"));
        // Relative to the page, climbing out of the program's folder.
        const QString climbing = QStringLiteral("../../") + QFileInfo(elsewhere.path()).fileName() + QStringLiteral("/red.png");
        const QString text = QStringLiteral("Look<img src=\"own.png\"><img src=\"%2\"><img src=\"%3\"><img src=\"%1\">"
                                            "<img src=\"/dev/zero\"><img src=\"/dev/urandom\"><img src=\"/proc/self/environ\">"
                                            "<img src=\"../../../../etc/passwd\"><img src=\"data:,nothing\">")
                                 .arg(pipe, red, climbing);
        const QString work = folder.Path() + QStringLiteral("pictures.kv4");
        {
            auto w = kt::MakeKivoWindow(folder.Path());
            if (route == QLatin1String("workfile")) {
                w->SelectMat(12);
                w->CurrentMat()->GetActivity(0)->SetText(text);
                w->CurrentMat()->ActivityIndex = 0;
            } else {
                w->SelectMat(4028);
                TKVMat *town = w->CurrentMat();
                town->AddActivity(Activity(text));
                town->ActivityIndex = -1;
            }
            w->GetSaveFileName = [&](const QString &) { return work; };
            QVERIFY(w->SaveAs1Click());
        }
        TFolderWatch watch(elsewhere.path());
        QVERIFY(watch.Watching());
        const TPipeGuard guard(pipe);
        auto w = kt::MakeKivoWindow(folder.Path(), {work});
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        if (route == QLatin1String("next")) {
            QCOMPARE(w->CurrentMatId, 4028);
            w->NextAct->trigger();
        }
        QCOMPARE(w->InfoEWB->LocationName(), QStringLiteral("activity"));
        QVERIFY(w->InfoEWB->PageSource().contains(QStringLiteral("pipe.png")));
        w->InfoEWB->repaint();
        QCoreApplication::processEvents();
        // The page is there: its text and the program's own picture.
        QVERIFY(w->InfoEWB->toPlainText().contains(QStringLiteral("Look")));
        const QImage shown = PanelOnScreen(*w);
        QVERIFY2(CountNear(shown, qRgb(0, 0, 255)) > 400, "the program's picture is not shown");
        QCOMPARE(CountNear(shown, qRgb(255, 0, 0)), 0);
        QVERIFY2(!guard.Opened(), "the named pipe was opened");
        const QStringList touched = watch.Touched();
        QVERIFY2(touched.isEmpty(), qPrintable(touched.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestKivoPages)
#include "tst_gl_kivopages.moc"
