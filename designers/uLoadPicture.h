#pragma once
// The square crop dialog: loads a picture file and lets the user cut a
// square out of it. The user moves and resizes a square frame over the
// picture, presses Crop, and accepts the result with OK.
//
// The result is the bitmap of Image32, square (up to a pixel of rounding) at
// the file's resolution. Callers stretch it into their target square with
// LanczosResample.

#include "platform/bitmap/kivo_imageview.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QToolButton;
class QWidget;

class TLoadPicFrm : public QDialog {
    Q_OBJECT
public:
    // The simulator's and the editor's builds of the form.
    enum class TBuild { Simulator, Editor };

    // Loads the file; a file the picture loader cannot read throws
    // EReadError with a message naming it, and no dialog is made.
    TLoadPicFrm(QWidget *owner, const QString &fileName, TBuild build = TBuild::Simulator);
    static std::unique_ptr<TLoadPicFrm> CreateForFile(QWidget *owner, const QString &fileName,
                                                      TBuild build = TBuild::Simulator);
    ~TLoadPicFrm() override;

    // The picture being cropped; after OK, the square the user chose.
    const QImage &Bitmap() const { return Image32->Bitmap(); }
    const QImage &LoadedPicture() const { return m_loadedPicture; }
    TBandLayer *Band() const { return m_band; }

    // Controls.
    TImageView *Image32 = nullptr;
    QWidget *SpTBXDock1 = nullptr;
    QWidget *Toolbar = nullptr;
    QToolButton *CancelBtn = nullptr;
    QToolButton *OkBtn = nullptr;
    QToolButton *CropBtn = nullptr;
    QToolButton *ResetBtn = nullptr;

    // The band's corners as picture points (rounded).
    QPoint BandTopLeftInBitmap() const;
    QPoint BandBottomRightInBitmap() const;

    // Event handlers and steps.
    void InitBand();
    void RBResizing(QRectF &newLocation);
    void ApplyCropClick();
    void ResetCropClick();
    void OkBtnClick();

    // Closing the window or Escape is Cancel: 2.
    void reject() override { done(2); }

private:
    QImage m_loadedPicture;
    TBandLayer *m_band = nullptr;
};
