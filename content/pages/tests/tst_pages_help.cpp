// The shipped help pages of both programs in the help window: every picture
// shows and every link leads where it says, with no folder allowed to pages
// beyond the help's own (the editor allows none).

#include "platform/help/kivo_help.h"
#include "platform/html/kivo_htmlview.h"
#include "platform/base/kivo_shippedfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

namespace {

// The program folder the build names; the help files are looked for under its Help folder.
const QString programDir = QStringLiteral(KIVO_PROGRAM_DIR);

// The values of one attribute of one kind of tag in a page.
QStringList AttributeValues(const QString &html, const QString &tag, const QString &attribute)
{
    // Matches each opening tag of the given kind, ignoring case; the word boundary keeps the tag a
    // from also matching <abbr ...>. The attribute is then looked for only inside the matched
    // tag's text, so an href on a link tag is never taken for one on an a tag.
    const QRegularExpression tags(QStringLiteral("<%1\\b[^>]*>").arg(tag), QRegularExpression::CaseInsensitiveOption);
    // Only a double-quoted value is captured; a tag without the attribute, or with the value in
    // single quotes or bare, adds nothing to the list.
    const QRegularExpression value(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(attribute),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = tags.globalMatch(html); it.hasNext();) {
        const auto m = value.match(it.next().captured(0));
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

// A resource may come back as an image or as a pixmap; both become an image so they compare alike,
// and any other value gives a null image.
QImage AsImage(const QVariant &v)
{
    if (v.userType() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.userType() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    return QImage();
}

// The bare file name of the page the view shows, from its location taken as a local path.
QString ShownFile(THtmlView *view)
{
    return QFileInfo(view->LocationUrl().toLocalFile()).fileName();
}

} // namespace

class TestPagesHelp : public QObject {
    Q_OBJECT
private slots:
    // Runs after each row, so an allowed-locations setting never carries over into the next row.
    void cleanup() { THtmlView::SetAllowedLocations({}); }

    void everyPictureAndLinkInTheHelpWindow_data()
    {
        QTest::addColumn<QString>("help");
        QTest::newRow("simulator") << "Kivo4";
        QTest::newRow("editor") << "KVEditor";
    }

    void everyPictureAndLinkInTheHelpWindow()
    {
        QFETCH(QString, help);
        // Starts from an empty list, so the links below are followed with no extra folder allowed.
        THtmlView::SetAllowedLocations({});
        THelpRouter router;
        QList<QUrl> external;
        // Web addresses are caught here instead of opened, so the test can see which address was
        // asked for.
        router.OpenExternal = [&](const QUrl &url) { external << url; };
        QVERIFY(router.SetHelpFile(programDir + QStringLiteral("/Help/") + help + QStringLiteral(".chm")));
        QVERIFY(router.ShowContents());
        // The view is found by its object name; a null result fails the row.
        auto *view = router.Window()->findChild<THtmlView *>(QStringLiteral("HelpView"));
        QVERIFY(view);
        const QString folder = router.PageFolder();
        // Only pages directly in the page folder; pages in subfolders are not visited.
        const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.size() >= 5);
        int pictures = 0;
        for (const QString &page : pages) {
            const QUrl pageUrl = QUrl::fromLocalFile(folder + QLatin1Char('/') + page);
            view->Navigate(pageUrl);
            QCOMPARE(ShownFile(view), page);
            const QString html = view->PageSource();
            QTextDocument *doc = view->document();
            // Each style sheet the page links must be loaded by the view's document; empty text
            // means it was not found.
            for (const QString &sheet : AttributeValues(html, QStringLiteral("link"), QStringLiteral("href")))
                QVERIFY2(!doc->resource(QTextDocument::StyleSheetResource, QUrl(sheet)).toString().isEmpty(),
                         qPrintable(page + ": " + sheet));
            for (const QString &src : AttributeValues(html, QStringLiteral("img"), QStringLiteral("src"))) {
                const QImage shown = AsImage(doc->resource(QTextDocument::ImageResource, QUrl(src)));
                // The picture path is taken from the page folder and cleaned, so ../ steps are
                // resolved before the lookup; an empty result means no file answers to that path.
                const QString file = ResolveIgnoringCase(QDir::cleanPath(folder + QLatin1Char('/') + src));
                QVERIFY2(!file.isEmpty(), qPrintable(page + ": no file for " + src));
                // The picture itself, decoded at the size the page shows it.
                QImageReader reader(file);
                // When the page shows the picture at another size, the file is decoded at that
                // size so the two can be compared pixel by pixel, e.g. a 48 × 48 file shown at 32
                // × 32 is read at 32 × 32. A null shown picture is not scaled and then fails the
                // comparison.
                if (!shown.isNull() && shown.size() != reader.size())
                    reader.setScaledSize(shown.size());
                const QImage own = reader.read();
                // Both are brought to one pixel format first, so a difference in format alone does
                // not fail the check.
                QVERIFY2(!own.isNull() && shown.convertToFormat(QImage::Format_ARGB32) ==
                                              own.convertToFormat(QImage::Format_ARGB32),
                         qPrintable(page + ": " + src + " is not shown"));
                ++pictures;
            }
            for (const QString &href : AttributeValues(html, QStringLiteral("a"), QStringLiteral("href"))) {
                // Each link is clicked from the page itself, so an earlier link that moved the
                // view does not change where this one starts.
                view->Navigate(pageUrl);
                if (href.startsWith(QLatin1String("http://")) || href.startsWith(QLatin1String("https://"))) {
                    // A web link must reach the external opener once, with that same address, and
                    // leave the view on its page.
                    external.clear();
                    emit view->anchorClicked(QUrl(href));
                    QCOMPARE(external, QList<QUrl>{QUrl(href)});
                    QCOMPARE(ShownFile(view), page);
                    continue;
                }
                // The part before any #: usage.html#keys gives usage.html, and a link such as #top
                // gives nothing and is skipped as staying on the page.
                const QString target = href.section(QLatin1Char('#'), 0, 0);
                if (target.isEmpty())
                    continue;
                emit view->anchorClicked(QUrl(href));
                // Only file names are compared, ignoring case, so a link written with a folder or
                // in another case passes when the view shows that file.
                QVERIFY2(ShownFile(view).compare(QFileInfo(target).fileName(), Qt::CaseInsensitive) == 0,
                         qPrintable(page + ": " + href + " shows " + ShownFile(view)));
            }
        }
        // The pages show the toolbar buttons they explain.
        QVERIFY(pictures >= 9);
    }
};

// Creates a widget application, which the help window and its view need.
QTEST_MAIN(TestPagesHelp)
#include "tst_pages_help.moc"
