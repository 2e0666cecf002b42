/*
 * Keeps the outline's centre and radius, and has the view repaint its layer when they change. The
 * view calls Paint through the lambda registered at construction.
 */
#include "designers/warp/BrushAuxiliaries_Layer.h"

#include "platform/bitmap/kivo_imageview.h"

TBrushLayer::TBrushLayer(TImageView *view)
    : m_layer(view->AddPaintLayer([this](QImage &buffer) { Paint(buffer); }))
{
    m_layer->SetVisible(false);
}

TBrushLayer::~TBrushLayer()
{
    // The view keeps its layer; it paints nothing from now on.
    m_layer->SetVisible(false);
    // Dropping the callback keeps the view from calling Paint on a destroyed object.
    m_layer->OnPaint = nullptr;
}

void TBrushLayer::SetCenter(QPoint center)
{
    if (center == m_center)
        return;
    m_center = center;
    m_layer->Update();
}

void TBrushLayer::SetRadius(int radius)
{
    m_radius = radius;
    m_layer->Update();
}

bool TBrushLayer::Visible() const
{
    return m_layer->Visible();
}

void TBrushLayer::SetVisible(bool visible)
{
    m_layer->SetVisible(visible);
}

void TBrushLayer::Paint(QImage &buffer) const
{
    PaintBrushOutline(buffer, m_center, m_radius);
}
