#pragma once
// The square crop dialog: loads a picture file and lets the user cut a
// square out of it. The user moves and resizes a square frame over the
// picture, presses Crop, and accepts the result with OK.
//
// The result is the bitmap of Image32, square (up to a pixel of rounding) at
// the file's resolution. Callers stretch it into their target square with
// LanczosResample.

#include "platform/bitmap/kivo_imageview.h"
#include "common/dialogs/uPictureDlg.h"

#include <QImage>

#include <memory>

class QToolButton;
class QWidget;

class TLoadPicFrm : public TPictureDlg {
    Q_OBJECT
public:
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
    QToolButton *OkBtn = nullptr; // CancelBtn is the base's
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

private:
    QImage m_loadedPicture;
    TBandLayer *m_band = nullptr;
};
