#pragma once
// The colour dialog of the shell designer: three swatch buttons for the
// robot's body, stripes and head, each with a drop-down of a palette, the
// default colour and the program's colour dialog.

#include "common/model/uKVTypes.h"

#include <QDialog>

class QToolButton;
class QMenu;
class QAction;
class TColorPalette;
class TSharedDialogs;

class TKVColorFrm : public QDialog {
    Q_OBJECT
public:
    TKVColorFrm(QWidget *owner, const QString &programFolder, TSharedDialogs *dialogs = nullptr);

    void SetColors(TColor body, TColor stripe, TColor head);
    void GetColors(TColor &body, TColor &stripe, TColor &head) const;

    TColor Body, Stripe, Head;
    // The swatch last pressed: 0 body, 1 stripes, 2 head.
    int Part = 0;

    QToolButton *BodyBtn = nullptr, *StripeBtn = nullptr, *HeadBtn = nullptr;
    QToolButton *OKBtn = nullptr, *CancelBtn = nullptr;
    QMenu *SpTBXPopupMenu1 = nullptr;
    QAction *ResetBtn = nullptr, *MoreBtn = nullptr;
    TColorPalette *ColorPalette = nullptr;

    // The drop-down's items, acting on the part last pressed.
    void ColorPaletteChange(uint32_t colour);
    void MoreBtnClick();
    void ResetBtnClick();

private:
    TColor &PartColour();
    void Repaint();
    TSharedDialogs *m_dialogs;
};
