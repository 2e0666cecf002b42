#pragma once
// "Re-name the selected mat": the caller puts the mat's name into Edit1,
// shows the dialog modally (1 OK, 2 Cancel) and takes the text back.
//
// TInputBox: a one-line question with a caption, a prompt and a field.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TNameEdit : public QDialog {
    Q_OBJECT
public:
    explicit TNameEdit(QWidget *owner);

    QLineEdit *Edit1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // OK (1) and Cancel (2).
    void OKBtnClick(QPushButton *sender);

    void reject() override { done(2); }
};

class TInputBox : public QDialog {
    Q_OBJECT
public:
    TInputBox(QWidget *owner, const QString &caption, const QString &prompt, const QString &value);

    QLabel *Prompt = nullptr;
    QLineEdit *Edit = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void reject() override { done(2); }
};
