#pragma once
// "Change mat picture": another picture file name for a mat. The caller
// puts the mat's picture file name into Edit1, shows the dialog modally
// (1 OK, 2 Cancel) and stores Edit1's text as a bare file name.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TNewImageFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNewImageFrm(QWidget *owner);

    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr; // browse
    QPushButton *OKBtn = nullptr, *Button2 = nullptr;

    void Button1Click();

    void reject() override { done(2); }
};
