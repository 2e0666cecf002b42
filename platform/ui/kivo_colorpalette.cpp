/*
 * Draws a grid of colour cells and maps presses back to cell indices. Columns, CellRect and CellAt
 * all derive the grid from m_cellSize, m_margin and m_gap, so painting and hit testing use the
 * same rectangles. The selected cell (m_selected) and the palette's colour (m_color) are kept
 * apart: SetSelectedIndex moves the selection and copies its colour without a signal, SetColor
 * emits Change only for a new colour, and a press emits Change every time. Each setter calls
 * updateGeometry and update so that layouts and painting follow.
 */
#include "platform/ui/kivo_colorpalette.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace {

// Unpacks the low byte as red, the next as green and the third as blue, ignoring the top byte;
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor FromWinColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Packs the inverse of FromWinColor, so Win(255, 128, 0) is 0x008000FF.
constexpr uint32_t Win(int r, int g, int b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

} // namespace

TColorPalette::TColorPalette(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole widget first, so Qt need not erase the background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const std::vector<uint32_t> &TColorPalette::StandardColors()
{
    // Built on the first call and shared by every caller through the returned reference; SetColors
    // keeps its own copy.
    static const std::vector<uint32_t> colors = {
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
    return colors;
}

void TColorPalette::SetColors(const std::vector<uint32_t> &colors)
{
    m_colors = colors;
    // A selection past the end of the new list is dropped so that paintEvent and SelectedColor
    // never index outside it; m_color is kept.
    if (m_selected >= int(m_colors.size()))
        m_selected = -1;
    updateGeometry();
    update();
}

void TColorPalette::SetCellSize(int size)
{
    // At least 1 so that Columns and CellAt never divide by zero; the gap is then held below the
    // cell size so each drawn side stays at least one pixel.
    m_cellSize = std::max(size, 1);
    m_gap = std::min(m_gap, m_cellSize - 1);
    updateGeometry();
    update();
}

void TColorPalette::SetSpacing(int margin, int gap)
{
    m_margin = std::max(margin, 0);
    // Same bound as in SetCellSize, so the drawn side m_cellSize - m_gap is at least 1.
    m_gap = std::clamp(gap, 0, m_cellSize - 1);
    updateGeometry();
    update();
}

int TColorPalette::Columns() const
{
    // One gap is added back because the last cell needs none after it: width 146, margin 2, gap 2
    // and cell 18 give (146 - 4 + 2) / 18 = 8 columns; never fewer than 1.
    return std::max((width() - 2 * m_margin + m_gap) / m_cellSize, 1);
}

QRect TColorPalette::CellRect(int i) const
{
    const int cols = Columns();
    const int side = m_cellSize - m_gap;
    // With 8 columns, cell 9 is row 1, column 1, so with margin 2, cell 18 and gap 2 it starts at
    // (20, 20) and is 16 pixels square.
    return QRect(m_margin + (i % cols) * m_cellSize, m_margin + (i / cols) * m_cellSize, side, side);
}

int TColorPalette::CellAt(const QPoint &pos) const
{
    if (pos.x() < m_margin || pos.y() < m_margin)
        return -1;
    const int col = (pos.x() - m_margin) / m_cellSize, row = (pos.y() - m_margin) / m_cellSize;
    // Without this check a point right of the last column would count as a cell of the next row.
    if (col >= Columns())
        return -1;
    const int i = row * Columns() + col;
    // A point in the gap after a cell maps to that cell's index but lies outside its rectangle, so
    // it picks nothing.
    if (i >= int(m_colors.size()) || !CellRect(i).contains(pos))
        return -1;
    return i;
}

int TColorPalette::IndexOf(uint32_t color) const
{
    // Only the low 24 bits are compared, so a top byte in the stored or the asked colour makes no
    // difference.
    color &= 0xFFFFFFu;
    for (int i = 0; i < int(m_colors.size()); ++i)
        if ((m_colors[size_t(i)] & 0xFFFFFFu) == color)
            return i;
    return -1;
}

void TColorPalette::SetSelectedIndex(int i)
{
    m_selected = (i >= 0 && i < int(m_colors.size())) ? i : -1;
    if (m_selected >= 0)
        m_color = m_colors[size_t(m_selected)] & 0xFFFFFFu;
    update();
}

uint32_t TColorPalette::SelectedColor() const
{
    // The stored word is returned unmasked, while m_color holds only its low 24 bits.
    return m_selected >= 0 ? m_colors[size_t(m_selected)] : 0;
}

void TColorPalette::SetColor(uint32_t color)
{
    color &= 0xFFFFFFu;
    // The selection and repaint happen even when the colour is unchanged; a colour not in the list
    // clears the selection yet still becomes m_color.
    m_selected = IndexOf(color);
    update();
    if (color == m_color)
        return;
    m_color = color;
    emit Change(m_color);
}

QSize TColorPalette::SizeForColumns(int columns) const
{
    columns = std::max(columns, 1);
    // Rows are rounded up and at least 1: 40 colours in 8 columns with margin 2, gap 2 and cell 18
    // give 5 rows and 2·2 − 2 + 5·18 = 92 pixels of height.
    const int rows = std::max((int(m_colors.size()) + columns - 1) / columns, 1);
    return QSize(2 * m_margin - m_gap + columns * m_cellSize, 2 * m_margin - m_gap + rows * m_cellSize);
}

QSize TColorPalette::sizeHint() const
{
    return SizeForColumns(10);
}

void TColorPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < int(m_colors.size()); ++i) {
        const QRect r = CellRect(i);
        // The fill is inset one pixel inside the grey outline, which is shrunk by one on the right
        // and bottom so that it lies within r.
        p.fillRect(r.adjusted(1, 1, -1, -1), FromWinColor(m_colors[size_t(i)]));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The selected cell is framed after every cell is drawn, so its black and white frames cover
    // its grey outline and one of them shows on any colour.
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
    // floor rather than truncation keeps x = −0.5 at pixel −1, outside the margin, instead of 0.
    const int i = CellAt(QPoint(int(std::floor(pos.x())), int(std::floor(pos.y()))));
    if (i < 0)
        return;
    // The selection, and with it m_color, is updated before the signals, so slots reading Color()
    // already see the pick; CellPressed carries the stored word, Change the masked one.
    SetSelectedIndex(i);
    const uint32_t color = m_colors[size_t(i)];
    emit CellPressed(color, e->button());
    // A pick reports even the colour the palette already has.
    emit Change(m_color);
}

TColorPalette *NewStandardPalette(QWidget *parent)
{
    auto *palette = new TColorPalette(parent);
    palette->SetColors(TColorPalette::StandardColors());
    // The cell size is set before the spacing because SetSpacing clamps the gap against it.
    palette->SetCellSize(18);
    palette->SetSpacing(2, 2);
    // Eight columns are 2·2 − 2 + 8·18 = 146 pixels wide, and Columns returns 8 at that width.
    palette->setFixedSize(palette->SizeForColumns(8));
    // m_color starts at 0, so this selects the black cell without emitting Change.
    palette->SetColor(0);
    return palette;
}

QMenu *PaletteDropDown(TColorPalette *palette, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    auto *action = new QWidgetAction(menu);
    // The action takes ownership of the palette, and the menu owns the action.
    action->setDefaultWidget(palette);
    menu->addAction(action);
    // A pick closes the whole pop-up chain, submenus and their parents.
    QObject::connect(palette, &TColorPalette::Change, menu, [menu] {
        menu->close();
        // Each close makes another popup the active one until none remain; with the menu as the
        // context object, the connection ends when the menu is destroyed.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    return menu;
}
