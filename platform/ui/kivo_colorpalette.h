#pragma once
// A palette of colour cells in rows, left to right. A press on a cell
// selects it, makes its colour the palette's colour and reports it: with the
// mouse button pressed (CellPressed) and as the palette's colour (Change).
//
// Colours are Windows colour values (red in the low byte), as the palettes'
// colour lists give them. The palette shows no hints of its own: the widget's
// tool tip, when set, is the one hint.
//
// Cells are CellSize() apart, the first at Margin() from the top-left corner;
// each is drawn CellSize() - Gap() wide and high, and only a press inside a
// cell's rectangle picks it. The width fixes the cells per row.
//
// PaletteDropDown puts a palette into a drop-down menu that closes when a
// colour is picked.

#include <QWidget>

#include <cstdint>
#include <vector>

class QMenu;

class TColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit TColorPalette(QWidget *parent = nullptr);

    // Forty colours in rows of eight: greys, then strong, light and dark
    // colours, then a few more.
    static const std::vector<uint32_t> &StandardColors();

    void SetColors(const std::vector<uint32_t> &colors);
    const std::vector<uint32_t> &Colors() const { return m_colors; }
    // Distance from one cell to the next in pixels.
    void SetCellSize(int size);
    int CellSize() const { return m_cellSize; }
    // Space before the first row and column, and between two cells.
    void SetSpacing(int margin, int gap);
    int Margin() const { return m_margin; }
    int Gap() const { return m_gap; }
    int Columns() const;

    // The cell under a point of the widget, -1 when none.
    int CellAt(const QPoint &pos) const;
    // The rectangle of cell i in the widget.
    QRect CellRect(int i) const;
    // The first cell of that colour, -1 when none.
    int IndexOf(uint32_t color) const;

    int SelectedIndex() const { return m_selected; }
    // Selects cell i (none when out of range) without reporting a change.
    void SetSelectedIndex(int i);
    // The selected cell's colour; black when none is selected.
    uint32_t SelectedColor() const;

    // The palette's colour: the one last picked or set, in a cell or not.
    uint32_t Color() const { return m_color; }
    // Makes color the palette's colour and selects its cell; another colour
    // than the palette's reports a change.
    void SetColor(uint32_t color);

    // The size that shows every cell with the palette's columns.
    QSize SizeForColumns(int columns) const;
    QSize sizeHint() const override;

signals:
    void CellPressed(uint32_t color, Qt::MouseButton button);
    // The palette's colour was picked (even when unchanged) or set to another.
    void Change(uint32_t color);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    std::vector<uint32_t> m_colors;
    int m_cellSize = 16;
    int m_margin = 0;
    int m_gap = 0;
    int m_selected = -1;
    uint32_t m_color = 0;
};

// A palette of the standard colours in eight columns of 18-pixel cells, 2
// pixels apart and from the edges, sized to show them all; black at first.
TColorPalette *NewStandardPalette(QWidget *parent);

// A menu holding the palette; a picked colour closes it and the pop-ups it
// was opened from.
QMenu *PaletteDropDown(TColorPalette *palette, QWidget *parent);
