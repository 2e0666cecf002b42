#pragma once
// The printing kit: the program's printer, device-independent bitmaps printed
// in bands with a progress callback, the abort dialog shown while a job
// runs, and the print and printer set-up dialogs.
//
// Everything is on QPrinter. A document goes to the printer, or (for checks
// and previews) to pictures of its pages. Dialogs run through platform/ui,
// so tests can script them; the abort dialog can be replaced by a factory.

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QBuffer;
class QPdfWriter;
class QPrinter;
class QWidget;

// ---- Device-independent bitmaps.

// A bitmap ready for printing: opaque 32-bit pixels (transparent parts are
// laid on white), with its size.
struct TDib {
    QImage Bits;
    int Width = 0;
    int Height = 0;

    // False when the bitmap holds no pixels or its copy cannot be made.
    bool LoadFromBitmap(const QImage &bitmap);
    void Free();
    bool Loaded() const { return !Bits.isNull(); }
};

// ---- The printer page.

// The printable part of the page in device pixels, where it starts in the
// painter's coordinates, and the vertical resolution.
struct TPrnPageInfo {
    int Width = 0;
    int Height = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int PixelsPerInchY = 0;
};

// ---- Banded printing.

// Results of PrintDib.
enum TPrintDibResult : int {
    pdOk = 0,
    pdBadParameter = -1,     // no pixels, or an empty destination
    pdMemoryAllocFailed = -2, // a band could not be made
    pdMemoryReadFailed = -3,  // the bitmap's pixels are not in the kit's form
    pdMemoryWriteFailed = -4, // the painter is not drawing on a page
    pdUserAbort = -5,        // the progress callback asked to stop
};

// done rows of total so far; returning false stops the print.
using TPrintProgressFunc = std::function<bool(int done, int total)>;

// Rows of the destination printed per band.
inline constexpr int PrintBandRows = 256;

// Prints the bitmap scaled into dest on the painter's page in bands of
// source rows, clipped to clip (the page), calling progress after every band.
// Returns pdOk or a negative TPrintDibResult.
int PrintDib(QPainter &painter, const TDib &dib, const QRect &dest, const QRect &clip,
             const TPrintProgressFunc &progress);

// ---- The abort dialog.

class TAbortDialog {
public:
    virtual ~TAbortDialog() = default;
    virtual void SetCaption(const QString &text) = 0;
    // The user has pressed Cancel. Lets the dialog see its clicks first.
    virtual bool Cancelled() = 0;
    virtual QString Caption() const = 0;
};

// The default abort dialog: a progress box over the owner with a Cancel
// button, modal for the whole program while it is shown.
// cancelText names its button ("" keeps Qt's own word).
std::unique_ptr<TAbortDialog> CreateAbortDialog(QWidget *owner, const QString &cancelText = QString());
// Replaces the dialog that CreateAbortDialog makes; nullptr gives the default
// one back. A factory may return nullptr (the dialog could not be made).
void SetAbortDialogFactory(std::function<std::unique_ptr<TAbortDialog>(QWidget *owner)> factory);

// What the progress callback of a tiled picture print carries.
struct TPrintProgressData {
    TAbortDialog *AbortDialog = nullptr;
    int Column = 1;
    int Row = 1;
};

// prefix + "<column>:<row> - <percent>%".
QString PrintingPageText(const QString &prefix, int column, int row, int percent);

// ---- The program's printer.

// Why a document could not be started, continued or finished.
struct TPrintFailure {
    enum TKind {
        pfNone,
        pfBusy,        // a document is already being printed
        pfNoPrinter,   // no printer, and no file to print to
        pfFile,        // the file printed to cannot be written
        pfPrinter,     // the printer reported a failure
        pfPicture,     // a page picture could not be made
    };
    TKind Kind = pfNone;
    // pfFile: the file; pfPrinter: the printer's name.
    QString Target;
    // pfFile: the system's reason, when it gave one.
    QString Reason;
};

class TKivoPrinter {
public:
    // The one printer of the program, made on first use (the system's
    // default printer, or a PDF file when there is none).
    static TKivoPrinter &Instance();

    TKivoPrinter();
    ~TKivoPrinter();
    TKivoPrinter(const TKivoPrinter &) = delete;
    TKivoPrinter &operator=(const TKivoPrinter &) = delete;

    // The printer's settings, which the dialogs edit.
    QPrinter &Printer() { return *m_printer; }

    // A document has been started and not yet ended or aborted.
    bool Printing() const;
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    void SetOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation Orientation() const;

    // Starts a document titled Title(); false when the printer cannot start
    // (none installed, a file that cannot be written, already printing).
    // A document for a PDF file is written when it ends, through the checked
    // save: EndDoc fails when the file cannot be written whole, and leaves
    // any file that was there as it was; Abort writes nothing.
    bool BeginDoc();
    // Ends the page and starts the next one of the document; false when the
    // printer reported a failure.
    bool NewPage();
    // Ends the document; false when the printer reported a failure.
    bool EndDoc();
    // Why the last BeginDoc, NewPage or EndDoc failed (pfNone after success).
    const TPrintFailure &LastFailure() const { return m_failure; }
    // Drops the document.
    void Abort();
    // The page's painter while printing, else nullptr.
    QPainter *Canvas();
    TPrnPageInfo PageInfo() const;

    // Where documents go: the printer, or pictures of the pages at dpi (the
    // page's printable part at the printer's paper and orientation).
    void SetPictureOutput(int dpi);
    void SetPrinterOutput();

    struct TPrintedPage {
        QImage Picture;
        QString Title;
    };
    // The pages of the documents that ended with picture output.
    const QList<TPrintedPage> &PrintedPages() const { return m_pages; }
    int AbortedDocuments() const { return m_aborted; }
    void ClearPrintedPages();

private:
    bool BeginPicturePage(const QSize &size);
    bool BeginPdfFile();
    bool EndPdfFile();
    void NoteFailure();

    std::unique_ptr<QPrinter> m_printer;
    // A document printed to a PDF file is made in memory and saved as a
    // whole when it ends, so a file is either complete or not written.
    std::unique_ptr<QBuffer> m_pdfBytes;
    std::unique_ptr<QPdfWriter> m_pdf;
    QString m_pdfFile;
    QPainter m_painter;
    QImage m_page;
    QString m_title;
    int m_pictureDpi = 0;
    QList<TPrintedPage> m_pages;
    int m_aborted = 0;
    TPrintFailure m_failure;
};

// ---- Dialogs (through platform/ui). Both return the modal result.
int ShowPrintDialog(QPrinter &printer, QWidget *parent);
int ShowPrinterSetupDialog(QPrinter &printer, QWidget *parent);
