#pragma once
// The pattern generator: the user stacks rotationally symmetric shapes,
// drags one vertex handle and one curve handle of the selected shape (every
// lobe follows by rotation), colours them, and has them painted onto the
// shell designer's drawing.
//
// The window is made once and lives as long as the program, so its shapes,
// colours and bar positions carry over from one use to the next. ShowModal
// gives 1 for "Pattern only", 6 for "Pattern + background" and 2 for
// Cancel; the caller then paints with RenderTo.

#include "designers/patterns/bzPatterns.h"

#include <QDialog>
#include <QIcon>
#include <QImage>

#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QPainter;
class QPushButton;
class QSlider;
class QToolButton;
class TButtonImages;
class TColorPalette;
class TPictureBox;

class TbzPatternFrm : public QDialog {
    Q_OBJECT
public:
    // programFolder holds the shipped button pictures.
    explicit TbzPatternFrm(QWidget *owner = nullptr, const QString &programFolder = QString());
    ~TbzPatternFrm() override;

    // Side of the square preview, in pixels: also the pattern's Size.
    static constexpr int PreviewSize = 450;
    // The 100 colours of the palette, as Windows colour values.
    static const std::vector<uint32_t> &PaletteColors();

    // Paints the pattern onto the target, scaled to its width; clears it to
    // the background colour first when asked. Does nothing without shapes.
    void RenderTo(QImage &target, bool clearFirst);

    // The preview, with or without the selected shape's handles.
    void Redraw(bool showHandles);
    void DrawLinePreview();
    void DrawSymmetryPreview();
    void UpdateButtons();

    // Event handlers.
    void picMouseDown(Qt::MouseButton button, int x, int y);
    void picMouseMove(Qt::MouseButtons buttons, int x, int y);
    void picMouseUp(Qt::MouseButton button, int x, int y);
    void ColorPaletteMouseDown(uint32_t color, Qt::MouseButton button);
    void BgndPaletteChange(uint32_t color);
    void NewBtnClick();
    void ListboxClick();
    void DeleteBtnClick();
    void MoveUpClick();   // MoveUp and MoveDn, by the button clicked
    void ClearBtnClick();
    void bzTBChange();
    void bzPenTBChange();
    void CancelBtnClick(); // CancelBtn, OKBtn and OKBgndBtn, by the button clicked
    // Paints list row i (one row per shape) into rect.
    void ListboxDrawItem(QPainter &painter, int index, const QRect &rect, bool selected);

    // Closing the window or Escape is Cancel.
    void reject() override { done(2); }

    // State, for the caller and for tests.
    TBzPattern &Pattern() { return m_pattern; }
    const TBzPattern &Pattern() const { return m_pattern; }
    int DragKind() const { return m_dragKind; }
    QRgb CurrentLineColor() const { return m_currentLineColor; }
    QRgb BackgroundColor() const { return m_backgroundColor; }
    // While a handle is dragged the pointer is held inside the preview.
    bool PointerConfined() const { return m_confined; }

    // Controls.
    QWidget *LeftPanel = nullptr;
    QWidget *ListToolbar = nullptr;
    QToolButton *MoveUp = nullptr;
    QToolButton *MoveDn = nullptr;
    QToolButton *DeleteBtn = nullptr;
    QListWidget *Listbox = nullptr;
    QLabel *SpTBXLabel2 = nullptr;
    TPictureBox *pic = nullptr;
    TColorPalette *ColorPalette = nullptr;
    QWidget *RightToolbar = nullptr;
    QToolButton *NewBtn = nullptr;
    QToolButton *BgndBtn = nullptr;
    TColorPalette *BgndPalette = nullptr;
    QToolButton *ClearBtn = nullptr;
    QGroupBox *LineGroup = nullptr;
    TPictureBox *LinePic = nullptr;
    QSlider *bzPenTB = nullptr;
    QGroupBox *SymGroup = nullptr;
    TPictureBox *SymPic = nullptr;
    QSlider *bzTB = nullptr;
    QWidget *BottomToolbar = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *OKBgndBtn = nullptr;

private:
    // The constructor's parts, in their order.
    void CreateShapeList(const TButtonImages &images);
    void CreatePreview();
    void CreateTools(const TButtonImages &images);
    void CreateResultButtons(const TButtonImages &images);
    void StartPattern();
    void SetTexts();
    void PlaceResultButtons();
    void ConnectSignals();

    void AddListItem();
    void Highlight(int row);
    int Highlighted() const;
    void RepaintList();
    void UpdateBgndBtn();

    int m_dragKind = -1;
    bool m_confined = false;
    QRgb m_currentLineColor = 0xFF000000u;
    QRgb m_backgroundColor = 0xFFFFFFFFu;
    QIcon m_bgndImage; // BgndBtn's picture, under the swatch
    TBzPattern m_pattern;
};

// The program's one pattern generator, made by the simulator at start-up.
extern TbzPatternFrm *bzPatternFrm;
