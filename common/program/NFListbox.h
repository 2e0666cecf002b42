#pragma once
// A list box drawn without the dotted keyboard-cue frame around the current
// line, with an optional hook that runs before a line's default painting.
// TNFListbox holds its own lines (one item object a line); TNFListView shows
// the lines of a model, for lists too long for an object a line.

#include <QListView>
#include <QListWidget>
#include <functional>

class QPainter;

// The look both list boxes share: the drawing hook and the fixed line height.
class TNFLineLook {
public:
    // Runs before the default painting of line index, with the line's
    // rectangle; it may draw on the painter and move the rectangle's edges,
    // and the line's text is then written inside the rectangle it leaves; a
    // hook that leaves an empty rectangle has written the text itself.
    // With or without a hook a selected line is drawn in the highlight
    // colours.
    std::function<void(QPainter &painter, int index, QRect &rect)> OnDrawItem;

    int ItemHeight() const { return m_itemHeight; }

protected:
    // What a list of this look does with command, the selection change the
    // view would make for what the user did at index (see TNFListbox):
    // nothing, when it would take away the one selected line.
    static QItemSelectionModel::SelectionFlags KeepSelection(const QAbstractItemView *view,
                                                             QItemSelectionModel::SelectionFlags command,
                                                             const QModelIndex &index, const QEvent *event);
    // Sets the height and lays the view's lines out again.
    void SetLineHeight(QListView *view, int height);
    // Gives the view the delegate that draws this look.
    void InstallDelegate(QListView *view);

private:
    int m_itemHeight = 0;
};

// A line once selected stays selected against the mouse and the keys: a
// click on the blank below the lines, a Ctrl+click on the selected line and
// Ctrl+Space leave the selection as it is, so the window never shows the
// line's object while the list says nothing is selected. Only the program
// clears the selection.
class TNFListbox : public QListWidget, public TNFLineLook {
    Q_OBJECT
public:
    explicit TNFListbox(QWidget *parent = nullptr);

    // Fixed line height in pixels; 0 lets each line take its natural height.
    void SetItemHeight(int height) { SetLineHeight(this, height); }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
};

// The same list box over a model: a line costs no object of its own, and
// with a fixed height the lines are laid out without asking each for its size.
// Its selected line stays against the user as TNFListbox's does.
class TNFListView : public QListView, public TNFLineLook {
    Q_OBJECT
public:
    explicit TNFListView(QWidget *parent = nullptr);

    void SetItemHeight(int height) { SetLineHeight(this, height); }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
};
