/*
 * Works out where a picture lands on the printed page, turns print progress into the abort
 * dialog's caption and a go-on answer, maps the printing kit's error codes to texts, sets up the
 * command-list page, and rewrites a mat's HTML so a left-floated picture and the text beside it
 * share one table row. The functions keep no state between calls.
 */
#include "simulator/uKVPrint.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/print/kivo_htmlprint.h"
#include "platform/print/kivo_printkit.h"

#include <QRegularExpression>

#include <cstdint>

QRect BitmapPrintRect(int pageWidth, int pageHeight, int width, int height)
{
    if (pageWidth < 1 || pageHeight < 1 || width < 1 || height < 1)
        return QRect();
    // sy = H / h against sx = W / w, and the scaled sides truncated, in
    // whole numbers so no rounding of the quotients can lose a pixel.
    const int64_t W = pageWidth, H = pageHeight, w = width, h = height;
    // Example: page 800x600, picture 400x100 gives 240000 > 80000, so the page's width is used.
    // The height is 100*800/400 = 200 and the top is 300-100 = 200, giving (0,200,800,200).
    if (H * w <= W * h) {
        const int printedWidth = int(w * H / h);
        return QRect(pageWidth / 2 - printedWidth / 2, 0, printedWidth, pageHeight);
    }
    const int printedHeight = int(h * W / w);
    return QRect(0, pageHeight / 2 - printedHeight / 2, pageWidth, printedHeight);
}

bool PrintProgressCallback(int done, int total, TPrintProgressData &data)
{
    if (!data.AbortDialog)
        return true;
    // A total of zero shows 0% instead of dividing by zero; the 64-bit product keeps done*100 from
    // overflowing.
    const int percent = total > 0 ? int(int64_t(done) * 100 / total) : 0;
    data.AbortDialog->SetCaption(PrintingPageText(rsPrintingPage, data.Column, data.Row, percent));
    // False asks the printing kit to stop printing.
    return !data.AbortDialog->Cancelled();
}

QString PrintResultText(int code)
{
    switch (code) {
    case pdBadParameter: return rsBadParameter;
    case pdMemoryAllocFailed: return rsMemoryAllocFailed;
    case pdMemoryReadFailed: return rsMemoryReadFailed;
    case pdMemoryWriteFailed: return rsMemoryWriteFailed;
    case pdUserAbort: return rsUserAbortOrOtherError;
    default: return QString();
    }
}

THtmlPageSetup CommandListPageSetup()
{
    THtmlPageSetup setup;
    setup.Orientation = QPageLayout::Portrait;
    // left, top, right, bottom in millimetres
    setup.Margins = QMarginsF(24.99995, 19.99996, 21.999956, 18.999962);
    setup.FooterRight = rsPagePOfP;
    return setup;
}

QString PrintableMatHtml(const QString &html)
{
    static const QRegularExpression picture(QStringLiteral("<img\\s[^>]*\\bclass=\"picleft\"[^>]*>"));
    static const QRegularExpression cleared(QStringLiteral("<div\\s+style=\"clear:\\s*(left|both)\"\\s*>"));
    const auto p = picture.match(html);
    if (!p.hasMatch())
        return html;
    // The command table comes last, after any text of the activity.
    qsizetype besideEnd = -1;
    // Each match overwrites the last, so the text beside the picture runs up to the last clearing
    // block after the picture.
    for (auto it = cleared.globalMatch(html, p.capturedEnd(0)); it.hasNext();)
        besideEnd = it.next().capturedStart(0);
    // Without any clearing block after the picture, the HTML is returned unchanged.
    if (besideEnd < 0)
        return html;
    const qsizetype besideStart = p.capturedEnd(0);
    return html.left(p.capturedStart(0)) +
           QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\"><tr><td valign=\"top\">") + p.captured(0) +
           QStringLiteral("</td><td valign=\"top\" style=\"padding-left: 12px\">") + html.mid(besideStart, besideEnd - besideStart) +
           QStringLiteral("</td></tr></table>") + html.mid(besideEnd);
}
