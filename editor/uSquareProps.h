#pragma once
// The properties of one target square of an activity: what the robot must
// do on it, the marker shown on it and its colour, and the number it stands
// for in a sum activity. The dialog works on its own copy of the square; the
// caller copies Square back over its entry after OK (1).

#include "common/model/uKVCommands.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TColorPalette;

class TSquarePropsFrm : public QDialog {
    Q_OBJECT
public:
    TSquarePropsFrm(QWidget *owner, const TSquareInfo &square);

    QGroupBox *SquareGB = nullptr, *ValueGB = nullptr, *MarkerGB = nullptr;
    // Button ids: the action 0..2 and the marker shape 0..4.
    QButtonGroup *SquareRB = nullptr, *MarkerRB = nullptr;
    QLabel *ValuePnl = nullptr;
    QToolButton *ValueBtn = nullptr, *ColorBtn = nullptr;
    QMenu *SpTBXPopupMenu1 = nullptr;
    TColorPalette *ColorPalette = nullptr;
    QPushButton *SpTBXButton1 = nullptr, *SpTBXButton2 = nullptr;

    // The dialog's own copy of the square.
    TSquareInfo Square;
    // True while the controls are set from Square.
    bool Loading = false;

    void reject() override { done(2); }

    void SquareRBClick(int index);
    void MarkerRBClick(int index);
    void ColorPaletteChange(uint32_t colour);
    void ValueBtnClick();
};
