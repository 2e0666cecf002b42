#pragma once
// The widgets of the shell designer's canvas side: the zoomable canvas view
// (nearest-neighbour, with scroll bars), the tool buttons that show their
// colour, and the picture grids of four 70 x 70 cells a row.

#include <QImage>
#include <QScrollArea>
#include <QToolButton>
#include <functional>

class QStyleOptionToolButton;
class QTableWidget;

// Shows a picture at a scale of 1.0 to 5.0, each picture pixel a block of
// screen pixels, over the button-shadow colour; reports the mouse in
// picture coordinates.
class TKVCanvasView : public QScrollArea {
    Q_OBJECT
public:
    explicit TKVCanvasView(QWidget *parent = nullptr);

    // The picture shown (not owned); call Changed() after changing it.
    void SetPicture(const QImage *picture);
    void Changed();
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    // The picture point under a point of the surface.
    QPoint ControlToBitmap(const QPointF &p) const;
    QWidget *Surface() const { return widget(); }

    std::function<void(Qt::MouseButton, const QPoint &)> OnMouseDown;
    std::function<void(Qt::MouseButtons, const QPoint &)> OnMouseMove;
    std::function<void(int delta)> OnWheel;
    std::function<void()> OnSpace;
    std::function<void()> OnEnter;

    const QImage *Picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    const QImage *m_picture = nullptr;
    double m_scale = 1.0;
};

// A tool button that draws its picture 4 pixels higher than the style
// would and, under it, a 24 x 8 swatch of a colour: from (m - 12, b - 14)
// to (m + 12, b - 6), m the middle of its width and b its bottom.
class TSwatchToolButton : public QToolButton {
public:
    static constexpr int PictureLift = 4;
    TSwatchToolButton(QWidget *parent, const uint32_t *colour) : QToolButton(parent), m_colour(colour) {}
    static QRect SwatchRect(int m, int b);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QRect LabelRect(const QStyleOptionToolButton &opt) const;
    const uint32_t *m_colour;
};

// Item data of a picture cell.
constexpr int CellPathRole = Qt::UserRole;
constexpr int CellThumbRole = Qt::UserRole + 1;
constexpr int CellObjectRole = Qt::UserRole + 2;
constexpr int PictureCellSize = 70;

// A grid of 4 columns of 70 x 70 cells; a cell is drawn black when selected
// and white otherwise, its thumbnail 2 pixels from its left and top edges.
QTableWidget *MakePictureGrid(QWidget *parent, const QString &name, QObject *owner, bool userGrid);
// Puts a picture into a cell; an empty cell cannot be selected.
void SetPictureCell(QTableWidget *grid, int row, int col, const QString &path, const QImage &thumb, quintptr object);
// Empties every cell (the row count stays).
void ClearPictureCells(QTableWidget *grid);
// The cell holds a picture.
bool CellHoldsObject(const QTableWidget *grid, int row, int col);
