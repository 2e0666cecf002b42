#include "kivo_colorpalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QColor FromWinColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TColorPalette::TColorPalette(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColorPalette::SetColors(const std::vector<uint32_t> &colors)
{
    m_colors = colors;
    if (m_selected >= int(m_colors.size()))
        m_selected = -1;
    updateGeometry();
    update();
}

void TColorPalette::SetCellSize(int size)
{
    m_cellSize = std::max(size, 1);
    updateGeometry();
    update();
}

int TColorPalette::Columns() const
{
    return std::max(width() / m_cellSize, 1);
}

QRect TColorPalette::CellRect(int i) const
{
    const int cols = Columns();
    return QRect((i % cols) * m_cellSize, (i / cols) * m_cellSize, m_cellSize, m_cellSize);
}

int TColorPalette::CellAt(const QPoint &pos) const
{
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int col = pos.x() / m_cellSize, row = pos.y() / m_cellSize;
    if (col >= Columns())
        return -1;
    const int i = row * Columns() + col;
    return i < int(m_colors.size()) ? i : -1;
}

void TColorPalette::SetSelectedIndex(int i)
{
    m_selected = (i >= 0 && i < int(m_colors.size())) ? i : -1;
    update();
}

uint32_t TColorPalette::SelectedColor() const
{
    return m_selected >= 0 ? m_colors[size_t(m_selected)] : 0;
}

QSize TColorPalette::sizeHint() const
{
    const int cols = 10;
    const int rows = (int(m_colors.size()) + cols - 1) / cols;
    return QSize(cols * m_cellSize, std::max(rows, 1) * m_cellSize);
}

void TColorPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < int(m_colors.size()); ++i) {
        const QRect r = CellRect(i);
        p.fillRect(r.adjusted(1, 1, -1, -1), FromWinColor(m_colors[size_t(i)]));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (m_selected >= 0) {
        const QRect r = CellRect(m_selected);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

void TColorPalette::mousePressEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    const int i = CellAt(QPoint(int(std::floor(pos.x())), int(std::floor(pos.y()))));
    if (i < 0)
        return;
    SetSelectedIndex(i);
    emit CellPressed(m_colors[size_t(i)], e->button());
}
