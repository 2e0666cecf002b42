#pragma once
// The warp dialog: the user drags a round brush over the picture, which
// pushes (Warp), magnifies (Zoom) or turns (Twirl right, Twirl left) the
// pixels under it as if the picture were elastic. Every stroke builds on the
// displacement field of the strokes before; Reset clears it. The picture
// handed in is never changed: on OK the warped picture is the result.

#include "designers/warp/BrushAuxiliaries_Layer.h"
#include "platform/bitmap/kivo_imageview.h"
#include "designers/warp/uWarp_Model.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QSlider;
class QToolButton;

class TWarpFrm : public QDialog {
    Q_OBJECT
public:
    // Works on a copy of picture (ARGB32). The callers pass no owner.
    TWarpFrm(QWidget *owner, const QImage &picture);
    static std::unique_ptr<TWarpFrm> CreateWithBitmap(QWidget *owner, const QImage &picture);
    ~TWarpFrm() override;

    // The warped picture (the bitmap of DstImg), the picture's size; pixels
    // whose source position lies outside the picture are transparent black.
    const QImage &Bitmap() const { return DstImg->Bitmap(); }
    // The warped picture once the dialog was closed with OK (1); a null
    // picture otherwise.
    QImage ResultBitmap() const;

    // Controls.
    TImageView *DstImg = nullptr;
    QWidget *RightPanel = nullptr;
    QGroupBox *ToolGroup = nullptr;
    QToolButton *SpTBXButton1 = nullptr; // Reset
    QSlider *SizeBar = nullptr;
    QWidget *BottomToolbar = nullptr;
    QToolButton *CancelBtn = nullptr;
    QToolButton *OkBtn = nullptr;

    // The item of ToolGroup (0 Warp, 1 Zoom, 2 Twirl right, 3 Twirl left).
    QRadioButton *ToolItem(int index) const;
    int ToolIndex() const;
    void SetToolIndex(int index);

    const TWarpModel &Model() const { return *m_model; }
    TBrushLayer *BrushOutline() const { return m_brushOutline.get(); }
    TWarpTool Tool() const { return TWarpTool(ToolIndex()); }
    float ToolParameter() const { return ::ToolParameter(Tool()); }
    bool Stroking() const { return m_stroking; }

    // Steps and event handlers.
    void LoadCaptions();
    void UpdateBrush();
    void ApplyBrush(int x0, int y0);
    void ToolGroupClick();
    void SizeBarChange();
    void mResetMeshClick();
    void CancelBtnClick();
    void DstImgMouseDown(Qt::MouseButton button, QPoint pos);
    void DstImgMouseMove(Qt::MouseButtons buttons, QPoint pos);
    void DstImgMouseUp(Qt::MouseButton button, QPoint pos);
    void DstImgMouseEnter();
    void DstImgMouseLeave();

    // Closing the window or Escape is Cancel: 2.
    void reject() override { done(2); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint ToPicture(QPoint viewPoint) const;

    std::unique_ptr<TWarpModel> m_model;
    std::unique_ptr<TBrushLayer> m_brushOutline;
    QButtonGroup *m_toolButtons = nullptr;
    bool m_stroking = false;
};
