/*
 * Draws a fixed grid of forty colours, five rows of eight cells, and keeps one current colour in
 * the 24-bit form Win packs, with red lowest. CellRect maps an index to its rectangle, while
 * CellAt and IndexOf search the cells one by one. paintEvent outlines the cell that matches the
 * current colour. SetColor reports Change only on a real change, a press always reports, and
 * PaletteDropDown closes its menu on any Change.
 */
#include "CollagePalette.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace collage {

namespace {

// Packs r, g, b into the Windows layout, e.g. Win(255, 128, 0) is 0x0080FF; ToQColor takes the
// three bytes back out in the same order.
constexpr uint32_t Win(int r, int g, int b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

QColor ToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TColorPalette::TColorPalette(QWidget *parent) : QWidget(parent)
{
    // Five rows of eight: greys, then strong, light and dark colours.
    m_colors = {
        Win(0, 0, 0),       Win(64, 64, 64),    Win(128, 128, 128), Win(160, 160, 160),
        Win(192, 192, 192), Win(224, 224, 224), Win(240, 240, 240), Win(255, 255, 255),
        Win(255, 0, 0),     Win(255, 128, 0),   Win(255, 255, 0),   Win(0, 192, 0),
        Win(0, 255, 255),   Win(0, 0, 255),     Win(128, 0, 255),   Win(255, 0, 255),
        Win(255, 153, 153), Win(255, 204, 153), Win(255, 255, 153), Win(153, 255, 153),
        Win(153, 255, 255), Win(153, 204, 255), Win(204, 153, 255), Win(255, 153, 204),
        Win(128, 0, 0),     Win(153, 76, 0),    Win(128, 128, 0),   Win(0, 100, 0),
        Win(0, 128, 128),   Win(0, 0, 128),     Win(75, 0, 130),    Win(128, 0, 128),
        Win(255, 228, 196), Win(210, 180, 140), Win(139, 69, 19),   Win(255, 215, 0),
        Win(173, 255, 47),  Win(64, 224, 208),  Win(135, 206, 235), Win(255, 105, 180),
    };
    // Fixes the widget to the grid size from sizeHint: forty cells make 5 rows, so 8 * 18 + 2 by 5
    // * 18 + 2, that is 146 x 92 pixels.
    setFixedSize(sizeHint());
}

void TColorPalette::SetColor(uint32_t color)
{
    // The top byte is dropped, so values that differ only there count as the same colour and emit
    // nothing.
    color &= 0xFFFFFFu;
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit Change(m_color);
}

int TColorPalette::CellAt(const QPoint &pos) const
{
    for (int i = 0; i < int(m_colors.size()); ++i)
        if (CellRect(i).contains(pos))
            return i;
    return -1;
}

QRect TColorPalette::CellRect(int i) const
{
    if (i < 0 || i >= int(m_colors.size()))
        return QRect();
    // Cells sit on an 18-pixel pitch inside a 2-pixel border and are 16 pixels wide, leaving
    // 2-pixel gaps; e.g. cell 9 is column 1, row 1, at (20, 20).
    return QRect(2 + (i % Columns) * CellSize, 2 + (i / Columns) * CellSize, CellSize - 2, CellSize - 2);
}

int TColorPalette::IndexOf(uint32_t color) const
{
    for (int i = 0; i < int(m_colors.size()); ++i)
        if (m_colors[size_t(i)] == (color & 0xFFFFFFu))
            return i;
    return -1;
}

QSize TColorPalette::sizeHint() const
{
    const int rows = (int(m_colors.size()) + Columns - 1) / Columns;
    return QSize(Columns * CellSize + 2, rows * CellSize + 2);
}

void TColorPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int selected = IndexOf(m_color);
    for (int i = 0; i < int(m_colors.size()); ++i) {
        const QRect r = CellRect(i);
        p.fillRect(r, ToQColor(m_colors[size_t(i)]));
        p.setPen(i == selected ? QPen(Qt::black, 2) : QPen(Qt::gray, 1));
        // The rectangle is shrunk by one because drawRect covers one pixel more than the
        // rectangle's width and height.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void TColorPalette::mousePressEvent(QMouseEvent *e)
{
    const int i = CellAt(e->position().toPoint());
    if (i < 0)
        return;
    // A pick reports even the colour the palette already has.
    m_color = m_colors[size_t(i)];
    update();
    emit Change(m_color);
}

QMenu *PaletteDropDown(TColorPalette *palette, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(palette);
    menu->addAction(action);
    // A pick closes the whole pop-up chain, submenus and their parents.
    QObject::connect(palette, &TColorPalette::Change, menu, [menu] {
        menu->close();
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    return menu;
}

} // namespace collage
