#include "platform/print/kivo_htmlprint.h"

#include "platform/html/kivo_htmlview.h"
#include "platform/print/kivo_printkit.h"
#include "platform/ui/kivo_ui.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The resolution of the page's own pixels (CSS pixels).
constexpr qreal PagePixelsPerInch = 96.0;

// A copy of the document laid out on sheets of one size; paints any sheet.
class THtmlSheets {
public:
    // device gives the resolution the copy is laid out for; paper is the
    // sheet and body the part inside the margins, in the painter's pixels.
    THtmlSheets(const QTextDocument &doc, const QRectF &paper, const QRectF &body, int dpi,
                const THtmlPageSetup &setup)
        : m_paper(paper), m_body(body), m_setup(setup), m_scale(dpi / PagePixelsPerInch)
    {
        // The copy's parent is the page itself, so its pictures and style
        // sheets load as the page's do.
        m_copy.reset(doc.clone(const_cast<QTextDocument *>(&doc)));
        m_copy->setBaseUrl(doc.baseUrl());
        // Paper stays white, as browsers print: the page's background colour
        // is for the screen.
        QTextFrameFormat root = m_copy->rootFrame()->frameFormat();
        root.clearBackground();
        m_copy->rootFrame()->setFrameFormat(root);
        // The page's pixels are those of the screen, a 96th of an inch, as a
        // browser prints them: the copy is laid out in them and drawn scaled
        // to the sheet, so its letters come out at the size the page shows
        // them and its pictures at the size they are given.
        const int dpm = int(std::lround(PagePixelsPerInch / 0.0254));
        m_layoutDevice.setDotsPerMeterX(dpm);
        m_layoutDevice.setDotsPerMeterY(dpm);
        m_copy->setUseDesignMetrics(true);
        m_copy->documentLayout()->setPaintDevice(&m_layoutDevice);
        m_copy->setPageSize(body.size() / m_scale);
        m_font = QFont(QStringLiteral("Arial"));
        m_font.setPixelSize(std::max(1, int(std::lround(9.0 * dpi / 72.0))));
    }
    int Count() const { return std::max(1, m_copy->pageCount()); }

    void Paint(QPainter &p, int sheet) const
    {
        const qreal w = m_body.width() / m_scale, h = m_body.height() / m_scale;
        p.save();
        p.translate(m_body.topLeft());
        p.scale(m_scale, m_scale);
        p.setClipRect(QRectF(0, 0, w, h));
        p.translate(0, -sheet * h);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, sheet * h, w, h);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        m_copy->documentLayout()->draw(&p, ctx);
        p.restore();

        p.save();
        p.setFont(m_font);
        p.setPen(Qt::black);
        const int pages = Count();
        if (!m_setup.Header.isEmpty()) {
            const QRectF top(m_body.left(), m_paper.top(), m_body.width(), m_body.top() - m_paper.top());
            p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, ExpandPageText(m_setup.Header, sheet + 1, pages));
        }
        const QRectF bottom(m_body.left(), m_body.bottom(), m_body.width(), m_paper.bottom() - m_body.bottom());
        if (!m_setup.FooterLeft.isEmpty())
            p.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, ExpandPageText(m_setup.FooterLeft, sheet + 1, pages));
        if (!m_setup.FooterRight.isEmpty())
            p.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter,
                       ExpandPageText(m_setup.FooterRight, sheet + 1, pages));
        p.restore();
    }

private:
    // Pictures at their own size while the copy lays out and paints: the
    // sheets have the printer's resolution, not the screen's.
    THtmlView::FullSizePictures m_fullSize;
    // Outlives the copy, which lays out on it.
    QImage m_layoutDevice{1, 1, QImage::Format_RGB32};
    std::unique_ptr<QTextDocument> m_copy;
    QRectF m_paper, m_body;
    THtmlPageSetup m_setup;
    qreal m_scale;
    QFont m_font;
};

// The sheet and the part inside the margins, in the pixels of a painter on
// a device of that layout (full page: the painter starts at the paper's
// corner; otherwise at the margins).
void SheetRects(const QPageLayout &layout, int dpi, bool fullPage, QRectF &paper, QRectF &body)
{
    const QRectF full(QPointF(0, 0), QSizeF(layout.fullRectPixels(dpi).size()));
    const QMarginsF m(layout.marginsPixels(dpi));
    paper = full;
    body = full.marginsRemoved(m);
    if (!fullPage) {
        paper.translate(-m.left(), -m.top());
        body.translate(-m.left(), -m.top());
    }
}

} // namespace

QString ExpandPageText(const QString &text, int page, int pages)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&') && i + 1 < text.size()) {
            const QChar n = text.at(i + 1);
            if (n == QLatin1Char('p')) {
                out += QString::number(page);
                ++i;
                continue;
            }
            if (n == QLatin1Char('P')) {
                out += QString::number(pages);
                ++i;
                continue;
            }
            if (n == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

TKivoPrinter &HtmlPrintKit()
{
    static TKivoPrinter kit;
    return kit;
}

QPrinter &HtmlPrinter()
{
    return HtmlPrintKit().Printer();
}

void ApplyHtmlPageSetup(QPrinter &printer, const THtmlPageSetup &setup)
{
    printer.setFullPage(true);
    printer.setPageOrientation(setup.Orientation);
    printer.setPageMargins(setup.Margins, QPageLayout::Millimeter);
}

namespace {
// Paints the document's sheets on the painter's pages (a painter on a device
// of that layout at dpi, starting at the paper's corner when fullPage),
// calling newPage between them. False when a new page could not be begun.
bool PaintSheets(const QTextDocument &doc, QPainter &painter, const QPageLayout &layout, int dpi, bool fullPage,
                 const THtmlPageSetup &setup, const std::function<bool()> &newPage)
{
    QRectF paper, body;
    SheetRects(layout, dpi, fullPage, paper, body);
    const THtmlSheets sheets(doc, paper, body, dpi, setup);
    for (int i = 0; i < sheets.Count(); ++i) {
        if (i > 0 && !newPage())
            return false;
        sheets.Paint(painter, i);
    }
    return true;
}
} // namespace

bool PrintHtmlDocument(const QTextDocument &doc, TKivoPrinter &printer, const THtmlPageSetup &setup)
{
    if (!printer.BeginDoc())
        return false;
    const QPrinter &settings = printer.Printer();
    if (!PaintSheets(doc, *printer.Canvas(), settings.pageLayout(), printer.PageInfo().PixelsPerInchY,
                     settings.fullPage(), setup, [&printer] { return printer.NewPage(); })) {
        // Nothing of it is printed; the reason the page could not be begun
        // stands.
        printer.Abort();
        return false;
    }
    return printer.EndDoc();
}

QList<QImage> RenderHtmlPages(const QTextDocument &doc, const QPageLayout &layout, int dpi,
                              const THtmlPageSetup &setup)
{
    QList<QImage> out;
    if (dpi < 1)
        return out;
    QRectF paper, body;
    SheetRects(layout, dpi, true, paper, body);
    const QSize size = paper.size().toSize();
    if (size.isEmpty())
        return out;
    const int dpm = int(std::lround(dpi / 0.0254));
    auto sheet = [&] {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    };
    const THtmlSheets sheets(doc, paper, body, dpi, setup);
    for (int i = 0; i < sheets.Count(); ++i) {
        QImage img = sheet();
        QPainter p(&img);
        sheets.Paint(p, i);
        p.end();
        out.append(img);
    }
    return out;
}

int PreviewHtmlDocument(const QTextDocument &doc, QPrinter &printer, const THtmlPageSetup &setup, QWidget *parent)
{
    ApplyHtmlPageSetup(printer, setup);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&doc, &setup](QPrinter *target) {
        QPainter painter;
        if (!painter.begin(target))
            return;
        PaintSheets(doc, painter, target->pageLayout(), target->resolution(), target->fullPage(), setup,
                    [target] { return target->newPage(); });
        painter.end();
    });
    // The preview's print button asks for the printer and closes the
    // preview; the caller prints. The preview's own printing would write
    // straight onto the printer, unchecked.
    QAction *print = nullptr;
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *a : dialog.findChildren<QAction *>())
        if (a->text() == printText)
            print = a;
    if (!print)
        return mrCancel;
    QObject::disconnect(print, nullptr, &dialog, nullptr);
    QObject::connect(print, &QAction::triggered, &dialog, [&dialog, &printer] {
        if (ShowPrintDialog(printer, &dialog) == mrOk)
            dialog.accept();
    });
    return ShowModal(&dialog);
}

bool SetBodyInnerHtml(QString &source, const QString &html)
{
    static const QRegularExpression open(QStringLiteral("<body(?=[\\s/>])[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression close(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression htmlEnd(QStringLiteral("</html\\s*>"), QRegularExpression::CaseInsensitiveOption);
    const auto m = open.match(source);
    if (!m.hasMatch())
        return false;
    const qsizetype start = m.capturedEnd(0);
    if (m.captured(0).endsWith(QStringLiteral("/>"))) {
        source.replace(start - 2, 2, QStringLiteral(">") + html + QStringLiteral("</body>"));
        return true;
    }
    // The last closing tag (a body holds no other body); an unclosed body
    // runs to the end of the page.
    qsizetype end = source.size();
    const qsizetype closing = source.lastIndexOf(close);
    if (closing >= start) {
        end = closing;
    } else {
        const qsizetype last = source.lastIndexOf(htmlEnd);
        if (last >= start)
            end = last;
    }
    source.replace(start, end - start, html);
    return true;
}
