#pragma once
// The start-up prompt: add a new picture mat or collage mat now?

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TIntroFrm : public QDialog {
    Q_OBJECT
public:
    explicit TIntroFrm(QWidget *parent = nullptr, const QString &programFolder = QString());

    QLabel *Label1 = nullptr;
    // MatRG: item 0 "New picture mat" (chosen at first), item 1 "New collage mat".
    QButtonGroup *MatRG = nullptr;
    QRadioButton *PictureItem = nullptr, *CollageItem = nullptr;
    QCheckBox *NoShowChk = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    // The chosen item of MatRG.
    int MatItem() const;

private:
    void ButtonClick(QPushButton *sender);
};
