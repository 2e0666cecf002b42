/*
 * Gives TNFListbox a delegate that removes the focus frame from every line and, when OnDrawItem is
 * set, paints each line in three steps: the background and selection over the whole line, then the
 * hook, which may draw and shrink the rectangle, then the text and icon inside what the hook left.
 * SetItemHeight fixes the line height, which the delegate's sizeHint reports.
 */
#include "NFListbox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TNFItemDelegate : public QStyledItemDelegate {
public:
    explicit TNFItemDelegate(TNFListbox *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // Clearing State_HasFocus removes the dotted frame on both paths, with or without a hook.
        opt.state &= ~QStyle::State_HasFocus;
        if (!m_list->OnDrawItem || !index.isValid()) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        // The line's background (and selection) over the whole line, then
        // the hook, then the text where the hook left the rectangle.
        QStyleOptionViewItem back(opt);
        // The background copy loses its text and its display feature, so the panel primitive
        // paints only the background and selection.
        initStyleOption(&back, index);
        back.text.clear();
        back.features &= ~QStyleOptionViewItem::HasDisplay;
        QStyle *style = m_list->style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &back, painter, m_list);
        QRect edges = opt.rect;
        // Saving and restoring the painter keeps the hook's pen, font or brush changes out of the
        // text painting that follows.
        painter->save();
        m_list->OnDrawItem(*painter, index.row(), edges);
        painter->restore();
        // The option is filled from the model again, so its focus flag is cleared a second time
        // before the hook's rectangle goes in.
        initStyleOption(&opt, index);
        opt.state &= ~QStyle::State_HasFocus;
        opt.rect = edges;
        // The background is drawn already; only the text and icon remain.
        opt.backgroundBrush = Qt::NoBrush;
        // Without the selected flag the base paint does not draw the highlight a second time over
        // the hook's drawing; the text takes HighlightedText instead, so it stays readable on the
        // highlight.
        opt.state &= ~QStyle::State_Selected;
        if (option.state & QStyle::State_Selected)
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
        QStyledItemDelegate::paint(painter, opt, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Only a positive height overrides the natural height.
        if (m_list->ItemHeight() > 0)
            s.setHeight(m_list->ItemHeight());
        return s;
    }

private:
    TNFListbox *m_list;
};

} // namespace

TNFListbox::TNFListbox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new TNFItemDelegate(this));
}

void TNFListbox::SetItemHeight(int height)
{
    // A negative height counts as 0, which means natural heights.
    m_itemHeight = height > 0 ? height : 0;
    // Uniform sizes are switched on only while all lines share the fixed height.
    setUniformItemSizes(m_itemHeight > 0);
    // Lines already there take the new height.
    doItemsLayout();
}
