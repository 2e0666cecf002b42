#pragma once
// The print previews of the pictures: TBitmapPPFrm (the 3D view) and
// TMatPPFrm (the mat). Both show a white page in portrait or landscape with
// the picture on it; the modal result is 1 when the picture is to be printed
// now and 2 when the preview was closed.

#include <QDialog>
#include <QImage>
#include <QRect>

class QAction;
class QFrame;
class QLabel;
class QScrollArea;
class QToolBar;
class TImageView;

// Where the page and the picture lie: the page in the dialog, the picture
// on the page, and the page's margin.
struct TPreviewPage {
    QRect Page;
    QRect Picture;
    int Margin = 0;
};

// The page of a client x toolbar-high preview: A = client height - toolbar
// height - 20 high, nearest(A x 0.707) wide in portrait and nearest(A x
// 1.414) in landscape, centred below the toolbar.
QRect PreviewPageRect(QSize client, int toolbarHeight, bool landscape);
// The 3D view's page: margin nearest(page width / 8.5) in portrait and
// nearest(A / 8.5) in landscape; the picture fitted into (page width - m) x
// (A - m) keeping its aspect, centred on the page.
TPreviewPage BitmapPreviewLayout(QSize client, int toolbarHeight, bool landscape, QSize picture);
// The mat's page: margin nearest(short side x 0.5 / 8.5); the picture view
// covers the page less the margin on every side.
TPreviewPage MatPreviewLayout(QSize client, int toolbarHeight, bool landscape);

class TPrintPreviewFrm : public QDialog {
    Q_OBJECT
public:
    QToolBar *ToolBar = nullptr;
    QAction *CancelBtn = nullptr, *printBtn = nullptr, *PortraitBtn = nullptr, *LandscapeBtn = nullptr;

    // Portrait and landscape: nothing for the button already down, else it
    // goes down and the page is laid out again.
    void PortraitBtnClick(QAction *sender);
    // The print dialog (the printer's orientation from the radio pair
    // first); OK closes the preview with result 1.
    void printBtnClick();
    void CancelBtnClick();
    // Over the window's bounds made 50 pixels smaller on every side.
    void PlaceOver(const QWidget *window);

    bool IsLandscape() const;
    // How often the page has been laid out.
    int LayoutCount() const { return m_layouts; }

protected:
    explicit TPrintPreviewFrm(QWidget *parent);
    // Lays the page out for the orientation.
    virtual void LayoutPage(bool landscape) = 0;
    // The message shown when the printer is busy.
    virtual QString BusyText() const = 0;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void Relayout();
    int ToolbarHeight() const;

private:
    int m_layouts = 0;
    bool m_shown = false;
    bool m_landscape = false;
};

class TBitmapPPFrm : public TPrintPreviewFrm {
    Q_OBJECT
public:
    // The picture is copied; the preview has no owner.
    explicit TBitmapPPFrm(const QImage &picture, QWidget *parent = nullptr);
    QScrollArea *PageSB = nullptr;
    QLabel *Image = nullptr;
    QImage Picture() const { return m_picture; }

protected:
    void LayoutPage(bool landscape) override;
    QString BusyText() const override;

private:
    QImage m_picture;
};

class TMatPPFrm : public TPrintPreviewFrm {
    Q_OBJECT
public:
    explicit TMatPPFrm(const QImage &picture, QWidget *parent = nullptr);
    QFrame *PagePanel = nullptr;
    TImageView *pic = nullptr;

protected:
    void LayoutPage(bool landscape) override;
    QString BusyText() const override;
};
