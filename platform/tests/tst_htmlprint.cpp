// Printing an HTML page as a browser prints it: page fields, the body of a
// page source, sheets inside the margins with the footer, pictures of the
// page, and the preview through the scriptable layer.

#include "platform/print/kivo_htmlprint.h"
#include "platform/print/kivo_printkit.h"
#include "platform/ui/kivo_ui.h"
#include "tests/support/PreviewPrintButton.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// Counts a pixel as ink when its grey level is below 160, so white paper never counts but mid-grey
// anti-aliased text edges do.
bool IsInk(QRgb c)
{
    return qGray(c) < 160;
}

// Rows [y0, y1) x columns [x0, x1) hold some ink.
bool HasInk(const QImage &img, int x0, int y0, int x1, int y1)
{
    // The ranges are clamped to the image, so callers may pass bounds past an edge; an empty range
    // finds nothing and returns false. The search stops at the first inked pixel.
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            if (IsInk(img.pixel(x, y)))
                return true;
    return false;
}

// The margins are in millimetres (left 25, top 20, right 22, bottom 19), and the footer uses the
// codes that pageFields checks. A4() and the margin assertions repeat these numbers, so a change
// here must be made there too.
THtmlPageSetup Setup()
{
    THtmlPageSetup s;
    s.Margins = QMarginsF(25, 20, 22, 19);
    s.FooterRight = QStringLiteral("Page &p of &P");
    return s;
}

// Uses the same margins as Setup(), so the sheets rendered from this layout match the pixel bounds
// the tests derive from those margins.
QPageLayout A4(QPageLayout::Orientation o = QPageLayout::Portrait)
{
    return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(25, 20, 22, 19), QPageLayout::Millimeter);
}

// Each paragraph becomes one line, so the count sets the page length: 150 or 200 lines are
// expected to need at least two A4 sheets, and 5 lines fit on one.
QString LongPage(int paragraphs)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>Line %1 of the page with some words on it</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

} // namespace

class TestHtmlPrint : public QObject {
    Q_OBJECT
private slots:
    // Each test's queued dialog handlers are cleared before it runs, and cleanup fails if any is
    // left over. A test must queue exactly one handler per dialog it expects to open.
    void initTestCase() { UiScript::Enable(); }
    void init() { UiScript::Reset(); }
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    void pageFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // ExpandPageText is called with page 2 of 7, so "&p" gives 2, "&P" gives 7 and "&&" gives
        // one ampersand. Unknown codes and a trailing lone "&" pass through unchanged.
        QTest::newRow("footer") << "Page &p of &P" << "Page 2 of 7";
        QTest::newRow("ampersand") << "A && B" << "A & B";
        QTest::newRow("other codes kept") << "&w &b" << "&w &b";
        QTest::newRow("ampersand at the end") << "x&" << "x&";
        QTest::newRow("empty") << "" << "";
    }
    void pageFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ExpandPageText(text, 2, 7), expected);
    }

    void bodyReplaced_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        // The body's attributes and surrounding markup stay, and only its content is replaced. The
        // match ignores case and does not take "bodyguard" for a body. An unclosed body runs to
        // "</html>" or to the end, and a self-closed body is expanded. When no body is found the
        // call returns false and leaves the source as it was.
        QTest::newRow("page") << "<html><head><title>t</title></head><body class=\"print\"><p>&nbsp;</p></body></html>"
                              << true
                              << "<html><head><title>t</title></head><body class=\"print\">NEW</body></html>";
        QTest::newRow("upper case") << "<HTML><BODY>old</BODY></HTML>" << true << "<HTML><BODY>NEW</BODY></HTML>";
        QTest::newRow("unclosed") << "<html><body>old</html>" << true << "<html><body>NEW</html>";
        QTest::newRow("unclosed, no html end") << "<body>old" << true << "<body>NEW";
        QTest::newRow("self-closed") << "<html><body/></html>" << true << "<html><body>NEW</body></html>";
        QTest::newRow("bodyguard is no body") << "<bodyguard>x</bodyguard>" << false << "<bodyguard>x</bodyguard>";
        QTest::newRow("no body") << "<html><p>x</p></html>" << false << "<html><p>x</p></html>";
        QTest::newRow("empty") << "" << false << "";
    }
    void bodyReplaced()
    {
        QFETCH(QString, source);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        QCOMPARE(SetBodyInnerHtml(source, QStringLiteral("NEW")), ok);
        QCOMPARE(source, expected);
    }

    void sheetsStayInsideTheMarginsWithTheFooter()
    {
        QTextDocument doc;
        doc.setHtml(LongPage(200));
        // At 50 dpi one millimetre is 50/25.4 ≈ 1.97 px, so an A4 sheet is 413 x 585 px. The left
        // margin is int(49.2) = 49 px and the top margin 39 px. The checks stop one pixel short of
        // each margin to leave room for anti-aliasing.
        const int dpi = 50;
        const auto pages = RenderHtmlPages(doc, A4(), dpi, Setup());
        QVERIFY(pages.size() >= 2);
        const double px = dpi / 25.4;
        for (const QImage &page : pages) {
            QCOMPARE(page.size(), QSize(qRound(210 * px), qRound(297 * px)));
            // No ink in the left margin or above the top margin.
            QVERIFY(!HasInk(page, 0, 0, int(25 * px) - 1, page.height()));
            QVERIFY(!HasInk(page, 0, 0, page.width(), int(20 * px) - 1));
            // Text in the body, the footer at the right of the bottom margin.
            QVERIFY(HasInk(page, int(25 * px), int(20 * px), page.width() / 2, page.height() / 2));
            // The bottom margin is int(37.4) = 37 px, so the footer band starts at row 548. It is
            // searched from mid-width to 413 − 43 + 1 = 371.
            const int footerTop = page.height() - int(19 * px);
            QVERIFY(HasInk(page, page.width() / 2, footerTop, page.width() - int(22 * px) + 1, page.height()));
            // The left part of the bottom band must be blank: the body text must not spill past
            // the bottom margin, and the footer must stay right-aligned.
            QVERIFY(!HasInk(page, 0, footerTop + 1, int(25 * px) + 20, page.height()));
        }
    }
    void landscapeSheetsAreWide()
    {
        QTextDocument doc;
        doc.setHtml(LongPage(5));
        // At 40 dpi, five lines fit one landscape sheet, which must come out wider than it is
        // tall.
        const auto pages = RenderHtmlPages(doc, A4(QPageLayout::Landscape), 40, Setup());
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].width() > pages[0].height());
    }
    void picturesLoadRelativeToThePage()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("images")));
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        QVERIFY(red.save(dir.filePath(QStringLiteral("images/red.png"))));
        QTextBrowser view;
        // The trailing slash makes the folder the base, so "images/red.png" resolves inside it;
        // without the slash the folder's own name would be dropped from relative addresses.
        view.document()->setBaseUrl(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
        view.setHtml(QStringLiteral("<html><body><img src=\"images/red.png\" width=\"100\" height=\"100\"></body></html>"));
        const auto pages = RenderHtmlPages(*view.document(), A4(), 72, Setup());
        QCOMPARE(pages.size(), 1);
        // Only exact pure-red pixels are counted, so blended edge pixels drop out. That is why the
        // expected 75 x 75 = 5625 is given a range from 70² to 80².
        int reds = 0;
        for (int y = 0; y < pages[0].height(); ++y)
            for (int x = 0; x < pages[0].width(); ++x)
                if (pages[0].pixel(x, y) == qRgb(255, 0, 0))
                    ++reds;
        // 100 x 100 pixels at 72 dpi are 75 x 75 points.
        QVERIFY2(reds > 70 * 70 && reds < 80 * 80, qPrintable(QString::number(reds)));
    }
    // Through the printing kit: the file holds every sheet, and a file that
    // cannot be written is reported with nothing written.
    void printsToAFile()
    {
        QTemporaryDir dir;
        QTextDocument doc;
        doc.setHtml(LongPage(150));
        TKivoPrinter kit;
        QPrinter &printer = kit.Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
        // Applies the setup before printing, so the layout read back at the sheet count is the one
        // PrintHtmlDocument printed with.
        ApplyHtmlPageSetup(printer, Setup());
        QVERIFY(PrintHtmlDocument(doc, kit, Setup()));
        // The sheet count is taken from a cheap 30-dpi render of the printer's own layout, and the
        // PDF must hold the same number of pages.
        const int sheets = int(RenderHtmlPages(doc, printer.pageLayout(), 30, Setup()).size());
        QVERIFY(sheets >= 2);
        QFile pdf(dir.filePath(QStringLiteral("list.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The lookahead keeps "/Type /Pages" (the page tree) out of the count, so one match stands
        // for each page object.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
        QCOMPARE(int(QString::fromLatin1(pdf.readAll()).count(page)), sheets);
        // With an unwritable target, the print must fail with a file failure, leave the kit not
        // printing and create no file.
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/list.pdf"));
        QVERIFY(!PrintHtmlDocument(doc, kit, Setup()));
        QCOMPARE(kit.LastFailure().Kind, TPrintFailure::pfFile);
        QVERIFY(!kit.Printing());
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-folder/list.pdf")));
    }
    void setupGivesPortraitAndTheMargins()
    {
        QPrinter printer;
        // Starts in landscape to show that applying the setup resets the orientation to portrait.
        // Margins are compared in rounded tenths of a millimetre (25.0 → 250) to absorb
        // unit-conversion noise.
        printer.setPageOrientation(QPageLayout::Landscape);
        ApplyHtmlPageSetup(printer, Setup());
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
        const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
        QCOMPARE(qRound(m.left() * 10), 250);
        QCOMPARE(qRound(m.top() * 10), 200);
        QCOMPARE(qRound(m.right() * 10), 220);
        QCOMPARE(qRound(m.bottom() * 10), 190);
    }
    void previewShowsThePagesAndPrintsNothingWhenClosed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("never.pdf"));
        QTextDocument doc;
        doc.setHtml(LongPage(150));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Landscape is set on purpose: the preview is expected to show portrait, because
        // PreviewHtmlDocument applies the setup itself.
        printer.setPageOrientation(QPageLayout::Landscape);
        int pages = 0;
        QPageLayout::Orientation shown = QPageLayout::Landscape;
        // For the preview dialog, the handler forces a render, records the page count and
        // orientation, then cancels. Any other dialog gets OK.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *preview = d->findChild<QPrintPreviewWidget *>();
            if (!qobject_cast<QPrintPreviewDialog *>(d) || !preview)
                return mrOk;
            preview->updatePreview();
            pages = preview->pageCount();
            shown = preview->orientation();
            return mrCancel;
        });
        // Cancelling the preview is passed back to the caller, and nothing is written to the file.
        QCOMPARE(PreviewHtmlDocument(doc, printer, Setup(), nullptr), mrCancel);
        QVERIFY(pages >= 2);
        QCOMPARE(shown, QPageLayout::Portrait);
        QVERIFY(!QFile::exists(file));
    }
    // The preview's print button asks for the printer and closes the
    // preview with OK; the preview prints nothing itself. Cancel in the print
    // dialog keeps the preview open.
    void previewPrintButtonLeavesThePrintToTheCaller()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.pdf"));
        QTextDocument doc;
        doc.setHtml(LongPage(5));
        TKivoPrinter kit;
        kit.Printer().setOutputFormat(QPrinter::PdfFormat);
        kit.Printer().setOutputFileName(file);
        bool stillOpen = false;
        // The handlers run in the order the dialogs open: the preview, then a print dialog that is
        // cancelled, then one that is accepted. The first click must leave the preview visible.
        // The second click's outcome decides the return: -1 when it succeeded, mrCancel otherwise.
        UiScript::QueueDialog([&](QDialog *d) {
            if (!kt::ClickPagePreviewPrint(d))
                return mrCancel;
            stillOpen = d->isVisible();
            return kt::ClickPagePreviewPrint(d) ? -1 : mrCancel;
        });
        UiScript::QueueDialog([](QDialog *d) { return qobject_cast<QPrintDialog *>(d) ? mrCancel : mrOk; });
        UiScript::QueueDialog([](QDialog *d) { return qobject_cast<QPrintDialog *>(d) ? mrOk : mrCancel; });
        QCOMPARE(PreviewHtmlDocument(doc, kit.Printer(), Setup(), nullptr), mrOk);
        QVERIFY(stillOpen);
        QCOMPARE(UiScript::Dialogs(), (QStringList{QStringLiteral("QPrintPreviewDialog"), QStringLiteral("QPrintDialog"),
                                                   QStringLiteral("QPrintDialog")}));
        // The preview's own OK printed nothing; the file appears only after the caller's
        // PrintHtmlDocument.
        QVERIFY(!QFile::exists(file));
        QVERIFY(PrintHtmlDocument(doc, kit, Setup()));
        QVERIFY(QFileInfo(file).size() > 0);
    }
};

// Builds main() to run every private slot. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestHtmlPrint)
#include "tst_htmlprint.moc"
