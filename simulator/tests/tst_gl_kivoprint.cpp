// Printing from the main window: the name prompt, the "Print.." submenu, the
// mat picture with markers, robot and grid, the mat and 3D-view prints with
// their previews through the printing kit (pages kept as pictures, or a PDF
// file), the abort dialog, the failures, and the two command-list prints
// through the print page and its preview.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PreviewPrintButton.h"

#include "platform/bitmap/kivo_imageview.h"
#include "platform/html/kivo_htmlview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/print/kivo_htmlprint.h"
#include "platform/print/kivo_printkit.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "simulator/uKVPrint.h"
#include "simulator/uPrintName.h"
#include "simulator/uPrintPreview.h"
#include "common/program/UserNameUtils.h"
#include "tests/support/ViewerIdle.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace kt;

namespace {

// WriteRobot paints rows 0 to 39 of the robot picture in this colour and rows 40 to 79 in
// RobotBottom. A test samples one point in each half and so learns which way the drawn robot
// faces. Both colours are fully opaque, so pixel() can be compared with them exactly.
constexpr QRgb RobotTop = 0xFFFF0000;    // the robot picture's front half
constexpr QRgb RobotBottom = 0xFF00FF00; // and its back half

// The abort dialogs the window makes, and what they were shown.
struct TAbortLog {
    // Counted by the factory installed in initTestCase on every request for an abort dialog,
    // including the requests that return null because Fail is set.
    int Created = 0;
    bool Fail = false;      // the dialog cannot be made
    // With -1, Cancelled() always answers false. With n >= 0 it answers true once n captions have
    // been logged: with 1 it cancels right after the first caption, with 2 after the second.
    int CancelAfter = -1;   // cancelled once this many texts were shown
    QStringList Texts;
    // Gets one entry per SetCaption, kept in step with Texts, so a test can check that the window
    // stayed disabled for every progress text.
    QList<bool> WindowEnabled;
};
// Shared by the factory, TLoggedAbort and the tests; init replaces it with a fresh log before each
// test so counts and texts never carry over.
TAbortLog Abort;
// Set by MakeWindow and cleared in cleanup; SetCaption reads it, so a caption shown while no
// window is set logs false.
QWidget *Window = nullptr;

// Holds no state of its own: every instance writes its captions into the global Abort and answers
// Caption and Cancelled from it.
class TLoggedAbort : public TAbortDialog {
public:
    void SetCaption(const QString &text) override
    {
        Abort.Texts << text;
        Abort.WindowEnabled << (Window && Window->isEnabled());
    }
    // The last caption logged, or an empty string before the first one.
    QString Caption() const override { return Abort.Texts.isEmpty() ? QString() : Abort.Texts.last(); }
    // Counts captions from every dialog made in the test, not just this instance's.
    bool Cancelled() override { return Abort.CancelAfter >= 0 && Abort.Texts.size() >= Abort.CancelAfter; }
};

// Tests make their window through this helper rather than kt::MakeKivoWindow directly, so that
// Window points at it for TLoggedAbort's enabled check.
std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder)
{
    auto w = kt::MakeKivoWindow(folder.Path());
    Window = w.get();
    return w;
}

// The robot picture: 60 x 80, facing up, its front half red.
void WriteRobot(const TProgramFolder &folder)
{
    // A failing QVERIFY in a void helper records the failure and returns from the helper only; the
    // calling test goes on.
    QImage robot(60, 80, QImage::Format_ARGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x)
            robot.setPixel(x, y, y < 40 ? RobotTop : RobotBottom);
    // QImage::save does not create folders, so bitmaps must exist before kivotop.png is written
    // into it.
    QDir().mkpath(folder.Path() + QStringLiteral("bitmaps"));
    QVERIFY(robot.save(folder.Path() + QStringLiteral("bitmaps/kivotop.png")));
}

// A minimal print page whose body holds only an empty paragraph. It is enough for the command-list
// prints to find a page and open their preview, without the shipped style sheet or pictures.
void WritePrintPage(const TProgramFolder &folder)
{
    WriteText(folder.Path() + QStringLiteral("HTML/print.html"),
              QStringLiteral("<html><head><title>Kivo 3</title></head><body class=\"print\"><p>&nbsp;</p></body></html>"));
}

// The shipped print page with its style sheet and command pictures.
void CopyShippedPrintPage(const TProgramFolder &folder)
{
    // KIVO_PROGRAM_DIR is a string macro joined to the literal at compile time; the list below
    // names the page, its style sheet and the five command pictures.
    const QString from = QStringLiteral(KIVO_PROGRAM_DIR "/HTML/");
    const QString to = folder.Path() + QStringLiteral("HTML/");
    QDir().mkpath(to + QStringLiteral("images"));
    for (const char *name : {"print.html", "kivo.css", "images/forward.png", "images/back.png", "images/right.png",
                             "images/left.png", "images/pause.png"}) {
        // QFile::copy refuses to overwrite an existing file, so any earlier copy is removed first;
        // the file name is the failure message.
        QFile::remove(to + QLatin1String(name));
        QVERIFY2(QFile::copy(from + QLatin1String(name), to + QLatin1String(name)), name);
    }
}

// A mat of the shipped kind with a one-colour picture of w x h.
TKVMat *AddMat(int32_t id, int32_t cols, int32_t rows, int w, int h, QRgb colour = 0xFFFFFFFF)
{
    // The mat goes onto the global MatList, and the pointer returned stays valid while the list
    // owns it. The grid is hidden so that pixel counts see only the picture, markers and robot.
    // The one-colour picture is saved under MatsFolder with the mat's own Picture name; the
    // default colour is opaque white.
    auto m = Mat(id, mkBuiltIn, cols, rows, QStringLiteral("Mat %1").arg(id));
    m->GridVisible = false;
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(MatsFolder + m->Picture);
    // push_back moves the unique_ptr, so the mat object itself never moves and back().get() is the
    // same mat.
    MatList->push_back(std::move(m));
    return MatList->back().get();
}

// F, B, R and L pick the forward, back, right and left buttons; any other character presses pause.
// "FFRL" therefore records four commands: forward, forward, right, left.
void Press(TKivoFrm &w, const QString &codes)
{
    for (const QChar c : codes) {
        QToolButton *b = c == u'F' ? w.MoveFwdBtn : c == u'B' ? w.MoveBackBtn : c == u'R' ? w.TurnRightBtn
                       : c == u'L' ? w.TurnLeftBtn : w.PauseBtn;
        b->click();
    }
}

// The text of each message box UiScript recorded, in the order shown; tests compare it whole or
// join it into a failure message.
QStringList Texts()
{
    QStringList out;
    for (const auto &m : UiScript::Messages())
        out << m.Text;
    return out;
}

// A null area means the whole image; any other area is clipped to the image first, so only its
// part on the picture counts. QRect's right() and bottom() are inclusive: QRect(0, 0, 150, 20)
// tests 150 x 20 = 3000 pixels.
int CountPixels(const QImage &img, const std::function<bool(QRgb)> &test, const QRect &area = QRect())
{
    // intersected returns an empty rectangle when the area lies wholly off the image; the loops
    // then run zero times and the count is 0.
    const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(img.pixel(x, y)))
                ++n;
    return n;
}

// Compares red, green and blue separately and ignores alpha; each channel may differ by up to the
// tolerance, inclusive. With the default 40, (0, 0, 215) is near (0, 0, 255) and (0, 0, 214) is
// not.
bool Near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The preview filler: presses print, then OK in the print dialog.
void QueuePreviewThenPrint(const std::function<void(QDialog *)> &look = {})
{
    // Two answers are queued and consumed in order. The first goes to whatever dialog comes first:
    // look sees it before the cast, so callers must check its type themselves. Anything but a
    // preview is cancelled.
    UiScript::QueueDialog([look](QDialog *d) {
        if (look)
            look(d);
        // Triggering printBtn inside the answer opens the print dialog from within the preview, so
        // the second queued answer is used there.
        auto *preview = qobject_cast<TPrintPreviewFrm *>(d);
        if (!preview)
            return mrCancel;
        preview->printBtn->trigger();
        return -1;
    });
    // OK only for a QPrintDialog; any other dialog reaching this answer is cancelled.
    UiScript::QueueDialog([](QDialog *d) { return qobject_cast<QPrintDialog *>(d) ? mrOk : mrCancel; });
}

// The file is read as raw bytes decoded as Latin-1, which keeps the binary streams from spoiling
// the match. Each MediaBox starting at 0 0 adds one size in points, in file order; a box inside a
// compressed stream is not seen. A file that cannot be opened gives an empty list.
QList<QSizeF> PdfPageSizes(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QSizeF> out;
    // Static, so the pattern is compiled once for the whole run.
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    auto it = box.globalMatch(QString::fromLatin1(f.readAll()));
    while (it.hasNext()) {
        const auto m = it.next();
        out << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

// Presses the print button of a preview: the picture previews' own, or the
// one on the tool bar of the command lists' preview. False when the dialog
// is no preview or has no such button.
bool PressPreviewPrint(QDialog *d)
{
    // The mat and 3D-view previews are TPrintPreviewFrm and have their own button; anything else
    // is left to the support helper, which looks for the tool-bar button.
    if (auto *preview = qobject_cast<TPrintPreviewFrm *>(d)) {
        preview->printBtn->trigger();
        return true;
    }
    return kt::ClickPagePreviewPrint(d);
}

// The print dialog as the user fills it: "Print to File (PDF)" chosen, the
// file name typed into its field, then Print. Just before Print, atPrint
// runs (to fill the disk, say).
void QueuePreviewThenPrintToFile(const QString &file, const std::function<void()> &atPrint = {})
{
    // The first dialog must be a preview with a print button; otherwise it is cancelled, and the
    // print dialog this second answer waits for never comes.
    UiScript::QueueDialog([](QDialog *d) { return PressPreviewPrint(d) ? -1 : mrCancel; });
    UiScript::QueueDialog([file, atPrint](QDialog *d) {
        if (!qobject_cast<QPrintDialog *>(d))
            return mrCancel;
        // The print dialog's children are found by object name. If one of the combo, the file
        // field or the button box is missing, the dialog is cancelled and the caller's pending
        // checks fail.
        auto *printers = d->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *buttons = d->findChild<QDialogButtonBox *>();
        if (!printers || !name || !buttons)
            return mrCancel;
        // findText matches the whole entry text exactly; a printer list without that entry cancels
        // the dialog.
        const int pdf = printers->findText(QStringLiteral("Print to File (PDF)"));
        if (pdf < 0)
            return mrCancel;
        printers->setCurrentIndex(pdf);
        // Select all and Delete clear the field by keyboard, then keyClicks types the path one
        // character at a time, the way a user fills it.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClicks(name, file);
        // The dialog asks before it lets a file be overwritten: Yes.
        QTimer overwrite;
        // The timer lives in this answer's scope, so it can fire only while the Ok click below is
        // being handled, for instance inside the modal question box's own event loop. It polls
        // every 10 ms, presses Yes on the first visible box that has one, and then stops.
        QObject::connect(&overwrite, &QTimer::timeout, [&overwrite] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible() && box->button(QMessageBox::Yes)) {
                    overwrite.stop();
                    box->button(QMessageBox::Yes)->click();
                }
        });
        // Started before Ok is clicked, because the question box opens from inside that click.
        overwrite.start(10);
        // Runs after the name is typed and just before Ok, so a limit set here is in force for the
        // whole write of the document.
        if (atPrint)
            atPrint();
        // Clicking Ok with the mouse goes through the dialog's own accept path, which is where the
        // overwrite question and the choice of file take effect.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return -1;
    });
}

// A word of a PDF file's text as pdftotext reads it, with its box in points.
struct TPdfWord {
    // yMax minus yMin of the word's box, in points; the other box edges are read but not kept.
    QString Text;
    double Height = 0;
};

// Runs pdftotext with -bbox into an HTML file inside a temporary folder that is removed on return,
// waiting up to 60 seconds. The list is empty when the program does not start or finish, exits
// with an error, or its output cannot be read.
QList<TPdfWord> PdfWords(const QString &file)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("words.html"));
    QProcess read;
    read.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, out});
    // waitForFinished also returns false when the process never started, so a machine without
    // pdftotext gives an empty list here.
    if (!read.waitForFinished(60000) || read.exitCode() != 0)
        return {};
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<TPdfWord> words;
    for (auto it = word.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();) {
        const auto m = it.next();
        // Capture 5 is the word's text; captures 2 and 4 are yMin and yMax.
        words.append({m.captured(5), m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return words;
}

// The height of the first word of the text (words joined by single blanks)
// as it stands in the file, and that every word of it is as high; 0 when the
// text is not there.
double PdfTextHeight(const QList<TPdfWord> &words, const QString &text)
{
    // The first run of consecutive words equal to the wanted ones is taken. If any later word of
    // that run differs in height from the first by more than half a point, -1 is returned, so a
    // caller testing h > 0 rejects both missing and uneven text. For "Visit the red cross" with
    // heights 14.1, 14.1, 14.3 and 14.1, the answer is 14.1.
    const QStringList wanted = text.split(QLatin1Char(' '));
    for (qsizetype i = 0; i + wanted.size() <= words.size(); ++i) {
        bool found = true;
        for (qsizetype k = 0; k < wanted.size() && found; ++k)
            found = words[i + k].Text == wanted[k];
        if (!found)
            continue;
        // Only the first match is examined: when its heights are uneven, -1 comes back at once and
        // later matches are not searched.
        for (qsizetype k = 1; k < wanted.size(); ++k)
            if (std::abs(words[i + k].Height - words[i].Height) > 0.5)
                return -1;
        return words[i].Height;
    }
    return 0;
}

// The pages of a PDF file as another program reads it: their number, and
// the first one drawn at 20 dots an inch.
int PdfPageCount(const QString &file)
{
    // The page count is read from pdfinfo's "Pages:" line, with MultilineOption so ^ matches at
    // each line start. It is -1 when the program fails, exits with an error or prints no such
    // line.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return -1;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto m = pages.match(QString::fromLatin1(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// pdftoppm draws the first page at 20 dots an inch, and -singlefile writes it to the stem plus
// ".png", so an A4 page comes out about 165 x 234 pixels. A null image comes back when the program
// fails.
QImage PdfFirstPage(const QString &file)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), file, stem});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace

// QtTest runs initTestCase once, then init, the test and cleanup around every slot and every data
// row. The printers, the abort log and the window pointer are all shared, so they are reset in
// init and cleanup.
class TestKivoPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The factory is installed once for the whole run. Because it reads the global Abort, the
        // fresh log made in init applies to every test.
        kt::TWindowTest::InitTestCase();
        // Each request is counted before Fail is checked, so a test can see that a dialog was
        // asked for even when none could be made.
        SetAbortDialogFactory([](QWidget *) -> std::unique_ptr<TAbortDialog> {
            ++Abort.Created;
            if (Abort.Fail)
                return nullptr;
            return std::make_unique<TLoggedAbort>();
        });
    }
    void init()
    {
        kt::TWindowTest::Init();
        Abort = TAbortLog();
        // The printer is a single instance shared by all tests. A document a failed test left open
        // is aborted here, since an open document makes the next print report the printer busy, as
        // printerBusy shows.
        TKivoPrinter &printer = TKivoPrinter::Instance();
        if (printer.Printing())
            printer.Abort();
        // Each test starts with PDF output, no file name, A4 in portrait and pages kept as
        // pictures at 100. Tests that need a real PDF file call SetPrinterOutput themselves.
        printer.Printer().setOutputFormat(QPrinter::PdfFormat);
        printer.Printer().setOutputFileName(QString());
        printer.Printer().setPageSize(QPageSize(QPageSize::A4));
        printer.SetOrientation(QPageLayout::Portrait);
        printer.SetPictureOutput(100);
        // Cleared so that PrintedPages holds only the pages of the test that follows.
        printer.ClearPrintedPages();
        // The command-list prints use this second printer; its output file is cleared too, so no
        // earlier test's file name is written to.
        HtmlPrinter().setOutputFormat(QPrinter::PdfFormat);
        HtmlPrinter().setOutputFileName(QString());
        // The scratch picture of the command-list print, from an earlier run.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                      QStringLiteral("/kivotemp.png"));
    }
    // Cleared first so that a caption logged later cannot read the window that is being destroyed.
    void cleanup()
    {
        Window = nullptr;
        kt::TWindowTest::Cleanup();
        // A cursor still overridden after the test means a busy cursor was set and never restored;
        // this fails the test that left it.
        QVERIFY(!QApplication::overrideCursor());
    }

    // ---------------------------------------------------------------- the name

    void nameAskedAsSet_data()
    {
        // Rows pair a nameprompt setting with the prompts expected over two prints: 0 never asks,
        // 1 asks only while the name is empty, so once, and 2 asks every time. 7 is there to show
        // that any other value also asks each time.
        QTest::addColumn<int>("prompt");
        QTest::addColumn<int>("prompts"); // over two prints
        QTest::newRow("0 never") << 0 << 0;
        QTest::newRow("1 while empty") << 1 << 1;
        QTest::newRow("2 every time") << 2 << 2;
        QTest::newRow("7 every time") << 7 << 2;
    }
    void nameAskedAsSet()
    {
        QFETCH(int, prompt);
        QFETCH(int, prompts);
        // The folder is made with the given settings text, so the window reads nameprompt when it
        // is created.
        TProgramFolder folder(QStringLiteral("[printing]\nnameprompt=%1\n").arg(prompt), true);
        auto w = MakeWindow(folder);
        // With prompt 0 the name is filled from the signed-in user's name when the window starts;
        // with any other setting it starts empty.
        QCOMPARE(w->PrintUserName, prompt == 0 ? CurrentUserName() : QString());
        QStringList typed{QStringLiteral("Ann"), QStringLiteral("Ben")};
        // One answer is queued per expected prompt, and answer i types typed[i]. typed is captured
        // by reference and outlives the answers, since all of them run within the two calls below.
        for (int i = 0; i < prompts; ++i)
            UiScript::QueueDialog([&typed, i](QDialog *d) {
                auto *name = qobject_cast<TNameFrm *>(d);
                if (!name)
                    return mrCancel;
                // The edit starts empty every time.
                if (!name->NameEdit->text().isEmpty())
                    return mrCancel;
                name->NameEdit->setText(typed[i]);
                name->OKBtn->click();
                return -1;
            });
        QVERIFY(w->AskPrintName());
        QVERIFY(w->AskPrintName());
        // Counting the dialogs catches an extra prompt, such as a second one under setting 1. The
        // kept name is the last one typed: "Ann" after one prompt, "Ben" after two.
        QCOMPARE(UiScript::Dialogs().size(), prompts);
        QCOMPARE(w->PrintUserName, prompts == 0 ? CurrentUserName() : typed[prompts - 1]);
    }
    void cancelledNamePrintsNothing_data()
    {
        // The four rows run the mat, command-list-with-activity, command-list-with-mat and 3D-view
        // prints. With nameprompt=2 each of them asks the name first, and the answer types "New"
        // and then cancels.
        QTest::addColumn<int>("print"); // 0 mat, 1 list + activity, 2 list + mat, 3 3D view
        QTest::newRow("mat") << 0;
        QTest::newRow("command list + activity") << 1;
        QTest::newRow("command list + mat") << 2;
        QTest::newRow("Kivo") << 3;
    }
    void cancelledNamePrintsNothing()
    {
        QFETCH(int, print);
        TProgramFolder folder(QStringLiteral("[printing]\nnameprompt=2\n"), true);
        WritePrintPage(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Preset so the check below can prove that the name typed into a cancelled prompt is not
        // kept.
        w->PrintUserName = QStringLiteral("Old");
        // Mat 12 with activity 0, plus the written print page, gives the command-list rows
        // something to print; without the print page those prints show nothing at all.
        w->SelectMat(12);
        w->CurrentMat()->ActivityIndex = 0;
        UiScript::QueueDialog([](QDialog *d) {
            auto *name = qobject_cast<TNameFrm *>(d);
            if (name)
                name->NameEdit->setText(QStringLiteral("New"));
            return mrCancel;
        });
        switch (print) {
        case 0: w->PrintMap1Click(); break;
        case 1: w->PrintList1Click(); break;
        case 2: w->PrintMapList1Click(); break;
        default: w->PrintKV1Click(); break;
        }
        // Only the name dialog is seen: cancelling it stops every print before its preview, its
        // abort dialog or the mat picture file.
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TNameFrm")});
        QVERIFY(UiScript::Messages().isEmpty());
        QCOMPARE(w->PrintUserName, QStringLiteral("Old"));
        QVERIFY(TKivoPrinter::Instance().PrintedPages().isEmpty());
        QVERIFY(!QFile::exists(w->TempPicture));
    }

    // ---------------------------------------------------------------- the submenu

    void submenuEnablesTheActivityList_data()
    {
        // The command list with the activity is enabled when the mat has an activity or at least
        // one command has been entered, and disabled when neither holds or when there is no
        // current mat.
        QTest::addColumn<bool>("mat");
        QTest::addColumn<int>("activity");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no activity, no commands") << true << -1 << "" << false;
        QTest::newRow("an activity") << true << 0 << "" << true;
        QTest::newRow("a command") << true << -1 << "F" << true;
        QTest::newRow("no current mat") << false << -1 << "" << false;
    }
    void submenuEnablesTheActivityList()
    {
        QFETCH(bool, mat);
        QFETCH(int, activity);
        QFETCH(QString, commands);
        QFETCH(bool, enabled);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        w->CurrentMat()->ActivityIndex = activity;
        Press(*w, commands);
        // With 999 as the current id the row runs with no current mat; the same id is used in
        // noCurrentMatPrintsNothing.
        if (!mat)
            w->CurrentMatId = 999;
        // Both actions are first set opposite to the expected state, so the comparisons after
        // aboutToShow prove the handler set them, not what was left from before.
        w->PrintCmdAct1->setEnabled(!enabled);
        w->PrintMat1->setEnabled(false);
        // Emitting the signal runs the submenu's update without opening the menu on screen.
        emit w->Print1->aboutToShow();
        QCOMPARE(w->PrintCmdAct1->isEnabled(), enabled);
        // The other three prints stay enabled in every row, even with no current mat.
        for (QAction *a : {w->PrintMat1, w->PrintCmdMat1, w->PrintKivo1})
            QVERIFY(a->isEnabled());
        QCOMPARE(w->Print1->title(), rsPrint);
        QCOMPARE(w->PrinterSetup1->text(), rsPrinterSetup);
    }

    // ---------------------------------------------------------------- the mat picture

    void robotStandsOnTheStartSquare_data()
    {
        // Square (2, 1) counts rows from the bottom. On a 7 x 5 mat drawn 700 x 500, row 1 covers
        // picture rows 300 to 399, so the centre is (250, 350). The 60 x 80 robot standing upright
        // covers (220, 310) to (279, 389); turned to 0 or 180 it is 80 x 60 at (210, 320). The
        // front point lies 30 pixels from the centre toward the heading.
        QTest::addColumn<int>("heading");
        QTest::addColumn<QRect>("robot");   // where it is drawn
        QTest::addColumn<QPoint>("front");  // a point of its front half
        QTest::addColumn<QPoint>("back");
        // Start square (2, 1) of a 7 x 5 mat on 100-pixel squares: centre (250, 350).
        QTest::newRow("90 faces up") << 90 << QRect(220, 310, 60, 80) << QPoint(250, 320) << QPoint(250, 380);
        // Heading 0 faces right, so the red half is on the right: (280, 350) is front and (220,
        // 350) is back.
        QTest::newRow("0 faces right") << 0 << QRect(210, 320, 80, 60) << QPoint(280, 350) << QPoint(220, 350);
        QTest::newRow("180 faces left") << 180 << QRect(210, 320, 80, 60) << QPoint(220, 350) << QPoint(280, 350);
        QTest::newRow("270 faces down") << 270 << QRect(220, 310, 60, 80) << QPoint(250, 380) << QPoint(250, 320);
    }
    void robotStandsOnTheStartSquare()
    {
        QFETCH(int, heading);
        QFETCH(QRect, robot);
        QFETCH(QPoint, front);
        QFETCH(QPoint, back);
        TProgramFolder folder;
        WriteRobot(folder);
        auto w = MakeWindow(folder);
        TKVMat *mat = AddMat(2001, 7, 5, 700, 500);
        mat->HomePos = SquareToWorld(7, 5, 2, 1);
        mat->Heading = heading;
        // The picture comes back at the mat picture's own 700 x 500, with no scaling.
        const QImage pic = w->RenderMatPicture(mat);
        QCOMPARE(pic.size(), QSize(700, 500));
        QCOMPARE(pic.pixel(front), RobotTop);
        QCOMPARE(pic.pixel(back), RobotBottom);
        // Natural size on 100-pixel squares, nothing outside.
        QCOMPARE(CountPixels(pic, [](QRgb c) { return c != 0xFFFFFFFF; }), robot.width() * robot.height());
        // The same count taken only inside the expected rectangle: with 60 x 80 = 4800 pixels both
        // inside and in total, the robot is whole and drawn nowhere else.
        QCOMPARE(CountPixels(pic, [](QRgb c) { return c != 0xFFFFFFFF; }, robot), robot.width() * robot.height());
    }
    void robotScalesWithTheSquares()
    {
        TProgramFolder folder;
        WriteRobot(folder);
        auto w = MakeWindow(folder);
        // 50-pixel squares: the robot is half size.
        TKVMat *mat = AddMat(2002, 4, 4, 200, 200);
        mat->HomePos = SquareToWorld(4, 4, 0, 0);
        const QImage pic = w->RenderMatPicture(mat);
        const QRect square(0, 150, 50, 50);
        const int drawn = CountPixels(pic, [](QRgb c) { return !Near(c, 0xFFFFFFFF, 10); });
        // 30 x 40 = 1200 pixels, give or take 120, since scaling blends the robot's edges with the
        // white and a 10-level tolerance counts those blended pixels.
        QVERIFY2(std::abs(drawn - 30 * 40) < 120, qPrintable(QString::number(drawn)));
        // The robot spans rows 155 to 194, so row 165 is in the red front half and row 185 in the
        // green back half.
        QVERIFY(Near(pic.pixel(25, 165), RobotTop));
        QVERIFY(Near(pic.pixel(25, 185), RobotBottom));
        // Every drawn pixel lies inside the home square.
        QCOMPARE(CountPixels(pic, [](QRgb c) { return !Near(c, 0xFFFFFFFF, 10); }, square), drawn);
    }
    void activityMarkersAndStart()
    {
        TProgramFolder folder;
        WriteRobot(folder);
        auto w = MakeWindow(folder);
        // The mat's home (6, 4) is the top-right square, picture x 600 to 699 and y 0 to 99, so
        // with no activity the robot's red half covers (650, 40).
        TKVMat *mat = AddMat(2003, 7, 5, 700, 500);
        mat->HomePos = SquareToWorld(7, 5, 6, 4);
        auto a = std::make_unique<TActivity>();
        auto s = std::make_unique<TSquare>();
        s->Col = 0;
        s->Row = 0; // bottom row: picture rows 400..499
        s->Marker = msSquare;
        s->Colour = TVector(0, 0, 1, 1);
        a->AddSquare(std::move(s));
        a->HomePos = SquareToWorld(7, 5, 3, 2);
        a->Heading = 90;
        mat->AddActivity(std::move(a));

        // The mat alone: no markers, the robot on the mat's home (6, 4).
        QImage pic = w->RenderMatPicture(mat);
        // Without an active activity no marker is drawn, so the edge of square (0, 0) is still
        // white.
        QCOMPARE(pic.pixel(4, 450), qRgb(255, 255, 255));
        QCOMPARE(pic.pixel(650, 40), RobotTop);

        // With the activity: its marker (a frame Round(96 x 0.05) = 5 wide
        // inside the square shrunk by 2) and the robot on its start (3, 2).
        mat->ActivityIndex = 0;
        pic = w->RenderMatPicture(mat);
        // The square shrunk by 2 on each side is 96 wide, starting at x = 2; the 5-pixel frame
        // covers x 2 to 6. x 7 and 1 are outside it, and x 50 is the unfilled middle.
        QCOMPARE(pic.pixel(2, 450), qRgb(0, 0, 255));
        QCOMPARE(pic.pixel(6, 450), qRgb(0, 0, 255));
        QCOMPARE(pic.pixel(7, 450), qRgb(255, 255, 255));
        QCOMPARE(pic.pixel(1, 450), qRgb(255, 255, 255));
        QCOMPARE(pic.pixel(50, 450), qRgb(255, 255, 255));
        // Once the activity is active, the robot stands on the activity's start instead of the
        // mat's home, so (650, 40) turns white.
        QCOMPARE(pic.pixel(650, 40), qRgb(255, 255, 255));
        // The activity's start (3, 2) has its centre at (350, 250); facing up, its red half covers
        // (350, 220), 30 pixels above.
        QCOMPARE(pic.pixel(350, 220), RobotTop);
    }
    void gridLinesStayInsideThePicture()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // A 7 x 5 mat drawn 700 x 500 puts a line every 100 pixels; the lines that would fall on
        // 700 and 500 are drawn on 699 and 499, so all the edges show inside the picture.
        TKVMat *mat = AddMat(2004, 7, 5, 700, 500);
        mat->GridVisible = true;
        // With an alpha of 0.2 the grid would blend if drawn with it; the checks for exact (0, 0,
        // 255) require it drawn opaque.
        mat->GridColour = TVector(0, 0, 1, 0.2f); // drawn opaque
        const QImage pic = w->RenderMatPicture(mat);
        QList<int> columns, rows;
        for (int x = 0; x < pic.width(); ++x)
            if (pic.pixel(x, 50) == qRgb(0, 0, 255))
                columns << x;
        for (int y = 0; y < pic.height(); ++y)
            if (pic.pixel(50, y) == qRgb(0, 0, 255))
                rows << y;
        // Row 50 and column 50 are sampled away from every line crossing, so each line is found
        // once.
        QCOMPARE(columns, (QList<int>{0, 100, 200, 300, 400, 500, 600, 699}));
        QCOMPARE(rows, (QList<int>{0, 100, 200, 300, 400, 499}));
        // Full height and width.
        QCOMPARE(pic.pixel(699, 0), qRgb(0, 0, 255));
        // The last column and the last row are coloured along their whole length, corners
        // included.
        QCOMPARE(pic.pixel(699, 499), qRgb(0, 0, 255));
        QCOMPARE(pic.pixel(0, 499), qRgb(0, 0, 255));
        // Hidden grid: no lines.
        mat->GridVisible = false;
        QCOMPARE(w->RenderMatPicture(mat).pixel(0, 50), qRgb(255, 255, 255));
    }
    void unsafeGridSizes_data()
    {
        // Each row sets column and row counts that give no squares, less than a pixel per square
        // (5000 columns on 70 pixels) or the largest 32-bit values. The only check is that
        // rendering still returns the full 70 x 50 picture.
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::newRow("no columns") << 0 << 5;
        QTest::newRow("no rows") << 5 << 0;
        QTest::newRow("more columns than pixels") << 5000 << 3;
        // Both counts at the 32-bit maximum: any per-square size or pixel position worked out from
        // them comes out far below one pixel or far beyond the picture.
        QTest::newRow("huge") << std::numeric_limits<int32_t>::max() << std::numeric_limits<int32_t>::max();
    }
    void unsafeGridSizes()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        TProgramFolder folder;
        WriteRobot(folder);
        auto w = MakeWindow(folder);
        TKVMat *mat = AddMat(2005, 1, 1, 70, 50);
        mat->Cols = cols;
        mat->Rows = rows;
        mat->GridVisible = true;
        auto a = std::make_unique<TActivity>();
        auto s = std::make_unique<TSquare>();
        // A ring marker with the square's other fields left as constructed, so marker drawing also
        // meets these grids, not only the lines.
        s->Marker = msRing;
        a->AddSquare(std::move(s));
        mat->Activities.push_back(std::move(a));
        mat->ActivityIndex = 0;
        // An activity is made active, so markers are drawn on top of the grid in the same pass.
        const QImage pic = w->RenderMatPicture(mat);
        QCOMPARE(pic.size(), QSize(70, 50));
    }
    void missingPictureGivesNone()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        TKVMat *mat = AddMat(2006, 2, 2, 20, 20);
        // With the picture file removed, the render has nothing to draw on.
        QFile::remove(mat->PicturePath());
        // A null mat also gives a null picture rather than a drawing.
        QVERIFY(w->RenderMatPicture(mat).isNull());
        QVERIFY(w->RenderMatPicture(nullptr).isNull());
        // Nothing saved, and an old file of that name is gone.
        const QString png = QDir(folder.Path()).filePath(QStringLiteral("old.png"));
        WriteText(png, QStringLiteral("old"));
        // When the picture cannot be made, the save returns false and removes the file already at
        // that path.
        QVERIFY(!w->SaveMatPicturePng(mat, png));
        QVERIFY(!QFile::exists(png));
    }
    void savedPictureIsTheRenderedOne()
    {
        TProgramFolder folder;
        WriteRobot(folder);
        auto w = MakeWindow(folder);
        TKVMat *mat = AddMat(2007, 7, 5, 700, 500, qRgb(200, 220, 240));
        mat->GridVisible = true;
        const QString png = QDir(folder.Path()).filePath(QStringLiteral("saved.png"));
        // A successful save writes exactly what RenderMatPicture draws.
        QVERIFY(w->SaveMatPicturePng(mat, png));
        const QImage saved(png);
        // Both sides are converted to RGB32 because a PNG read back may load in another pixel
        // format than the one rendered.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                 w->RenderMatPicture(mat).convertToFormat(QImage::Format_RGB32));
        // Failing to write is reported differently from having no picture: it throws EWriteError
        // instead of returning false.
        QVERIFY_THROWS_EXCEPTION(EWriteError,
                                 w->SaveMatPicturePng(mat, QStringLiteral("/nonexistent-folder/x.png")));
    }

    // ---------------------------------------------------------------- the mat print

    void matPrintedThroughItsPreview_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    // With nameprompt=1 the first print asks the name, and the dialogs must follow in order: name,
    // mat preview, print dialog.
    void matPrintedThroughItsPreview()
    {
        QFETCH(bool, landscape);
        // The prompt runs only while the name is empty, so the second print at the end of this
        // test must not ask again.
        TProgramFolder folder(QStringLiteral("[printing]\nnameprompt=1\n"), true);
        WriteRobot(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        TKVMat *mat = AddMat(2008, 7, 5, 700, 500);
        mat->HomePos = SquareToWorld(7, 5, 2, 1);
        w->CurrentMatId = mat->Id;
        // This answer is used by the first dialog only, the name prompt, where it types "Ann"
        // before OK.
        UiScript::QueueDialog([](QDialog *d) {
            if (auto *name = qobject_cast<TNameFrm *>(d))
                name->NameEdit->setText(QStringLiteral("Ann"));
            return mrOk;
        });
        QRect geometry;
        QSize shown;
        // The preview's size and picture are recorded before it prints; the landscape row switches
        // orientation there, and the printed page must follow it.
        QueuePreviewThenPrint([&](QDialog *d) {
            auto *preview = qobject_cast<TMatPPFrm *>(d);
            if (!preview)
                return;
            geometry = preview->geometry();
            shown = preview->pic->Bitmap().size();
            if (landscape)
                preview->LandscapeBtn->trigger();
        });
        w->PrintMap1Click();
        QCOMPARE(UiScript::Dialogs(),
                 (QStringList{QStringLiteral("TNameFrm"), QStringLiteral("TMatPPFrm"), QStringLiteral("QPrintDialog")}));
        QVERIFY2(UiScript::Messages().isEmpty(), qPrintable(Texts().join(QLatin1Char('|'))));
        // The preview is placed 50 pixels inside the main window's frame on each side.
        QCOMPARE(geometry, w->geometry().adjusted(50, 50, -50, -50));
        QCOMPARE(shown, QSize(700, 500));

        const auto pages = TKivoPrinter::Instance().PrintedPages();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].Title, QStringLiteral("Ann"));
        const QImage page = pages[0].Picture;
        QCOMPARE(page.width() > page.height(), landscape);
        // BitmapPrintRect gives where the 700 x 500 picture lands on the page; k turns picture
        // pixels into page pixels, and at reads the page at a picture point. With a 1400-wide
        // rectangle, k is 2 and picture point (250, 325) is read at dest.x() + 500, dest.y() +
        // 650.
        const QRect dest = BitmapPrintRect(page.width(), page.height(), 700, 500);
        const double k = dest.width() / 700.0;
        auto at = [&](double x, double y) { return page.pixel(dest.x() + int(x * k), dest.y() + int(y * k)); };
        // The robot on its square, facing up, the picture white around it.
        QVERIFY(Near(at(250, 325), RobotTop));
        // (250, 325) and (250, 375) lie in the red and green halves of the robot, which covers
        // (220, 310) to (279, 389) on the picture.
        QVERIFY(Near(at(250, 375), RobotBottom));
        QVERIFY(Near(at(100, 100), qRgb(255, 255, 255), 5));
        // The abort dialog counted the single tile from 0 to 100 while the
        // window was disabled; the window is enabled again.
        QCOMPARE(Abort.Texts.first(), QStringLiteral("Printing Page 1:1 - 0%"));
        QCOMPARE(Abort.Texts.last(), QStringLiteral("Printing Page 1:1 - 100%"));
        // Every caption was logged while the window was disabled, and the window is enabled once
        // printing ends.
        QVERIFY(!Abort.WindowEnabled.contains(true));
        QVERIFY(w->isEnabled());
        // The name was asked once: the next print takes it as it is.
        UiScript::Reset();
        // Any dialog reaching this answer except the preview is answered OK; the preview is
        // cancelled, which ends the second print before anything is printed.
        UiScript::QueueDialog([](QDialog *d) { return qobject_cast<TMatPPFrm *>(d) ? mrCancel : mrOk; });
        w->PrintMap1Click();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TMatPPFrm")});
    }
    void titleOverTheTopOfATallPicture()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // A 500 x 1000 picture is half as wide as it is tall, narrower in proportion than portrait
        // A4, so it fills the page's height and its rectangle starts at the top.
        QImage tall(500, 1000, QImage::Format_RGB32);
        tall.fill(qRgb(255, 255, 0));
        // PrintBitmap is called directly, with no preview or name prompt, and the page is kept as
        // a picture.
        w->PrintBitmap(tall, QStringLiteral("Ann"));
        const auto pages = TKivoPrinter::Instance().PrintedPages();
        QCOMPARE(pages.size(), 1);
        const QImage page = pages[0].Picture;
        const QRect dest = BitmapPrintRect(page.width(), page.height(), 500, 1000);
        // Required by the test: a tall picture leaves no room above it, so the title must be drawn
        // over it.
        QCOMPARE(dest.top(), 0);
        // Dark title pixels at the top left, inside the picture when it starts there.
        auto dark = [](QRgb c) { return qGray(c) < 100; };
        // Dark title pixels appear in the top-left 150 x 20 pixels; below row 40 nothing dark
        // appears, neither on the picture nor on the paper.
        QVERIFY(CountPixels(page, dark, QRect(0, 0, 150, 20)) > 10);
        QCOMPARE(CountPixels(page, dark, QRect(0, 40, page.width(), page.height() - 40)), 0);
        // The picture's middle keeps its yellow, and the paper left of it at mid-height is white,
        // so the picture is centred across the page.
        QVERIFY(Near(page.pixel(dest.center()), qRgb(255, 255, 0), 5));
        // Two pixels left of the picture's rectangle is outside the picture, so it must be paper.
        QVERIFY(Near(page.pixel(dest.left() - 2, page.height() / 2), qRgb(255, 255, 255), 5));
    }
    void titleAboveAWidePicture()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // A 1000 x 500 picture fills the page's width and leaves room above it, so the title
        // stands on the paper above the picture.
        QImage wide(1000, 500, QImage::Format_RGB32);
        wide.fill(qRgb(0, 128, 255));
        w->PrintBitmap(wide, QStringLiteral("Bea"));
        const auto pages = TKivoPrinter::Instance().PrintedPages();
        QCOMPARE(pages.size(), 1);
        const QImage page = pages[0].Picture;
        const QRect dest = BitmapPrintRect(page.width(), page.height(), 1000, 500);
        // Required: more than 30 rows lie above the picture.
        QVERIFY(dest.top() > 30);
        auto dark = [](QRgb c) { return qGray(c) < 100; };
        // 10 points at 100 dpi: the title lies in the first 20 rows.
        QVERIFY(CountPixels(page, dark, QRect(0, 0, 100, 20)) > 10);
        // Nothing dark lies between the title's 20 rows and the picture: 10 points at 100 dots an
        // inch is about 14 pixels of letters.
        QCOMPARE(CountPixels(page, dark, QRect(0, 20, page.width(), dest.top() - 20)), 0);
        // The number of blue pixels on the whole page equals the rectangle's area, so the picture
        // fills its rectangle exactly and the title does not cover it.
        QCOMPARE(CountPixels(page, [](QRgb c) { return Near(c, qRgb(0, 128, 255), 8); }),
                 dest.width() * dest.height());
    }
    void cancelInThePreviewPrintsNothing_data()
    {
        QTest::addColumn<bool>("mat");
        // In the close rows the preview's cancel button is pressed at once. In the other rows,
        // print opens the print dialog, whose Cancel comes from the second queued answer, and the
        // preview is then closed.
        QTest::addColumn<bool>("closeButton"); // else the print dialog is cancelled, then the preview closed
        QTest::newRow("mat, close") << true << true;
        QTest::newRow("mat, print dialog cancelled") << true << false;
        QTest::newRow("Kivo, close") << false << true;
        QTest::newRow("Kivo, print dialog cancelled") << false << false;
    }
    void cancelInThePreviewPrintsNothing()
    {
        QFETCH(bool, mat);
        QFETCH(bool, closeButton);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        bool stillOpen = false;
        // Any first dialog that is not a preview is answered OK and left alone.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *preview = qobject_cast<TPrintPreviewFrm *>(d);
            if (!preview)
                return mrOk;
            // Triggering print runs the print dialog inside this answer, so by the next line it
            // has already been cancelled.
            if (!closeButton) {
                preview->printBtn->trigger();
                // Recorded right after the print dialog was cancelled, to show that the preview
                // stays open for another try.
                stillOpen = preview->isVisible();
            }
            preview->CancelBtn->trigger();
            return -1;
        });
        // Answers the print dialog opened from within the preview.
        if (!closeButton)
            UiScript::QueueDialog([](QDialog *) { return mrCancel; });
        if (mat)
            w->PrintMap1Click();
        else
            w->PrintKV1Click();
        QCOMPARE(UiScript::Dialogs().first(), mat ? QStringLiteral("TMatPPFrm") : QStringLiteral("TBitmapPPFrm"));
        // The mat print shows TMatPPFrm and the 3D-view print TBitmapPPFrm.
        QCOMPARE(stillOpen, !closeButton);
        QVERIFY(UiScript::Messages().isEmpty());
        QVERIFY(TKivoPrinter::Instance().PrintedPages().isEmpty());
        // No abort dialog was asked for, because no printing started.
        QCOMPARE(Abort.Created, 0);
    }

    // ---------------------------------------------------------------- failures

    void noCurrentMatPrintsNothing()
    {
        TProgramFolder folder;
        WritePrintPage(folder);
        auto w = MakeWindow(folder);
        // With no current mat, none of the three prints shows a dialog, the name prompt included,
        // or a message.
        w->CurrentMatId = 999;
        w->PrintMap1Click();
        w->PrintList1Click();
        w->PrintMapList1Click();
        // Silence, not an error box, is expected for a mat that is not there.
        QVERIFY(UiScript::Dialogs().isEmpty());
        QVERIFY(UiScript::Messages().isEmpty());
        QVERIFY(TKivoPrinter::Instance().PrintedPages().isEmpty());
    }
    void missingMatPicturePrintsNothing()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // A mat whose picture file is gone is skipped without a message; an unreadable file is
        // reported instead, in the next test.
        QVERIFY(QFile::remove(w->CurrentMat()->PicturePath()));
        w->PrintMap1Click();
        QVERIFY(UiScript::Dialogs().isEmpty());
        QVERIFY(UiScript::Messages().isEmpty());
        QVERIFY(TKivoPrinter::Instance().PrintedPages().isEmpty());
    }
    void unreadableMatPictureIsReported()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // A file that exists but is not a picture: the print stops before its preview and shows an
        // error box beginning with rsPictureNotRead.
        WriteText(w->CurrentMat()->PicturePath(), QStringLiteral("not a picture"));
        // Queued to answer that error box.
        UiScript::QueueAnswer(mrOk);
        w->PrintMap1Click();
        QVERIFY(UiScript::Dialogs().isEmpty());
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtError);
        QVERIFY(UiScript::Messages()[0].Text.startsWith(rsPictureNotRead));
        QVERIFY(TKivoPrinter::Instance().PrintedPages().isEmpty());
        QVERIFY(w->isEnabled());
    }
    void printerBusy()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        TKivoPrinter &printer = TKivoPrinter::Instance();
        // The test opens a document of its own so that the printer is already printing when
        // PrintBitmap starts.
        QVERIFY(printer.BeginDoc());
        UiScript::QueueAnswer(mrOk);
        // The print refuses with an information box, rsPrinterBusyPleaseTryAgainLater, and asks
        // for no abort dialog.
        w->PrintBitmap(QImage(10, 10, QImage::Format_RGB32), QStringLiteral("x"));
        // Closes the test's own document; the count below then shows that PrintBitmap aborted
        // nothing of its own.
        printer.Abort();
        QCOMPARE(Texts(), QStringList{rsPrinterBusyPleaseTryAgainLater});
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtInformation);
        QCOMPARE(Abort.Created, 0);
        QCOMPARE(printer.AbortedDocuments(), 1); // the test's own document only
        QVERIFY(w->isEnabled());
    }
    void emptyBitmap()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        UiScript::QueueAnswer(mrOk);
        w->PrintBitmap(QImage(), QStringLiteral("x"));
        QCOMPARE(Texts(), QStringList{rsBitmapLoadError});
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtError);
        QCOMPARE(Abort.Created, 0);
        QVERIFY(w->isEnabled());
    }
    void printerThatCannotStart()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        TKivoPrinter &printer = TKivoPrinter::Instance();
        // Real output to a file in a folder that does not exist, so the document cannot start.
        printer.SetPrinterOutput();
        // The print shows rsPrinterCorruptOrNotInstalled, makes no abort dialog and leaves the
        // printer idle.
        printer.Printer().setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
        UiScript::QueueAnswer(mrOk);
        w->PrintBitmap(QImage(10, 10, QImage::Format_RGB32), QStringLiteral("x"));
        QCOMPARE(Texts(), QStringList{rsPrinterCorruptOrNotInstalled});
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtError);
        QCOMPARE(Abort.Created, 0);
        QVERIFY(!printer.Printing());
        QVERIFY(w->isEnabled());
    }
    void abortDialogThatCannotBeMade()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // The factory now returns null. The document already begun is aborted, which gives one
        // aborted document, no pages and an error box.
        Abort.Fail = true;
        UiScript::QueueAnswer(mrOk);
        w->PrintBitmap(QImage(10, 10, QImage::Format_RGB32), QStringLiteral("x"));
        QCOMPARE(Texts(), QStringList{rsAbortDialogCouldNotBeCreated});
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtError);
        // The one aborted document is the one begun before the dialog was asked for.
        QCOMPARE(TKivoPrinter::Instance().AbortedDocuments(), 1);
        QVERIFY(TKivoPrinter::Instance().PrintedPages().isEmpty());
        QVERIFY(!TKivoPrinter::Instance().Printing());
        QVERIFY(w->isEnabled());
    }
    void cancelInTheAbortDialog_data()
    {
        QTest::addColumn<int>("cancelAfter");
        // Cancel after the first caption, before the tile is drawn, or after the second, while it
        // is drawn.
        QTest::newRow("before the tile") << 1;
        QTest::newRow("during the tile") << 2;
    }
    void cancelInTheAbortDialog()
    {
        QFETCH(int, cancelAfter);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Cancelled() turns true once that many captions are logged.
        Abort.CancelAfter = cancelAfter;
        UiScript::QueueAnswer(mrOk);
        // A 100 x 3000 picture is printed; both rows end with rsPrintingAborted, one aborted
        // document and no pages.
        w->PrintBitmap(QImage(100, 3000, QImage::Format_RGB32), QStringLiteral("x"));
        QCOMPARE(Texts(), QStringList{rsPrintingAborted});
        // No caption is shown after the cancel is seen.
        QCOMPARE(Abort.Texts.size(), cancelAfter);
        QCOMPARE(TKivoPrinter::Instance().AbortedDocuments(), 1);
        QVERIFY(TKivoPrinter::Instance().PrintedPages().isEmpty());
        QVERIFY(w->isEnabled());
    }
    void printedToAFile_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void printedToAFile()
    {
        QFETCH(bool, landscape);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        TKivoPrinter &printer = TKivoPrinter::Instance();
        // This test writes a real PDF instead of keeping pictures; the file name is set directly,
        // with no dialog typing.
        printer.SetPrinterOutput();
        const QString pdf = QDir(folder.Path()).filePath(QStringLiteral("mat.pdf"));
        printer.Printer().setOutputFileName(pdf);
        // Answers the preview, where the landscape row switches orientation, then OK in the print
        // dialog.
        QueuePreviewThenPrint([&](QDialog *d) {
            if (landscape)
                static_cast<TPrintPreviewFrm *>(d)->LandscapeBtn->trigger();
        });
        w->PrintMap1Click();
        QVERIFY2(UiScript::Messages().isEmpty(), qPrintable(Texts().join(QLatin1Char('|'))));
        const auto sizes = PdfPageSizes(pdf);
        QCOMPARE(sizes.size(), 1);
        // The page's MediaBox in the file is wider than tall exactly in the landscape row.
        QCOMPARE(sizes[0].width() > sizes[0].height(), landscape);
        // The document is named after the print's user name.
        QCOMPARE(printer.Printer().docName(), w->PrintUserName);
    }


    // "Print to File (PDF)" in the print dialog of either preview, the file
    // typed into its field: the file holds the page the preview showed.
    void printedToAFileTypedInTheDialog_data()
    {
        QTest::addColumn<QString>("print");
        QTest::addColumn<bool>("ownAbortDialog"); // the program's own abort dialog on the screen
        QTest::newRow("mat") << "mat" << false;
        QTest::newRow("kivo") << "kivo" << false;
        QTest::newRow("mat, own abort dialog") << "mat" << true;
        QTest::newRow("kivo, own abort dialog") << "kivo" << true;
    }
    void printedToAFileTypedInTheDialog()
    {
        QFETCH(QString, print);
        QFETCH(bool, ownAbortDialog);
        // These rows clear the factory, so the window uses its own abort dialog on the screen.
        if (ownAbortDialog)
            SetAbortDialogFactory(nullptr);
        // The guard reinstalls the logging factory when the test returns, even when a failed check
        // returns early, so later tests still log their abort dialogs.
        const auto logged = qScopeGuard([] {
            SetAbortDialogFactory([](QWidget *) -> std::unique_ptr<TAbortDialog> {
                ++Abort.Created;
                if (Abort.Fail)
                    return nullptr;
                return std::make_unique<TLoggedAbort>();
            });
        });
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->resize(800, 600);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // A fully blue mat lets the mat rows find the picture on the file's first page by colour.
        TKVMat *mat = AddMat(2008, 7, 5, 700, 500, qRgb(0, 0, 255));
        w->CurrentMatId = mat->Id;
        TKivoPrinter &printer = TKivoPrinter::Instance();
        printer.SetPrinterOutput();
        // Two prints in a row to different files: each typed name must take effect, and the
        // printer keeps the last one as its output file.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString pdf = folder.Path() + QStringLiteral("typed%1.pdf").arg(attempt);
            UiScript::Reset();
            QueuePreviewThenPrintToFile(pdf);
            if (print == QLatin1String("mat"))
                w->PrintMap1Click();
            else
                w->PrintKV1Click();
            // Both queued answers were used, so the preview and the print dialog were each seen
            // once.
            QCOMPARE(UiScript::Pending(), 0);
            QVERIFY2(UiScript::Messages().isEmpty(), qPrintable(Texts().join(QLatin1Char('|'))));
            QVERIFY(!printer.Printing());
            QCOMPARE(printer.Printer().outputFileName(), pdf);
            // The file exists and holds data, and the program reading it finds a single page.
            QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(pdf));
            // -1 would mean pdfinfo could not read the file.
            QCOMPARE(PdfPageCount(pdf), 1);
            const QImage page = PdfFirstPage(pdf);
            QVERIFY(!page.isNull());
            // An A4 page in portrait with the picture on it.
            QVERIFY(page.height() > page.width());
            // At least a quarter of the page is blue, so the mat picture was printed, not just the
            // paper.
            if (print == QLatin1String("mat"))
                QVERIFY(CountPixels(page, [](QRgb c) { return Near(c, qRgb(0, 0, 255)); }) > page.width() * page.height() / 4);
            else {
                // The view's picture fills the page's width, centred: the
                // middle of the page is the middle of the view. The print is
                // drawn at the page's resolution, so the pixel found there
                // lies near the view's middle, not always on it (the robot's
                // small parts stand there).
                const QImage view = w->GLViewer->Snapshot();
                const QRgb onPage = page.pixel(page.width() / 2, page.height() / 2);
                // The print of the view is drawn at the page's own resolution, so the middle pixel
                // of the page is looked for within 5% of the view's size around its middle, at
                // least 2 pixels. A view 640 wide searches 32 columns on each side.
                const int dx = std::max(2, view.width() / 20), dy = std::max(2, view.height() / 20);
                bool found = false;
                for (int y = view.height() / 2 - dy; y <= view.height() / 2 + dy && !found; ++y)
                    for (int x = view.width() / 2 - dx; x <= view.width() / 2 + dx && !found; ++x)
                        found = Near(view.pixel(x, y), onPage);
                QVERIFY2(found, qPrintable(QString::number(onPage, 16) + " not near the middle of the view"));
                // At least a twentieth of the page is not white, so more than the title and the
                // paper came out.
                QVERIFY(CountPixels(page, [](QRgb c) { return !Near(c, qRgb(255, 255, 255), 10); }) >
                        page.width() * page.height() / 20);
            }
        }
    }

    // A PDF file that cannot be written whole (a full disk) is reported in
    // an error box, naming the file and the reason, and the file there before
    // is kept. The next print of the same run, onto that file and onto a new
    // one, writes the whole document. Every print of the window, by menu and
    // by tool bar.
    void printToAFileOnAFullDisk_data()
    {
        QTest::addColumn<QString>("print");
        QTest::newRow("mat") << "mat";
        QTest::newRow("kivo") << "kivo";
        QTest::newRow("command list + activity") << "activity list";
        QTest::newRow("command list + mat") << "mat list";
        QTest::newRow("tool bar") << "tool bar";
    }
    void printToAFileOnAFullDisk()
    {
        QFETCH(QString, print);
        TProgramFolder folder;
        CopyShippedPrintPage(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // The two command-list rows and the tool-bar row print the command list through the HTML
        // printer; the mat and 3D-view rows print pictures.
        const bool commandList = print.endsWith(QLatin1String("list")) || print == QLatin1String("tool bar");
        if (commandList) {
            w->SelectMat(12);
            w->CurrentMat()->ActivityIndex = 0;
            Press(*w, QStringLiteral("FFRL"));
        } else {
            TKVMat *mat = AddMat(2008, 7, 5, 700, 500, qRgb(0, 0, 255));
            w->CurrentMatId = mat->Id;
        }
        // The kit whose Printing state is checked after the failure: the HTML kit for command
        // lists, the picture printer otherwise.
        TKivoPrinter &printer = commandList ? HtmlPrintKit() : TKivoPrinter::Instance();
        // The picture printer writes real files here, in every row.
        TKivoPrinter::Instance().SetPrinterOutput();
        // Starts the print as a user would, through the menu's actions or the tool-bar button. The
        // activity list needs the submenu update first, since that is what enables it.
        auto start = [&] {
            if (print == QLatin1String("mat"))
                w->PrintMat1->trigger();
            else if (print == QLatin1String("kivo"))
                w->PrintKivo1->trigger();
            else if (print == QLatin1String("activity list")) {
                w->Print1Click();
                w->PrintCmdAct1->trigger();
            } else if (print == QLatin1String("mat list"))
                w->PrintCmdMat1->trigger();
            else
                w->CmdPrintBtn->trigger();
        };
        const QString pdf = folder.Path() + QStringLiteral("full.pdf");
        // A file already at the path, whose text must survive the failed print.
        WriteText(pdf, QStringLiteral("the previous print"));
        std::optional<TFileSizeLimit> limit;
        // The 4096-byte file size limit starts just before Ok in the print dialog, so writing the
        // document goes over it.
        QueuePreviewThenPrintToFile(pdf, [&limit] { limit.emplace(4096); });
        // Answers the error box about the write.
        UiScript::QueueAnswer(mrOk);
        start();
        // The limit was made and was still in force when the print returned, so the failure came
        // from writing.
        QVERIFY(limit && limit->Active());
        // Lifting the limit here lets the checks and retries below write freely.
        limit.reset();
        QCOMPARE(UiScript::Pending(), 0);
        QCOMPARE(Texts().size(), 1);
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        const QString text = Texts().first();
        // The message names the file and the system's text for a file that got too large, EFBIG,
        // in the local encoding.
        QVERIFY2(text.contains(pdf) && text.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(text));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The earlier file keeps its exact bytes: nothing was written over it.
        QCOMPARE(f.readAll(), QByteArray("the previous print"));
        f.close();
        // Hidden files are listed too, so no half-written or temporary file was left beside it.
        QCOMPARE(QDir(folder.Path()).entryList({QStringLiteral("full.pdf*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("full.pdf")});
        QVERIFY(!printer.Printing());
        QVERIFY(w->isEnabled());

        // With room on the disk again: the same file, then a new one.
        QTemporaryDir other;
        // Printed again, first onto the same path and then onto a new file in another folder; each
        // must be larger than the earlier 4096-byte limit and have one page.
        for (const QString &again : {pdf, other.filePath(QStringLiteral("again.pdf"))}) {
            UiScript::Reset();
            QueuePreviewThenPrintToFile(again);
            start();
            QCOMPARE(UiScript::Pending(), 0);
            QVERIFY2(UiScript::Messages().isEmpty(), qPrintable(Texts().join(QLatin1Char('|'))));
            QVERIFY2(QFileInfo(again).size() > 4096, qPrintable(again));
            QCOMPARE(PdfPageCount(again), 1);
            // The command lists must also carry readable text: the right-turn command is found in
            // the file with even word heights.
            if (commandList)
                QVERIFY(PdfTextHeight(PdfWords(again), rsTurnRight) > 0);
        }
    }

    // The text of the command-list prints is as large on paper as the page
    // shows it (the shipped page's letters of 17 pixels, a 96th of an inch
    // each: 12.75 points), read back from the file by another program; the
    // title larger still.
    void commandListTextReadable_data()
    {
        // 17 pixels at 96 to the inch is 17 x 72 / 96 = 12.75 points; both command-list prints are
        // read back with pdftotext.
        QTest::addColumn<bool>("withMat");
        QTest::newRow("command list + activity") << false;
        QTest::newRow("command list + mat") << true;
    }
    void commandListTextReadable()
    {
        QFETCH(bool, withMat);
        TProgramFolder folder;
        CopyShippedPrintPage(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SelectMat(12);
        w->CurrentMat()->ActivityIndex = 0;
        Press(*w, QStringLiteral("FFRL"));
        const QString pdf = folder.Path() + QStringLiteral("list.pdf");
        QueuePreviewThenPrintToFile(pdf);
        if (withMat)
            w->PrintCmdMat1->trigger();
        else {
            w->Print1Click();
            w->PrintCmdAct1->trigger();
        }
        QCOMPARE(UiScript::Pending(), 0);
        QVERIFY2(UiScript::Messages().isEmpty(), qPrintable(Texts().join(QLatin1Char('|'))));
        // When KIVO_SCREENSHOT_DIR is set, the PDF is also copied there to be looked at; the
        // copy's result is not checked.
        if (const QString out = qEnvironmentVariable("KIVO_SCREENSHOT_DIR"); !out.isEmpty())
            QFile::copy(pdf, out + (withMat ? QStringLiteral("/command-list-mat.pdf") : QStringLiteral("/command-list.pdf")));
        const QList<TPdfWord> words = PdfWords(pdf);
        // "Farm" is mat 12's title and "Visit the red cross" its first activity's text.
        const double activity = PdfTextHeight(words, QStringLiteral("Visit the red cross"));
        const double forward = PdfTextHeight(words, rsMoveForward);
        const double right = PdfTextHeight(words, rsTurnRight);
        const double left = PdfTextHeight(words, rsTurnLeft);
        const double title = PdfTextHeight(words, QStringLiteral("Farm"));
        // All five heights go into each failure message, so a failing check shows the whole set.
        const QString heights = QStringLiteral("%1 %2 %3 %4 %5").arg(activity).arg(forward).arg(right).arg(left).arg(title);
        // A word's box is its letters' height and a little more: from 12.75
        // to about 15 points for letters of 12.75 points.
        for (const double h : {activity, forward, right, left})
            QVERIFY2(h >= 12.75 && h < 16.5, qPrintable(heights));
        // The activity text and the commands are printed at the same size, within half a point.
        QVERIFY2(std::abs(activity - forward) < 0.5, qPrintable(heights));
        // The title is more than 1.3 times as high as the activity text.
        QVERIFY2(title > activity * 1.3, qPrintable(heights));
    }

    // ---------------------------------------------------------------- Kivo

    void kivoPrintsTheView()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->resize(900, 700);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // The view has drawn its mat at its shown size.
        QVERIFY(kt::WaitViewerIdle(w->GLViewer));
        // Waited for first, so the view has drawn its mat before the print takes its picture.
        QSize shown;
        QueuePreviewThenPrint([&](QDialog *d) {
            if (auto *preview = qobject_cast<TBitmapPPFrm *>(d))
                shown = preview->Picture().size();
        });
        w->PrintKV1Click();
        QCOMPARE(UiScript::Dialogs(), (QStringList{QStringLiteral("TBitmapPPFrm"), QStringLiteral("QPrintDialog")}));
        QVERIFY2(UiScript::Messages().isEmpty(), qPrintable(Texts().join(QLatin1Char('|'))));
        // The preview shows the view at its size in device pixels, its widget size times the
        // device pixel ratio.
        QCOMPARE(shown, w->GLViewer->size() * w->GLViewer->devicePixelRatio());
        const auto pages = TKivoPrinter::Instance().PrintedPages();
        QCOMPARE(pages.size(), 1);
        // The page's title is the print's user name.
        QCOMPARE(pages[0].Title, w->PrintUserName);
        // The snapshot fills its rectangle: the view is not white paper.
        const QImage page = pages[0].Picture;
        // Where the snapshot lands on the page, worked out as for the mat picture.
        const QRect dest = BitmapPrintRect(page.width(), page.height(), shown.width(), shown.height());
        const QImage shot = w->GLViewer->Snapshot();
        const QRgb expected = shot.pixel(shot.width() / 2, shot.height() / 2);
        // The page's centre matches the snapshot's centre within 30 per channel.
        QVERIFY(Near(page.pixel(dest.center()), expected, 30));
        // More than half of the rectangle is not white, so the snapshot fills it rather than
        // leaving paper.
        QVERIFY(CountPixels(page, [](QRgb c) { return !Near(c, qRgb(255, 255, 255), 5); }, dest) >
                dest.width() * dest.height() / 2);
    }

    // ---------------------------------------------------------------- command lists

    void commandListWithTheActivity()
    {
        // nameprompt=1 makes this print ask the name; its preview is a QPrintPreviewDialog, not
        // one of the picture previews.
        TProgramFolder folder(QStringLiteral("[printing]\nnameprompt=1\n"), true);
        WritePrintPage(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SelectMat(12);
        w->CurrentMat()->ActivityIndex = 0;
        Press(*w, QStringLiteral("FFRL"));
        UiScript::QueueDialog([](QDialog *d) {
            if (auto *name = qobject_cast<TNameFrm *>(d))
                name->NameEdit->setText(QStringLiteral("Cleo"));
            return mrOk;
        });
        QString docName;
        int pages = 0;
        // Starts as Landscape, so reading Portrait proves the preview set it.
        QPageLayout::Orientation orientation = QPageLayout::Landscape;
        // The document name, page count and orientation are read from the preview, which is then
        // cancelled.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(d);
            auto *preview = d->findChild<QPrintPreviewWidget *>();
            if (!dialog || !preview)
                return mrOk;
            docName = dialog->printer()->docName();
            pages = preview->pageCount();
            orientation = preview->orientation();
            return mrCancel;
        });
        w->PrintList1Click();
        QCOMPARE(UiScript::Dialogs(),
                 (QStringList{QStringLiteral("TNameFrm"), QStringLiteral("QPrintPreviewDialog")}));
        QVERIFY(UiScript::Messages().isEmpty());
        QCOMPARE(docName, QStringLiteral("Cleo"));
        QCOMPARE(pages, 1);
        // The command list prints on one portrait page.
        QCOMPARE(orientation, QPageLayout::Portrait);
        QTextDocument *doc = w->PrintEWB->document();
        QCOMPARE(doc->metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Cleo"));
        const QString text = doc->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Farm")));
        QVERIFY(text.contains(QStringLiteral("Visit the red cross")));
        // With FFRL the commands are numbered 1 and 2 forward, 3 right and 4 left; the numbers and
        // texts checked match that order.
        QVERIFY(text.contains(QStringLiteral("1. ")));
        QVERIFY(text.contains(rsMoveForward));
        QVERIFY(text.contains(QStringLiteral("3. ")));
        QVERIFY(text.contains(rsTurnRight));
        QVERIFY(text.contains(QStringLiteral("4. ")));
        QVERIFY(text.contains(rsTurnLeft));
        // No picture of the mat, and none written.
        QVERIFY(!doc->toHtml().contains(QStringLiteral("kivotemp")));
        // This print uses no mat picture, so the temporary picture is neither placed in the page
        // nor written.
        QVERIFY(!QFile::exists(w->TempPicture));
    }
    void commandListWithTheMatPicture()
    {
        TProgramFolder folder;
        WritePrintPage(folder);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // The HTML printer's output file is set so the check below can prove that cancelling the
        // preview writes no file.
        const QString never = QDir(folder.Path()).filePath(QStringLiteral("never.pdf"));
        // The file must still be absent after the preview is cancelled.
        HtmlPrinter().setOutputFileName(never);
        w->SelectMat(12);
        w->CurrentMat()->ActivityIndex = 1;
        Press(*w, QStringLiteral("F"));
        // One recorded command enables the tool-bar print button.
        QVERIFY(w->CmdPrintBtn->isEnabled());
        QList<QImage> sheets;
        auto look = [&](QDialog *d) {
            if (!qobject_cast<QPrintPreviewDialog *>(d))
                return mrOk;
            // The page is drawn at 60 dots an inch while the preview is open, so the sheet can be
            // checked after the dialog is cancelled.
            sheets = RenderHtmlPages(*w->PrintEWB->document(), HtmlPrinter().pageLayout(), 60,
                                     CommandListPageSetup());
            return mrCancel;
        };
        UiScript::QueueDialog(look);
        // The toolbar button prints the command list with the mat.
        w->CmdPrintBtn->trigger();
        // Only the preview appears: this print does not ask the name with the default settings.
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("QPrintPreviewDialog")});
        QVERIFY(UiScript::Messages().isEmpty());
        QVERIFY(!QFile::exists(never));
        const QString text = w->PrintEWB->document()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Line one")));
        QVERIFY(text.contains(QStringLiteral("Line two")));
        QVERIFY(text.contains(rsMoveForward));
        // The mat picture as rendered, saved and shown on the sheet.
        const QImage saved(w->TempPicture);
        // The temporary picture holds exactly the rendered mat, compared in one pixel format.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                 w->RenderMatPicture(w->CurrentMat()).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(sheets.size(), 1);
        // Square (0, 0) of the farm picture is (0, 0, 200).
        auto farmBlue = [](QRgb c) { return Near(c, qRgb(0, 0, 200), 12); };
        // More than 200 pixels of the farm's blue appear on the sheet, from the mat picture on it.
        QVERIFY(CountPixels(sheets[0], farmBlue) > 200);

        // Another mat: its own picture, not the last one kept from before.
        QImage red(48, 48, QImage::Format_RGB32);
        // A plain red 48 x 48 picture saved under MatsFolder as mat 30's picture before it is
        // selected.
        red.fill(qRgb(230, 0, 0));
        QVERIFY(red.save(MatsFolder + QStringLiteral("mat30.png")));
        // Mat 30 replaces mat 12 as the current mat, so the next print must make its own picture.
        w->SelectMat(30);
        UiScript::QueueDialog(look);
        w->PrintMapList1Click();
        QCOMPARE(sheets.size(), 1);
        // No farm blue is left: the temporary picture was made again from mat 30, and its red is
        // there instead.
        QCOMPARE(CountPixels(sheets[0], farmBlue), 0);
        QVERIFY(CountPixels(sheets[0], [](QRgb c) { return Near(c, qRgb(230, 0, 0), 12); }) > 200);
        QVERIFY(w->PrintEWB->document()->toPlainText().contains(QStringLiteral("Zoo")));
    }
    void commandListOnTheShippedPage()
    {
        TProgramFolder folder;
        CopyShippedPrintPage(folder);
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        w->CurrentMat()->ActivityIndex = 0;
        Press(*w, QStringLiteral("FFFF"));
        QList<QImage> sheets;
        UiScript::QueueDialog([&](QDialog *) {
            // The shipped page and style sheet, drawn at 60 dots an inch, give a sheet laid out as
            // it would print.
            sheets = RenderHtmlPages(*w->PrintEWB->document(), HtmlPrinter().pageLayout(), 60,
                                     CommandListPageSetup());
            return mrCancel;
        });
        w->PrintMapList1Click();
        QCOMPARE(sheets.size(), 1);
        const QImage &sheet = sheets[0];
        // White paper, whatever colour the page has on screen.
        QCOMPARE(sheet.pixel(sheet.width() / 2, sheet.height() - 5), qRgb(255, 255, 255));
        // The corners and the bottom are white paper.
        QCOMPARE(sheet.pixel(5, 5), qRgb(255, 255, 255));
        // The page's margins of 25 and 20 millimetres at 60 dots an inch: 25 x 60 / 25.4 = 59 and
        // 20 x 60 / 25.4 = 47 pixels, truncated.
        const int left = int(25 * 60 / 25.4), top = int(20 * 60 / 25.4);
        // The mat picture at the top left of the body, below the title: its
        // first square (0, 0, 200) is there.
        auto farmBlue = [](QRgb c) { return Near(c, qRgb(0, 0, 200), 12); };
        // More than 400 of the 60 x 80 pixels at the body's top left are the first square's blue.
        QVERIFY(CountPixels(sheet, farmBlue, QRect(left, top, 60, 80)) > 400);
        // Where the picture ends (all its squares are strongly blue).
        auto pictureColour = [](QRgb c) { return qBlue(c) > 150 && qBlue(c) - qRed(c) >= 30; };
        // Column left + 5 is scanned downward for the last row of picture colour, then the
        // picture's middle row rightward for its last column; both must lie more than 100 pixels
        // from the start.
        int bottom = 0, right = 0;
        for (int y = top; y < sheet.height(); ++y)
            if (pictureColour(sheet.pixel(left + 5, y)))
                bottom = y;
        for (int x = left; x < sheet.width(); ++x)
            if (pictureColour(sheet.pixel(x, (top + bottom) / 2)))
                right = x;
        // More than 100 pixels each way, so the picture is not a thumbnail.
        QVERIFY(bottom > top + 100);
        QVERIFY(right > left + 100);
        // Ink means gray below 160, which takes in text and the dark lines of the table.
        auto ink = [](QRgb c) { return qGray(c) < 160; };
        // The activity text beside the picture, with room between them (past
        // the grid line on the picture's edge).
        QVERIFY(CountPixels(sheet, ink, QRect(right + 1, top, sheet.width() - left - right, bottom - top)) > 50);
        // Columns right + 4 to right + 6 hold no ink: there is a gap between the picture and the
        // activity text.
        QCOMPARE(CountPixels(sheet, ink, QRect(right + 4, top, 3, bottom - top)), 0);
        // The command table below the picture, its third column to the right
        // of it; the command pictures are drawn (the forward arrow is blue).
        QVERIFY(CountPixels(sheet, ink, QRect(right + 1, bottom + 1, sheet.width() - left - right, 60)) > 50);
        // Blue below the picture, across the page: the forward arrow pictures of the command
        // table.
        QVERIFY(CountPixels(sheet, pictureColour, QRect(left, bottom + 3, sheet.width() - 2 * left, 60)) > 40);
    }
    void commandListWithAMissingMatPicture()
    {
        TProgramFolder folder;
        WritePrintPage(folder);
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        // A file left from before stands at the temporary picture's path.
        WriteText(w->TempPicture, QStringLiteral("an old picture"));
        QVERIFY(QFile::remove(w->CurrentMat()->PicturePath()));
        // The preview is cancelled; only its being shown and the page's contents are checked.
        UiScript::QueueDialog([](QDialog *) { return mrCancel; });
        w->PrintMapList1Click();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("QPrintPreviewDialog")});
        // When the mat picture is missing, the old temporary picture is removed, the page shows no
        // picture and the title still prints.
        QVERIFY(!QFile::exists(w->TempPicture));
        QVERIFY(!w->PrintEWB->document()->toHtml().contains(QStringLiteral("kivotemp")));
        QVERIFY(w->PrintEWB->document()->toPlainText().contains(QStringLiteral("Farm")));
    }
    void commandListWithoutThePrintPage()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        w->CurrentMat()->ActivityIndex = 0;
        // Without a print page in the folder, neither command-list print shows a dialog or a
        // message.
        w->PrintList1Click();
        w->PrintMapList1Click();
        QVERIFY(UiScript::Dialogs().isEmpty());
        QVERIFY(UiScript::Messages().isEmpty());
    }
    void tempPictureGoesWhenTheWindowCloses()
    {
        TProgramFolder folder;
        WritePrintPage(folder);
        auto w = MakeWindow(folder);
        w->show();
        // The preview is cancelled, but the temporary picture was already written for it.
        UiScript::QueueDialog([](QDialog *) { return mrCancel; });
        w->PrintMapList1Click();
        // It exists while the window is open.
        QVERIFY(QFile::exists(w->TempPicture));
        // The queued Yes answers the message box shown while the window closes.
        UiScript::QueueAnswer(mrYes);
        // close() must succeed, and closing removes the temporary picture.
        QVERIFY(w->close());
        QVERIFY(!QFile::exists(w->TempPicture));
    }

    // ---------------------------------------------------------------- printer setup

    void printerSetupDialog()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Set by the answer to the printer the page setup dialog edits.
        QPrinter *edited = nullptr;
        // Any dialog is answered OK; only the page setup dialog's printer is recorded.
        UiScript::QueueDialog([&](QDialog *d) {
            if (auto *setup = qobject_cast<QPageSetupDialog *>(d))
                edited = setup->printer();
            return mrOk;
        });
        // The setup action shows the page setup dialog alone, and it edits the same QPrinter
        // object the picture prints use, not a copy.
        w->PrinterSetup1->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("QPageSetupDialog")});
        // The printer the pictures print on.
        QCOMPARE(edited, &TKivoPrinter::Instance().Printer());
    }
};

QTEST_MAIN(TestKivoPrint)
#include "tst_gl_kivoprint.moc"
