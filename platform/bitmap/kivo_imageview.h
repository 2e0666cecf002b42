#pragma once
// A layered picture view: a widget that shows a 32-bit picture scaled with
// the Lanczos filter, with layers painted over it into one buffer.
//
// The buffer is the view's size. It is composed from the background, the
// scaled picture and then each visible layer in the order they were added;
// it is rebuilt on demand after Changed() or a layer's Update().

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TImageView;

// One layer of a view. Coordinates are the view's (control) pixels.
class TImageLayer {
public:
    explicit TImageLayer(TImageView *view) : m_view(view) {}
    virtual ~TImageLayer() = default;
    TImageLayer(const TImageLayer &) = delete;
    TImageLayer &operator=(const TImageLayer &) = delete;

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // Asks the view to compose its buffer again.
    void Update();
    TImageView *View() const { return m_view; }

    virtual void Paint(QImage &buffer) = 0;
    // Mouse events in view coordinates; return true to take the event.
    virtual bool MousePress(const QPointF &, Qt::MouseButton, Qt::KeyboardModifiers) { return false; }
    virtual void MouseMove(const QPointF &) {}
    virtual void MouseRelease(const QPointF &) {}

private:
    TImageView *m_view;
    bool m_visible = true;
};

// A layer painted by a function on the view's buffer.
class TPaintLayer : public TImageLayer {
public:
    using TImageLayer::TImageLayer;
    std::function<void(QImage &buffer)> OnPaint;
    void Paint(QImage &buffer) override
    {
        if (OnPaint)
            OnPaint(buffer);
    }
};

// A frame that the user moves by dragging inside it and resizes by dragging
// a corner handle. Every proposed location goes through OnResizing first,
// which may change it.
class TBandLayer : public TImageLayer {
public:
    using TImageLayer::TImageLayer;
    enum TDragState { dsNone, dsMove, dsSizeTL, dsSizeTR, dsSizeBL, dsSizeBR };

    QRectF Location() const { return m_location; }
    // Sets the location as it is, without OnResizing.
    void SetLocation(const QRectF &location);
    // Runs OnResizing on the proposed location and takes the result.
    void ProposeLocation(const QRectF &location, TDragState state);

    int HandleSize = 4;
    std::function<void(QRectF &newLocation, TDragState state)> OnResizing;

    void Paint(QImage &buffer) override;
    bool MousePress(const QPointF &pos, Qt::MouseButton button, Qt::KeyboardModifiers mods) override;
    void MouseMove(const QPointF &pos) override;
    void MouseRelease(const QPointF &pos) override;
    // Which drag a press at pos would start.
    TDragState HitTest(const QPointF &pos) const;

private:
    QRectF m_location;
    TDragState m_drag = dsNone;
    QPointF m_dragStart;
    QRectF m_startLocation;
};

class TImageView : public QWidget {
    Q_OBJECT
public:
    // Stretch: the picture fills the view. Resize: the picture is scaled to
    // fit the view keeping its aspect and is centred. Normal: unscaled,
    // centred. TopLeft: unscaled, at the view's top-left corner. Scale: at
    // the factor of SetScale, centred.
    enum class TScaleMode { Stretch, Resize, Normal, TopLeft, Scale };

    explicit TImageView(QWidget *parent = nullptr);
    ~TImageView() override;

    // The picture shown. After changing it through Bitmap(), call Changed().
    QImage &Bitmap() { return m_bitmap; }
    const QImage &Bitmap() const { return m_bitmap; }
    void SetBitmap(const QImage &bitmap);
    void Changed();
    // The picture changed inside area (picture pixels) only: where it is
    // shown at its own size, only that part is composed again.
    void Changed(const QRect &area);

    TScaleMode ScaleMode() const { return m_scaleMode; }
    void SetScaleMode(TScaleMode mode);
    void SetBackground(const QColor &colour);
    // The factor of TScaleMode::Scale (1 at first); a factor of 0 or less
    // is taken as 1.
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    // Paints the background of the buffer in place of the plain colour.
    std::function<void(QImage &buffer)> OnPaintStage;

    // Where the picture lies in the view, and the conversions between view
    // (control) and picture (bitmap) coordinates.
    QRectF BitmapRect() const;
    QPointF BitmapToControl(const QPointF &p) const;
    QPointF ControlToBitmap(const QPointF &p) const;
    // Rounds the view point (halves to even) and gives the nearest picture
    // point, rounded the same way.
    QPoint ControlToBitmapRounded(const QPointF &p) const;

    // Layers, owned by the view, composed in the order they were added.
    TPaintLayer *AddPaintLayer(std::function<void(QImage &buffer)> paint);
    TBandLayer *AddBandLayer();
    int LayerCount() const { return int(m_layers.size()); }

    // Holds back composing while several changes are made.
    void BeginUpdate();
    void EndUpdate();
    // Marks the buffer out of date and schedules a repaint.
    void Invalidate();
    // The same where only the layers changed: the picture under them is kept.
    void InvalidateLayers();

    // The composed picture, rebuilt when out of date.
    const QImage &Buffer();

    // A mouse press that no layer took, in view coordinates.
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    // Pointer moves and releases that no layer holds, in view coordinates.
    std::function<void(Qt::MouseButtons, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void Compose();
    void ComposeBase(const QRect &area);
    QImage m_bitmap;
    QImage m_scaled;       // the picture at its shown size
    QSize m_scaledFor;     // the size m_scaled was made for
    bool m_scaledDirty = true;
    QImage m_buffer;
    bool m_bufferDirty = true;
    // The buffer without the layers, and the part of it out of date when it
    // is not all (m_baseDirty).
    QImage m_base;
    bool m_baseDirty = true;
    QRect m_baseArea;
    int m_updateCount = 0;
    TScaleMode m_scaleMode = TScaleMode::Stretch;
    QColor m_background = Qt::white;
    double m_scale = 1.0;
    std::vector<std::unique_ptr<TImageLayer>> m_layers;
    TImageLayer *m_captured = nullptr;
};
