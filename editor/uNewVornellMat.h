#pragma once
// A new mat of the maker's own collection: its type (basic, photo or map
// mat), name, picture file (a file of the program's mat folder, not copied)
// and grid size. The caller shows it modally (1 OK, 2 Cancel) and reads
// MatType, MatEdit, FileEdit, XSqSE and YSqSE.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TNewVornellMatFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNewVornellMatFrm(QWidget *owner);

    QGroupBox *MatTypeRG = nullptr;
    QButtonGroup *MatTypeButtons = nullptr;
    QLineEdit *MatEdit = nullptr, *FileEdit = nullptr;
    QPushButton *Button1 = nullptr; // browse
    QSpinBox *XSqSE = nullptr, *YSqSE = nullptr;
    QPushButton *OKBtn = nullptr, *Button2 = nullptr;

    // The chosen mat type: 0 basic, 1 photo, 2 map; -1 before a choice.
    int MatType() const;
    // OK is enabled exactly when both edits hold text and a type is chosen.
    void UpdateOK();
    // The picture dialog; the file-name part of the chosen file goes into
    // FileEdit.
    void Button1Click();

    void reject() override { done(2); }
};
