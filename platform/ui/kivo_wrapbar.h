#pragma once
// A tool bar that never hides a button: when its buttons do not fit in one
// row they go on in the next, so every button of a narrow panel stays in
// sight at any width the panel can take (a plain tool bar would put the
// last ones behind its extension button).
//
// Like a tool bar it shows one tool button per added action, hides the
// button of an invisible action and draws a separator for a separator
// action.

#include <QWidget>

class QAction;
class QToolButton;

class TWrapBar : public QWidget {
public:
    explicit TWrapBar(QWidget *parent = nullptr);

    QAction *addSeparator();
    // The button (or separator line) that shows the action; nullptr for an
    // action the bar does not hold.
    QWidget *widgetForAction(QAction *action) const;

    void setToolButtonStyle(Qt::ToolButtonStyle style);
    Qt::ToolButtonStyle toolButtonStyle() const { return m_style; }
    void setIconSize(const QSize &size);
    QSize iconSize() const { return m_iconSize; }

protected:
    void actionEvent(QActionEvent *event) override;

private:
    QWidget *MakeWidget(QAction *action);

    Qt::ToolButtonStyle m_style = Qt::ToolButtonIconOnly;
    QSize m_iconSize;
};
