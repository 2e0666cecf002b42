// The simulator's print sums and dialogs: where a picture goes on the page,
// the abort dialog's text, the result-code texts, the command-list page
// set-up, the name prompt and the two picture previews.

#include "platform/bitmap/kivo_imageview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/print/kivo_htmlprint.h"
#include "platform/print/kivo_printkit.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVPrint.h"
#include "simulator/uPrintName.h"
#include "simulator/uPrintPreview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QtTest>

namespace {

class TFakeAbort : public TAbortDialog {
public:
    void SetCaption(const QString &text) override { Texts << text; }
    // Before any caption is set, this returns a null string rather than failing on an empty list.
    QString Caption() const override { return Texts.isEmpty() ? QString() : Texts.last(); }
    bool Cancelled() override { return CancelNow; }
    QStringList Texts;
    bool CancelNow = false;
};

// A solid-colour picture of the given size, fed to the previews.
QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    return img;
}

} // namespace

class TestPrintDialogs : public QObject {
    Q_OBJECT
private slots:
    // Scripting is enabled once for the whole run. Tests then queue answers and dialog handlers
    // and read back what was shown, instead of waiting on real windows.
    void initTestCase() { UiScript::Enable(); }
    // Runs before every test. The printer is a shared singleton, so a test that left a document
    // running, pages recorded or landscape set would otherwise change the next test's result.
    void init()
    {
        UiScript::Reset();
        TKivoPrinter &printer = TKivoPrinter::Instance();
        if (printer.Printing())
            printer.Abort();
        printer.SetPictureOutput(30);
        printer.ClearPrintedPages();
        printer.SetOrientation(QPageLayout::Portrait);
    }
    // Runs after every test. A queued answer or handler that nothing used fails the test.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    // ---------------------------------------------------------------- sums

    void printRect_data()
    {
        // BitmapPrintRect scales the picture to fit the page, keeping its shape, and centres it
        // along the spare direction.
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        // 1000 x 500 across 4800 gives 4800 x 2400, and the top is (6600-2400)/2 = 2100.
        QTest::newRow("wide picture, centred down") << QSize(4800, 6600) << QSize(1000, 500)
                                                    << QRect(0, 2100, 4800, 2400);
        // 500 x 1000 down 6600 gives 3300 x 6600, and the left edge is (4800-3300)/2 = 750.
        QTest::newRow("tall picture, centred across") << QSize(4800, 6600) << QSize(500, 1000)
                                                      << QRect(750, 0, 3300, 6600);
        QTest::newRow("same shape fills the page") << QSize(4800, 6600) << QSize(48, 66)
                                                   << QRect(0, 0, 4800, 6600);
        // 1000*2/3 = 666.67 is cut to 666, and the left edge is (1000-666)/2 = 167, also cut from
        // 167. The next row is the same case turned on its side.
        QTest::newRow("width truncated") << QSize(1000, 1000) << QSize(2, 3) << QRect(167, 0, 666, 1000);
        QTest::newRow("height truncated") << QSize(1000, 1000) << QSize(3, 2) << QRect(0, 167, 1000, 666);
        // A zero side on either the picture or the page gives an empty rect.
        QTest::newRow("empty picture") << QSize(100, 100) << QSize(0, 10) << QRect();
        QTest::newRow("empty page") << QSize(0, 100) << QSize(10, 10) << QRect();
    }
    void printRect()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QCOMPARE(BitmapPrintRect(page.width(), page.height(), picture.width(), picture.height()), expected);
    }

    void progressText_data()
    {
        // The percentage is done*100/total, cut toward zero, so 2 of 3 gives 66. A total of 0
        // shows 0% rather than dividing by zero.
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << 6600 << "Printing Page 1:1 - 0%";
        QTest::newRow("truncated") << 2 << 3 << "Printing Page 1:1 - 66%";
        QTest::newRow("end") << 6600 << 6600 << "Printing Page 1:1 - 100%";
        QTest::newRow("nothing to do") << 0 << 0 << "Printing Page 1:1 - 0%";
    }
    void progressText()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, text);
        TFakeAbort dialog;
        // The two numbers after the dialog are shown as "1:1" in the caption. The next test uses 2
        // and 3 and gets "2:3".
        TPrintProgressData data{&dialog, 1, 1};
        // The callback returns true while the dialog is not cancelled, meaning printing may go on.
        QVERIFY(PrintProgressCallback(done, total, data));
        QCOMPARE(dialog.Caption(), text);
    }
    void progressStopsOnCancel()
    {
        TFakeAbort dialog;
        TPrintProgressData data{&dialog, 2, 3};
        dialog.CancelNow = true;
        // When cancelled, the callback returns false. It still writes the caption first, as the
        // check below shows.
        QVERIFY(!PrintProgressCallback(50, 100, data));
        QCOMPARE(dialog.Caption(), QStringLiteral("Printing Page 2:3 - 50%"));
    }

    void resultTexts_data()
    {
        // Codes -1 to -5 each have a fixed name. Other codes, shown here by -6 and 0, give an
        // empty string.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("-1") << -1 << "BAD_PARAMETER";
        QTest::newRow("-2") << -2 << "MEMORY_ALLOC_FAILED";
        QTest::newRow("-3") << -3 << "MEMORY_READ_FAILED";
        QTest::newRow("-4") << -4 << "MEMORY_WRITE_FAILED";
        QTest::newRow("-5") << -5 << "USER_ABORT_OR_OTHER_ERROR";
        QTest::newRow("-6") << -6 << "";
        QTest::newRow("0") << 0 << "";
    }
    void resultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(PrintResultText(code), text);
    }

    void commandListPageSetup()
    {
        // The command list prints portrait with these four margins, no header and no left footer.
        const THtmlPageSetup s = CommandListPageSetup();
        QCOMPARE(s.Orientation, QPageLayout::Portrait);
        QCOMPARE(s.Margins.left(), 24.99995);
        QCOMPARE(s.Margins.right(), 21.999956);
        QCOMPARE(s.Margins.top(), 19.99996);
        QCOMPARE(s.Margins.bottom(), 18.999962);
        QVERIFY(s.Header.isEmpty());
        QVERIFY(s.FooterLeft.isEmpty());
        // FooterRight is a template that ExpandPageText fills with the page number and page count.
        QCOMPARE(ExpandPageText(s.FooterRight, 1, 2), QStringLiteral("Page 1 of 2"));
    }

    void matHtmlForThePageView_data()
    {
        // PrintableMatHtml puts the picture in the left cell of a two-cell table and the text
        // after it in a right cell padded by 12 px. It closes the table just before the list
        // block.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const QString img = QStringLiteral("<img class=\"picleft\" src=\"file:///t/kivotemp.png\" width=\"300\" height=\"225\">");
        const QString row = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr><td valign=\"top\">");
        const QString cell = QStringLiteral("</td><td valign=\"top\" style=\"padding-left: 12px\">");
        const QString end = QStringLiteral("</td></tr></table>");
        const QString list = QStringLiteral("<div style=\"clear:left\"><table width=\"90%\"><tr><td>1.</td></tr></table></div>");
        QTest::newRow("picture, text, list") << "<h1>Farm</h1>" + img + "<p>Go</p>" + list
                                             << "<h1>Farm</h1>" + row + img + cell + "<p>Go</p>" + end + list;
        QTest::newRow("picture and list") << "<h1>Farm</h1>" + img + list
                                          << "<h1>Farm</h1>" + row + img + cell + end + list;
        // A cleared div inside the activity's paragraph does not end the table early. Only the
        // list block after it does.
        QTest::newRow("the activity's own cleared block stays beside the picture")
            << img + "<p><div style=\"clear:left\">x</div></p>" + list
            << row + img + cell + "<p><div style=\"clear:left\">x</div></p>" + end + list;
        // Without a list, or without a picture, the HTML comes back unchanged.
        QTest::newRow("no list: the text flows beside the picture") << img + "<p>Go</p>" << img + "<p>Go</p>";
        QTest::newRow("no picture") << "<h1>Farm</h1><p>Go</p>" + list << "<h1>Farm</h1><p>Go</p>" + list;
    }
    void matHtmlForThePageView()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(PrintableMatHtml(html), expected);
    }

    // ---------------------------------------------------------------- layouts

    void bitmapLayout_data()
    {
        // With an 800 x 600 client and a 50-pixel toolbar, the page is 530 high with its top at
        // 60. It is centred across: portrait gives (800-375)/2, cut to 212. The picture box sits
        // half a margin in from each page edge, so portrait gives 22, 22, 375-44 = 331, 530-44 =
        // 486.
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QRect>("image");
        // Client 800 x 600 with a 50-pixel toolbar: A = 530.
        QTest::newRow("portrait, wide picture") << false << QSize(400, 300) << QRect(212, 60, 375, 530) << 44
                                                << QRect(22, 141, 331, 248);
        // The height limits: 600 scales to 486 and 300 scales to 243. The left edge is
        // 22+(331-243)/2 = 66.
        QTest::newRow("portrait, tall picture") << false << QSize(300, 600) << QRect(212, 60, 375, 530) << 44
                                                << QRect(66, 22, 243, 486);
        // Almost square, so the width limits: 331*401/400 = 331.8 gives 332 high. The top is
        // 22+(486-332)/2 = 99.
        QTest::newRow("portrait, tall picture narrowed") << false << QSize(400, 401) << QRect(212, 60, 375, 530)
                                                         << 44 << QRect(22, 99, 331, 332);
        // The landscape box is 31, 31, 687, 468, and the height limits: 300 scales to 468 and 400
        // scales to 624. The left edge is 31+(687-624)/2 = 62.5, cut to 62.
        QTest::newRow("landscape, wide picture lowered") << true << QSize(400, 300) << QRect(25, 60, 749, 530)
                                                         << 62 << QRect(62, 31, 624, 468);
    }
    void bitmapLayout()
    {
        QFETCH(bool, landscape);
        QFETCH(QSize, picture);
        QFETCH(QRect, page);
        QFETCH(int, margin);
        QFETCH(QRect, image);
        // The arguments are the client size, the toolbar height, the orientation and the picture
        // size.
        const TPreviewPage p = BitmapPreviewLayout(QSize(800, 600), 50, landscape, picture);
        QCOMPARE(p.Page, page);
        QCOMPARE(p.Margin, margin);
        QCOMPARE(p.Picture, image);
    }
    void matLayout_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<QRect>("view");
        // The mat view fills the whole picture box, the same box the bitmap layout fits the
        // picture into.
        QTest::newRow("portrait") << false << QRect(212, 60, 375, 530) << QRect(22, 22, 331, 486);
        QTest::newRow("landscape") << true << QRect(25, 60, 749, 530) << QRect(31, 31, 687, 468);
    }
    void matLayout()
    {
        QFETCH(bool, landscape);
        QFETCH(QRect, page);
        QFETCH(QRect, view);
        const TPreviewPage p = MatPreviewLayout(QSize(800, 600), 50, landscape);
        QCOMPARE(p.Page, page);
        QCOMPARE(p.Picture, view);
    }

    // ---------------------------------------------------------------- name prompt

    void namePrompt()
    {
        // OK is enabled only while the name is not empty. The result is 0 while the prompt is
        // open, 1 after OK and 2 after Cancel.
        TNameFrm dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), rsEnterYourName);
        QCOMPARE(dlg.OKBtn->text(), rsOK);
        QCOMPARE(dlg.CancelBtn->text(), rsCancel);
        QVERIFY(dlg.NameEdit->text().isEmpty());
        QVERIFY(!dlg.OKBtn->isEnabled());
        QTest::keyClicks(dlg.NameEdit, QStringLiteral("Ann"));
        QVERIFY(dlg.OKBtn->isEnabled());
        // Enter is swallowed: the prompt stays open.
        QTest::keyClick(dlg.NameEdit, Qt::Key_Return);
        // The keypad Enter key arrives with KeypadModifier. Like Return, it must neither accept
        // nor close the prompt.
        QTest::keyClick(dlg.NameEdit, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        dlg.NameEdit->clear();
        QVERIFY(!dlg.OKBtn->isEnabled());
        // Setting the text in code, not only typing it, enables OK again.
        dlg.NameEdit->setText(QStringLiteral("B"));
        dlg.OKBtn->click();
        QCOMPARE(dlg.result(), 1);
        TNameFrm other;
        other.show();
        other.CancelBtn->click();
        QCOMPARE(other.result(), 2);
    }

    // ---------------------------------------------------------------- previews

    void previewStartsInPortrait()
    {
        TMatPPFrm dlg(Picture(70, 50));
        dlg.resize(800, 600);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), rsPrintPreview);
        // The preview is a top-level window with no parent.
        QVERIFY(!dlg.parent());
        QCOMPARE(dlg.CancelBtn->toolTip(), rsCloseThePrintPreview);
        QCOMPARE(dlg.printBtn->toolTip(), rsPrint);
        QCOMPARE(dlg.PortraitBtn->toolTip(), rsPortrait);
        QCOMPARE(dlg.LandscapeBtn->toolTip(), rsLandscape);
        QVERIFY(dlg.PortraitBtn->isChecked());
        QVERIFY(!dlg.LandscapeBtn->isChecked());
        // Showing the preview lays it out exactly once. LayoutCount lets the next test count
        // re-layouts.
        QCOMPARE(dlg.LayoutCount(), 1);
        // The widgets use the same sums as MatPreviewLayout, fed with the dialog's real size and
        // toolbar height.
        const TPreviewPage p = MatPreviewLayout(dlg.size(), dlg.ToolBar->height(), false);
        QCOMPARE(dlg.PagePanel->geometry(), p.Page);
        QCOMPARE(dlg.pic->geometry(), p.Picture);
        QCOMPARE(dlg.pic->Bitmap().size(), QSize(70, 50));
        QCOMPARE(dlg.pic->ScaleMode(), TImageView::TScaleMode::Resize);
    }
    void landscapeTwiceLaysOutOnce()
    {
        TMatPPFrm dlg(Picture(70, 50));
        dlg.resize(800, 600);
        dlg.show();
        const int before = dlg.LayoutCount();
        dlg.LandscapeBtn->trigger();
        // A trigger on the button that is already down must not lay the page out again.
        dlg.LandscapeBtn->trigger();
        QCOMPARE(dlg.LayoutCount(), before + 1);
        QVERIFY(dlg.LandscapeBtn->isChecked());
        QVERIFY(!dlg.PortraitBtn->isChecked());
        QCOMPARE(dlg.PagePanel->geometry(), MatPreviewLayout(dlg.size(), dlg.ToolBar->height(), true).Page);
        // Portrait again: laid out once more; a click on it when down does nothing.
        dlg.PortraitBtn->trigger();
        dlg.PortraitBtn->trigger();
        QCOMPARE(dlg.LayoutCount(), before + 2);
        QVERIFY(dlg.PortraitBtn->isChecked());
        QVERIFY(!dlg.LandscapeBtn->isChecked());
    }
    void bitmapPreviewShowsThePicture()
    {
        TBitmapPPFrm dlg(Picture(400, 300));
        dlg.resize(800, 600);
        dlg.show();
        const TPreviewPage p = BitmapPreviewLayout(dlg.size(), dlg.ToolBar->height(), false, QSize(400, 300));
        QCOMPARE(dlg.PageSB->geometry(), p.Page);
        QCOMPARE(dlg.Image->geometry(), p.Picture);
        QCOMPARE(dlg.Image->pixmap().size(), QSize(400, 300));
        // The page scroll area never shows a horizontal scroll bar.
        QCOMPARE(dlg.PageSB->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Switching to landscape recomputes the picture's place on the page.
        dlg.LandscapeBtn->trigger();
        QCOMPARE(dlg.Image->geometry(),
                 BitmapPreviewLayout(dlg.size(), dlg.ToolBar->height(), true, QSize(400, 300)).Picture);
    }
    void placedOverTheWindow()
    {
        QWidget window;
        window.setGeometry(100, 120, 900, 700);
        TBitmapPPFrm dlg(Picture(4, 3));
        dlg.PlaceOver(&window);
        // Here the dialog is 800 x 600, placed 50 pixels in from the left and top of the 900 x 700
        // window, so at (150, 170).
        QCOMPARE(dlg.geometry(), QRect(150, 170, 800, 600));
    }
    void printButtonWhenBusy_data()
    {
        QTest::addColumn<bool>("mat");
        QTest::addColumn<QString>("text");
        QTest::newRow("3D view") << false << rsPrinterBusyPleaseTryAgainLater;
        QTest::newRow("mat") << true << rsPrinterBusyTryAgainLater;
    }
    void printButtonWhenBusy()
    {
        QFETCH(bool, mat);
        QFETCH(QString, text);
        std::unique_ptr<TPrintPreviewFrm> dlg;
        if (mat)
            dlg = std::make_unique<TMatPPFrm>(Picture(4, 3));
        else
            dlg = std::make_unique<TBitmapPPFrm>(Picture(4, 3));
        dlg->show();
        TKivoPrinter &printer = TKivoPrinter::Instance();
        // A document already begun makes the shared printer busy when the print button is pressed.
        QVERIFY(printer.BeginDoc());
        // This answers the information message, the only box the busy path shows.
        UiScript::QueueAnswer(mrOk);
        dlg->printBtn->trigger();
        // The document begun here is ended so that it is not left running.
        printer.Abort();
        // Each preview kind has its own busy text. No print dialog is opened, and the preview
        // stays open.
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Text, text);
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtInformation);
        QVERIFY(UiScript::Dialogs().isEmpty());
        QVERIFY(dlg->isVisible());
    }
    void printButtonAsksThePrintDialog_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("answer");
        QTest::newRow("portrait, OK") << false << mrOk;
        QTest::newRow("landscape, OK") << true << mrOk;
        QTest::newRow("cancel keeps the preview") << true << mrCancel;
    }
    void printButtonAsksThePrintDialog()
    {
        QFETCH(bool, landscape);
        QFETCH(int, answer);
        TMatPPFrm dlg(Picture(4, 3));
        dlg.show();
        if (landscape)
            dlg.LandscapeBtn->trigger();
        TKivoPrinter &printer = TKivoPrinter::Instance();
        // The printer starts in the opposite orientation, so a match below shows that the preview
        // passed its own orientation on.
        printer.SetOrientation(landscape ? QPageLayout::Portrait : QPageLayout::Landscape);
        QPageLayout::Orientation seen = QPageLayout::Portrait;
        // The handler gets each dialog shown. It records the orientation the print dialog's
        // printer has and answers with the row's choice; any other dialog is cancelled.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *print = qobject_cast<QPrintDialog *>(d);
            if (print)
                seen = print->printer()->pageLayout().orientation();
            return print ? answer : mrCancel;
        });
        dlg.printBtn->trigger();
        // Exactly one dialog was shown, and it was the print dialog.
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("QPrintDialog")});
        QCOMPARE(seen, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The printer keeps the orientation chosen in the preview after the dialog.
        QCOMPARE(printer.Orientation(), seen);
        // OK closes the preview with result mrOk. Cancel leaves it open with result 0.
        if (answer == mrOk) {
            QCOMPARE(dlg.result(), mrOk);
            QVERIFY(!dlg.isVisible());
        } else {
            QCOMPARE(dlg.result(), 0);
            QVERIFY(dlg.isVisible());
        }
        // Nothing is printed by the preview itself.
        QVERIFY(printer.PrintedPages().isEmpty());
        // The shared printer is set back to portrait for the tests that follow.
        printer.SetOrientation(QPageLayout::Portrait);
    }
    void cancelCloses()
    {
        TBitmapPPFrm dlg(Picture(4, 3));
        dlg.show();
        dlg.CancelBtn->trigger();
        // Cancel closes the preview with result mrCancel.
        QCOMPARE(dlg.result(), mrCancel);
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestPrintDialogs)
#include "tst_printdialogs.moc"
