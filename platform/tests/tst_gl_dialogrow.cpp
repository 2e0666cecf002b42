// OK stands left of Cancel in a dialog's row, and Yes left of No in a box,
// in every skin, on a desktop whose own dialogs put Cancel first (GNOME's,
// which this test takes on its X server).

#include "platform/ui/kivo_ui.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

class TestDialogRow : public QObject {
    Q_OBJECT
private slots:
    void okComesFirst_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("blue") << 0;
        QTest::newRow("black") << 1;
        QTest::newRow("silver") << 2;
    }
    void okComesFirst()
    {
        QFETCH(int, skin);
        ApplySkin(skin);
        QDialog dialog;
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(OkCancelRow(&dialog, ok, cancel));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(ok->geometry().right() < cancel->geometry().left(),
                 qPrintable(QStringLiteral("OK at %1, Cancel at %2").arg(ok->x()).arg(cancel->x())));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Save?"), QStringLiteral("Save?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.button(QMessageBox::Yes)->x() < box.button(QMessageBox::No)->x());
    }

    // Enter in the dialog presses OK only where the dialog made OK its
    // default button; the row itself makes none.
    void enterPressesOnlyTheDialogsDefault_data()
    {
        QTest::addColumn<bool>("okIsDefault");
        QTest::newRow("OK the default") << true;
        QTest::newRow("no default") << false;
    }
    void enterPressesOnlyTheDialogsDefault()
    {
        QFETCH(bool, okIsDefault);
        QDialog dialog;
        auto *edit = new QLineEdit(&dialog);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
        for (QPushButton *b : {ok, cancel})
            b->setAutoDefault(false);
        ok->setDefault(okIsDefault);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(OkCancelRow(&dialog, ok, cancel));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(ok->isDefault(), okIsDefault);
        QCOMPARE(cancel->isDefault(), false);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dialog.isVisible(), !okIsDefault);
        QCOMPARE(dialog.result(), okIsDefault ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
};

int main(int argc, char **argv)
{
    // The desktop whose dialogs put Cancel before OK.
    qputenv("QT_QPA_PLATFORMTHEME", "gnome");
    QApplication app(argc, argv);
    TestDialogRow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gl_dialogrow.moc"
