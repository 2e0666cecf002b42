#pragma once
// The size dialog of the collage mat maker: the number of grid squares
// across and down, the background colour and the new mat's name.
//
// The caller sets ColorPalette's colour to the first background colour,
// shows the dialog (1 OK, 2 Cancel) and reads GetGridSize, NameEdit and the
// palette's colour.

#include "designers/collage/Collage.h"
#include "common/program/uBuild.h"

#include <QDialog>
#include <QToolButton>

#include <functional>

class QGroupBox;
class QLineEdit;
class QSlider;
class TImageView;

class TColorPalette;

namespace collage {

// A button that shows a colour swatch over its face.
class TSwatchButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    std::function<void(QPainter &, const QRect &)> OnDraw;
    // Pixels at the left of the face that the swatch takes: the caption
    // stands right of them, and the button is that much wider.
    int SwatchRoom = 0;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
};

} // namespace collage

class TSizeDlg : public QDialog {
    Q_OBJECT
public:
    // playHelpSound plays a help sound by name (simulator only; the editor's
    // build has no sound button).
    TSizeDlg(QWidget *owner, const QString &programFolder, TBuild build = TBuild::Simulator,
             std::function<void(const QString &)> playHelpSound = {});
    ~TSizeDlg() override;

    QGroupBox *gb1 = nullptr, *gb2 = nullptr;
    TImageView *pic = nullptr;
    QSlider *XHsb = nullptr, *YHsb = nullptr;
    QLineEdit *NameEdit = nullptr;
    collage::TSwatchButton *btnBgnd = nullptr;
    TColorPalette *ColorPalette = nullptr;
    QToolButton *btnSound = nullptr; // nullptr in the editor's build
    QToolButton *btnOK = nullptr, *btnCancel = nullptr;

    void GetGridSize(int &cols, int &rows) const;
    // The background colour (Windows colour) and the name.
    uint32_t BackgroundColour() const;
    QString MatName() const;

    void DrawPreview();
    void NameEditChange();
    void btnBgndDraw(QPainter &canvas, const QRect &rect);
    void btnSoundClick();

    void reject() override { done(2); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_playHelpSound;
};
