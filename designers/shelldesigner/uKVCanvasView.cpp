/*
 * Builds the canvas view and the picture grids. TKVCanvasView is a scroll area whose inner surface
 * paints the shown picture enlarged by the scale without smoothing, so each picture pixel becomes
 * a block. Changed() resizes the surface to the scaled size, which gives the scroll bars their
 * range. The view's event filter catches mouse presses and moves on the surface, converts them to
 * picture coordinates and passes them to the callbacks; wheel turns and Space go to OnWheel and
 * OnSpace. The grid helpers store each picture cell's path, thumbnail and object handle as item
 * data, which the cell delegate reads when painting and CellHoldsObject reads when testing.
 */
#include "designers/shelldesigner/uKVCanvasView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cmath>

namespace {

class TCanvasSurface : public QWidget {
public:
    explicit TCanvasSurface(TKVCanvasView *view) : QWidget(view), m_view(view)
    {
        // Mouse tracking delivers moves with no button held, so OnMouseMove also sees hovering.
        setMouseTracking(true);
        // The paint event fills its whole rectangle itself, so Qt need not clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The dark fill shows where no picture is set.
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QImage *img = m_view->Picture();
        if (!img || img->isNull())
            return;
        // No smooth transform, so at scale 3 each picture pixel is drawn as a 3 x 3 block.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(0, 0, img->width() * m_view->Scale(), img->height() * m_view->Scale()), *img);
    }

private:
    TKVCanvasView *m_view;
};

class TPictureCellDelegate : public QStyledItemDelegate {
public:
    TPictureCellDelegate(QTableWidget *grid, bool userGrid) : QStyledItemDelegate(grid), m_userGrid(userGrid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // A zero object handle marks a cell with no picture.
        const bool holds = index.data(CellObjectRole).toULongLong() != 0;
        // A selected cell turns black only if it holds a picture or lies in the gallery grid; a
        // selected empty cell of the user grid stays white.
        painter->fillRect(option.rect, selected && (holds || !m_userGrid) ? QColor(Qt::black) : QColor(Qt::white));
        const QImage thumb = index.data(CellThumbRole).value<QImage>();
        if (!thumb.isNull())
            painter->drawImage(option.rect.left() + 2, option.rect.top() + 2, thumb);
    }

private:
    bool m_userGrid;
};

} // namespace

TKVCanvasView::TKVCanvasView(QWidget *parent) : QScrollArea(parent)
{
    auto *surface = new TCanvasSurface(this);
    // The view filters the surface's events, so the surface's mouse events pass through
    // eventFilter below.
    surface->installEventFilter(this);
    setWidget(surface);
    // Not resizable: the surface keeps the scaled picture size that Changed() gives it, and the
    // scroll area scrolls over it instead of shrinking it.
    setWidgetResizable(false);
    // A surface smaller than the viewport sits in its centre.
    setAlignment(Qt::AlignCenter);
    // StrongFocus lets the view receive Space through keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Dark);
    setMinimumSize(260, 260);
}

void TKVCanvasView::SetPicture(const QImage *picture)
{
    // Only the pointer is kept; the picture must outlive the view or be replaced before it goes.
    m_picture = picture;
    Changed();
}

void TKVCanvasView::Changed()
{
    // With no picture the surface shrinks to 0 x 0.
    const QSize s = m_picture ? m_picture->size() : QSize(0, 0);
    // Sizes are rounded up so a fractional scale never cuts off the last pixel: 256 at scale 1.05
    // is 268.8, which becomes 269.
    widget()->resize(int(std::ceil(s.width() * m_scale)), int(std::ceil(s.height() * m_scale)));
    widget()->update();
}

void TKVCanvasView::SetScale(double scale)
{
    m_scale = scale;
    Changed();
}

QPoint TKVCanvasView::ControlToBitmap(const QPointF &p) const
{
    // Floor, not truncation, so a point left of or above the picture maps to a negative
    // coordinate: x = -0.5 at scale 2 gives -1, not 0.
    return QPoint(int(std::floor(p.x() / m_scale)), int(std::floor(p.y() / m_scale)));
}

bool TKVCanvasView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the surface's events are handled here; everything else goes to the scroll area.
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (OnMouseDown)
                OnMouseDown(e->button(), ControlToBitmap(e->position()));
            // Presses and moves are consumed even with no callback set, so the surface never
            // receives them.
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (OnMouseMove)
                OnMouseMove(e->buttons(), ControlToBitmap(e->position()));
            return true;
        }
        case QEvent::Enter:
            if (OnEnter)
                OnEnter();
            // Enter is reported and then passed on to the scroll area as well.
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TKVCanvasView::wheelEvent(QWheelEvent *e)
{
    // Only the vertical angle delta is used. The event is accepted so that the scroll area does
    // not also scroll.
    if (OnWheel)
        OnWheel(e->angleDelta().y());
    e->accept();
}

void TKVCanvasView::keyPressEvent(QKeyEvent *e)
{
    // Space is taken before QScrollArea sees it, so it never scrolls the view.
    if (e->key() == Qt::Key_Space) {
        e->accept();
        if (OnSpace)
            OnSpace();
        return;
    }
    QScrollArea::keyPressEvent(e);
}

void TSwatchToolButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The face without its picture, then the picture where the style would
    // put it, 4 pixels higher, so that the swatch has room under it.
    QStyleOptionToolButton face = opt;
    face.icon = QIcon();
    face.text.clear();
    // The style draws the frame and arrow without the icon or text.
    p.drawComplexControl(QStyle::CC_ToolButton, face);
    QStyleOptionToolButton label = opt;
    label.rect = LabelRect(opt).translated(0, -PictureLift);
    p.drawControl(QStyle::CE_ToolButtonLabel, label);
    // m is the horizontal middle and b the bottom: on a 72 x 72 button they are 36 and 72, which
    // places the swatch from (24, 58) to (47, 65) inclusive.
    const int m = width() / 2, b = height();
    // The high byte is forced to 0xFF, so the swatch is opaque.
    p.fillRect(SwatchRect(m, b), QColor::fromRgb(*m_colour | 0xFF000000u));
}

QRect TSwatchToolButton::LabelRect(const QStyleOptionToolButton &opt) const
{
    // As the styles place a tool button's label: inside the frame (the
    // label itself moves by the style's shift while the button is down).
    const QRect r = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButton, this);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    // The frame width is removed from each of the four sides.
    return r.adjusted(fw, fw, -fw, -fw);
}

QRect TSwatchToolButton::SwatchRect(int m, int b)
{
    // From (m - 12, b - 14) to (m + 12, b - 6), right and bottom edges
    // excluded: 24 x 8 pixels.
    return QRect(QPoint(m - 12, b - 14), QSize(24, 8));
}

QTableWidget *MakePictureGrid(QWidget *parent, const QString &name, QObject *, bool userGrid)
{
    // The grid starts with no rows; SetPictureCell adds them as pictures arrive.
    auto *grid = new QTableWidget(0, 4, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setDefaultSectionSize(PictureCellSize);
    grid->verticalHeader()->setDefaultSectionSize(PictureCellSize);
    grid->setShowGrid(false);
    // Only one cell can be selected at a time, for the thumbnail buttons to act on.
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells hold no editable text, so editing is switched off.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate is parented to the grid and is deleted with it.
    grid->setItemDelegate(new TPictureCellDelegate(grid, userGrid));
    // The cells are white in every skin, and so is the rest of the grid.
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Base, Qt::white);
    grid->setPalette(pal);
    return grid;
}

namespace {
QTableWidgetItem *EmptyCell()
{
    auto *item = new QTableWidgetItem();
    // With no flags, a filler cell can be neither selected nor enabled.
    item->setFlags(Qt::NoItemFlags);
    return item;
}
} // namespace

void SetPictureCell(QTableWidget *grid, int row, int col, const QString &path, const QImage &thumb, quintptr object)
{
    // A row past the end grows the grid to row + 1 rows.
    if (row >= grid->rowCount())
        grid->setRowCount(row + 1);
    // Every empty slot, including those in older rows, gets a filler, so no cell of the grid is
    // left without an item.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->item(r, c))
                grid->setItem(r, c, EmptyCell());
    // The new item replaces whatever was at (row, col), whether a filler or a picture.
    auto *item = new QTableWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(CellPathRole, path);
    item->setData(CellThumbRole, thumb);
    // The handle is stored as qulonglong, the type the delegate and CellHoldsObject read back with
    // toULongLong().
    item->setData(CellObjectRole, QVariant::fromValue<qulonglong>(object));
    grid->setItem(row, col, item);
}

void ClearPictureCells(QTableWidget *grid)
{
    // The selection is cleared first, so no selected cell is left pointing at a filler.
    grid->clearSelection();
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setItem(r, c, EmptyCell());
}

bool CellHoldsObject(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    // A missing item and a zero handle both count as empty.
    return item && item->data(CellObjectRole).toULongLong() != 0;
}
