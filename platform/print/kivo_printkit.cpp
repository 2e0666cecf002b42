/*
 * Implements the printing kit: TDib makes any image opaque RGB32 laid on white, and PrintDib draws
 * it scaled in bands of source rows, reporting progress after each band. The abort dialog is a
 * QProgressDialog unless a factory has been installed. TKivoPrinter sends a document to one of
 * three targets, fixed at BeginDoc: page pictures (m_pictureDpi > 0), a PDF built in memory and
 * saved whole at EndDoc, or the QPrinter itself. A document runs BeginDoc, then NewPage between
 * pages, then EndDoc or Abort, and each step clears or sets m_failure. The output mode can only
 * change while no document is open.
 */
#include "platform/print/kivo_printkit.h"

#include "platform/files/kivo_files.h"
#include "platform/ui/kivo_ui.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- TDib

bool TDib::LoadFromBitmap(const QImage &bitmap)
{
    // Emptied first, so a failed load leaves no earlier bitmap behind.
    Free();
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
        return false;
    // RGB32 is the one format PrintDib accepts; any other gives pdMemoryReadFailed there.
    QImage bits(bitmap.size(), QImage::Format_RGB32);
    if (bits.isNull())
        return false;
    // Paper is white: transparent parts print as paper.
    bits.fill(Qt::white);
    {
        QPainter p(&bits);
        p.drawImage(0, 0, bitmap);
    }
    Bits = bits;
    Width = bits.width();
    Height = bits.height();
    return true;
}

void TDib::Free()
{
    Bits = QImage();
    Width = 0;
    Height = 0;
}

// ---------------------------------------------------------------- banded printing

int PrintDib(QPainter &painter, const TDib &dib, const QRect &dest, const QRect &clip,
             const TPrintProgressFunc &progress)
{
    if (!dib.Loaded() || dib.Width < 1 || dib.Height < 1 || dest.width() < 1 || dest.height() < 1)
        return pdBadParameter;
    // A TDib whose fields were filled by hand must still match its image, or it is refused.
    if (dib.Bits.format() != QImage::Format_RGB32 || dib.Bits.size() != QSize(dib.Width, dib.Height))
        return pdMemoryReadFailed;
    if (!painter.isActive())
        return pdMemoryWriteFailed;

    // Saved so the clip and render hint stay off the caller's painter; the restore after the loop
    // also runs on the break paths.
    painter.save();
    if (clip.isValid())
        painter.setClipRect(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Bands of whole source rows; band i covers destination rows
    // d0..d1 exactly, so the bands meet without gaps or overlaps.
    const int64_t srcH = dib.Height;
    const int64_t dstH = dest.height();
    // One band per started PrintBandRows destination rows, at least 1, and at most one per source
    // row. For example, dstH 1000 gives (1000+255)/256 = 4 bands; with srcH 3 that is clamped to
    // 3.
    const int64_t bands = std::clamp<int64_t>((dstH + PrintBandRows - 1) / PrintBandRows, 1, srcH);
    int result = pdOk;
    for (int64_t i = 0; i < bands; ++i) {
        // With srcH 600, dstH 1000 and 4 bands, band 0 is source 0..150 to destination 0..250, and
        // band 1 is 150..300 to 250..500. Each boundary is computed once from i, so neighbouring
        // bands share it, and the last band ends at srcH and dstH.
        const int64_t s0 = i * srcH / bands, s1 = (i + 1) * srcH / bands;
        const int64_t d0 = s0 * dstH / srcH, d1 = s1 * dstH / srcH;
        const QRect target(dest.x(), dest.y() + int(d0), dest.width(), int(d1 - d0));
        // Bands outside the clip are skipped, but progress is still reported for them.
        if (s1 > s0 && d1 > d0 && (!clip.isValid() || target.intersects(clip))) {
            const QImage band = dib.Bits.copy(0, int(s0), dib.Width, int(s1 - s0));
            if (band.isNull()) {
                result = pdMemoryAllocFailed;
                break;
            }
            painter.drawImage(target, band);
        }
        // The callback gets d1 of dstH, so the last call reports total of total; false leaves the
        // remaining bands undrawn.
        if (progress && !progress(int(d1), int(dstH))) {
            result = pdUserAbort;
            break;
        }
    }
    painter.restore();
    return result;
}

QString PrintingPageText(const QString &prefix, int column, int row, int percent)
{
    // For example, prefix "Page ", column 2, row 3, 50 percent gives "Page 2:3 - 50%".
    return prefix + QString::number(column) + QLatin1Char(':') + QString::number(row) + QStringLiteral(" - ") +
           QString::number(percent) + QLatin1Char('%');
}

// ---------------------------------------------------------------- abort dialog

namespace {

class TProgressAbortDialog : public TAbortDialog {
public:
    TProgressAbortDialog(QWidget *owner, const QString &cancelText)
    {
        // No parent: the owner is disabled while it prints, and a disabled
        // parent would disable its Cancel button too.
        m_dialog.setObjectName(QStringLiteral("AbortDialog"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // An empty range shows a busy bar with no percentage; no auto close or reset keeps the box
        // up until it is destroyed.
        m_dialog.setRange(0, 0);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        if (!cancelText.isEmpty())
            m_dialog.setCancelButtonText(cancelText);
        if (owner) {
            m_dialog.setWindowTitle(owner->window()->windowTitle());
            m_dialog.adjustSize();
            const QRect r = owner->window()->frameGeometry();
            // Centres the box on the owner's window frame.
            m_dialog.move(r.center() - QPoint(m_dialog.width() / 2, m_dialog.height() / 2));
        }
        m_dialog.show();
        // Lets the box paint before printing keeps the event loop busy.
        QCoreApplication::processEvents();
    }
    void SetCaption(const QString &text) override
    {
        m_dialog.setLabelText(text);
        QCoreApplication::processEvents();
    }
    QString Caption() const override { return m_dialog.labelText(); }
    bool Cancelled() override
    {
        // Delivers a pending Cancel click before the flag is read.
        QCoreApplication::processEvents();
        return m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

// Empty until SetAbortDialogFactory installs one.
std::function<std::unique_ptr<TAbortDialog>(QWidget *)> &AbortFactory()
{
    static std::function<std::unique_ptr<TAbortDialog>(QWidget *)> f;
    return f;
}

} // namespace

std::unique_ptr<TAbortDialog> CreateAbortDialog(QWidget *owner, const QString &cancelText)
{
    // The factory receives only the owner; cancelText does not reach it.
    if (AbortFactory())
        return AbortFactory()(owner);
    return std::make_unique<TProgressAbortDialog>(owner, cancelText);
}

void SetAbortDialogFactory(std::function<std::unique_ptr<TAbortDialog>(QWidget *owner)> factory)
{
    AbortFactory() = std::move(factory);
}

// ---------------------------------------------------------------- the printer

TKivoPrinter &TKivoPrinter::Instance()
{
    static TKivoPrinter printer;
    return printer;
}

// High resolution, so PageInfo's pixels are the printer's device resolution.
TKivoPrinter::TKivoPrinter() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TKivoPrinter::~TKivoPrinter()
{
    // Ends an open document while the printer and PDF writer still exist, since members are
    // destroyed after this body.
    if (m_painter.isActive())
        m_painter.end();
}

bool TKivoPrinter::Printing() const
{
    // True for all three targets, since each draws through this one painter.
    return m_painter.isActive();
}

void TKivoPrinter::SetOrientation(QPageLayout::Orientation orientation)
{
    m_printer->setPageOrientation(orientation);
}

QPageLayout::Orientation TKivoPrinter::Orientation() const
{
    return m_printer->pageLayout().orientation();
}

bool TKivoPrinter::BeginPicturePage(const QSize &size)
{
    // An empty size gives a null image and so pfPicture.
    m_page = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    if (m_page.isNull()) {
        m_failure.Kind = TPrintFailure::pfPicture;
        return false;
    }
    m_page.fill(Qt::white);
    // For example, 96 dpi is 96 / 0.0254 ≈ 3779.5, rounded to 3780; the image's resolution then
    // sizes point measures for that dpi.
    const int dpm = int(std::lround(m_pictureDpi / 0.0254));
    m_page.setDotsPerMeterX(dpm);
    m_page.setDotsPerMeterY(dpm);
    if (m_painter.begin(&m_page))
        return true;
    m_failure.Kind = TPrintFailure::pfPicture;
    m_page = QImage();
    return false;
}

namespace {
// Why a file cannot be written at all, asked by opening it the way the save
// will without emptying it ("" when it can); a file made only to ask is
// removed again.
QString FileProblem(const QString &file)
{
    // Opened for appending so an existing file keeps its content; whether it existed is read
    // before the open can create it.
    QFile probe(file);
    const bool existed = QFileInfo::exists(file);
    if (probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        probe.close();
        if (!existed)
            probe.remove();
        return QString();
    }
    const QString reason = probe.errorString();
    return reason.isEmpty() ? QStringLiteral("cannot be written") : reason;
}

// The system's reason in a message of the checked save ("Cannot write the
// file <name>: <reason>").
QString SaveReason(const QString &file, const QString &message)
{
    // If the shown name is "a.pdf" and the message is "Cannot write the file a.pdf: Disk full",
    // this gives "Disk full"; without the name, the whole message is returned.
    const QString named = ShownFileName(file) + QStringLiteral(": ");
    const qsizetype at = message.indexOf(named);
    return at < 0 ? message : message.mid(at + named.size());
}
} // namespace

bool TKivoPrinter::BeginPdfFile()
{
    // Kept so the save and any failure name the file as it was when the document began.
    m_pdfFile = m_printer->outputFileName();
    const QString problem = FileProblem(m_pdfFile);
    if (!problem.isEmpty()) {
        m_failure = {TPrintFailure::pfFile, m_pdfFile, problem};
        return false;
    }
    m_pdfBytes = std::make_unique<QBuffer>();
    m_pdfBytes->open(QIODevice::WriteOnly);
    m_pdf = std::make_unique<QPdfWriter>(m_pdfBytes.get());
    m_pdf->setTitle(m_title);
    m_pdf->setCreator(QCoreApplication::applicationName());
    // The printer's resolution, so PageInfo's pixel sizes hold for the PDF too.
    m_pdf->setResolution(m_printer->resolution());
    QPageLayout layout = m_printer->pageLayout();
    if (m_printer->fullPage()) {
        // The painter starts at the paper's corner, as on the printer.
        layout.setMinimumMargins(QMarginsF());
        layout.setMargins(QMarginsF());
    }
    m_pdf->setPageLayout(layout);
    if (m_painter.begin(m_pdf.get()))
        return true;
    // The writer goes before the buffer it writes into.
    m_pdf.reset();
    m_pdfBytes.reset();
    m_failure = {TPrintFailure::pfFile, m_pdfFile, {}};
    return false;
}

bool TKivoPrinter::EndPdfFile()
{
    // Ending the painter finishes the PDF into the buffer; an empty result also counts as a
    // failure.
    const bool ended = m_painter.end();
    m_pdf.reset();
    const QByteArray bytes = m_pdfBytes->data();
    m_pdfBytes.reset();
    if (!ended || bytes.isEmpty()) {
        m_failure = {TPrintFailure::pfFile, m_pdfFile, {}};
        return false;
    }
    // An empty answer from the checked save means the file was written.
    const QString error = SaveFileSafely(m_pdfFile, bytes);
    if (error.isEmpty())
        return true;
    m_failure = {TPrintFailure::pfFile, m_pdfFile, SaveReason(m_pdfFile, error)};
    return false;
}

// Works out why the printer would not start, go on or finish a document.
void TKivoPrinter::NoteFailure()
{
    // A printer that is not PDF gives pfPrinter with its name; PDF with no file gives pfNoPrinter;
    // otherwise pfFile, with the file's reason, which may be empty.
    m_failure = {};
    if (m_printer->outputFormat() != QPrinter::PdfFormat) {
        m_failure.Kind = TPrintFailure::pfPrinter;
        m_failure.Target = m_printer->printerName();
        return;
    }
    const QString file = m_printer->outputFileName();
    if (file.isEmpty()) {
        m_failure.Kind = TPrintFailure::pfNoPrinter;
        return;
    }
    m_failure.Kind = TPrintFailure::pfFile;
    m_failure.Target = file;
    m_failure.Reason = FileProblem(file);
}

bool TKivoPrinter::BeginDoc()
{
    m_failure = {};
    if (Printing()) {
        m_failure.Kind = TPrintFailure::pfBusy;
        return false;
    }
    // Picture output never touches the printer; a page is the printable part of its layout at the
    // picture dpi.
    if (m_pictureDpi > 0)
        return BeginPicturePage(m_printer->pageLayout().paintRectPixels(m_pictureDpi).size());
    m_printer->setDocName(m_title);
    if (m_printer->outputFormat() == QPrinter::PdfFormat) {
        // PDF output with no file name means no printer was found.
        if (m_printer->outputFileName().isEmpty()) {
            m_failure.Kind = TPrintFailure::pfNoPrinter;
            return false;
        }
        return BeginPdfFile();
    }
    if (m_painter.begin(m_printer.get()))
        return true;
    NoteFailure();
    return false;
}

bool TKivoPrinter::NewPage()
{
    m_failure = {};
    if (!Printing())
        return false;
    if (m_pictureDpi > 0) {
        // The size is read before the page is ended; the list keeps the finished picture while
        // m_page takes a fresh one of the same size.
        const QSize size = m_page.size();
        m_painter.end();
        m_pages.append({m_page, m_title});
        return BeginPicturePage(size);
    }
    // m_pdf exists only between BeginPdfFile and EndPdfFile or Abort, so it marks a PDF document.
    if (m_pdf) {
        if (m_pdf->newPage())
            return true;
        m_failure = {TPrintFailure::pfFile, m_pdfFile, {}};
        return false;
    }
    if (m_printer->newPage())
        return true;
    NoteFailure();
    return false;
}

bool TKivoPrinter::EndDoc()
{
    m_failure = {};
    if (!Printing())
        return false;
    if (m_pictureDpi > 0) {
        m_painter.end();
        m_pages.append({m_page, m_title});
        m_page = QImage();
        return true;
    }
    if (m_pdf)
        return EndPdfFile();
    const bool ok = m_painter.end();
    // The painter can end cleanly while the printer still reports an error.
    if (ok && m_printer->printerState() != QPrinter::Error)
        return true;
    NoteFailure();
    return false;
}

void TKivoPrinter::Abort()
{
    if (!Printing())
        return;
    // Counted for every target.
    ++m_aborted;
    if (m_pictureDpi > 0) {
        m_painter.end();
        m_page = QImage();
        return;
    }
    if (m_pdf) {
        // Nothing of it reaches the file.
        m_painter.end();
        // The writer and buffer are dropped unsaved, so the file on disk is untouched.
        m_pdf.reset();
        m_pdfBytes.reset();
        return;
    }
    // Asked before the painter ends; a false answer means the job went on.
    const bool aborted = m_printer->abort();
    m_painter.end();
    // A file the printer writes cannot be stopped half way: the unfinished
    // document is removed instead.
    if (!aborted && m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        QFile::remove(m_printer->outputFileName());
}

QPainter *TKivoPrinter::Canvas()
{
    return Printing() ? &m_painter : nullptr;
}

TPrnPageInfo TKivoPrinter::PageInfo() const
{
    TPrnPageInfo info;
    if (m_pictureDpi > 0) {
        // Before a page is started, this is the size BeginDoc would use.
        const QSize size = m_page.isNull() ? m_printer->pageLayout().paintRectPixels(m_pictureDpi).size()
                                           : m_page.size();
        info.Width = size.width();
        info.Height = size.height();
        info.PixelsPerInchY = m_pictureDpi;
        return info;
    }
    const int dpi = m_printer->resolution();
    const QRect paint = m_printer->pageLayout().paintRectPixels(dpi);
    info.Width = paint.width();
    info.Height = paint.height();
    // With the full page the painter starts at the paper's corner; the
    // printable part begins at the margins.
    if (m_printer->fullPage()) {
        info.OffsetX = paint.left();
        info.OffsetY = paint.top();
    }
    info.PixelsPerInchY = dpi;
    return info;
}

void TKivoPrinter::SetPictureOutput(int dpi)
{
    // Values below 1 become 1, since 0 means printer output.
    if (!Printing())
        m_pictureDpi = std::max(1, dpi);
}

void TKivoPrinter::SetPrinterOutput()
{
    if (!Printing())
        m_pictureDpi = 0;
}

void TKivoPrinter::ClearPrintedPages()
{
    m_pages.clear();
    // The aborted count starts again with the list.
    m_aborted = 0;
}

// ---------------------------------------------------------------- dialogs

int ShowPrintDialog(QPrinter &printer, QWidget *parent)
{
    // The dialog edits the given printer's settings directly.
    QPrintDialog dialog(&printer, parent);
    return ShowModal(&dialog);
}

int ShowPrinterSetupDialog(QPrinter &printer, QWidget *parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return ShowModal(&dialog);
}
