// The printable shell: the outline's size, the tiling of the drawing across
// it and its vertical shift, the A4-shaped preview, the printed page at
// several resolutions, and printing to a PDF file through the print dialog.

#include "platform/ui/kivo_picturebox.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/print/kivo_printkit.h"
#include "platform/ui/kivo_ui.h"
#include "designers/jacket/uKVJacket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr QRgb Red = 0xFFFF0000u, Blue = 0xFF0000FFu, Green = 0xFF00FF00u, Yellow = 0xFFFFFF00u;

// Left half red, right half blue: a colour change every half tile across.
QImage Halves()
{
    QImage img(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, x < 128 ? Red : Blue);
    return img;
}

// Top half green, bottom half yellow: a colour change every half tile down.
QImage Bands()
{
    QImage img(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, y < 128 ? Green : Yellow);
    return img;
}

// Two by two squares of red and blue.
QImage Checks()
{
    QImage img(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, (x < 128) != (y < 128) ? Red : Blue);
    return img;
}

bool IsColour(QRgb px, QRgb want, int tol = 24)
{
    return std::abs(qRed(px) - qRed(want)) <= tol && std::abs(qGreen(px) - qGreen(want)) <= tol &&
           std::abs(qBlue(px) - qBlue(want)) <= tol;
}

bool Black(QRgb px)
{
    return qRed(px) < 0x80 && qGreen(px) < 0x80 && qBlue(px) < 0x80;
}

// The shell drawn at full size, 4 pixels to the millimetre.
constexpr int PxPerMm = 4;
QImage RenderShell(const TKVJacketFrm &dlg)
{
    QImage img(200 * PxPerMm, 220 * PxPerMm, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    QPainter p(&img);
    p.scale(PxPerMm, PxPerMm);
    dlg.DrawShell(p, 200, 220);
    return img;
}

QRgb At(const QImage &img, double xMm, double yMm)
{
    return img.pixel(int(xMm * PxPerMm), int(yMm * PxPerMm));
}

// The box around every dark pixel.
QRect DarkBounds(const QImage &img)
{
    int minX = img.width(), minY = img.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qRed(row[x]) < 0xC0 && qGreen(row[x]) < 0xC0 && qBlue(row[x]) < 0xC0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    return maxX < 0 ? QRect() : QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

// The number of pages of a PDF written by Qt.
int PdfPages(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

class TestKVJacket : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void outlineSize();
    void outlineHasHoleAndOpenFlap();
    void creation();
    void repeatAndOffset_data();
    void repeatAndOffset();
    void tiling_data();
    void tiling();
    void verticalShift_data();
    void verticalShift();
    void outlineOnTop();
    void pictureIsSnapshot();
    void transparentDrawingTilesOpaque();
    void emptyPicture();
    void previewProportions();
    void previewFollowsControls();
    void pageSize_data();
    void pageSize();
    void printToPdf();
    void printCopies();
    void printCancelled();
    void printsOnTheProgramsPrinter();
    void printerBusy();
    void printFailureReported_data();
    void printFailureReported();
    void printKeepsDialogOpen();
    void closeResult();

private:
    QString File(const QString &name) const { return m_dir.filePath(name); }
    void QueuePdf(const QString &file, int copies = 1)
    {
        UiScript::QueueDialog([file, copies](QDialog *d) {
            QPrinter *printer = static_cast<QPrintDialog *>(d)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setCopyCount(copies);
            return 1;
        });
    }
    QTemporaryDir m_dir;
};

void TestKVJacket::initTestCase()
{
    QVERIFY(m_dir.isValid());
    UiScript::Enable();
}

void TestKVJacket::init()
{
    UiScript::Reset();
}

void TestKVJacket::outlineSize()
{
    // The outline with its flap line, in millimetres: 200 wide (the right
    // flap's curve bulges a fraction past it), 220 high.
    QRectF r = ShellOutlinePath().boundingRect() | ShellFlapLine().boundingRect();
    QVERIFY2(std::abs(r.left()) < 1e-9, qPrintable(QString::number(r.left())));
    QVERIFY2(r.right() >= 200 && r.right() < 200.5, qPrintable(QString::number(r.right())));
    QVERIFY(std::abs(r.top()) < 1e-9);
    QVERIFY(std::abs(r.bottom() - 220) < 1e-9);
    // Scaled outlines scale.
    const QRectF half = ShellOutlinePath(0.5).boundingRect();
    QVERIFY(std::abs(half.height() - 110) < 1e-9);
}

void TestKVJacket::outlineHasHoleAndOpenFlap()
{
    const QPainterPath path = ShellOutlinePath();
    QCOMPARE(path.fillRule(), Qt::OddEvenFill);
    // Inside the shell, in the hole under the face, in the head opening,
    // and in the left flap that is outlined but not filled.
    QVERIFY(path.contains(QPointF(30, 150)));
    QVERIFY(path.contains(QPointF(170, 40)));
    QVERIFY(!path.contains(QPointF(100, 170)));
    QVERIFY(!path.contains(QPointF(100, 60)));
    QVERIFY(!path.contains(QPointF(20, 70)));
    const QPolygonF flap = ShellFlapLine();
    QCOMPARE(flap.size(), 5);
    QCOMPARE(flap.first(), QPointF(0, 92.05));
    QCOMPARE(flap.last(), QPointF(53, 80));
    QVERIFY(!flap.isClosed());
}

void TestKVJacket::creation()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    QCOMPARE(dlg->RepeatGB->title(), rsPatternRepeat);
    QCOMPARE(dlg->btnCancel->text(), QString("Close"));
    QCOMPARE(dlg->btnPrint->text(), QString("Print.."));
    QCOMPARE(dlg->pic->size(), QSize(438, 620));
    QCOMPARE(dlg->pic->Bitmap().size(), QSize(438, 620));
    QCOMPARE(dlg->RepeatTB->minimum(), 1);
    QCOMPARE(dlg->RepeatTB->maximum(), 10);
    QCOMPARE(dlg->GetRepeat(), 6);
    QCOMPARE(dlg->YOffsetHsb->minimum(), -128);
    QCOMPARE(dlg->YOffsetHsb->maximum(), 128);
    QCOMPARE(dlg->YOffsetHsb->value(), 0);
    QCOMPARE(dlg->YOffsetHsb->orientation(), Qt::Vertical);
    // Right against the preview, as high as it.
    QCOMPARE(dlg->YOffsetHsb->x(), dlg->pic->x() + dlg->pic->width());
    QCOMPARE(dlg->YOffsetHsb->y(), dlg->pic->y());
    QCOMPARE(dlg->YOffsetHsb->height(), dlg->pic->height());
    QCOMPARE(dlg->Picture().size(), QSize(256, 256));
    // The shipped button pictures.
    auto shipped = TKVJacketFrm::CreateForPicture(nullptr, Halves(), QStringLiteral(KIVO_PROGRAM_DIR));
    const QImage print(QStringLiteral(KIVO_PROGRAM_DIR "/buttons/24/print.png"));
    QVERIFY(!print.isNull());
    QCOMPARE(shipped->btnPrint->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32),
             print.convertToFormat(QImage::Format_ARGB32));
    QVERIFY(!shipped->btnCancel->icon().isNull());
}

void TestKVJacket::repeatAndOffset_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("repeat");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-3") << -3 << 1;
    QTest::newRow("50") << 50 << 10;
}

void TestKVJacket::repeatAndOffset()
{
    QFETCH(int, asked);
    QFETCH(int, repeat);
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    dlg->SetRepeat(asked);
    QCOMPARE(dlg->GetRepeat(), repeat);
    dlg->YOffsetHsb->setValue(asked * 40);
    QCOMPARE(dlg->YOffsetHsb->value(), std::clamp(asked * 40, -128, 128));
    RenderShell(*dlg);
}

void TestKVJacket::tiling_data()
{
    QTest::addColumn<int>("repeat");
    for (int n : {1, 2, 3, 6, 10})
        QTest::addRow("%d", n) << n;
}

void TestKVJacket::tiling()
{
    QFETCH(int, repeat);
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    dlg->SetRepeat(repeat);
    const QImage img = RenderShell(*dlg);
    // Each copy is 200 / repeat mm wide: red in its left half, blue in its
    // right half. Row y = 195 mm lies inside the shell from about 25 to 175.
    const double tile = 200.0 / repeat;
    int seen = 0;
    for (int j = 0; j < repeat; ++j) {
        for (const auto &[frac, colour] : {std::pair{0.25, Red}, std::pair{0.75, Blue}}) {
            const double x = (j + frac) * tile;
            if (x < 30 || x > 170)
                continue;
            QVERIFY2(IsColour(At(img, x, 195), colour),
                     qPrintable(QString("copy %1 at %2 mm: %3").arg(j).arg(x).arg(At(img, x, 195), 0, 16)));
            ++seen;
        }
    }
    QVERIFY(seen >= 1);
    // Exactly 2 × repeat colour changes across the whole width at a row
    // where the shell spans it (y = 120 mm, from about 1 to 199 mm).
    int changes = 0;
    bool wasRed = IsColour(At(img, 3, 120), Red);
    for (double x = 3; x <= 197; x += 0.25) {
        const QRgb px = At(img, x, 120);
        if (!IsColour(px, Red, 60) && !IsColour(px, Blue, 60))
            continue;
        const bool red = IsColour(px, Red, 60);
        if (red != wasRed)
            ++changes;
        wasRed = red;
    }
    // x = 0 starts red; the changes lie at k × tile / 2 for k = 1 … 2n − 1
    // between 3 and 197 mm, minus the head opening between 53 and 147 mm at
    // this row, across which the colour may or may not change.
    int expectedMin = 0, expectedMax = 0;
    for (int k = 1; k < 2 * repeat; ++k) {
        const double x = k * tile / 2;
        if (x > 3 && x < 197) {
            if (x < 52 || x > 148)
                ++expectedMin;
            ++expectedMax;
        }
    }
    QVERIFY2(changes >= expectedMin && changes <= expectedMax,
             qPrintable(QString("%1 changes, %2..%3").arg(changes).arg(expectedMin).arg(expectedMax)));
}

void TestKVJacket::verticalShift_data()
{
    QTest::addColumn<int>("offset");
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
    QTest::newRow("-7") << -7;
    QTest::newRow("128") << 128;
    QTest::newRow("-128") << -128;
}

void TestKVJacket::verticalShift()
{
    QFETCH(int, offset);
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Bands());
    dlg->SetRepeat(10);
    dlg->YOffsetHsb->setValue(offset);
    const QImage img = RenderShell(*dlg);
    // Tiles 20 mm high, moved down by the offset: green from offset + 20k
    // for 10 mm, then yellow. At x = 170 mm the shell runs from above 30 mm
    // to below 190 mm, and the tiling wraps so that no gap shows.
    const double tile = 20;
    const double phase = std::fmod(std::fmod(double(offset), tile) + tile, tile);
    for (double y = 30; y <= 190; y += 2.5) {
        const double within = std::fmod(y - phase + 10 * tile, tile);
        const QRgb px = At(img, 170, y);
        if (std::abs(within - 0) < 1.5 || std::abs(within - 10) < 1.5 || std::abs(within - 20) < 1.5) {
            QVERIFY(qGreen(px) > 200 && qBlue(px) < 40); // at a change: either, never white
            continue;
        }
        const QRgb want = within < 10 ? Green : Yellow;
        QVERIFY2(IsColour(px, want), qPrintable(QString("y %1 mm: %2").arg(y).arg(px, 0, 16)));
    }
}

void TestKVJacket::outlineOnTop()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    const QImage img = RenderShell(*dlg);
    // The bottom edge (y = 220 mm) is the outline, the outside is white.
    bool black = false;
    for (int y = 218 * PxPerMm; y < 220 * PxPerMm; ++y)
        black = black || Black(img.pixel(100 * PxPerMm, y));
    QVERIFY(black);
    QCOMPARE(At(img, 100, 60), 0xFFFFFFFFu);
    QCOMPARE(At(img, 100, 170), 0xFFFFFFFFu);
    // The left flap: outlined, not filled.
    QCOMPARE(At(img, 20, 70), 0xFFFFFFFFu);
    bool flapLine = false;
    for (double y = 40; y < 56 && !flapLine; y += 0.25)
        flapLine = Black(At(img, 30, y));
    QVERIFY(flapLine);
}

void TestKVJacket::pictureIsSnapshot()
{
    QImage picture = Halves();
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, picture);
    picture.fill(Green);
    dlg->SetRepeat(1);
    const QImage img = RenderShell(*dlg);
    QVERIFY(IsColour(At(img, 50, 195), Red));
    QVERIFY(IsColour(At(img, 150, 195), Blue));
}

void TestKVJacket::transparentDrawingTilesOpaque()
{
    // The drawing's alpha does not punch holes in the shell.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 0));
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, picture);
    const QImage img = RenderShell(*dlg);
    QVERIFY(IsColour(At(img, 100, 200), Blue));
}

void TestKVJacket::emptyPicture()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, QImage());
    const QImage img = RenderShell(*dlg);
    // The outline alone.
    QCOMPARE(At(img, 100, 200), 0xFFFFFFFFu);
    QVERIFY(!DarkBounds(img).isEmpty());
    dlg->UpdatePreview();
}

void TestKVJacket::previewProportions()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    QCOMPARE(dlg->pic->width(), int(std::nearbyint(620 / 1.414213)));
    QVERIFY(std::abs(620.0 / dlg->pic->width() - 1.414) < 0.005);
    dlg->UpdatePreview();
    const QImage &img = dlg->pic->Bitmap();
    QCOMPARE(img.pixel(0, 0), 0xFF7F7F7Fu);
    QCOMPARE(img.pixel(437, 619), 0xFF7F7F7Fu);
    // The shell: a margin of nearest(1.6 % of the page width) each side,
    // centred in a box 1.1 page widths high.
    const double ppi = dlg->PreviewPixelsPerInch();
    const double w = 438 * 25.4 / ppi, h = 620 * 25.4 / ppi;
    const double m = std::nearbyint(0.016 * w), W = w - 2 * m, H = 1.1 * w;
    const double pxPerMm = ppi / 25.4;
    QImage inner = img.copy(1, 1, 436, 618);
    const QRect r = DarkBounds(inner).translated(1, 1);
    QVERIFY2(std::abs(r.left() - m * pxPerMm) <= 2, qPrintable(QString::number(r.left())));
    QVERIFY2(std::abs(r.width() - W * pxPerMm) <= 3, qPrintable(QString::number(r.width())));
    QVERIFY2(std::abs(r.top() - (h - H) / 2 * pxPerMm) <= 2, qPrintable(QString::number(r.top())));
    QVERIFY2(std::abs(r.height() - 1.1 * W * pxPerMm) <= 3, qPrintable(QString::number(r.height())));
}

void TestKVJacket::previewFollowsControls()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Checks());
    UiScript::QueueDialog([](QDialog *d) {
        auto *j = static_cast<TKVJacketFrm *>(d);
        // Shown: the preview is drawn.
        const QImage first = j->pic->Bitmap().copy();
        if (first.pixel(219, 500) == 0xFFFFFFFFu && first.pixel(100, 500) == 0xFFFFFFFFu)
            return 90;
        j->RepeatTB->setValue(1);
        const QImage one = j->pic->Bitmap().copy();
        if (one == first)
            return 91;
        j->YOffsetHsb->setValue(60);
        const QImage shifted = j->pic->Bitmap().copy();
        if (shifted == one)
            return 92;
        j->RepeatTB->setValue(6);
        j->YOffsetHsb->setValue(0);
        // Back where it started, with nothing of the steps between left over.
        if (j->pic->Bitmap() != first)
            return 93;
        return 2;
    });
    QCOMPARE(ShowModal(dlg.get()), 2);
}

void TestKVJacket::pageSize_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("pageHeightMm");
    QTest::newRow("A4 at 100 dpi") << 100 << 297.0;
    QTest::newRow("A4 at 150 dpi") << 150 << 297.0;
    QTest::newRow("A4 at 300 dpi") << 300 << 297.0;
    QTest::newRow("letter at 200 dpi") << 200 << 279.4;
}

void TestKVJacket::pageSize()
{
    QFETCH(int, dpi);
    QFETCH(double, pageHeightMm);
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    const double pxPerMm = dpi / 25.4;
    QImage page(int(std::nearbyint(200 * pxPerMm)) + 40, int(std::nearbyint(pageHeightMm * pxPerMm)),
                QImage::Format_ARGB32);
    page.setDotsPerMeterX(int(std::nearbyint(dpi / 0.0254)));
    page.setDotsPerMeterY(int(std::nearbyint(dpi / 0.0254)));
    QCOMPARE(page.logicalDpiY(), dpi);
    page.fill(0xFFFFFFFFu);
    {
        QPainter p(&page);
        dlg->DrawPage(p, page);
    }
    // 200 × 220 mm whatever the resolution, at the left, centred vertically.
    const QRect r = DarkBounds(page);
    const double tol = 0.6 * pxPerMm + 1;
    QVERIFY2(r.left() <= 1, qPrintable(QString::number(r.left())));
    QVERIFY2(std::abs(r.width() - 200 * pxPerMm) <= tol, qPrintable(QString::number(r.width() / pxPerMm)));
    QVERIFY2(std::abs(r.height() - 220 * pxPerMm) <= tol, qPrintable(QString::number(r.height() / pxPerMm)));
    QVERIFY2(std::abs(r.top() - (pageHeightMm - 220) / 2 * pxPerMm) <= tol, qPrintable(QString::number(r.top())));
    // A 256-pixel drawing at repeat 6: copies 33.3 mm wide.
    const double tile = 200.0 / 6;
    const double top = (pageHeightMm - 220) / 2;
    auto at = [&](double x, double y) { return page.pixel(int(x * pxPerMm), int((top + y) * pxPerMm)); };
    QVERIFY(IsColour(at(tile + tile * 0.25, 195), Red));
    QVERIFY(IsColour(at(tile + tile * 0.75, 195), Blue));
    QVERIFY(IsColour(at(2 * tile + tile * 0.25, 195), Red));
}

void TestKVJacket::printToPdf()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    const QString pdf = File("shell.pdf");
    QueuePdf(pdf);
    QTest::mouseClick(dlg->btnPrint, Qt::LeftButton);
    QCOMPARE(UiScript::Dialogs(), QStringList{"QPrintDialog"});
    QVERIFY(UiScript::Messages().isEmpty());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // One A4 portrait page, 595 × 842 points.
    const QRegularExpression box(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    const auto m = box.match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    QVERIFY(std::abs(m.captured(1).toDouble() - 595) < 1);
    QVERIFY(std::abs(m.captured(2).toDouble() - 842) < 1);
    QCOMPARE(PdfPages(bytes), 1);
    QCOMPARE(dlg->Printer()->pageLayout().orientation(), QPageLayout::Portrait);
}

void TestKVJacket::printCopies()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    const QString pdf = File("copies.pdf");
    QueuePdf(pdf, 3);
    dlg->btnPrintClick();
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A file cannot make copies itself: one page for each.
    QCOMPARE(PdfPages(f.readAll()), 3);
}

void TestKVJacket::printCancelled()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    const QString pdf = File("cancelled.pdf");
    UiScript::QueueDialog([pdf](QDialog *d) {
        QPrinter *printer = static_cast<QPrintDialog *>(d)->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return 2;
    });
    dlg->btnPrintClick();
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(UiScript::Messages().isEmpty());
}

void TestKVJacket::printsOnTheProgramsPrinter()
{
    // The main window's print previews leave the program's printer in
    // landscape; the shell is printed in portrait on that same printer.
    TKivoPrinter &program = TKivoPrinter::Instance();
    program.SetOrientation(QPageLayout::Landscape);
    program.SetPictureOutput(50);
    program.ClearPrintedPages();
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    QCOMPARE(dlg->Printer(), &program.Printer());
    QPrinter *shown = nullptr;
    UiScript::QueueDialog([&shown](QDialog *d) {
        shown = static_cast<QPrintDialog *>(d)->printer();
        shown->setPageSize(QPageSize(QPageSize::A4));
        shown->setCopyCount(1);
        return 1;
    });
    QTest::mouseClick(dlg->btnPrint, Qt::LeftButton);
    const auto pages = program.PrintedPages();
    program.SetPrinterOutput();
    program.ClearPrintedPages();
    QCOMPARE(UiScript::Dialogs(), QStringList{"QPrintDialog"});
    QCOMPARE(shown, &program.Printer());
    QVERIFY(UiScript::Messages().isEmpty());
    QVERIFY(!program.Printing());
    QCOMPARE(program.Orientation(), QPageLayout::Portrait);
    // One portrait page holding the shell at full size: 200 × 220 mm.
    QCOMPARE(pages.size(), 1);
    const QImage &page = pages[0].Picture;
    QVERIFY(page.height() > page.width());
    const double pxPerMm = 50 / 25.4;
    const QRect r = DarkBounds(page);
    QVERIFY2(std::abs(r.width() - 200 * pxPerMm) <= 3, qPrintable(QString::number(r.width())));
    QVERIFY2(std::abs(r.height() - 220 * pxPerMm) <= 3, qPrintable(QString::number(r.height())));
}

void TestKVJacket::printerBusy()
{
    // While the program's printer is printing, nothing else starts on it.
    TKivoPrinter &program = TKivoPrinter::Instance();
    program.SetPictureOutput(20);
    QVERIFY(program.BeginDoc());
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    UiScript::QueueAnswer(mrOk);
    QTest::mouseClick(dlg->btnPrint, Qt::LeftButton);
    QVERIFY(program.Printing());
    program.Abort();
    program.SetPrinterOutput();
    program.ClearPrintedPages();
    QVERIFY(UiScript::Dialogs().isEmpty());
    QCOMPARE(UiScript::Messages().size(), 1);
    QCOMPARE(UiScript::Messages()[0].Text, rsPrinterBusyPleaseTryAgainLater);
}

void TestKVJacket::printFailureReported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "no/such/folder/shell.pdf" << "No such file or directory";
    QTest::newRow("folder is a file") << "plain.txt/shell.pdf" << "Not a directory";
    QTest::newRow("file is a folder") << "afolder" << "directory";
    QTest::newRow("read-only folder") << "readonly/shell.pdf" << "Permission denied";
}

void TestKVJacket::printFailureReported()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    {
        QFile plain(File("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(File("afolder")));
    QVERIFY(QDir().mkpath(File("readonly")));
    QVERIFY(QFile::setPermissions(File("readonly"), QFile::ReadOwner | QFile::ExeOwner));
    if (file.startsWith("readonly/") && QFileInfo(File("readonly")).isWritable())
        QSKIP("this user writes into read-only folders");
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    const QString path = File(file);
    QueuePdf(path);
    UiScript::QueueAnswer(mrOk);
    // (No painter is started on a file that cannot be written.)
    QTest::mouseClick(dlg->btnPrint, Qt::LeftButton);
    // The message names the file and why it could not be written.
    QCOMPARE(UiScript::Messages().size(), 1);
    const UiScript::TShownMessage shown = UiScript::Messages()[0];
    QCOMPARE(shown.Type, TMsgDlgType::mtError);
    QVERIFY2(shown.Text.contains(QString("\"%1\"").arg(path)), qPrintable(shown.Text));
    QVERIFY2(shown.Text.contains(reason, Qt::CaseInsensitive), qPrintable(shown.Text));
    QVERIFY(shown.Text != rsPrinterBusyPleaseTryAgainLater);
    QCOMPARE(UiScript::Pending(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(!TKivoPrinter::Instance().Printing());
    // Asking why made nothing.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestKVJacket::printKeepsDialogOpen()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    const QString pdf = File("open.pdf");
    bool visibleAfterPrint = false;
    UiScript::QueueDialog([&](QDialog *d) {
        auto *j = static_cast<TKVJacketFrm *>(d);
        QTest::mouseClick(j->btnPrint, Qt::LeftButton);
        visibleAfterPrint = j->isVisible();
        QTest::mouseClick(j->btnCancel, Qt::LeftButton);
        return -1;
    });
    QueuePdf(pdf);
    QCOMPARE(ShowModal(dlg.get()), 2);
    QVERIFY(visibleAfterPrint);
    QVERIFY(QFile::exists(pdf));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestKVJacket::closeResult()
{
    auto dlg = TKVJacketFrm::CreateForPicture(nullptr, Halves());
    dlg->SetRepeat(3);
    UiScript::QueueDialog([](QDialog *d) {
        auto *j = static_cast<TKVJacketFrm *>(d);
        j->YOffsetHsb->setValue(-40);
        QTest::keyClick(j, Qt::Key_Escape);
        return -1;
    });
    QCOMPARE(ShowModal(dlg.get()), 2);
    // The caller reads both back afterwards.
    QCOMPARE(dlg->GetRepeat(), 3);
    QCOMPARE(dlg->YOffsetHsb->value(), -40);
}

QTEST_MAIN(TestKVJacket)
#include "tst_kvjacket.moc"
