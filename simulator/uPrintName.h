#pragma once
// The name prompt before a print: the name typed titles the print.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TNameFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNameFrm(QWidget *parent = nullptr);
    QLineEdit *NameEdit = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    // OK is enabled exactly while the edit holds text.
    void NameEditChange();

protected:
    // The Enter key does nothing here: only the buttons close the prompt.
    void keyPressEvent(QKeyEvent *event) override;
};
