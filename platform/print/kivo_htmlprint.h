#pragma once
// Printing of an HTML page (a QTextDocument, as the page view holds it) the
// way a browser prints: the page broken into sheets inside margins given in
// millimetres, with an optional header line and a footer whose left and
// right parts may carry the page number ("&p") and the page count ("&P").

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

class QPrinter;
class QTextDocument;
class TKivoPrinter;
class QWidget;

struct THtmlPageSetup {
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins; // millimetres: left, top, right, bottom
    QString Header;    // "" for no header
    QString FooterLeft;
    QString FooterRight;
};

// The text with "&p" replaced by the page number, "&P" by the page count and
// "&&" by "&"; any other "&" is kept.
QString ExpandPageText(const QString &text, int page, int pages);

// The browser's own printer (the system's default printer, or a PDF file
// when there is none), made on first use, with the printing kit's checked
// documents: a PDF file is made in memory and saved whole.
TKivoPrinter &HtmlPrintKit();
// Its settings, which the preview and the print dialog edit.
QPrinter &HtmlPrinter();

// Puts the setup's orientation and margins on the printer (full-page mode,
// so the margins are exactly those given).
void ApplyHtmlPageSetup(QPrinter &printer, const THtmlPageSetup &setup);

// Prints the document as one document of the printing kit, on the pages of
// its printer inside the printer's margins with the setup's header and
// footer. The page's pixels are a 96th of an inch, as the page view shows
// them. False when the document could not be started, continued or ended
// whole (the printer's LastFailure says why); nothing is written then.
bool PrintHtmlDocument(const QTextDocument &doc, TKivoPrinter &printer, const THtmlPageSetup &setup);

// The sheets as they would print on paper of that layout at dpi.
QList<QImage> RenderHtmlPages(const QTextDocument &doc, const QPageLayout &layout, int dpi,
                              const THtmlPageSetup &setup);

// The modal print preview of the document on the printer, laid out by the
// setup first. Its print button shows the print dialog; OK there closes the
// preview with the modal result 1 (mrOk), and the caller prints the document
// (PrintHtmlDocument). The preview itself prints nothing.
int PreviewHtmlDocument(const QTextDocument &doc, QPrinter &printer, const THtmlPageSetup &setup,
                        QWidget *parent);

// Replaces what the page source's body element holds with html. False when
// the source has no body element.
bool SetBodyInnerHtml(QString &source, const QString &html);
