/*
 * Shows one tool button or separator line per action and lays them out in rows that wrap. TWrapBar
 * turns action events into widgets: an added action gets a button or line from MakeWidget, tagged
 * with the action in the "kivoWrapAction" property and inserted into the TFlowLayout at the
 * action's index; a changed action updates its widget's visibility; a removed action loses its
 * widget. The property is the only link from an action to its widget, and widgetForAction searches
 * for it. TFlowLayout reports height for width, so a parent layout gives the bar the height its
 * wrapped rows need.
 */
#include "platform/ui/kivo_wrapbar.h"

#include <QAction>
#include <QActionEvent>
#include <QFrame>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Gap in pixels between neighbouring items in a row, and between rows.
constexpr int Spacing = 1;
// Gap on each side of a separator line.
constexpr int SeparatorGap = 4;

// MakeWidget makes a QFrame only for separators, and QToolButton is not a QFrame. An item without
// a widget gives nullptr here, so it counts as a button.
bool IsSeparator(const QWidget *w) { return qobject_cast<const QFrame *>(w) != nullptr; }

// Lays out its widgets in rows from the left, starting a new row where the
// next one would pass the right edge. A separator that would start a row is
// left out.
class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(2, 1, 2, 1); }
    // Deleting a QWidgetItem leaves its widget alone; the widgets are children of the bar.
    ~TFlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    // Appends. The bar itself inserts through insertWidgetAt, so the order of the items follows
    // the order of the actions.
    void addItem(QLayoutItem *item) override { m_items.emplace_back(item); }
    void insertWidgetAt(int index, QWidget *w)
    {
        addChildWidget(w);
        // An out-of-range index is clamped: with 3 items, index 7 appends at 3 and -1 inserts at
        // the front.
        m_items.insert(m_items.begin() + std::clamp<int>(index, 0, int(m_items.size())), new QWidgetItem(w));
        // Makes parent layouts ask for sizes again, because the height of the wrapped rows may
        // have changed.
        invalidate();
    }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override
    {
        // Returns nullptr past the end, which is where QLayout stops when it walks the items.
        return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
    }
    // The caller takes ownership of the returned item; QLayout::removeWidget works through this
    // call.
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem *item = m_items[size_t(index)];
        m_items.erase(m_items.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Arrange with place false only measures, so the rect's zero height is never read.
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        // One row of everything.
        int w = 0, h = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize s = item->sizeHint();
            // For button, separator, button of widths 24, 2, 24: 25 + 10 + 25 = 60, plus the left
            // and right margins 2 + 2 gives 64.
            w += s.width() + (IsSeparator(item->widget()) ? 2 * SeparatorGap : Spacing);
            h = std::max(h, s.height());
        }
        const QMargins m = contentsMargins();
        return {w + m.left() + m.right(), h + m.top() + m.bottom()};
    }
    QSize minimumSize() const override
    {
        // The widest single button.
        int w = 0, h = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize s = item->sizeHint();
            // Separators do not widen the minimum, because Arrange leaves them out at the start
            // and end of a row. The bar can therefore shrink to one button per row.
            if (!IsSeparator(item->widget()))
                w = std::max(w, s.width());
            h = std::max(h, s.height());
        }
        const QMargins m = contentsMargins();
        return {w + m.left() + m.right(), h + m.top() + m.bottom()};
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        Arrange(rect, true);
    }

private:
    // Walks the items once, gathering the current row in row and writing it out on each row break.
    // Returns the height used, margins included. With margins of 1 and two rows of 24-high
    // buttons, y starts at 1 and the second row at 1 + 24 + 1 = 26, so the result is 26 + 24 - 0 +
    // 1 = 51. An empty bar gives 2.
    int Arrange(const QRect &rect, bool place) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.marginsRemoved(m);
        struct TPlaced {
            QLayoutItem *Item;
            QRect Box;
        };
        std::vector<TPlaced> row;
        // x is just past the right end of the last item placed in the row.
        int x = area.left(), y = area.top(), rowHeight = 0;
        auto flush = [&] {
            if (place)
                for (const TPlaced &p : row) {
                    QRect box = p.Box;
                    // Centres each item vertically in its row, so a shorter separator or button
                    // sits midway.
                    box.moveTop(y + (rowHeight - box.height()) / 2);
                    p.Item->setGeometry(box);
                }
            row.clear();
        };
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const bool separator = IsSeparator(item->widget());
            const QSize s = item->sizeHint();
            // No gap before the first item of a row.
            const int lead = row.empty() ? 0 : (separator ? SeparatorGap : Spacing);
            if (separator) {
                // A separator never starts or ends a row; it is placed only
                // when the next button still fits after it.
                if (row.empty() || x + lead + s.width() > area.right() + 1) {
                    if (place)
                        item->setGeometry(QRect());
                    continue;
                }
            } else if (!row.empty() && x + lead + s.width() > area.right() + 1) {
                flush();
                y += rowHeight + Spacing;
                x = area.left();
                rowHeight = 0;
            }
            const int left = row.empty() ? area.left() : x + lead;
            row.push_back({item, QRect(QPoint(left, y), s)});
            // For a separator, x moves only SeparatorGap - Spacing past it, because the next
            // button adds Spacing as its lead. For a line at 30 of width 2, x becomes 35 and the
            // next button starts at 36, a full 4 pixels after the line.
            x = left + s.width() + (separator ? SeparatorGap - Spacing : 0);
            rowHeight = std::max(rowHeight, s.height());
        }
        // A separator left at the end of a row shows nothing after it.
        while (!row.empty() && IsSeparator(row.back().Item->widget())) {
            if (place)
                row.back().Item->setGeometry(QRect());
            row.pop_back();
        }
        flush();
        return y + rowHeight - rect.top() + m.bottom();
    }

    std::vector<QLayoutItem *> m_items;
};

} // namespace

TWrapBar::TWrapBar(QWidget *parent) : QWidget(parent)
{
    // QLayout(parent) installs the layout on the bar, which owns it from then on.
    new TFlowLayout(this);
    // The style's tool bar icon size, so the buttons match a plain tool bar's.
    const int size = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_iconSize = QSize(size, size);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    // Without this flag, a parent layout would not call heightForWidth, and the wrapped rows could
    // be cut off.
    setSizePolicy(policy);
}

QAction *TWrapBar::addSeparator()
{
    // The line itself is made in actionEvent when addAction sends ActionAdded.
    auto *a = new QAction(this);
    a->setSeparator(true);
    addAction(a);
    return a;
}

QWidget *TWrapBar::widgetForAction(QAction *action) const
{
    // Only direct children are searched, so child widgets inside a button are never matched.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("kivoWrapAction").value<QAction *>() == action)
            return w;
    return nullptr;
}

void TWrapBar::setToolButtonStyle(Qt::ToolButtonStyle style)
{
    m_style = style;
    // Existing buttons change now. m_style is what MakeWidget gives buttons made later.
    for (QToolButton *b : findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        b->setToolButtonStyle(style);
}

void TWrapBar::setIconSize(const QSize &size)
{
    m_iconSize = size;
    for (QToolButton *b : findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        b->setIconSize(size);
}

QWidget *TWrapBar::MakeWidget(QAction *action)
{
    QWidget *w = nullptr;
    if (action->isSeparator()) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedWidth(2);
        w = line;
    } else {
        auto *b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(m_style);
        b->setIconSize(m_iconSize);
        b->setDefaultAction(action);
        w = b;
    }
    // This property is the only link widgetForAction can find.
    w->setProperty("kivoWrapAction", QVariant::fromValue(action));
    return w;
}

void TWrapBar::actionEvent(QActionEvent *event)
{
    QAction *action = event->action();
    // The constructor installs a TFlowLayout, so layout() is one.
    auto *flow = static_cast<TFlowLayout *>(layout());
    switch (event->type()) {
    case QEvent::ActionAdded: {
        QWidget *w = MakeWidget(action);
        flow->insertWidgetAt(int(actions().indexOf(action)), w);
        // A hidden widget is isEmpty() for the layout and takes no room in Arrange.
        w->setVisible(action->isVisible());
        break;
    }
    case QEvent::ActionChanged:
        if (QWidget *w = widgetForAction(action)) {
            // Acts only when the visibility really differs; a QToolButton follows other changes of
            // its default action by itself.
            if (w->isHidden() == action->isVisible()) {
                w->setVisible(action->isVisible());
                flow->invalidate();
            }
        }
        break;
    case QEvent::ActionRemoved:
        if (QWidget *w = widgetForAction(action)) {
            // The widget is taken out of the layout first, so no item is left pointing at a
            // deleted widget.
            flow->removeWidget(w);
            delete w;
        }
        break;
    default:
        break;
    }
    QWidget::actionEvent(event);
}
