// The page view reads pages and their resources only as regular files of
// bounded size inside the allowed locations; printing follows the same rule.

#include "platform/html/kivo_htmlview.h"
#include "platform/print/kivo_htmlprint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void WritePicture(const QString &path, QColor colour)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY(img.save(path, "PNG"));
}

int CountPixels(const QImage &img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

class TestHtmlView : public QObject {
    Q_OBJECT
    QTemporaryDir m_program; // the program's own folder
    QTemporaryDir m_other;   // somewhere else on the disk

    QString Own(const char *name) const { return m_program.filePath(QLatin1String(name)); }
    QString Other(const char *name) const { return m_other.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QDir(m_program.path()).mkdir(QStringLiteral("images"));
        WritePicture(Own("images/blue.png"), Qt::blue);
        WritePicture(Other("red.png"), Qt::red);
        WriteFile(Other("secret.txt"), "root:x:0:0:secret");
        WriteFile(Own("page.html"), "<html><body><p id=\"content\">Hello</p></body></html>");
        QCOMPARE(mkfifo(QFile::encodeName(Own("images/pipe.png")).constData(), 0600), 0);
        QVERIFY(QFile::link(Other("red.png"), Own("images/link.png")));
        {
            // Beyond the size a resource may have (sparse, so it costs no disk).
            QFile big(Own("images/big.png"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(THtmlView::MaxResourceBytes + 1));
        }
        THtmlView::SetAllowedLocations({m_program.path()});
    }
    void cleanupTestCase() { THtmlView::SetAllowedLocations({}); }

    void resources_data()
    {
        QTest::addColumn<QString>("address"); // relative to the page, or absolute
        QTest::addColumn<bool>("loaded");
        QTest::newRow("picture of the program") << "images/blue.png" << true;
        QTest::newRow("same, absolute") << "ABS:images/blue.png" << true;
        QTest::newRow("device") << "/dev/zero" << false;
        QTest::newRow("device as an address") << "file:///dev/zero" << false;
        QTest::newRow("named pipe in the folder") << "images/pipe.png" << false;
        QTest::newRow("file elsewhere") << "OTHER:red.png" << false;
        QTest::newRow("climbing out") << "../" << false;
        QTest::newRow("link leading elsewhere") << "images/link.png" << false;
        QTest::newRow("too large") << "images/big.png" << false;
        QTest::newRow("folder") << "images" << false;
    }

    void resources()
    {
        QFETCH(QString, address);
        QFETCH(bool, loaded);
        if (address.startsWith(QLatin1String("ABS:")))
            address = QUrl::fromLocalFile(Own(qPrintable(address.mid(4)))).toString();
        else if (address.startsWith(QLatin1String("OTHER:")))
            address = QUrl::fromLocalFile(Other(qPrintable(address.mid(6)))).toString();
        else if (address == QLatin1String("../"))
            address = QStringLiteral("../") + QFileInfo(m_other.path()).fileName() + QStringLiteral("/red.png");
        THtmlView view;
        QVERIFY(view.Navigate(Own("page.html")));
        // Shown in a page, nothing blocks or floods.
        QVERIFY(view.SetElementInnerHtml(QStringLiteral("content"),
                                         QStringLiteral("<img src=\"%1\" width=\"8\" height=\"8\">").arg(address)));
        // The way the page asks for it: through its document.
        const QVariant r = view.document()->resource(QTextDocument::ImageResource, QUrl(address));
        // Always a picture, so the document never goes to read the address
        // itself: the program's own, or the missing picture.
        QCOMPARE(r.userType(), int(QMetaType::QImage));
        const QImage got = r.value<QImage>();
        QVERIFY(!got.isNull());
        QCOMPARE(got != THtmlView::MissingPicture(), loaded);
        if (loaded)
            QCOMPARE(got.pixel(2, 2), qRgb(0, 0, 255));
    }

    // A page shown on the screen with pictures the view refuses: it shows at
    // once, nothing elsewhere is opened or drawn, and the program's own
    // picture is there. (Qt's document loads a picture by its address when
    // it is given none it can decode.)
    void refusedPicturesAreNotReadByTheDocument_data()
    {
        QTest::addColumn<QString>("src");
        QTest::newRow("pipe elsewhere") << "OTHER:pipe.png";
        QTest::newRow("picture elsewhere") << "OTHER:red.png";
        QTest::newRow("picture elsewhere, as an address") << "URL:red.png";
        QTest::newRow("climbing out") << "../";
        QTest::newRow("device") << "/dev/zero";
        QTest::newRow("random device") << "/dev/urandom";
        QTest::newRow("environment") << "/proc/self/environ";
        QTest::newRow("pipe of the program") << "images/pipe.png";
        QTest::newRow("not a picture of the program") << "page.html";
        QTest::newRow("data that is no picture") << "data:,/dev/zero";
        QTest::newRow("data that names a file") << "data:image/png;base64,AAAA";
    }
    void refusedPicturesAreNotReadByTheDocument()
    {
        QFETCH(QString, src);
        if (src.startsWith(QLatin1String("OTHER:")))
            src = Other(qPrintable(src.mid(6)));
        else if (src.startsWith(QLatin1String("URL:")))
            src = QUrl::fromLocalFile(Other(qPrintable(src.mid(4)))).toString();
        else if (src == QLatin1String("../"))
            src = QStringLiteral("../") + QFileInfo(m_other.path()).fileName() + QStringLiteral("/red.png");
        if (!QFileInfo::exists(Other("pipe.png")))
            QCOMPARE(mkfifo(QFile::encodeName(Other("pipe.png")).constData(), 0600), 0);
        // Whoever opens a pipe is let go and noted.
        std::atomic<bool> stop{false}, opened{false};
        std::thread guard([&] {
            const QByteArray pipes[2] = {QFile::encodeName(Other("pipe.png")), QFile::encodeName(Own("images/pipe.png"))};
            while (!stop) {
                for (const QByteArray &p : pipes) {
                    const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        opened = true;
                        ::close(fd);
                    }
                }
                ::usleep(2000);
            }
        });
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(m_other.path()).constData(), IN_OPEN | IN_ACCESS) >= 0);
        THtmlView view;
        view.resize(300, 200);
        QVERIFY(view.Navigate(Own("page.html")));
        QVERIFY(view.SetElementInnerHtml(QStringLiteral("content"),
                                         QStringLiteral("<img src=\"%1\"><img src=\"images/blue.png\">").arg(src)));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shown = view.viewport()->grab().toImage();
        stop = true;
        guard.join();
        char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        ::close(watch);
        QVERIFY2(!opened, "a pipe was opened");
        QVERIFY2(n <= 0, "a file elsewhere was opened");
        QCOMPARE(CountPixels(shown, qRgb(255, 0, 0)), 0);
        QVERIFY(CountPixels(shown, qRgb(0, 0, 255)) >= 64);
    }

    // A background picture that is refused or cannot be decoded draws
    // nothing: the page shows its own colour behind the text, not a grid of
    // missing-picture frames. The program's own background still shows.
    void backgroundsThatCannotBeShownDrawNothing_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("shown");
        QTest::newRow("page background elsewhere") << "<body background=\"OTHER\">text</body>" << false;
        QTest::newRow("cell background elsewhere")
            << "<table width=\"100%\" height=\"150\"><tr><td background=\"OTHER\">text</td></tr></table>" << false;
        QTest::newRow("style sheet background elsewhere")
            << "<div style=\"background-image: url(OTHER)\">text<br>text<br>text</div>" << false;
        QTest::newRow("device as background") << "<body background=\"/dev/zero\">text</body>" << false;
        QTest::newRow("own file that is no picture") << "<body background=\"page.html\">text</body>" << false;
        QTest::newRow("own picture") << "<body background=\"images/blue.png\">text</body>" << true;
    }
    void backgroundsThatCannotBeShownDrawNothing()
    {
        QFETCH(QString, page);
        QFETCH(bool, shown);
        page.replace(QStringLiteral("OTHER"), QUrl::fromLocalFile(Other("red.png")).toString());
        WriteFile(Own("background.html"),
                  (QStringLiteral("<html><body bgcolor=\"#fffbea\">") + page + QStringLiteral("</body></html>"))
                      .toUtf8());
        THtmlView view;
        view.resize(300, 200);
        QVERIFY(view.Navigate(Own("background.html")));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage screen = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int pixels = screen.width() * screen.height();
        QCOMPARE(CountPixels(screen, qRgb(0xA0, 0xA0, 0xA0)), 0); // no missing-picture frame
        QCOMPARE(CountPixels(screen, qRgb(255, 0, 0)), 0);
        if (shown) {
            QVERIFY(CountPixels(screen, qRgb(0, 0, 255)) > pixels / 2);
        } else {
            QCOMPARE(CountPixels(screen, qRgb(0, 0, 255)), 0);
            QVERIFY2(CountPixels(screen, qRgb(0xFF, 0xFB, 0xEA)) > pixels * 8 / 10, "not the page's colour");
        }
        // The same address in an img tag afterwards: the missing picture,
        // and the document does not read the address itself.
        if (!shown) {
            const int watch = inotify_init1(IN_NONBLOCK);
            QVERIFY(watch >= 0);
            QVERIFY(inotify_add_watch(watch, QFile::encodeName(m_other.path()).constData(), IN_OPEN | IN_ACCESS) >= 0);
            static const QRegularExpression address(QStringLiteral("(?:background=\"|url\\()([^\")]+)"));
            const QString src = address.match(page).captured(1);
            QVERIFY(!src.isEmpty());
            WriteFile(Own("background.html"),
                      QStringLiteral("<html><body><p id=\"content\">x</p></body></html>").toUtf8());
            QVERIFY(view.Navigate(Own("background.html")));
            QVERIFY(view.SetElementInnerHtml(QStringLiteral("content"),
                                             QStringLiteral("<img src=\"%1\">").arg(src)));
            view.repaint();
            const QImage again = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            char events[4096];
            const ssize_t n = ::read(watch, events, sizeof events);
            ::close(watch);
            QVERIFY2(n <= 0, "a file elsewhere was opened");
            QVERIFY(CountPixels(again, qRgb(0xA0, 0xA0, 0xA0)) > 0);
            QCOMPARE(CountPixels(again, qRgb(255, 0, 0)), 0);
        }
        QFile::remove(Own("background.html"));
    }

    // A heading takes the size the page's style sheet gives it, as its own
    // block above the text after it; a heading the style sheet gives no size
    // keeps the document's own.
    void headingsTakeTheStyleSheetsSize()
    {
        WriteFile(Own("page.css"), "body { font-size: 17px; } h2 { font-size: 21px; color: #2878e6; }");
        WriteFile(Own("styled.html"), "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"page.css\">"
                                      "</head><body><table><tr><td><div id=\"content\"></div></td></tr></table>"
                                      "</body></html>");
        THtmlView view;
        view.resize(400, 300);
        QVERIFY(view.Navigate(Own("styled.html")));
        QVERIFY(view.SetElementInnerHtml(QStringLiteral("content"),
                                         QStringLiteral("<h2>Go to the <b>duck</b></h2>Then walk to the pond."
                                                        "<h4>Small print</h4>")));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTextDocument *doc = view.document();
        QTextBlock heading, after, small;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b.text() == QStringLiteral("Go to the duck"))
                heading = b;
            else if (b.text() == QStringLiteral("Then walk to the pond."))
                after = b;
            else if (b.text() == QStringLiteral("Small print"))
                small = b;
        }
        QVERIFY2(heading.isValid() && after.isValid() && small.isValid(), qPrintable(doc->toPlainText()));
        for (auto it = heading.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().font().pixelSize(), 21);
        for (auto it = after.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().font().pixelSize(), 17);
        // Laid out on its own line, taller than the text's.
        const QRectF headingBox = doc->documentLayout()->blockBoundingRect(heading);
        const QRectF afterBox = doc->documentLayout()->blockBoundingRect(after);
        QVERIFY(headingBox.bottom() <= afterBox.top());
        QVERIFY(heading.layout()->lineAt(0).height() > after.layout()->lineAt(0).height());
        // h4 has no size of its own in the style sheet: it is the document's.
        for (auto it = small.begin(); !it.atEnd(); ++it)
            QVERIFY(it.fragment().charFormat().hasProperty(QTextFormat::FontSizeAdjustment));
    }

    void pagesOnlyFromAllowedLocations()
    {
        THtmlView view;
        QVERIFY(view.Navigate(Own("page.html")));
        const QString shown = view.PageSource();
        // A file: link to a file elsewhere is not shown.
        emit view.anchorClicked(QUrl::fromLocalFile(Other("secret.txt")));
        QCOMPARE(view.PageSource(), shown);
        QVERIFY(!view.toPlainText().contains(QStringLiteral("secret")));
        emit view.anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(view.PageSource(), shown);
        // Not even the program opens a device or a pipe as a page.
        QVERIFY(!view.Navigate(QStringLiteral("/dev/zero")));
        QVERIFY(!view.Navigate(Own("images/pipe.png")));
        QCOMPARE(view.PageSource(), shown);
        QCOMPARE(view.NavigationCount(), 1);
    }

    // A page the program opens elsewhere brings its own folder, nothing more.
    void programsOwnPageBringsItsFolder()
    {
        THtmlView view;
        WriteFile(Other("own.html"), "<p id=\"content\">x</p>");
        QVERIFY(view.Navigate(Other("own.html")));
        QVERIFY(!view.AllowedFile(QUrl(QStringLiteral("red.png"))).isEmpty());
        QVERIFY(view.AllowedFile(QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))).isEmpty());
        THtmlView other;
        QVERIFY(other.Navigate(Own("page.html")));
        QVERIFY(other.AllowedFile(QUrl::fromLocalFile(Other("red.png"))).isEmpty());
    }

    // A picture the page shows smaller than it is is decoded at the size
    // shown; printed, the page has it at its own size.
    void picturesDecodedAtTheirShownSize_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("width") << "width=\"64\"" << QSize(64, 32);
        QTest::newRow("height, unquoted") << "height=32" << QSize(64, 32);
        QTest::newRow("width and height") << "width=\"64px\" height='40'" << QSize(64, 40);
        QTest::newRow("no size: its own") << "" << QSize(1024, 512);
        QTest::newRow("percentage: its own") << "width=\"50%\"" << QSize(1024, 512);
        QTest::newRow("larger than it is: its own") << "width=\"2000\"" << QSize(1024, 512);
    }
    void picturesDecodedAtTheirShownSize()
    {
        QFETCH(QString, attributes);
        QFETCH(QSize, decoded);
        // Stripes four pixels wide, black and white: only the picture at its
        // own size has them.
        QImage stripes(1024, 512, QImage::Format_RGB32);
        for (int x = 0; x < 1024; ++x)
            for (int y = 0; y < 512; ++y)
                stripes.setPixel(x, y, (x / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        QVERIFY(stripes.save(Own("images/stripes.jpg"), "JPG", 95));
        WriteFile(Own("stripes.html"), QStringLiteral("<html><body><img src=\"images/stripes.jpg\" %1></body></html>")
                                           .arg(attributes).toUtf8());
        THtmlView view;
        view.resize(400, 300);
        QVERIFY(view.Navigate(Own("stripes.html")));
        const QVariant r = view.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/stripes.jpg")));
        const QImage shown = r.userType() == QMetaType::QImage    ? r.value<QImage>()
                             : r.userType() == QMetaType::QPixmap ? r.value<QPixmap>().toImage()
                                                                  : QImage::fromData(r.toByteArray());
        QCOMPARE(shown.size(), decoded);
        if (decoded.width() < 1024) {
            // Each pixel is the mean of the stripes it stands for.
            const int g = qGray(shown.pixel(decoded.width() / 2, decoded.height() / 2));
            QVERIFY2(std::abs(g - 128) < 30, qPrintable(QString::number(g)));
        }
        // Printed at 300 dots an inch the stripes are there.
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Millimeter);
        const auto pages = RenderHtmlPages(*view.document(), a4, 300, THtmlPageSetup());
        QVERIFY(!pages.isEmpty());
        int dark = 0, light = 0;
        for (int y = 150; y < 250; ++y)
            for (int x = 130; x < 250; ++x) {
                const int g = qGray(pages[0].pixel(x, y));
                dark += g < 60;
                light += g > 200;
            }
        QVERIFY2(dark > 1000 && light > 1000, qPrintable(QStringLiteral("%1 %2").arg(dark).arg(light)));
    }

    // The pictures of a page are decoded while the page is being laid out,
    // several at once: each is the picture a decode at its shown size gives,
    // and a page shown again takes the sizes of its new source.
    void manyPicturesOfAPage()
    {
        QDir(m_program.path()).mkdir(QStringLiteral("many"));
        QString html = QStringLiteral("<html><body><p id=\"content\">");
        QList<QPair<QString, QSize>> expected;
        for (int i = 0; i < 6; ++i) {
            QImage img(600 + 40 * i, 400, QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    img.setPixel(x, y, qRgb((x * (i + 3)) % 256, (y * 7 + i * 40) % 256, ((x ^ y) * 3) % 256));
            const QString name = QStringLiteral("many/p%1.jpg").arg(i);
            QVERIFY(img.save(m_program.filePath(name), "JPG", 90));
            const int width = 50 + 13 * i;
            html += QStringLiteral("<img src=\"%1\" width=\"%2\">").arg(name).arg(width);
            expected.append({name, QSize(width, qCeil(width * 400.0 / img.width()))});
        }
        // One picture twice: the larger size wins.
        html += QStringLiteral("<img src=\"many/p0.jpg\" width=\"90\">");
        expected[0].second = QSize(90, qCeil(90 * 400.0 / 600));
        WriteFile(Own("many.html"), (html + QStringLiteral("</p></body></html>")).toUtf8());
        auto decodedAt = [&](const QString &name, QSize size) {
            QImageReader reader(m_program.filePath(name));
            reader.setScaledSize(size);
            return reader.read();
        };
        auto shownPicture = [](THtmlView &view, const QString &name) {
            const QVariant r = view.document()->resource(QTextDocument::ImageResource, QUrl(name));
            return r.userType() == QMetaType::QImage ? r.value<QImage>() : QImage();
        };
        THtmlView view;
        view.resize(400, 300);
        view.show();
        QVERIFY(view.Navigate(Own("many.html")));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const auto &[name, size] : expected) {
            const QImage shown = shownPicture(view, name);
            QCOMPARE(shown.size(), size);
            QVERIFY2(shown == decodedAt(name, size), qPrintable(name));
        }
        // The same page with other sizes: the pictures are made again.
        QVERIFY(view.SetElementInnerHtml(QStringLiteral("content"),
                                         QStringLiteral("<img src=\"many/p1.jpg\" width=\"30\">")));
        const QSize small(30, qCeil(30 * 400.0 / 640));
        QCOMPARE(shownPicture(view, QStringLiteral("many/p1.jpg")), decodedAt(QStringLiteral("many/p1.jpg"), small));
        // Printing still has them at their own size.
        {
            const THtmlView::FullSizePictures full;
            QVERIFY(view.Navigate(Own("many.html")));
            const QVariant r = view.document()->resource(QTextDocument::ImageResource, QUrl(expected[2].first));
            const QImage own = r.userType() == QMetaType::QImage    ? r.value<QImage>()
                               : r.userType() == QMetaType::QPixmap ? r.value<QPixmap>().toImage()
                                                                    : QImage::fromData(r.toByteArray());
            QCOMPARE(own.size(), QSize(680, 400));
        }
    }

    // Printing draws the program's pictures and leaves out anything else.
    void printedPageFollowsTheSameRule()
    {
        THtmlView view;
        QVERIFY(view.Navigate(Own("page.html")));
        const QString html = QStringLiteral("<img src=\"images/blue.png\" width=\"80\" height=\"80\">"
                                            "<img src=\"%1\" width=\"80\" height=\"80\">")
                                 .arg(QUrl::fromLocalFile(Other("red.png")).toString());
        QVERIFY(view.SetElementInnerHtml(QStringLiteral("content"), html));
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Millimeter);
        const auto pages = RenderHtmlPages(*view.document(), a4, 72, THtmlPageSetup());
        QVERIFY(!pages.isEmpty());
        QVERIFY(CountPixels(pages[0], qRgb(0, 0, 255)) > 100);
        QCOMPARE(CountPixels(pages[0], qRgb(255, 0, 0)), 0);
    }
};

QTEST_MAIN(TestHtmlView)
#include "tst_htmlview.moc"
