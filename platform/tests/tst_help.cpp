// The help router: finding the pages of a help file, its keys, the help
// window and its links.

#include "platform/help/kivo_help.h"
#include "platform/html/kivo_htmlview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void Write(const QString &path, const QByteArray &text)
{
    // Creates the folders above the file first, so nested paths such as Help/Kivo4 and Help/other
    // can be written. If the open fails, QVERIFY records the failure and returns only from this
    // helper.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The title becomes the help window's title, so showing index.html gives the window title
// "Contents".
QByteArray Page(const QByteArray &title, const QByteArray &body)
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// A help folder "Help/Kivo4" with four pages.
struct THelpFolder {
    // The temporary folder and every page in it are removed when the THelpFolder goes out of
    // scope.
    QTemporaryDir Dir;
    THelpFolder()
    {
        const QString h = Dir.path() + QStringLiteral("/Help/Kivo4/");
        // Each line pairs a key with a page, separated by a tab. The lines cover a comment, named
        // keys, numeric contexts, a page above the folder, a page that does not exist and a line
        // without a tab, and each has a row in keysLeadToPages_data.
        Write(h + QStringLiteral("contexts.txt"),
              "# comment\ncontents\tindex.html\nindex\tkeywords.html\nscreen\tmain-window.html\n"
              "Shell_designer\tshell.html\n1400\tmain-window.html\n3000\t../../outside.html\n"
              "4400\tmissing.html\nno tab here\n");
        Write(h + QStringLiteral("index.html"),
              Page("Contents", "<a href=\"main-window.html\">window</a> <a href=\"../other/evil.html\">up</a> "
                               "<a href=\"https://www.example.org/videos\">web</a> "
                               "<a href=\"file:///etc/passwd\">file</a>"));
        Write(h + QStringLiteral("keywords.html"), Page("Index", "keywords"));
        Write(h + QStringLiteral("main-window.html"), Page("The window", "<a href=\"index.html\">back</a>"));
        Write(h + QStringLiteral("shell.html"), Page("Shells", "shells"));
        // This page exists, yet key 3000 still yields nothing. The router keeps only its bare name
        // and looks for outside.html inside Help/Kivo4, where there is none.
        Write(Dir.path() + QStringLiteral("/outside.html"), Page("Outside", "outside"));
        // Exists so that the index page's "../other/evil.html" link has a real target. The window
        // test checks that the router does not follow it.
        Write(Dir.path() + QStringLiteral("/Help/other/evil.html"), Page("Evil", "evil"));
    }
    // The path differs in case from the folder on disk, "help" against "Help" and "KIVO4" against
    // "Kivo4". SetHelpFile only succeeds if it matches the folder ignoring case.
    QString HelpFile() const { return Dir.path() + QStringLiteral("/help/KIVO4.chm"); }
    // Uses the case found on disk, which is what PageFor must return.
    QString PageFile(const QString &name) const { return Dir.path() + QStringLiteral("/Help/Kivo4/") + name; }
};

// Gives the file name of the page the window's HTML view shows. It gives an empty string while the
// router has no window.
QString Shown(const THelpRouter &router)
{
    return router.Window() ? QFileInfo(router.Window()->findChild<THtmlView *>()->LocationUrl().toLocalFile())
                                 .fileName()
                           : QString();
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    // An empty page column means PageFor must return a null QString rather than a path.
    void keysLeadToPages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        QTest::newRow("contents") << "contents" << "index.html";
        QTest::newRow("index") << "index" << "keywords.html";
        QTest::newRow("topic") << "screen" << "main-window.html";
        // The file spells this key "Shell_designer", so keys match ignoring case.
        QTest::newRow("topic, other case") << "shell_DESIGNER" << "shell.html";
        QTest::newRow("context") << "1400" << "main-window.html";
        QTest::newRow("page outside the folder is a bare name") << "3000" << "";
        QTest::newRow("missing page") << "4400" << "";
        QTest::newRow("unknown key") << "1030" << "";
        QTest::newRow("line without a tab") << "no tab here" << "";
    }
    void keysLeadToPages()
    {
        QFETCH(QString, key);
        QFETCH(QString, page);
        THelpFolder folder;
        THelpRouter router;
        // The folder is found ignoring case.
        QVERIFY(router.SetHelpFile(folder.HelpFile()));
        QVERIFY(router.Available());
        // Compares against a null QString when no page is expected, so returning an empty path
        // would also pass.
        QCOMPARE(router.PageFor(key), page.isEmpty() ? QString() : folder.PageFile(page));
    }

    // An empty folder has no Help/Kivo4. SetHelpFile fails, each show call returns false, OnShow
    // is never called and no window is created.
    void noPagesNoHelp()
    {
        QTemporaryDir empty;
        THelpRouter router;
        QStringList shown;
        router.OnShow = [&](const QString &p) { shown << p; };
        QVERIFY(!router.SetHelpFile(empty.path() + QStringLiteral("/Help/Kivo4.chm")));
        QVERIFY(!router.Available());
        QVERIFY(!router.ShowContents());
        QVERIFY(!router.ShowIndex());
        QVERIFY(!router.ShowTopic(QStringLiteral("screen")));
        QVERIFY(!router.ShowContext(1400));
        QVERIFY(shown.isEmpty());
        QVERIFY(!router.Window());
    }

    void showCalls()
    {
        THelpFolder folder;
        THelpRouter router;
        router.SetHelpFile(folder.HelpFile());
        QStringList shown;
        router.OnShow = [&](const QString &p) { shown << QFileInfo(p).fileName(); };
        QVERIFY(router.ShowContents());
        QVERIFY(router.ShowIndex());
        QVERIFY(router.ShowTopic(QStringLiteral("Shell_designer")));
        QVERIFY(router.ShowContext(1400));
        // There is no key "99", so this call returns false and adds nothing to the list, which
        // therefore holds four names.
        QVERIFY(!router.ShowContext(99));
        QCOMPARE(shown, (QStringList{"index.html", "keywords.html", "shell.html", "main-window.html"}));
    }

    void helpWindowFollowsOnlyHelpPages()
    {
        THelpFolder folder;
        THelpRouter router;
        router.SetHelpFile(folder.HelpFile());
        QList<QUrl> external;
        router.OpenExternal = [&](const QUrl &u) { external << u; };
        QVERIFY(router.ShowContents());
        QVERIFY(router.Window());
        QVERIFY(router.Window()->isVisible());
        QCOMPARE(Shown(router), QStringLiteral("index.html"));
        QCOMPARE(router.Window()->windowTitle(), QStringLiteral("Contents"));
        auto *view = router.Window()->findChild<THtmlView *>();
        // A link out of the folder is taken by its bare name; there is none.
        emit view->anchorClicked(QUrl(QStringLiteral("../other/evil.html")));
        QCOMPARE(Shown(router), QStringLiteral("index.html"));
        emit view->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(Shown(router), QStringLiteral("index.html"));
        // A web link goes to OpenExternal and leaves the view's page unchanged.
        emit view->anchorClicked(QUrl(QStringLiteral("https://www.example.org/videos")));
        QCOMPARE(external, QList<QUrl>{QUrl(QStringLiteral("https://www.example.org/videos"))});
        QCOMPARE(Shown(router), QStringLiteral("index.html"));
        emit view->anchorClicked(QUrl(QStringLiteral("main-window.html")));
        QCOMPARE(Shown(router), QStringLiteral("main-window.html"));

        // Back and forward.
        auto actions = router.Window()->findChildren<QAction *>();
        // The actions are found by their text, so renaming "Back" or "Forward" breaks this lookup.
        QAction *back = nullptr, *forward = nullptr;
        for (QAction *a : actions) {
            if (a->text() == QStringLiteral("Back"))
                back = a;
            if (a->text() == QStringLiteral("Forward"))
                forward = a;
        }
        QVERIFY(back && forward);
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        back->trigger();
        QCOMPARE(Shown(router), QStringLiteral("index.html"));
        QVERIFY(!back->isEnabled());
        QVERIFY(forward->isEnabled());
        forward->trigger();
        QCOMPARE(Shown(router), QStringLiteral("main-window.html"));
        // A new page after going back ends the way forward.
        back->trigger();
        QVERIFY(router.ShowIndex());
        QCOMPARE(Shown(router), QStringLiteral("keywords.html"));
        QVERIFY(!forward->isEnabled());
        // One window for every request.
        QVERIFY(router.ShowTopic(QStringLiteral("screen")));
        // The later request reuses the same top-level window instead of opening a second one.
        QCOMPARE(QApplication::topLevelWidgets().count(router.Window()), 1);
    }

    void contextOfAControl()
    {
        QWidget top;
        auto *panel = new QWidget(&top);
        auto *child = new QWidget(panel);
        // ContextOf walks up the parent chain to the nearest context that was set. With none set
        // anywhere it gives 0.
        QCOMPARE(THelpRouter::ContextOf(child), 0);
        THelpRouter::SetContext(&top, 1030);
        QCOMPARE(THelpRouter::ContextOf(child), 1030);
        THelpRouter::SetContext(panel, 1500);
        // The panel's 1500 is now nearer than the top's 1030, so the child takes it while the top
        // keeps 1030.
        QCOMPARE(THelpRouter::ContextOf(child), 1500);
        QCOMPARE(THelpRouter::ContextOf(&top), 1030);
        QCOMPARE(THelpRouter::ContextOf(nullptr), 0);
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
