#include "platform/print/kivo_htmlprint.h"

#include "platform/html/kivo_htmlview.h"
#include "platform/ui/kivo_ui.h"

#include <QAbstractTextDocumentLayout>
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

// A copy of the document laid out on sheets of one size; paints any sheet.
class THtmlSheets {
public:
    // device gives the resolution the copy is laid out for; paper is the
    // sheet and body the part inside the margins, in the painter's pixels.
    THtmlSheets(const QTextDocument &doc, QPaintDevice *device, const QRectF &paper, const QRectF &body, int dpi,
                const THtmlPageSetup &setup)
        : m_paper(paper), m_body(body), m_setup(setup)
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
        m_copy->documentLayout()->setPaintDevice(device);
        m_copy->setPageSize(body.size());
        m_font = QFont(QStringLiteral("Arial"));
        m_font.setPixelSize(std::max(1, int(std::lround(9.0 * dpi / 72.0))));
    }
    int Count() const { return std::max(1, m_copy->pageCount()); }

    void Paint(QPainter &p, int sheet) const
    {
        const qreal h = m_body.height();
        p.save();
        p.translate(m_body.topLeft());
        p.setClipRect(QRectF(0, 0, m_body.width(), h));
        p.translate(0, -sheet * h);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, sheet * h, m_body.width(), h);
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
    std::unique_ptr<QTextDocument> m_copy;
    QRectF m_paper, m_body;
    THtmlPageSetup m_setup;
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

QPrinter &HtmlPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void ApplyHtmlPageSetup(QPrinter &printer, const THtmlPageSetup &setup)
{
    printer.setFullPage(true);
    printer.setPageOrientation(setup.Orientation);
    printer.setPageMargins(setup.Margins, QPageLayout::Millimeter);
}

int PrintHtmlDocument(const QTextDocument &doc, QPrinter &printer, const THtmlPageSetup &setup)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return -1;
    const int dpi = printer.resolution();
    QRectF paper, body;
    SheetRects(printer.pageLayout(), dpi, printer.fullPage(), paper, body);
    const THtmlSheets sheets(doc, &printer, paper, body, dpi, setup);
    const int count = sheets.Count();
    int printed = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !printer.newPage())
            break;
        sheets.Paint(painter, i);
        ++printed;
    }
    painter.end();
    return printed;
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
    QImage metrics = sheet();
    const THtmlSheets sheets(doc, &metrics, paper, body, dpi, setup);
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
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc, &setup](QPrinter *target) { PrintHtmlDocument(doc, *target, setup); });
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
