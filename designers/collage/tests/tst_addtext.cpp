// The collage text dialog: what it shows of a square, the size box and its
// limits, how each control changes the memo, the Apply check and the
// results.

#include "platform/ui/kivo_colorpalette.h"
#include "designers/collage/uAddText.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"

#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace collage;

namespace {

// Every field the dialog shows is set away from its default, so each control's starting state can
// be told apart.
TSquare TextSquare()
{
    TSquare s;
    s.Text = QStringLiteral("Hello\nthere");
    s.FontName = QStringLiteral("Comic Sans MS");
    s.FontSize = 30;
    s.FontStyle = fsItalic;
    s.TextColor = 0x0000FFu;   // red
    s.BackColor = 0xFF00FF00u; // green
    return s;
}

void ClickCell(TColorPalette *palette, uint32_t colour)
{
    // QVERIFY only returns from this helper, so on failure the calling test goes on to the next
    // check.
    const int i = palette->IndexOf(colour);
    QVERIFY(i >= 0);
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->CellRect(i).center());
}

} // namespace

class TestAddText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captions();
    void showsTheSquare();
    void sizeBoxLimits_data();
    void sizeBoxLimits();
    void noSquare();
    void controlsChangeTheMemo();
    void applyNeedsText();
    void applyClearsSelection();
    void cancel();
    void editorBuild();
};

void TestAddText::initTestCase()
{
    // Maps the font names used in the squares to substitute families for the whole run.
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    UiScript::Enable();
}

void TestAddText::captions()
{
    const TSquare s;
    // A program directory is passed here, while most other tests pass an empty string; the icon
    // checks below rely on it.
    auto dlg = TAddTextFrm::CreateWithSquare(nullptr, &s, QStringLiteral(KIVO_PROGRAM_DIR));
    QCOMPARE(dlg->windowTitle(), rsAddOrEditTextInSelectedSquare);
    QCOMPARE(dlg->btnOK->text(), rsApply);
    QCOMPARE(dlg->btnCancel->text(), rsCancel);
    QCOMPARE(dlg->Label1->text(), rsBackground);
    QCOMPARE(dlg->Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!dlg->BoldBtn->icon().isNull());
    QVERIFY(!dlg->btnOK->icon().isNull());
}

void TestAddText::showsTheSquare()
{
    const TSquare s = TextSquare();
    TAddTextFrm dlg(nullptr, &s, QString());
    QCOMPARE(dlg.Memo->toPlainText(), s.Text);
    QCOMPARE(dlg.MemoFont().family(), QString("Comic Sans MS"));
    QCOMPARE(dlg.MemoFont().pixelSize(), 30);
    QCOMPARE(dlg.FontSizeSE->value(), 30.0);
    QCOMPARE(dlg.MemoFontStyle(), TFontStyles(fsItalic));
    QVERIFY(!dlg.BoldBtn->isChecked());
    QVERIFY(dlg.ItalicBtn->isChecked());
    QCOMPARE(dlg.MemoFontColor(), 0x0000FFu);
    // The memo colour drops the alpha: BackColor 0xFF00FF00 shows as 0x00FF00.
    QCOMPARE(dlg.MemoColor(), 0x00FF00u);
    QCOMPARE(dlg.Memo->palette().color(QPalette::Base), QColor(0, 255, 0));
    // The Windows colour 0x0000FF has red in its low byte, so the memo text is (255, 0, 0).
    QCOMPARE(dlg.Memo->palette().color(QPalette::Text), QColor(255, 0, 0));
    QVERIFY(dlg.btnOK->isEnabled());
}

void TestAddText::sizeBoxLimits_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("box");
    QTest::newRow("inside") << 25 << 25.0;
    QTest::newRow("lowest") << 6 << 6.0;
    QTest::newRow("highest") << 100 << 100.0;
    // Sizes outside 6..100, such as 150 and 5, are not clamped; the box falls back to 48.
    QTest::newRow("150 for 1500-pixel squares") << 150 << 48.0;
    QTest::newRow("below the box") << 5 << 48.0;
}

void TestAddText::sizeBoxLimits()
{
    QFETCH(int, size);
    QFETCH(double, box);
    TSquare s = TextSquare();
    s.FontSize = size;
    TAddTextFrm dlg(nullptr, &s, QString());
    QCOMPARE(dlg.FontSizeSE->minimum(), 6.0);
    QCOMPARE(dlg.FontSizeSE->maximum(), 100.0);
    QCOMPARE(dlg.FontSizeSE->value(), box);
    // The memo keeps the square's own size.
    QCOMPARE(dlg.MemoFont().pixelSize(), size);
}

void TestAddText::noSquare()
{
    TAddTextFrm dlg(nullptr, nullptr, QString());
    // With no square, the box shows 48, the memo is empty and Apply starts disabled.
    QCOMPARE(dlg.FontSizeSE->value(), 48.0);
    QVERIFY(dlg.Memo->toPlainText().isEmpty());
    QVERIFY(!dlg.btnOK->isEnabled());
}

void TestAddText::controlsChangeTheMemo()
{
    const TSquare s;
    TAddTextFrm dlg(nullptr, &s, QString());
    dlg.show();
    QCOMPARE(dlg.MemoFont().family(), QString("arial"));
    dlg.FontCB->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    QCOMPARE(dlg.MemoFont().family(), QString("DejaVu Serif"));
    // A fractional size gives a whole-pixel font: 72.4 becomes 72.
    dlg.FontSizeSE->setValue(72.4);
    QCOMPARE(dlg.MemoFont().pixelSize(), 72);
    // Each click toggles one bit: bold, then bold and italic, then italic alone.
    QTest::mouseClick(dlg.BoldBtn, Qt::LeftButton);
    QCOMPARE(dlg.MemoFontStyle(), TFontStyles(fsBold));
    QTest::mouseClick(dlg.ItalicBtn, Qt::LeftButton);
    QCOMPARE(dlg.MemoFontStyle(), TFontStyles(fsBold | fsItalic));
    QTest::mouseClick(dlg.BoldBtn, Qt::LeftButton);
    QCOMPARE(dlg.MemoFontStyle(), TFontStyles(fsItalic));
    // In Windows order 0xFF0000 is blue, so the memo text becomes (0, 0, 255).
    ClickCell(dlg.FontColor, 0xFF0000u);
    QCOMPARE(dlg.MemoFontColor(), 0xFF0000u);
    QCOMPARE(dlg.Memo->palette().color(QPalette::Text), QColor(0, 0, 255));
    // 0x00FFFF holds red and green, so the memo background turns yellow.
    ClickCell(dlg.BgndColor, 0x00FFFFu);
    QCOMPARE(dlg.MemoColor(), 0x00FFFFu);
    QCOMPARE(dlg.Memo->palette().color(QPalette::Base), QColor(255, 255, 0));
}

void TestAddText::applyNeedsText()
{
    const TSquare s;
    TAddTextFrm dlg(nullptr, &s, QString());
    dlg.show();
    QVERIFY(!dlg.btnOK->isEnabled());
    // Typing text enables Apply, and clearing the memo disables it again.
    QTest::keyClicks(dlg.Memo, QStringLiteral("Hi"));
    QVERIFY(dlg.btnOK->isEnabled());
    dlg.Memo->clear();
    QVERIFY(!dlg.btnOK->isEnabled());
    // Even called directly, Apply without text does not close.
    dlg.btnOKClick(true);
    QVERIFY(dlg.isVisible());
}

void TestAddText::applyClearsSelection()
{
    const TSquare s = TextSquare();
    TAddTextFrm dlg(nullptr, &s, QString());
    UiScript::Reset();
    // The queued script runs once the dialog is shown modally: it selects all the text, then
    // clicks Apply.
    UiScript::QueueDialog([](QDialog *d) {
        auto *t = qobject_cast<TAddTextFrm *>(d);
        t->Memo->selectAll();
        QTest::mouseClick(t->btnOK, Qt::LeftButton);
        return -1;
    });
    // Apply ends the modal run with 1.
    QCOMPARE(ShowModal(&dlg), 1);
    // Apply drops the selection but keeps the text.
    QVERIFY(!dlg.Memo->textCursor().hasSelection());
    QCOMPARE(dlg.Memo->toPlainText(), s.Text);
}

void TestAddText::cancel()
{
    const TSquare s = TextSquare();
    TAddTextFrm dlg(nullptr, &s, QString());
    UiScript::Reset();
    UiScript::QueueDialog([](QDialog *d) {
        QTest::mouseClick(qobject_cast<TAddTextFrm *>(d)->btnCancel, Qt::LeftButton);
        return -1;
    });
    // Cancel ends the modal run with 2.
    QCOMPARE(ShowModal(&dlg), 2);
}

void TestAddText::editorBuild()
{
    const TSquare s;
    // The Editor build enlarges the Apply icon to 24 × 24 and keeps its caption.
    TAddTextFrm dlg(nullptr, &s, QStringLiteral(KIVO_PROGRAM_DIR), TBuild::Editor);
    QCOMPARE(dlg.btnOK->iconSize(), QSize(24, 24));
    QCOMPARE(dlg.btnOK->text(), rsApply);
}

QTEST_MAIN(TestAddText)
#include "tst_addtext.moc"
