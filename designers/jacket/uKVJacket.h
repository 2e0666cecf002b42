#pragma once
// The printable shell: a paper shell for the real robot, a fixed outline
// 200 mm wide and 220 mm high, filled with the designer's drawing as a tiled
// pattern and outlined with a thin black line. The user sets how often the
// pattern repeats across the shell and shifts it up or down, sees an
// A4-proportioned preview and prints.
//
// The caller carries the repeat (SetRepeat / GetRepeat) and the vertical
// offset (YOffsetHsb's position) from one use to the next.

#include <QDialog>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <memory>

class QGroupBox;
class QPaintDevice;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollBar;
class QSlider;
class TPictureBox;

// The shell's outline, in millimetres (x right, y down, (0, 0) the top-left
// of the 200 × 220 box) times scale: two closed figures, the second a hole
// (even-odd fill), and an open line that outlines the left flap.
QPainterPath ShellOutlinePath(qreal scale = 1);
QPolygonF ShellFlapLine(qreal scale = 1);

class TKVJacketFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr qreal ShellWidthMm = 200;
    static constexpr qreal ShellHeightMm = 220;
    // The preview: 620 pixels high and 620 / √2 wide, an A4 page's shape.
    static constexpr int PreviewHeight = 620;
    static constexpr int PreviewWidth = 438;

    // picture: the designer's drawing; the dialog keeps its own copy.
    // programFolder holds the shipped button pictures.
    TKVJacketFrm(QWidget *owner, const QImage &picture, const QString &programFolder = QString());
    static std::unique_ptr<TKVJacketFrm> CreateForPicture(QWidget *owner, const QImage &picture,
                                                          const QString &programFolder = QString());
    ~TKVJacketFrm() override;

    void SetRepeat(int n);
    int GetRepeat() const;

    // The program's printer, which the print dialog sets up and the shell is
    // printed on.
    QPrinter *Printer() const;

    const QImage &Picture() const { return m_picture; }
    // The screen's pixels per inch the preview is drawn at.
    qreal PreviewPixelsPerInch() const;

    // Draws the shell into (0, 0, w, h) on a painter whose units are
    // millimetres; the shell is w / 200 times its size.
    void DrawShell(QPainter &graphics, qreal w, qreal h) const;
    // The printed page on a device that painter has begun on: the shell at
    // full size at the left of the printable area, centred vertically.
    void DrawPage(QPainter &painter, const QPaintDevice &device) const;
    void UpdatePreview();

    // Event handlers.
    void btnPrintClick();
    void btnCancelClick();
    // Closing the window or Escape is Close.
    void reject() override { done(2); }

    // Controls.
    TPictureBox *pic = nullptr;
    QScrollBar *YOffsetHsb = nullptr;
    QGroupBox *RepeatGB = nullptr;
    QSlider *RepeatTB = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QImage m_picture;
    QImage m_texture; // the picture as the opaque texture it is tiled with
};
