// The square properties dialog on its own copy of a square (radio groups,
// the colour palette and its button face), and the number box: the keys it
// lets through (real key events), a paste, and OK enabled with text.

#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"
#include "editor/uNumberInput.h"
#include "editor/uSquareProps.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

// Tests the square properties dialog and the number input dialog on real widgets. The square test
// opens the dialog twice on the same square, closing it once with each bottom button, and checks
// that clicks on the radio groups change only the dialog's own Square. It then picks a palette
// cell and reads the colour button's pixels to see that colour. The number tests drive the number
// box with key events from table rows, with the clipboard, and through a queued UiScript handler
// that types into the number window opened by the square dialog's value button. UiScript is reset
// before each test, and every queued handler must have been used by the end of it.
class TestSquareProps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UiScript::Enable(); }
    void init() { UiScript::Reset(); }
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    void squareProps();
    void numberInputKeys_data();
    void numberInputKeys();
    void numberInputPaste();
    void numberInputOpensSelected_data();
    void numberInputOpensSelected();
};

void TestSquareProps::squareProps()
{
    TSquareInfo sq;
    sq.Action = saPauseOn;
    sq.Marker = msCross;
    sq.Value = 7;
    sq.Colour = RGBColor(0, 128, 0);
    sq.IsTarget = true;
    sq.Rect = {1, 2, 3, 4};
    // Two passes: the first closes with SpTBXButton2 and expects result 2, the second closes with
    // SpTBXButton1 and expects result 1. The clicks must leave the same changes in Square in both
    // passes.
    for (int pass = 0; pass < 2; ++pass) {
        TSquarePropsFrm dlg(nullptr, sq);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Set target square properties"));
        QCOMPARE(dlg.SquareRB->checkedButton()->text(), QStringLiteral("Pause on the square"));
        QCOMPARE(dlg.MarkerRB->checkedButton()->text(), QStringLiteral("Cross"));
        QCOMPARE(dlg.ValuePnl->text(), QStringLiteral("7"));
        QCOMPARE(dlg.ColorPalette->Color(), RGBColor(0, 128, 0));
        QCOMPARE(dlg.SquareGB->title(), QStringLiteral(" Square properties"));
        QCOMPARE(dlg.MarkerGB->title(), QStringLiteral(" Marker style"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The click lands at (6, 6) near the button's left edge rather than its centre. Button 1
        // of the square group maps to saAvoid and button 0 of the marker group maps to msNone, as
        // the next checks show.
        QTest::mouseClick(dlg.SquareRB->button(1), Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(dlg.MarkerRB->button(0), Qt::LeftButton, {}, QPoint(6, 6));
        QCOMPARE(dlg.Square.Action, saAvoid);
        QCOMPARE(dlg.Square.Marker, msNone);
        QTest::mouseClick(pass == 0 ? dlg.SpTBXButton2 : dlg.SpTBXButton1, Qt::LeftButton);
        QCOMPARE(dlg.result(), pass == 0 ? 2 : 1);
        // The caller copies Square back only on OK: the colour, value and
        // rectangle are untouched either way.
        QCOMPARE(dlg.Square.Colour, sq.Colour);
        QCOMPARE(dlg.Square.Value, 7);
        QCOMPARE(dlg.Square.Rect, sq.Rect);
    }
    // A colour picked in the palette.
    TSquarePropsFrm dlg(nullptr, sq);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The colour of cell 9 is read from the palette's own list before the click, so the expected
    // value does not depend on which colours the palette holds. Resizing to the size hint gives
    // the widget the geometry that CellRect is measured against.
    const int cell = 9;
    const uint32_t picked = dlg.ColorPalette->Colors()[size_t(cell)];
    dlg.ColorPalette->resize(dlg.ColorPalette->sizeHint());
    QTest::mouseClick(dlg.ColorPalette, Qt::LeftButton, {}, dlg.ColorPalette->CellRect(cell).center());
    QCOMPARE(dlg.Square.Colour, picked);
    // The face shows it.
    const QImage face = dlg.ColorBtn->grab().toImage();
    // grab() returns an image at device resolution, so the logical point (8, 8) is scaled by the
    // pixel ratio; on a 2x screen it is read at (16, 16).
    const QColor shown = face.pixelColor(QPoint(8, 8) * face.devicePixelRatio());
    QCOMPARE(shown, QColor(ColorRed(picked), ColorGreen(picked), ColorBlue(picked)));
}

void TestSquareProps::numberInputKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys"); // characters; "\b" Backspace, "\r" Enter, "\x1b" Escape
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Each row starts from the start text, types the keys at the end of it, and expects the final
    // text and OK's state. For example, "12a3" drops the letter and gives "123" with OK on, while
    // "x-+.,e " lets nothing through and OK stays off.
    QTest::newRow("1 2 a 3") << "" << "12a3" << "123" << true;
    QTest::newRow("letters and signs") << "" << "x-+.,e " << "" << false;
    QTest::newRow("backspace empties") << "7" << "\b" << "" << false;
    QTest::newRow("backspace then digit") << "45" << "\b9" << "49" << true;
    QTest::newRow("enter is dropped") << "3" << "\r" << "3" << true;
    QTest::newRow("escape is dropped") << "3" << "\x1b" << "3" << true;
    QTest::newRow("leading zeros kept") << "" << "007" << "007" << true;
}

void TestSquareProps::numberInputKeys()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    TNumberInputFrm dlg;
    QCOMPARE(dlg.size(), QSize(295, 137));
    dlg.NumEdit->setText(start);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.NumEdit->setFocus();
    // end(false) puts the cursor after the start text without selecting it, so typed keys append.
    // For example, "45" followed by Backspace and 9 gives "49".
    dlg.NumEdit->end(false);
    for (QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(dlg.NumEdit, Qt::Key_Backspace);
        else if (c == u'\r')
            QTest::keyClick(dlg.NumEdit, Qt::Key_Return);
        else if (c == QChar(0x1b))
            QTest::keyClick(dlg.NumEdit, Qt::Key_Escape);
        else
            QTest::keyClick(dlg.NumEdit, c.toLatin1());
    }
    QCOMPARE(dlg.NumEdit->text(), text);
    QCOMPARE(dlg.btnOK->isEnabled(), ok);
    QVERIFY(dlg.isVisible()); // Enter and Escape closed nothing
    // A result of 0 shows that done() was never reached with any code.
    QCOMPARE(dlg.result(), 0);
}

void TestSquareProps::numberInputPaste()
{
    TNumberInputFrm dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.NumEdit->setFocus();
    // The paste keeps only the digits of "4x5 6" and gives "456". A clipboard with no digits
    // pastes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("4x5 6"));
    QTest::keyClick(dlg.NumEdit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dlg.NumEdit->text(), QStringLiteral("456"));
    QVERIFY(dlg.btnOK->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    // clear() on its own turns OK off, so the check after the empty paste shows that the paste did
    // not turn it back on.
    dlg.NumEdit->clear();
    QVERIFY(!dlg.btnOK->isEnabled());
    QTest::keyClick(dlg.NumEdit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dlg.NumEdit->text(), QString());
    QVERIFY(!dlg.btnOK->isEnabled());
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    // Cancel ends the number box with 2, the same code that SpTBXButton2 gives in the square
    // dialog.
    QCOMPARE(dlg.result(), 2);
}

void TestSquareProps::numberInputOpensSelected_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    // Each row holds the stored value, the keys typed into the number window, and the value
    // expected after OK; "\b" stands for Backspace.
    QTest::newRow("0, then 3") << 0 << "3" << 3;
    QTest::newRow("7, then 45") << 7 << "45" << 45;
    QTest::newRow("12, then backspace and 9") << 12 << "\b9" << 9;
}

// The square's number asked through its button: the number box opens with
// its text selected, so the keys typed into the window replace it.
void TestSquareProps::numberInputOpensSelected()
{
    QFETCH(int, start);
    QFETCH(QString, typed);
    QFETCH(int, value);
    TSquareInfo sq;
    sq.Value = start;
    TSquarePropsFrm dlg(nullptr, sq);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QString shown;
    UiScript::QueueDialog([&](QDialog *d) {
        auto *n = qobject_cast<TNumberInputFrm *>(d);
        // Any other dialog is cancelled, so the value checks below then fail on the unchanged
        // value.
        if (!n)
            return int(mrCancel);
        // The checks run in an inner lambda because QVERIFY and QCOMPARE return from the function
        // they are in on failure, and the handler itself must return an int.
        [&] {
            // The window is made active so that key events sent to its window handle reach the
            // focused edit.
            n->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(n));
            QCOMPARE(n->NumEdit->text(), QString::number(start));
            for (QChar c : typed) {
                // The start text opens selected, so the first key replaces it. For example, 12
                // followed by Backspace gives "", and then 9 gives "9".
                if (c == u'\b')
                    QTest::keyClick(n->windowHandle(), Qt::Key_Backspace);
                else
                    QTest::keyClick(n->windowHandle(), Qt::Key(c.unicode()), {});
            }
        }();
        shown = n->NumEdit->text();
        QTest::mouseClick(n->btnOK, Qt::LeftButton);
        return -1;
    });
    QTest::mouseClick(dlg.ValueBtn, Qt::LeftButton);
    // shown is read before OK, so it proves that the typed keys replaced the selected text; the
    // next two checks show that OK carried the value into Square and into the value panel.
    QCOMPARE(shown, QString::number(value));
    QCOMPARE(dlg.Square.Value, value);
    QCOMPARE(dlg.ValuePnl->text(), QString::number(value));
}

QTEST_MAIN(TestSquareProps)
#include "tst_squareprops.moc"
