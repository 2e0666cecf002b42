/*
 * Lazily decodes a catalogue entry's thumbnail, draws an entry as a list item in one of two
 * layouts, and builds the scene proxy of a placed entry. ThumbnailImage keeps the decoded picture
 * in the mutable Thumbnail along with the size it was decoded for. SetThumbnailFile clears that
 * record, so the next request reads the file again. The stretched layout asks for the picture at
 * its drawn size in device pixels. The natural layout passes no size, so it takes whatever was
 * decoded last, or the file at its own size.
 */
#include "common/library/KV_Library.h"

#include "platform/files/kivo_files.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>
#include <QtMath>

#include <algorithm>

void TKVLibObject::SetThumbnailFile(const QString &fileName)
{
    m_thumbnailFile = fileName;
    m_decoded = false;
    m_decodedFor = QSize();
}

const QImage &TKVLibObject::ThumbnailImage(QSize shownSize) const
{
    if (m_thumbnailFile.isEmpty())
        return Thumbnail;
    // A default (invalid) size reuses any earlier decode. A valid size that differs from the last
    // one decodes again, so asking for 160x80 after 120x60 re-reads the file.
    if (m_decoded && (!shownSize.isValid() || shownSize == m_decodedFor))
        return Thumbnail;
    // These are recorded before the file is opened, so a file that fails to open or decode is not
    // retried for the same size; the earlier Thumbnail is then returned as it was.
    m_decoded = true;
    m_decodedFor = shownSize;
    QFile file;
    if (!OpenRegularFile(m_thumbnailFile, file).isEmpty())
        return Thumbnail;
    QImageReader reader(&file);
    const QSize full = reader.size();
    // The reader only shrinks, and to exactly the size asked for: a 400x200 picture asked at
    // 120x60 decodes at 120x60, while a 100x50 one stays 100x50.
    if (shownSize.isValid() && !shownSize.isEmpty() && full.isValid() &&
        (full.width() > shownSize.width() || full.height() > shownSize.height()))
        reader.setScaledSize(shownSize);
    QImage img = reader.read();
    if (!img.isNull())
        Thumbnail = img.convertToFormat(QImage::Format_ARGB32);
    return Thumbnail;
}

static QRect ToQRect(const TRectI &r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The caption, word-wrapped, from x to the right edge, centred vertically.
static void DrawCaptionFrom(QPainter &canvas, const QString &caption, const TRectI &r, int x, const QColor &ink)
{
    const int width = std::max(r.Right - x, 1);
    // Measures the wrapped caption in a box of practically unbounded height, then centres that
    // height, clipped to r, within r; for example r.Top 10, height 40 and text 20 give top 20.
    const QRect measured = canvas.boundingRect(QRect(x, 0, width, 100000), Qt::TextWordWrap, caption);
    const int h = std::min(measured.height(), r.Height());
    const int top = r.Top + (r.Height() - h) / 2;
    canvas.setPen(ink);
    canvas.drawText(QRect(x, top, width, h), Qt::TextWordWrap, caption);
}

static void DrawCaptionCentred(QPainter &canvas, const QString &caption, const TRectI &r, const QColor &ink)
{
    canvas.setPen(ink);
    canvas.drawText(ToQRect(r), Qt::AlignCenter | Qt::TextWordWrap, caption);
}

void DrawLibItemStretched(const TKVLibObject &item, QPainter &canvas, const TRectI &r, const TLibItemLook &look)
{
    // This is the picture height inside a 2-pixel margin: a Bottom - Top of 44 gives h 40, and the
    // picture is drawn 80 by 40 at r.Left + 2.
    const int h = r.Bottom - r.Top - 4;
    // Decoded at the size it is shown at, in the device's pixels.
    const qreal ratio = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    static const QImage none;
    const QImage &pic =
        h > 0 ? item.ThumbnailImage(QSize(qCeil(2 * h * ratio), qCeil(h * ratio))) : none;
    if (!pic.isNull() && h > 0) {
        canvas.save();
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(QRect(r.Left + 2, r.Top + 2, 2 * h, h), pic);
        canvas.restore();
        // Paints over the right half of the 2h-wide picture, leaving only its left h-by-h square;
        // the caption starts 8 pixels past that square.
        canvas.fillRect(QRect(r.Left + 2 + h, r.Top + 2, h, h), look.Face);
        DrawCaptionFrom(canvas, item.Caption, r, r.Left + 10 + h, look.Text);
    } else {
        DrawCaptionCentred(canvas, item.Caption, r, look.Text);
    }
}

void DrawLibItemNatural(const TKVLibObject &item, QPainter &canvas, const TRectI &r, const TLibItemLook &look)
{
    const QImage &pic = item.ThumbnailImage();
    if (!pic.isNull() && !item.Caption.isEmpty()) {
        canvas.drawImage(QPoint(r.Left + 5, r.Top + (r.Height() - pic.height()) / 2), pic);
        DrawCaptionFrom(canvas, item.Caption, r, r.Left + 10 + pic.width(), look.Text);
    } else if (!pic.isNull()) {
        canvas.drawImage(QPoint(r.Left + (r.Width() - pic.width()) / 2, r.Top + (r.Height() - pic.height()) / 2),
                         pic);
    } else {
        DrawCaptionCentred(canvas, item.Caption, r, look.Text);
    }
}

std::unique_ptr<kscene::Proxy> MakeLibraryProxy(const TKVLibObject &entry, const TVector &position)
{
    return MakeLibraryProxy(entry.Template.get(), entry.Id, entry.Flat, position);
}

std::unique_ptr<kscene::Proxy> MakeLibraryProxy(kscene::Node *templ, int32_t id, int32_t flat,
                                                const TVector &position)
{
    auto proxy = std::make_unique<kscene::Proxy>(templ);
    proxy->SetPosition(ToScene(position));
    proxy->Tag = id;
    proxy->TagFloat = float(flat);
    if (templ)
        proxy->SetScale(templ->Scale());
    return proxy;
}
