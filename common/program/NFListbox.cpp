/*
 * Paints list lines through a shared TNFLineLook: an optional OnDrawItem hook draws part of each
 * line, and a fixed line height can be set. TNFListbox and TNFListView each install the delegate
 * on themselves. Each also filters selection commands through KeepSelection, so a user event
 * cannot clear the single selected line.
 */
#include "common/program/NFListbox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TNFItemDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the list and keeps the look's pointer without owning it; here
    // the look is the view itself.
    TNFItemDelegate(QListView *list, const TNFLineLook *look) : QStyledItemDelegate(list), m_list(list), m_look(look) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // The focus frame is dropped from every line.
        opt.state &= ~QStyle::State_HasFocus;
        if (!m_look->OnDrawItem || !index.isValid()) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        // The line's background (and selection) over the whole line, then
        // the hook, then the text where the hook left the rectangle.
        QStyleOptionViewItem back(opt);
        // The panel is drawn with the item's full style options but no text, so only the
        // background and selection highlight fill the whole line.
        initStyleOption(&back, index);
        back.text.clear();
        back.features &= ~QStyleOptionViewItem::HasDisplay;
        QStyle *style = m_list->style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &back, painter, m_list);
        // The hook may shrink edges to leave room for the text; an empty rectangle means the hook
        // drew the whole line.
        QRect edges = opt.rect;
        // Saving and restoring keeps the hook's pen, brush and clip from reaching the text
        // painting.
        painter->save();
        m_look->OnDrawItem(*painter, index.row(), edges);
        painter->restore();
        if (edges.isEmpty())
            return;
        initStyleOption(&opt, index);
        opt.state &= ~QStyle::State_HasFocus;
        opt.rect = edges;
        // The background is drawn already; only the text and icon remain.
        opt.backgroundBrush = Qt::NoBrush;
        // Selection is cleared so the base paint does not draw its highlight again over the
        // reduced rectangle; the text colour is switched to HighlightedText to keep it readable on
        // the highlight.
        opt.state &= ~QStyle::State_Selected;
        if (option.state & QStyle::State_Selected)
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
        QStyledItemDelegate::paint(painter, opt, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0 keeps the style's own height.
        if (m_look->ItemHeight() > 0)
            s.setHeight(m_look->ItemHeight());
        return s;
    }

private:
    QListView *m_list;
    const TNFLineLook *m_look;
};

} // namespace

void TNFLineLook::InstallDelegate(QListView *view)
{
    view->setItemDelegate(new TNFItemDelegate(view, this));
}

void TNFLineLook::SetLineHeight(QListView *view, int height)
{
    // Negative heights become 0, and uniform item sizes are turned on only for a fixed height.
    m_itemHeight = height > 0 ? height : 0;
    view->setUniformItemSizes(m_itemHeight > 0);
    // Lines already there take the new height.
    view->doItemsLayout();
}

TNFListbox::TNFListbox(QWidget *parent) : QListWidget(parent)
{
    InstallDelegate(this);
}

QItemSelectionModel::SelectionFlags TNFLineLook::KeepSelection(const QAbstractItemView *view,
                                                                QItemSelectionModel::SelectionFlags command,
                                                                const QModelIndex &index, const QEvent *event)
{
    // Only what the user does (an event) is held back, and only in a list
    // of one selected line that has one.
    if (!event || view->selectionMode() != QAbstractItemView::SingleSelection || !view->selectionModel() ||
        !view->selectionModel()->hasSelection())
        return command;
    // For example, a click below the last line gives an invalid index and a ctrl-click on the
    // selected line gives Toggle; both become NoUpdate, so the line stays selected. Calls without
    // an event pass through unchanged.
    if (!index.isValid() || (command & QItemSelectionModel::Deselect) || (command & QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

QItemSelectionModel::SelectionFlags TNFListbox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    return KeepSelection(this, QListWidget::selectionCommand(index, event), index, event);
}

TNFListView::TNFListView(QWidget *parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    InstallDelegate(this);
}

QItemSelectionModel::SelectionFlags TNFListView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    return KeepSelection(this, QListView::selectionCommand(index, event), index, event);
}
