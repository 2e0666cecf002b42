#pragma once
// The what's-new dialog: the page "html/whatsnew.html" with OK and
// "Don't show this again".

#include <QDialog>

class QCheckBox;
class QPushButton;
class QWidget;
class THtmlView;

class TWhatsNewFrm : public QDialog {
    Q_OBJECT
public:
    explicit TWhatsNewFrm(const QString &programFolder, QWidget *parent = nullptr);

    THtmlView *EWB = nullptr;
    QWidget *BottomPanel = nullptr;
    QPushButton *btnOK = nullptr;
    QCheckBox *chkNoShow = nullptr;

    // The addresses handed to the system's browser (tests replace it).
    std::function<void(const QUrl &)> OpenExternal;

    void EWBBeforeNavigate(const QUrl &url, bool &cancel);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
