// The shipped pages and help pages: they are whole documents, every link and
// picture names a shipped file, "!" links name shipped mats, and the pages
// the programs look for by name exist with what the programs expect in them.

#include "common/model/uFileUtils.h"
#include "common/model/uMatListFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextStream>
#include <QtTest>

namespace {

// The folder of the built program; every page is read from here.
const QString programDir = QStringLiteral(KIVO_PROGRAM_DIR);
const QString sourceDir = QStringLiteral(KIVO_SOURCE_DIR);

// Reads the whole file as UTF-8; a file that cannot be opened gives an empty string, which yields
// no links and fails the empty-page check.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Every page under a folder of the program, as paths relative to the program
// folder.
QStringList pagesUnder(const QString &folder)
{
    QStringList pages;
    // Subfolders are searched too; each path is made relative to the program folder, such as
    // HTML/index.html, and the list is sorted so the test rows come in a fixed order.
    QDirIterator it(programDir + QLatin1Char('/') + folder, {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << QDir(programDir).relativeFilePath(it.next());
    pages.sort();
    return pages;
}

// Checks that the elements that must be closed are closed in order; returns
// an empty string or what is wrong.
QString tagBalance(const QString &html)
{
    // Tags that never take a closing tag, the doctype line among them, are skipped.
    static const QSet<QString> voidTags = {QStringLiteral("br"), QStringLiteral("img"), QStringLiteral("meta"),
                                           QStringLiteral("link"), QStringLiteral("hr"), QStringLiteral("!doctype"),
                                           QStringLiteral("input")};
    // A paragraph or list item may be left open; it is dropped when a closing tag needs what lies
    // under it, or at the end of the page.
    static const QSet<QString> optionalClose = {QStringLiteral("p"), QStringLiteral("li")};
    // Group 1 holds the / of a closing tag and group 2 the name; attributes are skipped up to the
    // next >.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z!][A-Za-z0-9]*)[^>]*>"));
    QStringList stack;
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(2).toLower();
        if (voidTags.contains(name))
            continue;
        if (m.captured(1).isEmpty()) {
            stack << name;
            continue;
        }
        // Example: in <ul><li>one</ul> the stack at </ul> is ul, li; li may stay open and is not
        // ul, so it is dropped and ul then matches. In <div><span></div> span may not stay open,
        // so </div> is reported with its offset in the page.
        while (!stack.isEmpty() && stack.last() != name && optionalClose.contains(stack.last()))
            stack.removeLast();
        if (stack.isEmpty() || stack.last() != name)
            return QStringLiteral("unexpected </%1> at %2").arg(name).arg(m.capturedStart());
        stack.removeLast();
    }
    // Open paragraphs or list items left at the end are allowed; anything else remaining is
    // reported outermost first, e.g. unclosed <html> <body>.
    while (!stack.isEmpty() && optionalClose.contains(stack.last()))
        stack.removeLast();
    return stack.isEmpty() ? QString() : QStringLiteral("unclosed <%1>").arg(stack.join(QStringLiteral("> <")));
}

// One href or src value found in a page, with the attribute name in lower case.
struct Link {
    QString attribute; // "href" or "src"
    QString target;
};

QList<Link> linksOf(const QString &html)
{
    // Any href or src in double quotes, on any kind of tag; single-quoted and bare values are not
    // found.
    static const QRegularExpression attr(QStringLiteral("\\b(href|src)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<Link> links;
    auto it = attr.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        links << Link{m.captured(1).toLower(), m.captured(2)};
    }
    return links;
}

// The mat lists the build may ship; a list that is not there is passed over, so a build with
// neither yields no ids.
const QStringList shippedMatLists = {programDir + QStringLiteral("/mats/default.kvm"),
                                     programDir + QStringLiteral("/mats/KV4ExtraMats_en.kvm")};

// The shipped mats by identity, read from the shipped mat lists.
QSet<int> shippedMatIds()
{
    QSet<int> ids;
    // A mat that appears in both lists counts once, since ids go into a set.
    for (const QString &file : shippedMatLists)
        if (QFileInfo::exists(file))
            for (const auto &m : ReadMatListFile(file, QStringLiteral("Not a valid file")))
                ids.insert(m->Id);
    return ids;
}

// The file-name part of a link as the programs take it: after the last "/".
QString fileNamePart(const QString &link) { return link.mid(link.lastIndexOf(QLatin1Char('/')) + 1); }

// Reads lines of key, tab, page, skipping blank lines and lines starting with #. A line that does
// not split into exactly two parts is kept under a key starting <bad line> so the test can report
// it; a repeated key keeps its last page.
QMap<QString, QString> readContexts(const QString &relative)
{
    QMap<QString, QString> map;
    QFile f(programDir + QLatin1Char('/') + relative);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.size() == 2)
            map.insert(p[0], p[1]);
        else
            map.insert(QStringLiteral("<bad line> ") + line, QString());
    }
    return map;
}

} // namespace

class TestPagesHtml : public QObject {
    Q_OBJECT
private slots:
    void namedPages_data();
    void namedPages();
    void everyPage_data();
    void everyPage();
    void picturesShowInPageView_data();
    void picturesShowInPageView();
    void activityPage();
    void printPageHasBody();
    void indexPagesListEveryShippedMat_data();
    void indexPagesListEveryShippedMat();
    void helpContexts_data();
    void helpContexts();
    void everyHelpPageIsReachable_data();
    void everyHelpPageIsReachable();
};

// The pages the programs open by name.
void TestPagesHtml::namedPages_data()
{
    QTest::addColumn<QString>("page");
    // Both the HTML and html spellings are listed, as the programs ask for them.
    for (const char *p : {"HTML/index.html", "HTML/index-np.html", "HTML/mapmat-index.html",
                          "HTML/mapmat-index-np.html", "HTML/activity.html", "HTML/info.html",
                          "html/whatsnew.html", "html/print.html", "Help/Kivo4/index.html",
                          "Help/KVEditor/index.html"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestPagesHtml::namedPages()
{
    QFETCH(QString, page);
    QVERIFY2(QFileInfo::exists(FindShippedFile(programDir, page)), qPrintable(page));
}

void TestPagesHtml::everyPage_data()
{
    QTest::addColumn<QString>("page");
    // Pages of both folders together; fewer than 30 means the pages were not placed in the program
    // folder.
    const QStringList pages = pagesUnder(QStringLiteral("HTML")) + pagesUnder(QStringLiteral("Help"));
    QVERIFY(pages.size() >= 30);
    for (const QString &p : pages)
        QTest::newRow(qPrintable(p)) << p;
}

// A page is a whole document with a title; its elements are closed; every
// link and picture names a shipped file with exactly that spelling (the page
// view looks files up as written); a "!" link names a shipped mat.
void TestPagesHtml::everyPage()
{
    QFETCH(QString, page);
    const QString html = readText(programDir + QLatin1Char('/') + page);
    QVERIFY(!html.isEmpty());
    const QString balance = tagBalance(html);
    QVERIFY2(balance.isEmpty(), qPrintable(balance));

    // Parsing with QTextDocument gives the text of the page's title element.
    QTextDocument doc;
    doc.setHtml(html);
    QVERIFY2(!doc.metaInformation(QTextDocument::DocumentTitle).isEmpty(), "no title");
    // Only a page whose path ends in print.html may be without text.
    QVERIFY2(!doc.toPlainText().trimmed().isEmpty() || page.endsWith(QLatin1String("print.html")), "no text");

    // Read once per page row; with no mat lists shipped, every ! link fails.
    const QSet<int> mats = shippedMatIds();
    const QString pageDir = QFileInfo(page).path();
    for (const Link &l : linksOf(html)) {
        const QString t = l.target;
        QVERIFY2(!t.isEmpty(), "empty link");
        if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")))
            continue;
        // A colon in any other link, as in mailto: or file:, is refused.
        QVERIFY2(!t.contains(QLatin1Char(':')), qPrintable("not a page link: " + t));
        // A ! link names a mat by number: the file-name part must start with ! and the rest must
        // be a whole number, so !3012 names mat 3012. Only href links are taken this way; a src
        // with ! is checked as a file.
        if (l.attribute == QLatin1String("href") && fileNamePart(t).contains(QLatin1Char('!'))) {
            const QString name = fileNamePart(t);
            bool ok = false;
            const int id = name.mid(name.indexOf(QLatin1Char('!')) + 1).toInt(&ok);
            QVERIFY2(name.startsWith(QLatin1Char('!')) && ok, qPrintable("bad mat link " + t));
            QVERIFY2(mats.contains(id), qPrintable(QStringLiteral("link to mat %1, which is not shipped").arg(id)));
            continue;
        }
        // The word go is a link only the activity page may carry.
        if (l.attribute == QLatin1String("href") && t == QLatin1String("go")) {
            QVERIFY2(page.endsWith(QLatin1String("activity.html")), "a go link outside the activity page");
            continue;
        }
        // The part before #: guide.html#start checks guide.html, and #start alone is skipped.
        QString file = t.section(QLatin1Char('#'), 0, 0);
        if (file.isEmpty())
            continue; // a link inside the page
        // Resolved from the page's own folder: from Help/Kivo4/a.html, the link
        // ../../HTML/kivo.css becomes HTML/kivo.css. A result still starting with .. lies outside
        // the program folder.
        const QString relative = QDir::cleanPath(pageDir + QLatin1Char('/') + file);
        QVERIFY2(!relative.startsWith(QLatin1String("..")), qPrintable("leaves the program folder: " + t));
        const QString exact = programDir + QLatin1Char('/') + relative;
        // The exact spelling must exist; when it does not, a second lookup only decides whether
        // the message says wrong case or missing.
        if (!QFileInfo::exists(exact)) {
            const bool otherCase = QFileInfo::exists(FindShippedFile(programDir, relative));
            QFAIL(qPrintable((otherCase ? QStringLiteral("spelt in another case: ") : QStringLiteral("missing: ")) + t));
        }
    }
}

// The same page rows as everyPage.
void TestPagesHtml::picturesShowInPageView_data() { everyPage_data(); }

// The page view finds and decodes every picture of the page, as the
// programs' windows show them.
void TestPagesHtml::picturesShowInPageView()
{
    QFETCH(QString, page);
    QTextBrowser view;
    // Links are not followed, so only the loaded page's own pictures are looked at.
    view.setOpenLinks(false);
    view.setSource(QUrl::fromLocalFile(programDir + QLatin1Char('/') + page));
    QVERIFY(!view.document()->isEmpty());
    int pictures = 0;
    // Walks every fragment of every block; a picture is a fragment with an image format, and its
    // name is the src as written.
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            // The resource may come back as raw file bytes or as a decoded image; both become an
            // image, and a null image fails.
            const QVariant data = view.loadResource(QTextDocument::ImageResource, QUrl(name));
            QImage img;
            if (data.userType() == QMetaType::QByteArray)
                img = QImage::fromData(data.toByteArray());
            else
                img = data.value<QImage>();
            QVERIFY2(!img.isNull(), qPrintable(name));
            ++pictures;
        }
    // Index and map-mat pages must carry at least one picture; other pages may have none.
    if (page.startsWith(QLatin1String("HTML/index")) || page.startsWith(QLatin1String("HTML/mapmat")))
        QVERIFY(pictures >= 1); // the tab's own picture at least
}

// The activity page: titled "activity", one element "content" that the
// program fills (no element of the same kind inside it, so filling it cannot
// cut the page), and a "go" link.
void TestPagesHtml::activityPage()
{
    const QString html = readText(FindShippedFile(programDir, QStringLiteral("HTML/activity.html")));
    QTextDocument doc;
    doc.setHtml(html);
    QCOMPARE(doc.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("activity"));
    // Captures the tag name of the element with the content id, e.g. div for <div id="content">.
    static const QRegularExpression contentEl(QStringLiteral("<(\\w+)[^>]*\\bid=\"content\"[^>]*>"));
    QCOMPARE(html.count(QStringLiteral("id=\"content\"")), 1);
    const auto m = contentEl.match(html);
    QVERIFY(m.hasMatch());
    const QString tag = m.captured(1);
    const int inner = m.capturedEnd();
    // The first closing tag of that name after the opening one; with another element of the same
    // name inside, this closing tag would be the inner one's, which is why the next check forbids
    // nesting.
    const int close = html.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), inner);
    QVERIFY(close > inner);
    QVERIFY2(!html.mid(inner, close - inner).contains(QLatin1Char('<') + tag), "nested element in content");
    // The go link is matched as text, in double quotes.
    QVERIFY(html.contains(QStringLiteral("href=\"go\"")));
}

void TestPagesHtml::printPageHasBody()
{
    const QString html = readText(FindShippedFile(programDir, QStringLiteral("html/print.html")));
    // Only the presence of an opening and a closing body tag is checked, as text.
    QVERIFY(html.contains(QStringLiteral("<body")));
    QVERIFY(html.contains(QStringLiteral("</body>")));
    // The printed command list uses these classes.
    const QString css = readText(programDir + QStringLiteral("/HTML/kivo.css"));
    QVERIFY(css.contains(QStringLiteral("img.picleft")));
    QVERIFY(css.contains(QStringLiteral("img.cmdpic")));
}

void TestPagesHtml::indexPagesListEveryShippedMat_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("maps");
    QTest::addColumn<bool>("pictures");
    // maps says which tab the page lists and pictures whether it shows mat pictures; the -np pages
    // show none.
    QTest::newRow("index") << "HTML/index.html" << false << true;
    QTest::newRow("index-np") << "HTML/index-np.html" << false << false;
    QTest::newRow("mapmat-index") << "HTML/mapmat-index.html" << true << true;
    QTest::newRow("mapmat-index-np") << "HTML/mapmat-index-np.html" << true << false;
}

// Each shipped mat is on its tab's pages, with its picture on the picture pages.
void TestPagesHtml::indexPagesListEveryShippedMat()
{
    QFETCH(QString, page);
    QFETCH(bool, maps);
    QFETCH(bool, pictures);
    const QSet<int> mats = shippedMatIds();
    // Without mat lists no row can be judged, so the test is skipped instead of passing on
    // nothing.
    if (mats.isEmpty())
        QSKIP("no shipped mat lists in this build");
    const QString html = readText(programDir + QLatin1Char('/') + page);
    for (int id : mats) {
        // The id decides the tab: 4000 and up on the map pages, below 1000 or 3000 to 3999 on the
        // others, and 1000 to 2999 on neither, so those must be listed nowhere. Example: mat 3500
        // must be on index but not on mapmat-index.
        const bool onMaps = id >= 4000;
        const bool onPhotos = id < 1000 || (id >= 3000 && id < 4000);
        // A mat counts as listed only through an href of ! and its id, exactly as written here.
        const bool listed = html.contains(QStringLiteral("href=\"!%1\"").arg(id));
        QVERIFY2(listed == (maps ? onMaps : onPhotos), qPrintable(QStringLiteral("mat %1").arg(id)));
    }
    // A picture page must have, and a page without pictures must not have, an img whose src starts
    // with ../mats/.
    QCOMPARE(html.contains(QStringLiteral("<img src=\"../mats/")), pictures);
}

// Every help request the windows make opens a shipped page.
void TestPagesHtml::helpContexts_data()
{
    QTest::addColumn<QString>("contexts");
    QTest::addColumn<QString>("key");
    const QString sim = QStringLiteral("Help/Kivo4/contexts.txt");
    const QString ed = QStringLiteral("Help/KVEditor/contexts.txt");
    for (const char *k : {"contents", "index", "screen", "Shell_designer", "1030", "3800", "3700", "3600", "3000",
                          "1400", "3100", "4400", "1500", "2300"})
        QTest::newRow(qPrintable(QStringLiteral("Kivo4 ") + QLatin1String(k))) << sim << QString::fromLatin1(k);
    for (const char *k : {"contents", "index", "screen", "Editing_an_activity", "Adding_a_new_activity"})
        QTest::newRow(qPrintable(QStringLiteral("KVEditor ") + QLatin1String(k))) << ed << QString::fromLatin1(k);
}

void TestPagesHtml::helpContexts()
{
    QFETCH(QString, contexts);
    QFETCH(QString, key);
    const QMap<QString, QString> map = readContexts(contexts);
    // A malformed line anywhere in the file fails every row, reported by its text.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        QVERIFY2(!it.key().startsWith(QLatin1String("<bad line>")), qPrintable(it.key()));
    QVERIFY2(map.contains(key), qPrintable(key));
    const QString page = map.value(key);
    // The page must be a bare file name; it is looked for in the contexts file's own folder, e.g.
    // Help/Kivo4/ plus the page.
    QVERIFY2(!page.contains(QLatin1Char('/')), qPrintable(page));
    QVERIFY2(QFileInfo::exists(programDir + QLatin1Char('/') + QFileInfo(contexts).path() + QLatin1Char('/') + page),
             qPrintable(page));
}

void TestPagesHtml::everyHelpPageIsReachable_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("simulator") << "Help/Kivo4";
    QTest::newRow("editor") << "Help/KVEditor";
}

// Every help page can be reached from the contents, directly or through
// other pages, so nothing written is lost to the reader.
void TestPagesHtml::everyHelpPageIsReachable()
{
    QFETCH(QString, folder);
    const QString dir = programDir + QLatin1Char('/') + folder + QLatin1Char('/');
    QSet<QString> seen{QStringLiteral("index.html")};
    QStringList todo{QStringLiteral("index.html")};
    while (!todo.isEmpty()) {
        const QString page = todo.takeFirst();
        for (const Link &l : linksOf(readText(dir + page))) {
            const QString file = l.target.section(QLatin1Char('#'), 0, 0);
            // Only href links to pages in the same folder are followed; web links, links into
            // other folders, pictures and in-page links are passed over. A link to a page that
            // does not exist is still queued and reads as empty.
            if (l.attribute != QLatin1String("href") || file.isEmpty() || file.contains(QLatin1Char('/')))
                continue;
            if (!seen.contains(file)) {
                seen.insert(file);
                todo << file;
            }
        }
    }
    // Only pages directly in the folder must be reachable.
    const QStringList all = QDir(dir).entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString &p : all)
        QVERIFY2(seen.contains(p), qPrintable(p + " cannot be reached from the contents"));
}

// Creates a widget application, which the QTextBrowser in picturesShowInPageView needs.
QTEST_MAIN(TestPagesHtml)
#include "tst_pages_html.moc"
