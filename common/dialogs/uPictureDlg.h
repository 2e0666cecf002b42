#pragma once
// The base of the dialogs built round one picture (the home square, the
// square crop, the activity dialogs): the simulator's and the editor's builds
// of the form and their font, the OK and Cancel buttons with their standard
// pictures and captions, centring on the screen, and Cancel (2) when the
// window is closed or Escape is pressed.

#include "common/program/uBuild.h"

#include <QDialog>

class QIcon;
class QToolButton;

class TPictureDlg : public QDialog {
    Q_OBJECT
public:
    TBuild Build() const { return m_build; }

    QToolButton *CancelBtn = nullptr;

    // Closing the window or Escape is Cancel: 2.
    void reject() override { done(2); }

protected:
    // Sets the font of the build: Comic Sans MS at 16 pixels in the
    // simulator, Tahoma at 11 in the editor.
    TPictureDlg(QWidget *owner, TBuild build);

    // A tool button named name on parent, its text beside its icon, the icon
    // iconSize pixels square.
    QToolButton *AddButton(QWidget *parent, const char *name, const QIcon &icon, int iconSize);
    // The OK button (named name) and CancelBtn, with the standard pictures
    // and the captions "OK" and "Cancel".
    QToolButton *AddOkButton(QWidget *parent, const char *name, int iconSize);
    QToolButton *AddCancelButton(QWidget *parent, int iconSize);
    // Moves the dialog to the middle of the primary screen.
    void CentreOnScreen();

private:
    TBuild m_build;
};
