#pragma once
// The brush outline layer: a dashed circle over an image view that stands
// for the mouse pointer while the warp brush is used.

#include "designers/warp/BrushAuxiliaries.h"

#include <QPoint>

class TImageView;
class TPaintLayer;

class TBrushLayer {
public:
    // Adds the layer to the view, hidden. The view must outlive the layer.
    explicit TBrushLayer(TImageView *view);
    ~TBrushLayer();
    TBrushLayer(const TBrushLayer &) = delete;
    TBrushLayer &operator=(const TBrushLayer &) = delete;

    QPoint Center() const { return m_center; }
    int Radius() const { return m_radius; }
    // Moves the outline; nothing happens when the point is unchanged.
    void SetCenter(QPoint center);
    void SetRadius(int radius);

    bool Visible() const;
    void SetVisible(bool visible);

    void Paint(QImage &buffer) const;

private:
    TPaintLayer *m_layer;
    QPoint m_center;
    int m_radius = 0;
};
