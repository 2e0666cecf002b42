/*
 * A widget that shows a picture placed by a scale mode, with overlay layers painted above it;
 * mouse presses go to those layers before the view's own callbacks. Drawing is cached in three
 * images: m_scaled (the picture resampled to its on-screen size), m_base (background, stage and
 * picture) and m_buffer (m_base with the visible layers on top). Changed forces a new resample,
 * Invalidate recomposes the base, and InvalidateLayers redoes only the layer pass. Changed(area)
 * patches rows in place when the picture is shown one-to-one. BeginUpdate and EndUpdate hold back
 * repaint requests while they are nested.
 */
#include "platform/bitmap/kivo_imageview.h"

#include "platform/base/kivo_resample.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- TImageLayer

void TImageLayer::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    // Only the owning view's layer pass is redone; its base image is kept.
    Update();
}

void TImageLayer::Update()
{
    if (m_view)
        m_view->InvalidateLayers();
}

// ---- TBandLayer

void TBandLayer::SetLocation(const QRectF &location)
{
    m_location = location;
    Update();
}

void TBandLayer::ProposeLocation(const QRectF &location, TDragState state)
{
    QRectF r = location;
    if (OnResizing)
        OnResizing(r, state);
    SetLocation(r);
}

void TBandLayer::Paint(QImage &buffer)
{
    QPainter p(&buffer);
    const QRectF r = m_location.normalized();
    // The half-pixel offset puts the 1-pixel pen on pixel centres, and subtracting 1 keeps the
    // outline inside r: for r = (10,10,20,20) the line runs from 10.5 to 29.5.
    const QRectF line(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(line);
    // The dashed black line is drawn over a solid white one, so the gaps between dashes show
    // white.
    QPen dash(Qt::black, 1, Qt::DashLine);
    p.setPen(dash);
    p.drawRect(line);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const double hs = HandleSize;
    for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        p.drawRect(QRectF(c.x() - hs, c.y() - hs, 2 * hs, 2 * hs));
}

TBandLayer::TDragState TBandLayer::HitTest(const QPointF &pos) const
{
    const QRectF r = m_location.normalized();
    auto near = [&](const QPointF &c) {
        // The hit area reaches one pixel beyond the drawn handle. Corners are tested before the
        // interior, so a press on a handle resizes rather than moves. On a tiny rectangle whose
        // handles overlap, the TL, TR, BL, BR order decides which one wins.
        return std::fabs(pos.x() - c.x()) <= HandleSize + 1 && std::fabs(pos.y() - c.y()) <= HandleSize + 1;
    };
    if (near(r.topLeft()))
        return dsSizeTL;
    if (near(r.topRight()))
        return dsSizeTR;
    if (near(r.bottomLeft()))
        return dsSizeBL;
    if (near(r.bottomRight()))
        return dsSizeBR;
    if (r.contains(pos))
        return dsMove;
    return dsNone;
}

bool TBandLayer::MousePress(const QPointF &pos, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    if (!Visible() || button != Qt::LeftButton)
        return false;
    m_drag = HitTest(pos);
    if (m_drag == dsNone)
        return false;
    m_dragStart = pos;
    m_startLocation = m_location.normalized();
    return true;
}

void TBandLayer::MouseMove(const QPointF &pos)
{
    if (m_drag == dsNone)
        return;
    // The offset is measured from the press point and applied to the saved start rectangle, so
    // each move replaces the last one rather than adding to it.
    const QPointF d = pos - m_dragStart;
    QRectF r = m_startLocation;
    switch (m_drag) {
    case dsMove: r.translate(d); break;
    case dsSizeTL: r.setTopLeft(r.topLeft() + d); break;
    case dsSizeTR: r.setTopRight(r.topRight() + d); break;
    case dsSizeBL: r.setBottomLeft(r.bottomLeft() + d); break;
    case dsSizeBR: r.setBottomRight(r.bottomRight() + d); break;
    case dsNone: break;
    }
    // Normalizing keeps the rectangle valid when a corner is dragged past the opposite one.
    // Because every move starts again from m_startLocation, the same handle keeps following the
    // pointer.
    ProposeLocation(r.normalized(), m_drag);
}

void TBandLayer::MouseRelease(const QPointF &pos)
{
    // The release position is applied as a final move before the drag ends.
    MouseMove(pos);
    m_drag = dsNone;
}

// ---- TImageView

TImageView::TImageView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImageView::~TImageView() = default;

void TImageView::SetBitmap(const QImage &bitmap)
{
    // The view holds only a null or an ARGB32 picture; the raw 4-byte row copies in Changed(area)
    // and ComposeBase depend on this.
    m_bitmap = bitmap.isNull() || bitmap.format() == QImage::Format_ARGB32
        ? bitmap
        : bitmap.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

void TImageView::Changed()
{
    m_scaledDirty = true;
    Invalidate();
}

void TImageView::Changed(const QRect &area)
{
    const QRect a = area & m_bitmap.rect();
    if (a.isEmpty())
        return;
    // Shown at its own size, the scaled picture is a copy: the changed rows
    // are copied over and only their part of the view is composed again.
    if (m_scaledDirty || m_baseDirty || m_scaled.size() != m_bitmap.size() || m_scaledFor != m_bitmap.size() ||
        m_scaled.format() != m_bitmap.format() || OnPaintStage) {
        // Any of these conditions means m_scaled is not a current one-to-one copy of the bitmap,
        // or a stage painter is set. In those cases the full rescale path is taken.
        Changed();
        return;
    }
    const QRectF br = BitmapRect();
    const QPoint at(int(std::nearbyint(br.left())), int(std::nearbyint(br.top())));
    // Rows can be copied only when the picture lands one pixel per pixel. For example, a 100×80
    // picture in Scale mode with scale 2 is shown at 200×160, so it takes the full path.
    if (QSize(int(std::nearbyint(br.width())), int(std::nearbyint(br.height()))) != m_bitmap.size()) {
        Changed();
        return;
    }
    // Four bytes per ARGB32 pixel; offsets are byte offsets from the start of each row.
    const size_t bytes = size_t(a.width()) * 4;
    for (int y = a.top(); y <= a.bottom(); ++y)
        std::memcpy(m_scaled.scanLine(y) + size_t(a.left()) * 4, m_bitmap.constScanLine(y) + size_t(a.left()) * 4,
                    bytes);
    // The changed area, moved into view coordinates, is queued so that Compose recomposes only
    // that part of m_base; the base is not marked dirty.
    m_baseArea |= a.translated(at);
    InvalidateLayers();
}

void TImageView::SetScaleMode(TScaleMode mode)
{
    if (m_scaleMode == mode)
        return;
    m_scaleMode = mode;
    Changed();
}

void TImageView::SetBackground(const QColor &colour)
{
    m_background = colour;
    Invalidate();
}

void TImageView::SetScale(double scale)
{
    // A scale of zero or below falls back to 1.
    const double s = scale > 0 ? scale : 1.0;
    if (s == m_scale)
        return;
    m_scale = s;
    Changed();
}

QRectF TImageView::BitmapRect() const
{
    const double vw = width(), vh = height();
    const double bw = m_bitmap.width(), bh = m_bitmap.height();
    if (bw <= 0 || bh <= 0)
        return QRectF(0, 0, 0, 0);
    switch (m_scaleMode) {
    case TScaleMode::Stretch:
        return QRectF(0, 0, vw, vh);
    case TScaleMode::Resize: {
        // Resize fits the whole picture by the smaller ratio and centres it. A 400×300 view with a
        // 200×200 picture gives s = 1.5 and the rect (50, 0, 300, 300).
        const double s = std::min(vw / bw, vh / bh);
        return QRectF((vw - bw * s) / 2, (vh - bh * s) / 2, bw * s, bh * s);
    }
    case TScaleMode::Normal:
        // Natural size, centred and floored to whole pixels; the offsets go negative when the
        // picture is larger than the view.
        return QRectF(std::floor((vw - bw) / 2), std::floor((vh - bh) / 2), bw, bh);
    case TScaleMode::TopLeft:
        return QRectF(0, 0, bw, bh);
    case TScaleMode::Scale:
        return QRectF((vw - bw * m_scale) / 2, (vh - bh * m_scale) / 2, bw * m_scale, bh * m_scale);
    }
    return QRectF();
}

QPointF TImageView::BitmapToControl(const QPointF &p) const
{
    const QRectF r = BitmapRect();
    if (m_bitmap.isNull())
        return p;
    return QPointF(r.left() + p.x() * r.width() / m_bitmap.width(), r.top() + p.y() * r.height() / m_bitmap.height());
}

QPointF TImageView::ControlToBitmap(const QPointF &p) const
{
    const QRectF r = BitmapRect();
    // With no visible area, the point is returned unchanged instead of dividing by a zero width or
    // height.
    if (m_bitmap.isNull() || r.width() <= 0 || r.height() <= 0)
        return p;
    return QPointF((p.x() - r.left()) * m_bitmap.width() / r.width(), (p.y() - r.top()) * m_bitmap.height() / r.height());
}

QPoint TImageView::ControlToBitmapRounded(const QPointF &p) const
{
    // The control point is rounded to a whole view pixel before mapping, and the bitmap point is
    // rounded again afterwards.
    const QPointF b = ControlToBitmap(QPointF(std::nearbyint(p.x()), std::nearbyint(p.y())));
    return QPoint(int(std::nearbyint(b.x())), int(std::nearbyint(b.y())));
}

TPaintLayer *TImageView::AddPaintLayer(std::function<void(QImage &buffer)> paint)
{
    // The view keeps ownership in m_layers and hands back a raw pointer. Later layers paint above
    // earlier ones and receive mouse presses first.
    auto layer = std::make_unique<TPaintLayer>(this);
    layer->OnPaint = std::move(paint);
    TPaintLayer *raw = layer.get();
    m_layers.push_back(std::move(layer));
    Invalidate();
    return raw;
}

TBandLayer *TImageView::AddBandLayer()
{
    auto layer = std::make_unique<TBandLayer>(this);
    TBandLayer *raw = layer.get();
    m_layers.push_back(std::move(layer));
    Invalidate();
    return raw;
}

void TImageView::BeginUpdate()
{
    ++m_updateCount;
}

void TImageView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored. Only the outermost call invalidates,
    // and it always invalidates the base.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Invalidate();
}

void TImageView::Invalidate()
{
    m_baseDirty = true;
    InvalidateLayers();
}

void TImageView::InvalidateLayers()
{
    m_bufferDirty = true;
    // While updates are held back, only the flags are set; the repaint request comes from
    // EndUpdate.
    if (m_updateCount == 0)
        update();
}

const QImage &TImageView::Buffer()
{
    // Composition is lazy, and also happens when the widget has been resized since the last
    // compose.
    if (m_bufferDirty || m_buffer.size() != size())
        Compose();
    return m_buffer;
}

void TImageView::Compose()
{
    const QSize vs = size();
    // An empty view drops both images and marks the base dirty, so the next non-empty compose
    // builds it from scratch.
    if (vs.isEmpty()) {
        m_buffer = QImage();
        m_base = QImage();
        m_bufferDirty = false;
        m_baseDirty = true;
        return;
    }
    if (m_baseDirty || m_base.size() != vs) {
        if (m_base.size() != vs)
            m_base = QImage(vs, QImage::Format_ARGB32);
        ComposeBase(m_base.rect());
        m_baseDirty = false;
    } else if (!m_baseArea.isEmpty()) {
        // A stage painter draws over the whole base, so with one set the whole base is recomposed
        // rather than just the queued area.
        ComposeBase(OnPaintStage ? m_base.rect() : m_baseArea & m_base.rect());
    }
    m_baseArea = QRect();
    if (m_buffer.size() != vs || m_buffer.format() != m_base.format())
        m_buffer = QImage(vs, m_base.format());
    // The buffer has the same size and format as the base, so a byte copy restores it before the
    // layers paint in list order.
    std::memcpy(m_buffer.bits(), m_base.constBits(), size_t(m_base.sizeInBytes()));
    for (auto &layer : m_layers)
        if (layer->Visible())
            layer->Paint(m_buffer);
    m_bufferDirty = false;
}

// The background, the stage and the picture, within area of the view.
void TImageView::ComposeBase(const QRect &area)
{
    const bool whole = area == m_base.rect();
    if (whole)
        m_base.fill(m_background.rgba());
    else
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(m_base.scanLine(y));
            std::fill(row + area.left(), row + area.right() + 1, m_background.rgba());
        }
    if (OnPaintStage)
        OnPaintStage(m_base);
    if (m_bitmap.isNull())
        return;
    const QRectF br = BitmapRect();
    // The target is rounded to whole pixels. m_scaled is resampled only when the bitmap changed or
    // the rounded size differs, so moving the picture without resizing it reuses the scaled copy.
    const QRect target(int(std::nearbyint(br.left())), int(std::nearbyint(br.top())), int(std::nearbyint(br.width())),
                       int(std::nearbyint(br.height())));
    if (target.isEmpty())
        return;
    if (m_scaledDirty || m_scaledFor != target.size()) {
        m_scaled = LanczosResample(m_bitmap, target.size());
        m_scaledFor = target.size();
        m_scaledDirty = false;
    }
    QPainter p(&m_base);
    if (whole) {
        // The full compose draws through QPainter, so translucent pixels blend over the background
        // and stage.
        p.drawImage(target.topLeft(), m_scaled);
        return;
    }
    const QRect part = area & target;
    if (part.isEmpty())
        return;
    // An opaque pixel drawn over the background is itself: rows of those are
    // copied, the others drawn.
    const bool plain = m_scaled.format() == QImage::Format_ARGB32 && m_base.format() == QImage::Format_ARGB32;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const int sy = y - target.top(), sx = part.left() - target.left();
        const QRgb *src = reinterpret_cast<const QRgb *>(m_scaled.constScanLine(sy)) + sx;
        const int n = part.width();
        // In ARGB32 a value of at least 0xFF000000 has alpha 255. One translucent pixel sends the
        // whole row through QPainter blending.
        if (plain && std::all_of(src, src + n, [](QRgb c) { return c >= 0xFF000000u; }))
            std::memcpy(reinterpret_cast<QRgb *>(m_base.scanLine(y)) + part.left(), src, size_t(n) * 4);
        else
            p.drawImage(QPoint(part.left(), y), m_scaled, QRect(sx, sy, n, 1));
    }
}

void TImageView::paintEvent(QPaintEvent *)
{
    const QImage &buffer = Buffer();
    QPainter p(this);
    if (!buffer.isNull())
        p.drawImage(0, 0, buffer);
}

void TImageView::resizeEvent(QResizeEvent *)
{
    Invalidate();
}

void TImageView::mousePressEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    // Layers are tried from the last added down. The first one that accepts captures the mouse
    // until release, and the view's callbacks see none of that drag.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if ((*it)->Visible() && (*it)->MousePress(pos, e->button(), e->modifiers())) {
            m_captured = it->get();
            return;
        }
    }
    if (OnMouseDown)
        OnMouseDown(e->button(), e->modifiers(), int(std::floor(pos.x())), int(std::floor(pos.y())));
}

void TImageView::mouseMoveEvent(QMouseEvent *e)
{
    if (m_captured)
        m_captured->MouseMove(e->position());
    else if (OnMouseMove)
        OnMouseMove(e->buttons(), int(std::floor(e->position().x())), int(std::floor(e->position().y())));
}

void TImageView::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_captured) {
        // The release goes to the capturing layer, and capture is cleared so the next press is
        // routed afresh.
        m_captured->MouseRelease(e->position());
        m_captured = nullptr;
    } else if (OnMouseUp) {
        OnMouseUp(e->button(), int(std::floor(e->position().x())), int(std::floor(e->position().y())));
    }
}
