// The printing kit: bitmaps for printing, banded printing with progress and
// its result codes, the abort dialog, the program's printer (pictures and
// PDF files) and the dialogs through the scriptable layer.

#include "platform/print/kivo_printkit.h"
#include "platform/ui/kivo_ui.h"

#include <QApplication>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture whose top half is red and bottom half blue.
QImage TwoBands(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // Rows with y < h / 2 are red. For h = 7 that is rows 0 to 2, and rows 3 to 6 are blue.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

QImage WhitePage(int w, int h)
{
    // RGB32 has no alpha channel, so the page is opaque white wherever nothing is printed.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

bool IsWhite(QRgb c)
{
    // A pixel counts as white only when all three channels exceed 245; any printed red or blue
    // pixel fails this test.
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

// The page boxes of a PDF file as (width, height) in points.
QList<QSizeF> PdfPageSizes(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened yields an empty list, which the callers' size checks then
    // reject.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    QList<QSizeF> out;
    // Only boxes whose origin is 0 0 are matched. Each match adds one size in the order it appears
    // in the file, so the list's length is the number of such boxes.
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    // Latin-1 maps every byte to one character, so binary parts of the file cannot break the
    // conversion before matching.
    auto it = box.globalMatch(QString::fromLatin1(data));
    while (it.hasNext()) {
        const auto m = it.next();
        out << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

// A scripted abort dialog. It records every caption, and Cancelled turns true once more than
// cancelAfter captions were set; a negative count never cancels. With 0, the first caption already
// cancels.
class TFakeAbort : public TAbortDialog {
public:
    explicit TFakeAbort(int cancelAfter) : m_cancelAfter(cancelAfter) {}
    void SetCaption(const QString &text) override { Texts << text; }
    QString Caption() const override { return Texts.isEmpty() ? QString() : Texts.last(); }
    bool Cancelled() override { return m_cancelAfter >= 0 && Texts.size() > m_cancelAfter; }
    QStringList Texts;

private:
    int m_cancelAfter;
};

} // namespace

class TestPrintKit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UiScript::Enable(); }
    // The printer is one shared instance, so each test starts with printer output, no recorded
    // pages and the default abort dialog.
    void init()
    {
        UiScript::Reset();
        TKivoPrinter::Instance().SetPrinterOutput();
        TKivoPrinter::Instance().ClearPrintedPages();
        SetAbortDialogFactory(nullptr);
    }
    // A test fails if it leaves anything pending in UiScript.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    void dibLaysTransparentPartsOnWhite()
    {
        // Every pixel starts transparent except (0, 0), so the check at (3, 1) shows how
        // transparency is converted.
        QImage img(4, 2, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        img.setPixel(0, 0, qRgb(10, 20, 30));
        TDib dib;
        QVERIFY(dib.LoadFromBitmap(img));
        QCOMPARE(dib.Width, 4);
        QCOMPARE(dib.Height, 2);
        QCOMPARE(dib.Bits.format(), QImage::Format_RGB32);
        QCOMPARE(dib.Bits.pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(dib.Bits.pixel(3, 1), qRgb(255, 255, 255));
        dib.Free();
        QVERIFY(!dib.Loaded());
    }
    void dibOfNothingFails()
    {
        TDib dib;
        QVERIFY(!dib.LoadFromBitmap(QImage()));
        QVERIFY(!dib.Loaded());
    }

    void printDibFillsExactlyTheDestination_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("dest");
        // 10x7 stretched to 300x900 needs several bands. In the two-row case, each picture row
        // covers 350 of the 700 destination rows.
        QTest::newRow("enlarged, many bands") << QSize(10, 7) << QRect(13, 20, 300, 900);
        QTest::newRow("shrunk") << QSize(400, 1000) << QRect(5, 3, 40, 600);
        QTest::newRow("two rows of pixels") << QSize(8, 2) << QRect(0, 0, 50, 700);
        QTest::newRow("same size") << QSize(60, 60) << QRect(10, 10, 60, 60);
    }
    void printDibFillsExactlyTheDestination()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, dest);
        TDib dib;
        QVERIFY(dib.LoadFromBitmap(TwoBands(picture.width(), picture.height())));
        QImage page = WhitePage(400, 1000);
        QList<int> done;
        int total = -1;
        {
            QPainter p(&page);
            // The callback gets the rows done and the total; returning true lets printing go on.
            const int r = PrintDib(p, dib, dest, page.rect(), [&](int d, int t) {
                done << d;
                total = t;
                return true;
            });
            QCOMPARE(r, int(pdOk));
        }
        // Every row of the destination is printed (the bands meet), nothing
        // outside it.
        for (int y = 0; y < page.height(); ++y) {
            // QRect::bottom() is top + height - 1. For dest (13, 20, 300, 900), rows 20 to 919
            // must be coloured and all other rows white.
            const bool inside = y >= dest.top() && y <= dest.bottom();
            const QRgb mid = page.pixel(dest.center().x(), y);
            QVERIFY2(inside != IsWhite(mid), qPrintable(QStringLiteral("row %1").arg(y)));
        }
        // Tests the pixel just left of the destination, or just right of it when the destination
        // starts at x 0.
        QVERIFY(IsWhite(page.pixel(dest.left() - 1 >= 0 ? dest.left() - 1 : dest.right() + 1, dest.center().y())));
        // Top of the picture at the top of the destination.
        QVERIFY(qRed(page.pixel(dest.center().x(), dest.top())) > 200);
        // The bottom row of the destination shows the blue lower half of the picture.
        QVERIFY(qBlue(page.pixel(dest.center().x(), dest.bottom())) > 200);
        // Progress rises to the destination height.
        QCOMPARE(total, dest.height());
        QVERIFY(!done.isEmpty());
        // The last report equals the height, and each report is higher than the one before, so no
        // band is reported twice.
        QCOMPARE(done.last(), dest.height());
        for (int i = 1; i < done.size(); ++i)
            QVERIFY(done[i] > done[i - 1]);
    }
    void printDibKeepsInsideTheClip()
    {
        TDib dib;
        QVERIFY(dib.LoadFromBitmap(TwoBands(20, 20)));
        QImage page = WhitePage(200, 200);
        {
            QPainter p(&page);
            // The destination is the whole page but the clip is only its top-left quarter, so only
            // that quarter may change.
            QCOMPARE(PrintDib(p, dib, QRect(0, 0, 200, 200), QRect(0, 0, 100, 100), {}), int(pdOk));
        }
        QVERIFY(!IsWhite(page.pixel(50, 50)));
        QVERIFY(IsWhite(page.pixel(150, 50)));
        QVERIFY(IsWhite(page.pixel(50, 150)));
    }
    void printDibStopsWhenTheCallbackSaysSo()
    {
        TDib dib;
        QVERIFY(dib.LoadFromBitmap(TwoBands(100, 100)));
        QImage page = WhitePage(100, 1000);
        int calls = 0;
        {
            QPainter p(&page);
            // Returning false after the first band ends printing with pdUserAbort, so the callback
            // runs only once.
            const int r = PrintDib(p, dib, QRect(0, 0, 100, 1000), page.rect(), [&](int, int) {
                ++calls;
                return false;
            });
            QCOMPARE(r, int(pdUserAbort));
        }
        QCOMPARE(calls, 1);
        // Only the first band was printed.
        QVERIFY(!IsWhite(page.pixel(50, 10)));
        QVERIFY(IsWhite(page.pixel(50, 999)));
    }
    void printDibRefusesBadInput()
    {
        TDib dib;
        QImage page = WhitePage(10, 10);
        QPainter p(&page);
        // An unloaded dib and a destination of zero width both give pdBadParameter.
        QCOMPARE(PrintDib(p, dib, QRect(0, 0, 5, 5), page.rect(), {}), int(pdBadParameter));
        QVERIFY(dib.LoadFromBitmap(TwoBands(4, 4)));
        QCOMPARE(PrintDib(p, dib, QRect(0, 0, 0, 5), page.rect(), {}), int(pdBadParameter));
        TDib other = dib;
        // The copy holds a Grayscale8 image instead of the RGB32 that LoadFromBitmap produces,
        // which gives pdMemoryReadFailed.
        other.Bits = other.Bits.convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(PrintDib(p, other, QRect(0, 0, 5, 5), page.rect(), {}), int(pdMemoryReadFailed));
        p.end();
        QPainter idle;
        // A painter that is not active gives pdMemoryWriteFailed.
        QCOMPARE(PrintDib(idle, dib, QRect(0, 0, 5, 5), page.rect(), {}), int(pdMemoryWriteFailed));
    }

    void progressText()
    {
        QCOMPARE(PrintingPageText(QStringLiteral("Printing Page "), 1, 1, 0), QStringLiteral("Printing Page 1:1 - 0%"));
        // The text is followed by page:pages - percent%, so the arguments 2, 13, 100 give 2:13 -
        // 100%.
        QCOMPARE(PrintingPageText(QStringLiteral("P "), 2, 13, 100), QStringLiteral("P 2:13 - 100%"));
    }

    void defaultAbortDialogCancels()
    {
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Owner"));
        owner.resize(300, 200);
        owner.show();
        auto dialog = CreateAbortDialog(&owner, QStringLiteral("Stop"));
        QVERIFY(dialog);
        dialog->SetCaption(QStringLiteral("Printing Page 1:1 - 0%"));
        QCOMPARE(dialog->Caption(), QStringLiteral("Printing Page 1:1 - 0%"));
        QVERIFY(!dialog->Cancelled());
        QProgressDialog *box = nullptr;
        // The default dialog is found as a visible QProgressDialog among the top-level widgets,
        // and its label carries the caption.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible())
                box = d;
        QVERIFY(box);
        QCOMPARE(box->labelText(), QStringLiteral("Printing Page 1:1 - 0%"));
        // The owner is disabled while it prints; the dialog's button still works.
        owner.setEnabled(false);
        QPushButton *cancel = box->findChild<QPushButton *>();
        QVERIFY(cancel);
        // The cancel button carries the text passed to CreateAbortDialog, and clicking it makes
        // Cancelled true.
        QCOMPARE(cancel->text(), QStringLiteral("Stop"));
        QVERIFY(cancel->isEnabled());
        cancel->click();
        QVERIFY(dialog->Cancelled());
        dialog.reset();
        // Once the dialog is released, no QProgressDialog remains as a top-level widget.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog *>(w));
    }
    void abortDialogFactoryReplacesTheDialog()
    {
        // A factory that returns an empty pointer makes CreateAbortDialog return null.
        SetAbortDialogFactory([](QWidget *) { return std::unique_ptr<TAbortDialog>(); });
        QVERIFY(!CreateAbortDialog(nullptr));
        SetAbortDialogFactory([](QWidget *) { return std::make_unique<TFakeAbort>(0); });
        auto d = CreateAbortDialog(nullptr);
        QVERIFY(d);
        d->SetCaption(QStringLiteral("x"));
        QVERIFY(d->Cancelled());
    }

    void picturePagesFollowTheOrientation()
    {
        TKivoPrinter &printer = TKivoPrinter::Instance();
        // Pictures at 40 dots per inch. Each document run in the loop adds one page to
        // PrintedPages, so two are expected after both orientations.
        printer.SetPictureOutput(40);
        printer.Printer().setPageSize(QPageSize(QPageSize::A4));
        for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            printer.SetOrientation(orientation);
            printer.SetTitle(QStringLiteral("Ann"));
            QVERIFY(!printer.Printing());
            QVERIFY(printer.BeginDoc());
            QVERIFY(printer.Printing());
            QVERIFY(printer.Canvas());
            const TPrnPageInfo info = printer.PageInfo();
            QCOMPARE(info.PixelsPerInchY, 40);
            // Width exceeds height only in landscape.
            QCOMPARE(info.Width > info.Height, orientation == QPageLayout::Landscape);
            printer.Canvas()->fillRect(0, 0, 10, 10, Qt::black);
            QVERIFY(printer.EndDoc());
            QVERIFY(!printer.Printing());
            QVERIFY(!printer.Canvas());
        }
        const auto pages = printer.PrintedPages();
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].Picture.width() < pages[0].Picture.height());
        QVERIFY(pages[1].Picture.width() > pages[1].Picture.height());
        QCOMPARE(pages[0].Title, QStringLiteral("Ann"));
        // Only the 10x10 black square is dark; the rest of the page is white.
        QCOMPARE(pages[0].Picture.pixel(5, 5), qRgb(0, 0, 0));
        QCOMPARE(pages[0].Picture.pixel(50, 50), qRgb(255, 255, 255));
        // The shared printer goes back to portrait for the tests that follow.
        printer.SetOrientation(QPageLayout::Portrait);
    }
    void abortedDocumentLeavesNoPage()
    {
        TKivoPrinter &printer = TKivoPrinter::Instance();
        printer.SetPictureOutput(30);
        QVERIFY(printer.BeginDoc());
        // A second document cannot start while one runs.
        QVERIFY(!printer.BeginDoc());
        QCOMPARE(printer.LastFailure().Kind, TPrintFailure::pfBusy);
        // Abort ends the document without storing a page and counts it in AbortedDocuments. A
        // later EndDoc then fails because no document is running.
        printer.Abort();
        QVERIFY(!printer.Printing());
        QVERIFY(printer.PrintedPages().isEmpty());
        QCOMPARE(printer.AbortedDocuments(), 1);
        QVERIFY(!printer.EndDoc());
    }
    void pdfFileCarriesTheOrientation_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void pdfFileCarriesTheOrientation()
    {
        QFETCH(bool, landscape);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.pdf"));
        TKivoPrinter &printer = TKivoPrinter::Instance();
        printer.Printer().setOutputFormat(QPrinter::PdfFormat);
        printer.Printer().setOutputFileName(file);
        printer.Printer().setPageSize(QPageSize(QPageSize::A4));
        printer.SetOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.SetTitle(QStringLiteral("Ben"));
        QVERIFY(printer.BeginDoc());
        const TPrnPageInfo info = printer.PageInfo();
        QCOMPARE(info.Width > info.Height, landscape);
        // For file output, PageInfo reports the printer's own resolution, and SetTitle becomes the
        // document name.
        QCOMPARE(info.PixelsPerInchY, printer.Printer().resolution());
        QCOMPARE(printer.Printer().docName(), QStringLiteral("Ben"));
        printer.Canvas()->fillRect(0, 0, 100, 100, Qt::black);
        QVERIFY(printer.EndDoc());
        const auto sizes = PdfPageSizes(file);
        QCOMPARE(sizes.size(), 1);
        // The one MediaBox in the file is wider than tall only in landscape.
        QCOMPARE(sizes[0].width() > sizes[0].height(), landscape);
        printer.SetOrientation(QPageLayout::Portrait);
        // The orientation and file name are reset so later tests on the shared printer start from
        // portrait with no output file.
        printer.Printer().setOutputFileName(QString());
    }
    void abortedPdfLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.pdf"));
        TKivoPrinter &printer = TKivoPrinter::Instance();
        printer.Printer().setOutputFormat(QPrinter::PdfFormat);
        printer.Printer().setOutputFileName(file);
        QVERIFY(printer.BeginDoc());
        printer.Canvas()->fillRect(0, 0, 100, 100, Qt::black);
        printer.Abort();
        // Aborting a PDF document leaves no file at the output path.
        QVERIFY(!QFile::exists(file));
        printer.Printer().setOutputFileName(QString());
    }
    void printerThatCannotStart()
    {
        TKivoPrinter &printer = TKivoPrinter::Instance();
        printer.Printer().setOutputFormat(QPrinter::PdfFormat);
        printer.Printer().setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
        QVERIFY(!printer.BeginDoc());
        QVERIFY(!printer.Printing());
        // The failure names the file and the system's reason, and asking
        // made no file.
        const TPrintFailure failure = printer.LastFailure();
        QCOMPARE(failure.Kind, TPrintFailure::pfFile);
        QCOMPARE(failure.Target, QStringLiteral("/nonexistent-folder/out.pdf"));
        // The reason comes from the system's error text, so the check looks for the usual
        // no-such-file message.
        QVERIFY2(failure.Reason.contains(QStringLiteral("No such file or directory")), qPrintable(failure.Reason));
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-folder")));
        // A later success forgets it.
        QTemporaryDir dir;
        printer.Printer().setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        QVERIFY(printer.BeginDoc());
        // A successful BeginDoc resets LastFailure to pfNone.
        QCOMPARE(printer.LastFailure().Kind, TPrintFailure::pfNone);
        QVERIFY(printer.EndDoc());
        printer.Printer().setOutputFileName(QString());
    }
    void newPageStartsTheNextPage()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("two.pdf"));
        TKivoPrinter &printer = TKivoPrinter::Instance();
        // NewPage fails when no document is running.
        QVERIFY(!printer.NewPage());
        // Pictures of the pages: each page its own.
        printer.SetPictureOutput(30);
        QVERIFY(printer.BeginDoc());
        printer.Canvas()->fillRect(0, 0, 10, 10, Qt::black);
        QVERIFY(printer.NewPage());
        QVERIFY(printer.Canvas());
        QVERIFY(printer.EndDoc());
        const auto pages = printer.PrintedPages();
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].Picture.pixel(5, 5), qRgb(0, 0, 0));
        // The second page starts blank, at the same size as the first.
        QCOMPARE(pages[1].Picture.pixel(5, 5), qRgb(255, 255, 255));
        QCOMPARE(pages[1].Picture.size(), pages[0].Picture.size());
        // A file: two pages in it.
        printer.SetPrinterOutput();
        printer.Printer().setOutputFormat(QPrinter::PdfFormat);
        printer.Printer().setOutputFileName(file);
        QVERIFY(printer.BeginDoc());
        QVERIFY(printer.NewPage());
        QVERIFY(printer.EndDoc());
        // Two pages in the file give two MediaBox entries.
        QCOMPARE(PdfPageSizes(file).size(), 2);
        printer.Printer().setOutputFileName(QString());
    }
    void noPrinterInstalledCannotStart()
    {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has a printer");
        // Without printers Qt falls back to a PDF file with no name.
        QPrinter fresh(QPrinter::HighResolution);
        QVERIFY(fresh.outputFileName().isEmpty());
        // A fresh TKivoPrinter is used instead of the shared instance, so its setup is untouched
        // by earlier tests.
        TKivoPrinter printer;
        QVERIFY(!printer.BeginDoc());
        // With no printer and no file name, BeginDoc refuses with pfNoPrinter.
        QCOMPARE(printer.LastFailure().Kind, TPrintFailure::pfNoPrinter);
    }

    void dialogsAreScripted()
    {
        QPrinter printer;
        // Each queued handler answers the next dialog shown, and returns mrCancel for any dialog
        // of an unexpected type.
        UiScript::QueueDialog([](QDialog *d) {
            return qobject_cast<QPrintDialog *>(d) ? mrOk : mrCancel;
        });
        QCOMPARE(ShowPrintDialog(printer, nullptr), mrOk);
        UiScript::QueueDialog([](QDialog *d) {
            return qobject_cast<QPageSetupDialog *>(d) ? mrCancel : mrOk;
        });
        QCOMPARE(ShowPrinterSetupDialog(printer, nullptr), mrCancel);
        // Dialogs lists the class names of the dialogs shown, in the order they appeared.
        QCOMPARE(UiScript::Dialogs(), (QStringList{QStringLiteral("QPrintDialog"), QStringLiteral("QPageSetupDialog")}));
    }
    void dialogsWorkOnThePrinterGiven()
    {
        QPrinter printer;
        QPrinter *seen[2] = {nullptr, nullptr};
        UiScript::QueueDialog([&](QDialog *d) {
            seen[0] = static_cast<QPrintDialog *>(d)->printer();
            return mrCancel;
        });
        ShowPrintDialog(printer, nullptr);
        UiScript::QueueDialog([&](QDialog *d) {
            seen[1] = static_cast<QPageSetupDialog *>(d)->printer();
            return mrCancel;
        });
        ShowPrinterSetupDialog(printer, nullptr);
        // Both dialogs were given the caller's QPrinter itself, so their settings land on it.
        QCOMPARE(seen[0], &printer);
        QCOMPARE(seen[1], &printer);
    }
};

// QTEST_MAIN creates a full QApplication, which the dialogs and widgets here need.
QTEST_MAIN(TestPrintKit)
#include "tst_printkit.moc"
