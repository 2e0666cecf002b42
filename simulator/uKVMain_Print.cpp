// Printing: the mat, the two command-list prints, the 3D view, the name
// prompt, the picture print through the printing kit and printer setup.

#include "simulator/uKVMain.h"

#include "platform/base/kivo_bitmap.h"
#include "platform/base/kivo_resample.h"
#include "platform/html/kivo_htmlview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/print/kivo_htmlprint.h"
#include "platform/print/kivo_printkit.h"
#include "platform/scene/kivo_viewer.h"
#include "common/program/uButtonImages.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVCommands_Pictures.h"
#include "simulator/uKVPrint.h"
#include "common/dialogs/uPrintFailure.h"
#include "simulator/uPrintName.h"
#include "simulator/uPrintPreview.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QBuffer>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace {

// nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5 gives
// 2, 3.5 gives 4.
int Nearest(double v)
{
    return int(std::nearbyint(v));
}

// A colour component 0..1 as a byte.
int ColourComponent(float c)
{
    // For example 0.5 gives 127.5, rounded to 128; 1.2 gives 306, clamped to 255; anything below
    // zero gives 0.
    const int v = Nearest(double(c) * 255.0);
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Re-enables the window however a picture print ends.
class TEnableOnExit {
public:
    // The widget is disabled at construction and enabled again in the destructor, so leaving the
    // scope by a return or an exception re-enables it; copying is deleted so that only one object
    // does this.
    explicit TEnableOnExit(QWidget *w) : m_w(w) { m_w->setEnabled(false); }
    ~TEnableOnExit() { m_w->setEnabled(true); }
    TEnableOnExit(const TEnableOnExit &) = delete;
    TEnableOnExit &operator=(const TEnableOnExit &) = delete;

private:
    QWidget *m_w;
};

void Information(const QString &text, QWidget *parent)
{
    MessageDlg(text, TMsgDlgType::mtInformation, mbOK, parent);
}

// A print that failed: an error box.
void PrintError(const QString &text, QWidget *parent)
{
    MessageDlg(text, TMsgDlgType::mtError, mbOK, parent);
}

} // namespace

void TKivoFrm::ConnectPrintMenu()
{
    // Enabled states are refreshed each time the Print menu opens.
    connect(Print1, &QMenu::aboutToShow, this, &TKivoFrm::Print1Click);
    connect(PrintMat1, &QAction::triggered, this, &TKivoFrm::PrintMap1Click);
    connect(PrintCmdAct1, &QAction::triggered, this, &TKivoFrm::PrintList1Click);
    connect(PrintCmdMat1, &QAction::triggered, this, &TKivoFrm::PrintMapList1Click);
    // The toolbar button and the menu item share one handler.
    connect(CmdPrintBtn, &QAction::triggered, this, &TKivoFrm::PrintMapList1Click);
    connect(PrintKivo1, &QAction::triggered, this, &TKivoFrm::PrintKV1Click);
    connect(PrinterSetup1, &QAction::triggered, this, &TKivoFrm::PrinterSetUp1Click);
}

QIcon TKivoFrm::PrintButtonIcon(const QString &form, const QString &control) const
{
    // Icons are looked up under the key "form.control".
    return m_buttonImages->Icon(form + QLatin1Char('.') + control);
}

// ---------------------------------------------------------------- the menu

void TKivoFrm::Print1Click()
{
    const TKVMat *mat = CurrentMat();
    // The command-list print without a picture needs a mat that has an activity or at least one
    // command; the other prints are always enabled.
    PrintCmdAct1->setEnabled(mat && (mat->CurrentActivity() || mat->CommandCount() >= 1));
    for (QAction *a : {PrintMat1, PrintCmdMat1, PrintKivo1})
        a->setEnabled(true);
}

bool TKivoFrm::AskPrintName()
{
    // NamePrompt 0 never asks, 1 asks only while no name is stored, and any other value always
    // asks; a cancel returns false and keeps the earlier name.
    if (NamePrompt == 0 || (NamePrompt == 1 && !PrintUserName.isEmpty()))
        return true;
    TNameFrm dlg(this);
    dlg.OKBtn->setIcon(PrintButtonIcon(QStringLiteral("TNameFrm"), QStringLiteral("OKBtn")));
    dlg.CancelBtn->setIcon(PrintButtonIcon(QStringLiteral("TNameFrm"), QStringLiteral("CancelBtn")));
    if (ShowModal(&dlg) != mrOk)
        return false;
    PrintUserName = dlg.NameEdit->text();
    return true;
}

void TKivoFrm::PrintMap1Click()
{
    TKivoPrinter &printer = TKivoPrinter::Instance();
    // Any std::exception from rendering, preview or printing aborts a job still running before the
    // message is shown.
    try {
        if (!AskPrintName())
            return;
        const TKVMat *mat = CurrentMat();
        if (!mat)
            return;
        QImage picture;
        {
            // The wait cursor lasts only while the picture is rendered, not while the preview is
            // open.
            const TWaitCursor wait;
            picture = RenderMatPicture(mat);
        }
        // A null picture means the mat has no picture file; nothing is shown.
        if (picture.isNull())
            return;
        TMatPPFrm preview(picture);
        // Each button's icon is found by its object name under the preview form's name.
        for (QAction *a : {preview.CancelBtn, preview.printBtn, preview.PortraitBtn, preview.LandscapeBtn})
            a->setIcon(PrintButtonIcon(QStringLiteral("TMatPPFrm"), a->objectName()));
        preview.PlaceOver(this);
        if (ShowModal(&preview) == mrOk)
            PrintBitmap(picture, PrintUserName);
    } catch (const std::exception &e) {
        if (printer.Printing())
            printer.Abort();
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK, this);
    }
}

void TKivoFrm::PrintKV1Click()
{
    TKivoPrinter &printer = TKivoPrinter::Instance();
    try {
        if (!AskPrintName())
            return;
        QImage shot;
        {
            const TWaitCursor wait;
            if (GLViewer)
                shot = GLViewer->Snapshot().convertToFormat(QImage::Format_RGB32);
        }
        // Unlike the mat print, a missing snapshot is an error, reported through the catch below.
        if (shot.isNull())
            throw EReadError(rsBitmapLoadError);
        TBitmapPPFrm preview(shot);
        for (QAction *a : {preview.CancelBtn, preview.printBtn, preview.PortraitBtn, preview.LandscapeBtn})
            a->setIcon(PrintButtonIcon(QStringLiteral("TBitmapPPFrm"), a->objectName()));
        preview.PlaceOver(this);
        if (ShowModal(&preview) == mrOk)
            PrintBitmap(shot, PrintUserName);
    } catch (const std::exception &e) {
        if (printer.Printing())
            printer.Abort();
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK, this);
    }
}

void TKivoFrm::PrintList1Click()
{
    try {
        if (!AskPrintName())
            return;
        // The flag true prints the list without the mat picture; PrintMapList1Click passes false
        // to include it.
        if (TKVMat *mat = CurrentMat())
            PrintCommandList(mat, true);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK, this);
    }
}

void TKivoFrm::PrintMapList1Click()
{
    try {
        if (!AskPrintName())
            return;
        if (TKVMat *mat = CurrentMat())
            PrintCommandList(mat, false);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK, this);
    }
}

void TKivoFrm::PrinterSetUp1Click()
{
    ShowPrinterSetupDialog(TKivoPrinter::Instance().Printer(), this);
}

// ---------------------------------------------------------------- the picture print

void TKivoFrm::PrintBitmap(const QImage &bitmap, const QString &title)
{
    TKivoPrinter &printer = TKivoPrinter::Instance();
    // 1.
    if (printer.Printing()) {
        Information(rsPrinterBusyPleaseTryAgainLater, this);
        return;
    }
    // 2.
    TDib dib;
    // A picture that cannot be converted fails before the window is disabled.
    if (!dib.LoadFromBitmap(bitmap)) {
        PrintError(rsBitmapLoadError, this);
        return;
    }
    QString failure;
    bool aborted = false;
    {
        // The window stays disabled from here until this block ends, on every path.
        const TEnableOnExit enable(this);
        // 3.
        printer.SetTitle(title);
        // When the document cannot be begun, no abort dialog is made.
        if (!printer.BeginDoc()) {
            failure = rsPrinterCorruptOrNotInstalled;
        } else if (std::unique_ptr<TAbortDialog> abortDialog = CreateAbortDialog(this, rsCancel); !abortDialog) {
            // 4.
            printer.Abort();
            // A job that has begun is aborted when no abort dialog can be made.
            failure = rsAbortDialogCouldNotBeCreated;
        } else {
            // 5.
            const TPrnPageInfo page = printer.PageInfo();
            // The picture's place on the page follows from the page's size and the picture's size.
            const QRect dest = BitmapPrintRect(page.Width, page.Height, dib.Width, dib.Height);
            // 6. The single tile.
            TPrintProgressData data{abortDialog.get(), 1, 1};
            abortDialog->SetCaption(PrintingPageText(rsPrintingPage, data.Column, data.Row, 0));
            // A cancel before drawing aborts the job without touching the canvas.
            if (abortDialog->Cancelled()) {
                printer.Abort();
                aborted = true;
            } else {
                QPainter *canvas = printer.Canvas();
                canvas->save();
                // Drawing is shifted by the page offset and clipped to the printable area, so the
                // title below uses the same frame.
                canvas->translate(page.OffsetX, page.OffsetY);
                const QRect clip(0, 0, page.Width, page.Height);
                canvas->setClipRect(clip);
                const int result = PrintDib(*canvas, dib, dest, clip, [&data](int done, int total) {
                    return PrintProgressCallback(done, total, data);
                });
                // A negative result from PrintDib is a failure; the painter is restored before the
                // job is aborted.
                if (result < 0) {
                    canvas->restore();
                    // A cancel in the abort dialog is reported as such.
                    aborted = abortDialog->Cancelled();
                    printer.Abort();
                    if (!aborted)
                        failure = PrintResultText(result);
                } else {
                    QFont font(QStringLiteral("Arial"));
                    // The title is 10 points tall: at 600 pixels per inch, 10 × 600 / 72 = 83.3,
                    // which rounds to 83 pixels; at least 1.
                    font.setPixelSize(std::max(1, Nearest(10.0 * page.PixelsPerInchY / 72.0)));
                    canvas->setFont(font);
                    canvas->setPen(Qt::black);
                    canvas->drawText(clip, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
                    canvas->restore();
                    // 7.
                    abortDialog.reset();
                    // A file that could not be written whole is named, with
                    // the system's reason.
                    if (!printer.EndDoc())
                        failure = PrintFailureText(printer.LastFailure());
                }
            }
        }
        // The picture is freed inside the block, before the window is enabled again.
        dib.Free();
    }
    // An abort is reported in place of any failure text.
    if (aborted)
        ShowMessage(rsPrintingAborted, this);
    else if (!failure.isEmpty())
        PrintError(failure, this);
}

// ---------------------------------------------------------------- the mat picture

QImage TKivoFrm::RenderMatPicture(const TKVMat *mat) const
{
    if (!mat)
        return QImage();
    // 1.
    const QString path = mat->PicturePath();
    // A mat without a picture file gives a null image, and callers decide what that means.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    // 2.
    QString error;
    QImage bitmap = LoadUserPicture(path, &error);
    // A picture that exists but cannot be loaded throws, with the loader's message.
    if (bitmap.isNull())
        throw EReadError(error);
    // A mat without a grid has no squares to mark or stand on.
    if (mat->Cols < 1 || mat->Rows < 1)
        return bitmap;
    const int bw = bitmap.width(), bh = bitmap.height();
    // The square size comes from the width alone and serves rows as well: 1200 pixels over 6
    // columns gives 200.
    const int sq = bw / mat->Cols;
    // 3. and 4.
    TVector start = mat->HomePos;
    int32_t heading = mat->Heading;
    // An activity's home square and heading replace the mat's.
    if (const TActivity *activity = mat->CurrentActivity()) {
        start = activity->HomePos;
        heading = activity->Heading;
        // Only squares that lie on the picture can be marked.
        for (int r = 0; sq > 0 && r < mat->Rows && int64_t(r) * sq < bh; ++r) {
            for (int c = 0; c < mat->Cols && int64_t(c) * sq < bw; ++c) {
                TSquareInfo info;
                if (!activity->FindSquareFromTop(c, r, info))
                    continue;
                info.IsTarget = true;
                // The marker rectangle is counted from the picture's top-left corner.
                info.Rect = TRectI{c * sq, r * sq, (c + 1) * sq, (r + 1) * sq};
                DrawSquareMarker(bitmap, info);
            }
        }
    }
    // 5.
    const QImage robotPicture = LoadPicture(FindShippedFile(ProgramFolder, QStringLiteral("bitmaps/kivotop.png")));
    if (!robotPicture.isNull() && sq > 0) {
        // Quarter turns for the heading: 0 gives 1, 180 gives -1, 270 gives 2, and any other
        // heading, 90 among them, gives 0.
        const int turns = heading == 0 ? 1 : heading == 180 ? -1 : heading == 270 ? 2 : 0;
        const QImage robot = RotateQuarters(robotPicture, turns);
        // k makes 100 pixels of the robot picture span one square: with sq 200, k is 2.
        const double k = sq / 100.0;
        const int hw = Nearest(robot.width() * k / 2), hh = Nearest(robot.height() * k / 2);
        // The centre is counted from the picture's middle, in squares of SquareSize: with 1200
        // pixels over 6 columns, X equal to SquareSize gives 200 + 600 = 800.
        const int cx = Nearest((double(bw) / mat->Cols) * start.X / SquareSize) + bw / 2;
        const int cy = Nearest((double(bh) / mat->Rows) * start.Z / SquareSize) + bh / 2;
        // A robot that scales to nothing is not drawn.
        if (hw > 0 && hh > 0)
            LanczosDraw(bitmap, QRect(cx - hw, cy - hh, 2 * hw, 2 * hh), robot, true);
    }
    // 6.
    if (mat->GridVisible)
        DrawMatGrid(bitmap, mat);
    return bitmap;
}

void TKivoFrm::DrawMatGrid(QImage &bitmap, const TKVMat *mat) const
{
    if (!mat || bitmap.isNull() || mat->Cols < 1 || mat->Rows < 1)
        return;
    // The pixel writes below assume 32 bits per pixel, so any other format is converted first.
    if (bitmap.format() != QImage::Format_ARGB32 && bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb colour = qRgb(ColourComponent(mat->GridColour.X), ColourComponent(mat->GridColour.Y),
                             ColourComponent(mat->GridColour.Z));
    const int w = bitmap.width(), h = bitmap.height();
    // Integer division: with a width of 1205 over 6 columns, cw is 200.
    const int cw = w / mat->Cols, rh = h / mat->Rows;
    auto vertical = [&](int x) {
        if (x < 0 || x >= w)
            return;
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb *>(bitmap.scanLine(y))[x] = colour;
    };
    auto horizontal = [&](int y) {
        if (y < 0 || y >= h)
            return;
        QRgb *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = colour;
    };
    // Narrower squares than a pixel draw no lines.
    if (cw > 0) {
        for (int i = 0; i < mat->Cols; ++i)
            vertical(i * cw);
        // The closing line goes at the last pixel of the grid: with cw 200 and 6 columns, lines
        // fall at 0, 200 … 1000 and 1199.
        vertical(mat->Cols * cw - 1);
    }
    if (rh > 0) {
        for (int j = 0; j < mat->Rows; ++j)
            horizontal(j * rh);
        horizontal(mat->Rows * rh - 1);
    }
}

bool TKivoFrm::SaveMatPicturePng(const TKVMat *mat, const QString &fileName) const
{
    const QImage picture = RenderMatPicture(mat);
    if (picture.isNull()) {
        // A picture of an earlier print must not stand in for this mat's.
        QFile::remove(fileName);
        return false;
    }
    const QString shown = QDir::toNativeSeparators(fileName);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The PNG is encoded in memory first, so an encoding failure throws before the file is
        // touched; SaveUserFile then writes it.
        if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG"))
            throw EWriteError(QStringLiteral("Cannot write the file %1: the picture cannot be encoded").arg(shown));
    }
    SaveUserFile(fileName, png);
    return true;
}

// ---------------------------------------------------------------- command lists

void TKivoFrm::PrintCommandList(TKVMat *mat, bool NoPicture)
{
    if (!mat)
        return;
    // 2. A mat whose picture is missing prints without one.
    bool noPicture = NoPicture;
    // If the picture cannot be made, the list prints without it instead of failing.
    if (!NoPicture)
        noPicture = !SaveMatPicturePng(mat, TempPicture);
    // 3. The picture as a file address, whatever characters its folder holds.
    const QUrl pictureUrl = QUrl::fromLocalFile(TempPicture);
    // The mat builds its own HTML around the picture's address.
    const QString html = PrintableMatHtml(mat->BuildHtml(pictureUrl.toString(), noPicture));
    // 4.
    QString page = PrintEWB->PageSource();
    // If the body cannot be replaced in the page source, nothing is previewed or printed.
    if (!SetBodyInnerHtml(page, html))
        return;
    PrintEWB->setHtml(page);
    QTextDocument *doc = PrintEWB->document();
    // 1. The title (after the page, which brings its own).
    doc->setMetaInformation(QTextDocument::DocumentTitle, PrintUserName);
    TKivoPrinter &printer = HtmlPrintKit();
    printer.SetTitle(PrintUserName);
    printer.Printer().setDocName(PrintUserName);
    const THtmlPageSetup setup = CommandListPageSetup();
    // The preview's print button closes it once the printer is chosen; the
    // document is then printed as the pictures are, a file made whole in
    // memory and saved through the checked save.
    if (PreviewHtmlDocument(*doc, printer.Printer(), setup, this) != mrOk)
        return;
    // Checked again after the preview, since another job may have started while the preview was
    // open.
    if (printer.Printing()) {
        Information(rsPrinterBusyPleaseTryAgainLater, this);
        return;
    }
    bool printed = false;
    {
        const TWaitCursor wait;
        printed = PrintHtmlDocument(*doc, printer, setup);
    }
    // A failed print is reported with the printer's last failure.
    if (!printed)
        PrintError(PrintFailureText(printer.LastFailure()), this);
}
