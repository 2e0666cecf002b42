#pragma once
// The import list: the mats of another mat-list file, one to be imported.

#include <QDialog>

class QListWidget;
class QPushButton;

class TImportFrm : public QDialog {
    Q_OBJECT
public:
    explicit TImportFrm(QWidget *parent = nullptr, const QString &programFolder = QString());

    QListWidget *MatListbox = nullptr;
    // "Import selected" (modal result 1) and "Cancel" (2).
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
};
