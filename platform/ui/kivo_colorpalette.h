#pragma once
// A palette of colour cells in rows, left to right. A press on a cell
// selects it and reports its colour with the mouse button pressed.
//
// Colours are Windows colour values (red in the low byte), as the palettes'
// colour lists give them. The palette shows no hints of its own: the widget's
// tool tip, when set, is the one hint.

#include <QWidget>

#include <cstdint>
#include <vector>

class TColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit TColorPalette(QWidget *parent = nullptr);

    void SetColors(const std::vector<uint32_t> &colors);
    const std::vector<uint32_t> &Colors() const { return m_colors; }
    // Side of a square cell in pixels; the width fixes the cells per row.
    void SetCellSize(int size);
    int CellSize() const { return m_cellSize; }
    int Columns() const;

    // The cell under a point of the widget, -1 when none.
    int CellAt(const QPoint &pos) const;
    // The rectangle of cell i in the widget.
    QRect CellRect(int i) const;

    int SelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int i);
    // The selected cell's colour; black when none is selected.
    uint32_t SelectedColor() const;

    QSize sizeHint() const override;

signals:
    void CellPressed(uint32_t color, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    std::vector<uint32_t> m_colors;
    int m_cellSize = 16;
    int m_selected = -1;
};
