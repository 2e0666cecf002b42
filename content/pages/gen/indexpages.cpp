/*
 * Turns mat-list files into HTML index pages. readMatLists collects the id, name and picture of
 * each mat, and onPhotoTab and onMapTab sort the mats by id range. buildIndexPage writes one tab,
 * either as a two-column picture table or as a list of names, and writeText stores the result.
 * Each mat links to "!" followed by its id, and each picture is looked up in the "../mats/" folder
 * relative to the page.
 */
#include "content/pages/gen/indexpages.h"

#include "common/model/uFileUtils.h"
#include "common/model/uMatListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <stdexcept>

namespace gen {

std::vector<MatEntry> readMatLists(const QStringList &files)
{
    std::vector<MatEntry> mats;
    for (const QString &file : files) {
        // A missing file is passed over without error, so optional files can be listed. Files that
        // exist are read in the order given, and their mats are appended in that order.
        if (!QFileInfo::exists(file))
            continue;
        const TMatList list = ReadMatListFile(file, QStringLiteral("Not a valid file"));
        for (const auto &m : list)
            mats.push_back({m->Id, m->Name, BareFileName(m->Picture)});
    }
    return mats;
}

// Ids below 1000 or from 3000 to 3999 go on the photo tab, and 4000 and up go on the map tab. So
// 3500 is a photo mat, 4200 is a map, and an id from 1000 to 2999 appears on neither page.
bool onPhotoTab(int id) { return id < 1000 || (id >= 3000 && id < 4000); }
bool onMapTab(int id) { return id >= 4000; }

// Every name and file name put into the page passes through here, so characters such as < and &
// cannot break the markup.
static QString escaped(const QString &s) { return s.toHtmlEscaped(); }

static QString pageHead(const QString &title)
{
    return QStringLiteral(
               "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
               "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
               "<title>%1</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"kivo.css\">\n"
               "</head>\n")
        .arg(escaped(title));
}

QString buildIndexPage(const std::vector<MatEntry> &mats, bool maps, bool pictures)
{
    const QString title = maps ? QStringLiteral("Maps") : QStringLiteral("Photo mats");
    QString html = pageHead(title);
    html += QStringLiteral("<body class=\"index\">\n");
    html += QStringLiteral("<h2 class=\"indextitle\"><img src=\"images/%1\" width=\"32\" height=\"32\"> %2</h2>\n")
                .arg(maps ? QStringLiteral("maps.png") : QStringLiteral("photomats.png"), escaped(title));
    html += QStringLiteral("<p class=\"hint\">Click on a mat to put Kivo on it.</p>\n");

    // Only the mats of the requested tab are kept, in their original order.
    std::vector<MatEntry> shown;
    for (const MatEntry &m : mats)
        if (maps ? onMapTab(m.id) : onPhotoTab(m.id))
            shown.push_back(m);

    // With nothing to show, the page still closes its body and html tags and gets a short message
    // instead of an empty table.
    if (shown.empty()) {
        html += QStringLiteral("<p>There are no mats here yet.</p>\n</body>\n</html>\n");
        return html;
    }
    if (pictures) {
        html += QStringLiteral("<table class=\"mats\" width=\"100%\" cellspacing=\"4\" cellpadding=\"4\">\n");
        // Two mats go in each row. With three mats the rows are (0, 1) and (2, blank), and the
        // blank cell keeps the last picture at half width.
        for (size_t i = 0; i < shown.size(); i += 2) {
            html += QStringLiteral("<tr>\n");
            for (size_t k = i; k < i + 2; ++k) {
                if (k >= shown.size()) {
                    html += QStringLiteral("<td width=\"50%\">&nbsp;</td>\n");
                    continue;
                }
                const MatEntry &m = shown[k];
                html += QStringLiteral("<td class=\"mat\" width=\"50%\" align=\"center\" valign=\"top\">"
                                       "<a href=\"!%1\"><img src=\"../mats/%2\" width=\"80\" alt=\"%3\"></a><br>"
                                       "<a href=\"!%1\">%3</a></td>\n")
                            .arg(m.id)
                            .arg(escaped(m.picture), escaped(m.name));
            }
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
    } else {
        html += QStringLiteral("<table class=\"matnames\" width=\"100%\" cellspacing=\"2\" cellpadding=\"5\">\n");
        int row = 0;
        // Rows alternate between the classes row0 and row1 so the style sheet can stripe the list.
        for (const MatEntry &m : shown)
            html += QStringLiteral("<tr><td class=\"row%1\"><a href=\"!%2\">%3</a></td></tr>\n")
                        .arg(row++ % 2)
                        .arg(m.id)
                        .arg(escaped(m.name));
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

void writeText(const QString &path, const QString &text)
{
    // Parent folders are created first. QSaveFile writes to a temporary file and replaces the
    // target only on commit, so a failed write leaves any earlier file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + path).toStdString());
    f.write(text.toUtf8());
    if (!f.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

} // namespace gen
