#pragma once
// The sums and texts of the simulator's prints: where a picture goes on the
// page, the abort dialog's progress text, the printing kit's result codes
// as texts and the page set-up of the command-list prints.

#include <QRect>
#include <QString>

struct TPrintProgressData;
struct THtmlPageSetup;

// The rectangle a w x h picture is printed into on a W x H page: as high as
// the page and centred across when the page is relatively wider than the
// picture, else as wide as the page and centred down. Empty for an empty
// picture or page.
QRect BitmapPrintRect(int pageWidth, int pageHeight, int width, int height);

// Sets the abort dialog's text to "Printing Page <column>:<row> - <n>%" for
// done of total, and gives False when the user has cancelled.
bool PrintProgressCallback(int done, int total, TPrintProgressData &data);

// "BAD_PARAMETER" and the other texts of the printing kit's negative result
// codes -1 to -5; "" for any other code.
QString PrintResultText(int code);

// The mat's command-list HTML as the page view can lay it out: the view
// floats a picture but knows no "clear", so the picture and the text that
// flows beside it go into one table row, and the block that clears the
// picture follows below it.
QString PrintableMatHtml(const QString &html);

// Portrait, the browser's margins, no header, "Page &p of &P" at the right
// of the footer.
THtmlPageSetup CommandListPageSetup();
