#pragma once
// The exit dialog: shown by the close question when the shell designer holds
// an unsaved shell or drawing; offers to keep them, and the work file,
// before the program closes.

#include <QDialog>
#include <functional>

class IKivoDesigner;
class QCheckBox;
class QFrame;
class QLabel;
class QToolBar;
class QToolButton;

class TExitFrm : public QDialog {
    Q_OBJECT
public:
    TExitFrm(QWidget *parent, const QString &programFolder, IKivoDesigner *designer);

    QFrame *InfoPanel = nullptr, *FilePanel = nullptr, *ShellPanel = nullptr, *DrawingPanel = nullptr;
    QLabel *InfoLabel = nullptr;
    QCheckBox *ChkSaveFile = nullptr, *ChkShell = nullptr, *ChkDrawing = nullptr;
    QLabel *FilePic = nullptr, *ShellPic = nullptr, *DrawPic = nullptr;
    QToolButton *sndInfo = nullptr, *sndSaveFile = nullptr, *sndShell = nullptr, *sndDrawing = nullptr;
    QToolBar *Toolbar = nullptr;
    QToolButton *btnYes = nullptr, *btnNo = nullptr, *btnCancel = nullptr;

    // Plays a help sound by name; the main window's unless set.
    std::function<void(const QString &name)> PlaySound;

    // Shows the panels that apply: the work file when it changed, the shell
    // and the drawing when the designer holds them unsaved.
    void Prepare(bool fileChanged);
    void DoCheckClick();
    void btnYesClick(QToolButton *sender);
    void sndSaveFileClick(int tag);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_programFolder;
    IKivoDesigner *m_designer;
    int m_shown = 0;
};
