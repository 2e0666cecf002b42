#pragma once
// The OpenGL information dialog: vendor, renderer, driver kind and version
// of the implementation that draws the 3D view.

#include <QDialog>

class QLabel;
class QPushButton;
namespace kscene { class SceneViewer; }

class TGLInfoFrm : public QDialog {
    Q_OBJECT
public:
    explicit TGLInfoFrm(QWidget *parent = nullptr);

    QLabel *VendorLabel = nullptr;
    QLabel *RendererLabel = nullptr;
    QLabel *AccLabel = nullptr;
    QLabel *VersionLabel = nullptr;
    QLabel *Image1 = nullptr;        // the 3D library's logo
    QPushButton *SpeedButton1 = nullptr;

    // Fills the four values from the viewer's rendering context; without one
    // (or without a viewer) they stay "???".
    static void ShowRendererInfo(TGLInfoFrm *frm, kscene::SceneViewer *buffer);
    void SpeedButton1Click();
    // Opens the 3D library's web page.
    bool Image1Click();
    static QString LibraryAddress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows the dialog for the viewer modally and frees it.
void ShowGLInfo(QWidget *parent, kscene::SceneViewer *viewer);
