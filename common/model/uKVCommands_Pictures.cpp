// Mat pictures, markers, thumbnails and the command-list HTML.

#include "common/model/uKVCommands_Pictures.h"

#include "common/model/GL_BezierUtils.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/base/kivo_resample.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

inline int RoundInt(double v)
{
    return int(std::nearbyint(v));
}

// The thumbnail size for a source picture: exactly height high, the width
// rounded to keep the aspect (at least one pixel).
QSize ThumbnailSize(QSize source, int height)
{
    // A null size tells the callers to skip the thumbnail. For example, a 400 x 300 picture at
    // height 60 gives 60 * 400 / 300 = 80, so 80 x 60. A 1 x 1000 picture at height 10 rounds to
    // width 0, which is raised to 1.
    if (height < 1 || source.width() < 1 || source.height() < 1)
        return QSize();
    const int w = std::max(1, RoundInt(double(height) * source.width() / source.height()));
    return QSize(w, height);
}

} // namespace

// The cross is inset 35% of the marker width, capped at 30 pixels: w 60 gives 21, and w 100 gives
// 35, which is cut to 30.
int CrossInset(int w)
{
    return std::clamp(RoundInt(w * 0.35), 0, 30);
}

// The tick is inset 24% of the marker width, capped at 20 pixels: w 50 gives 12, and w 100 gives
// 20.
int TickInset(int w)
{
    return std::clamp(RoundInt(w * 0.24), 0, 20);
}

void DrawSquareMarker(QImage &bitmap, const TSquareInfo &info)
{
    // Every marker is drawn 2 pixels inside the square on each side. lw is the stroke width, 5% of
    // the inner width: w 60 gives lw 3.
    int L = info.Rect.Left + 2, T = info.Rect.Top + 2, R = info.Rect.Right - 2, B = info.Rect.Bottom - 2;
    const int w = R - L;
    const int lw = RoundInt(w * 0.05);
    const QRgb colour = WinColorToArgb(info.Colour);
    switch (info.Marker) {
    case msSquare: {
        // The outer rectangle and a copy inset by lw on each side are passed as two contours of
        // one fill.
        PolyPolygonFill(bitmap,
                        {{QPointF(L, T), QPointF(L, B), QPointF(R, B), QPointF(R, T)},
                         {QPointF(L + lw, T + lw), QPointF(L + lw, B - lw), QPointF(R - lw, B - lw),
                          QPointF(R - lw, T + lw)}},
                        colour, false);
        break;
    }
    case msRing: {
        // Each circle is approximated by 30 points around the box centre.
        const double cx = (L + R) / 2.0, cy = (T + B) / 2.0;
        auto circle = [&](double radius) {
            std::vector<QPointF> pts;
            pts.reserve(30);
            for (int k = 0; k < 30; ++k) {
                const double a = k * 2 * M_PI / 30;
                pts.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
            }
            return pts;
        };
        std::vector<std::vector<QPointF>> contours;
        contours.push_back(circle((R - L) / 2.0));
        // Shrinking the box by lw on each side makes the inner radius lw smaller: a 60-pixel box
        // with lw 3 gives radii 30 and 27.
        L += lw;
        T += lw;
        R -= lw;
        B -= lw;
        contours.push_back(circle((R - L) / 2.0));
        PolyPolygonFill(bitmap, contours, colour, true);
        break;
    }
    case msCross: {
        // The twelve points trace an X whose arms are about 2 * l wide, with notches at the centre
        // and corners.
        const int inset = CrossInset(w);
        L += inset;
        T += inset;
        R -= inset;
        B -= inset;
        // At least one pixel, so a small cross is never an empty outline.
        const double l = std::max(1, RoundInt((R - L) * 0.05));
        const double cx = (L + R) / 2.0, cy = (T + B) / 2.0;
        PolyPolygonFill(bitmap,
                        {{QPointF(L + l, T), QPointF(L, T + l), QPointF(cx - l, cy), QPointF(L, B - l),
                          QPointF(L + l, B), QPointF(cx, cy + l), QPointF(R - l, B), QPointF(R, B - l),
                          QPointF(cx + l, cy), QPointF(R, T + l), QPointF(R - l, T), QPointF(cx, cy - l)}},
                        colour, true);
        break;
    }
    case msTick: {
        const int inset = TickInset(w);
        const TRectI r{L + inset, T + inset, R - inset, B - inset};
        TArrayOfFixedPoint outline, segment;
        // Each tick segment is flattened as a Bezier curve fitted into the inset rectangle r. The
        // pieces are joined into one outline, which is filled as a single contour.
        for (const TTickSegment &s : TickOutline) {
            BezierCurveFixed(s.Points, r, s.Steps, segment);
            // The last point starts the next segment.
            outline.insert(outline.end(), segment.begin(), segment.begin() + s.Steps);
        }
        PolyPolygonFillFixed(bitmap, {outline}, colour, true);
        break;
    }
    default:
        break;
    }
}

// Codes 0 to 3 match ccMoveForward through ccTurnLeft. Any other byte, including ccPause, gets the
// pause picture.
QString CommandPictureHtml(int code)
{
    switch (code) {
    case 0: return QStringLiteral("<img class=\"cmdpic\" src=\"images/forward.png\">");
    case 1: return QStringLiteral("<img class=\"cmdpic\" src=\"images/back.png\">");
    case 2: return QStringLiteral("<img class=\"cmdpic\" src=\"images/right.png\">");
    case 3: return QStringLiteral("<img class=\"cmdpic\" src=\"images/left.png\">");
    default: return QStringLiteral("<img class=\"cmdpic\" src=\"images/pause.png\">");
    }
}

// ---- Thumbnails

QImage ThumbnailFromFile(const QString &path, int height)
{
    // An empty path, or one that is not a regular file, gives a null image. Otherwise the picture
    // is loaded at the size computed from the file's picture size.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    const QSize size = ThumbnailSize(PictureFileSize(path), height);
    if (!size.isValid())
        return QImage();
    return LoadPictureScaled(path, size);
}

void TKVMat::MakeThumbnail(int height)
{
    // A file that cannot be read leaves the thumbnail as it was.
    const QImage thumb = ThumbnailFromFile(PicturePath(), height);
    // A null result keeps the previous thumbnail.
    if (!thumb.isNull())
        Thumbnail = thumb;
}

void TKVMat::MakeThumbnailFromGraphic(const QImage &picture, int height)
{
    // A graphic is handled exactly like a bitmap.
    MakeThumbnailFromBitmap(picture, height);
}

void TKVMat::MakeThumbnailFromBitmap(const QImage &bitmap, int height)
{
    // An empty bitmap or a height below 1 leaves the thumbnail unchanged. Otherwise the bitmap is
    // Lanczos-resampled to the exact size.
    const QSize size = ThumbnailSize(bitmap.size(), height);
    if (!size.isValid())
        return;
    const QImage thumb = LanczosResample(bitmap, size);
    if (!thumb.isNull())
        Thumbnail = thumb;
}

// ---- HTML

QString TActivity::GetHtmlText() const
{
    // Text marked as HTML passes through untouched. Plain text has only its line breaks converted,
    // CR LF first, so that a pair becomes one break rather than a stray CR plus a break.
    if (IsHtml)
        return Text;
    // Files hold CR LF; a lone LF breaks the line as well.
    QString s = Text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("<br />"));
    s.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    return s;
}

QString TKVMat::BuildHtml(const QString &picturePath, bool noPicture) const
{
    QString html;
    // The name is escaped, but the activity text below is inserted as HTML.
    html += QStringLiteral("<h1>") + Name.toHtmlEscaped() + QStringLiteral("</h1>");
    if (!noPicture) {
        // Fitted into a 300-pixel box; a mat without a grid shows square.
        int width = 300, height = 300;
        // The longer side gets 300 pixels: 8 columns by 6 rows gives 300 x 225, and 4 columns by
        // 10 rows gives 120 x 300.
        if (Cols > 0 && Rows > 0) {
            if (Rows > Cols)
                width = RoundInt(double(Cols) * 300 / Rows);
            else
                height = RoundInt(double(Rows) * 300 / Cols);
        }
        QString src = picturePath;
        // Backslashes become forward slashes so that a Windows path works as an image src.
        src.replace(QLatin1Char('\\'), QLatin1Char('/'));
        html += QStringLiteral("<img class=\"picleft\" src=\"") + src.toHtmlEscaped() + QStringLiteral("\" width=\"") +
                QString::number(width) + QStringLiteral("\" height=\"") + QString::number(height) +
                QStringLiteral("\">");
    }
    if (const TActivity *a = CurrentActivity())
        html += QStringLiteral("<p>") + a->GetHtmlText() + QStringLiteral("</p>");
    // Commands fill rows of three cells and are numbered from 1. A count of 7 gives three rows,
    // and the last row is padded with two empty cells.
    const int count = CommandCount();
    if (count > 0) {
        html += QStringLiteral("<div style=\"clear:left\"><table width=\"90%\">");
        for (int row = 0; row * 3 < count; ++row) {
            html += QStringLiteral("<tr>");
            for (int k = row * 3; k < row * 3 + 3; ++k) {
                if (k < count) {
                    const TKVCommand *c = GetCommand(k);
                    html += QStringLiteral("<td>") + QString::number(k + 1) + QStringLiteral(". ") +
                            CommandPictureHtml(c->Code) + CommandCaption(k) + QStringLiteral("</td>");
                } else {
                    html += QStringLiteral("<td>&nbsp;</td>");
                }
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table></div>");
    }
    return html;
}
