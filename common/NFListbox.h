#pragma once
// A list box drawn without the dotted keyboard-cue frame around the current
// line, with an optional hook that runs before a line's default painting.

#include <QListWidget>
#include <functional>

class QPainter;

class TNFListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TNFListbox(QWidget *parent = nullptr);

    // Runs before the default painting of line index, with the line's
    // rectangle; it may draw on the painter and move the rectangle's edges,
    // and the line's text is then written inside the rectangle it leaves.
    // With or without a hook a selected line is drawn in the highlight
    // colours.
    std::function<void(QPainter &painter, int index, QRect &rect)> OnDrawItem;

    // Fixed line height in pixels; 0 lets each line take its natural height.
    void SetItemHeight(int height);
    int ItemHeight() const { return m_itemHeight; }

private:
    int m_itemHeight = 0;
};
