#pragma once
// The colour palettes of the collage tools: a grid of colour cells. A press
// on a cell makes its colour the palette's colour and reports the change.
// Colours are Windows colour values (red in the low byte).
//
// PaletteDropDown puts a palette into a drop-down menu that closes when a
// colour is picked.

#include <QWidget>

#include <cstdint>
#include <vector>

class QMenu;

namespace collage {

class TColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit TColorPalette(QWidget *parent = nullptr);

    // The palette's colour; setting another colour reports a change.
    uint32_t Color() const { return m_color; }
    void SetColor(uint32_t color);

    const std::vector<uint32_t> &Colors() const { return m_colors; }
    static constexpr int CellSize = 18;
    static constexpr int Columns = 8;
    // The cell under a point of the widget, -1 when none; cell i's rectangle.
    int CellAt(const QPoint &pos) const;
    QRect CellRect(int i) const;
    // The first cell of that colour, -1 when none.
    int IndexOf(uint32_t color) const;

    QSize sizeHint() const override;

signals:
    void Change(uint32_t color);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    std::vector<uint32_t> m_colors;
    uint32_t m_color = 0;
};

// A menu holding the palette; a picked colour closes it.
QMenu *PaletteDropDown(TColorPalette *palette, QWidget *parent);

} // namespace collage
