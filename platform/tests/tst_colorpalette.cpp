// The colour palette: cells laid out with a margin and gaps, presses that
// pick a cell (and only inside one), the palette's colour and its change
// reports, the drawn selection, and the drop-down that a pick closes.

#include "platform/ui/kivo_colorpalette.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

class TestColorPalette : public QObject {
    Q_OBJECT
private slots:
    void standardLayout();
    void pressPicksCell_data();
    void pressPicksCell();
    void setColor();
    void selectionDrawn();
    void dropDownClosesOnPick();
};

void TestColorPalette::standardLayout()
{
    std::unique_ptr<TColorPalette> p(NewStandardPalette(nullptr));
    QCOMPARE(int(p->Colors().size()), 40);
    QCOMPARE(p->size(), QSize(146, 92));
    QCOMPARE(p->Columns(), 8);
    QCOMPARE(p->CellRect(0), QRect(2, 2, 16, 16));
    QCOMPARE(p->CellRect(9), QRect(20, 20, 16, 16));
    QCOMPARE(p->CellRect(39), QRect(128, 74, 16, 16));
    // Black is its colour at first, and its cell is the selected one.
    QCOMPARE(p->Color(), 0u);
    QCOMPARE(p->SelectedIndex(), 0);
    QCOMPARE(p->IndexOf(0x0000FFu), 8);
    QCOMPARE(p->IndexOf(0xFF0000FFu), 8);
    QCOMPARE(p->IndexOf(0x123456u), -1);
    // Without margin and gaps the cells fill the width.
    TColorPalette plain;
    plain.SetColors(std::vector<uint32_t>(100, 0));
    plain.SetCellSize(20);
    plain.resize(200, 200);
    QCOMPARE(plain.Columns(), 10);
    QCOMPARE(plain.CellAt(QPoint(199, 199)), 99);
    QCOMPARE(plain.CellAt(QPoint(20, 0)), 1);
    QCOMPARE(plain.CellRect(11), QRect(20, 20, 20, 20));
}

void TestColorPalette::pressPicksCell_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("cell");
    QTest::newRow("first cell") << QPoint(3, 3) << 0;
    QTest::newRow("last pixel of a cell") << QPoint(35, 35) << 9;
    QTest::newRow("gap between cells") << QPoint(18, 5) << -1;
    QTest::newRow("margin") << QPoint(1, 1) << -1;
    QTest::newRow("past the last column") << QPoint(145, 5) << -1;
}

void TestColorPalette::pressPicksCell()
{
    QFETCH(QPoint, at);
    QFETCH(int, cell);
    std::unique_ptr<TColorPalette> p(NewStandardPalette(nullptr));
    p->SetColor(0xFFFFFFu);
    QSignalSpy changes(p.get(), &TColorPalette::Change);
    QSignalSpy presses(p.get(), &TColorPalette::CellPressed);
    QTest::mouseClick(p.get(), Qt::RightButton, {}, at);
    if (cell < 0) {
        QCOMPARE(changes.size(), 0);
        QCOMPARE(presses.size(), 0);
        QCOMPARE(p->Color(), 0xFFFFFFu);
        return;
    }
    const uint32_t colour = p->Colors()[size_t(cell)];
    QCOMPARE(presses.size(), 1);
    QCOMPARE(presses[0][0].value<uint32_t>(), colour);
    QCOMPARE(presses[0][1].value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(p->Color(), colour);
    QCOMPARE(p->SelectedIndex(), cell);
    // Picking the same cell again reports again.
    QTest::mouseClick(p.get(), Qt::LeftButton, {}, at);
    QCOMPARE(changes.size(), 2);
}

void TestColorPalette::setColor()
{
    std::unique_ptr<TColorPalette> p(NewStandardPalette(nullptr));
    QSignalSpy changes(p.get(), &TColorPalette::Change);
    p->SetColor(0x0000FFu);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(p->SelectedIndex(), 8);
    p->SetColor(0xAB0000FFu); // the same colour
    QCOMPARE(changes.size(), 1);
    // A colour of no cell is kept; no cell is selected.
    p->SetColor(0x123456u);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(p->Color(), 0x123456u);
    QCOMPARE(p->SelectedIndex(), -1);
    QCOMPARE(p->SelectedColor(), 0u);
}

void TestColorPalette::selectionDrawn()
{
    std::unique_ptr<TColorPalette> p(NewStandardPalette(nullptr));
    p->SetColor(0x0000FFu);
    QImage img = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect red = p->CellRect(8), other = p->CellRect(9);
    QCOMPARE(img.pixel(red.center()), qRgb(255, 0, 0));
    // The selected cell framed black and white, the others grey.
    QCOMPARE(img.pixel(red.topLeft()), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(red.topLeft() + QPoint(1, 1)), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(other.topLeft()), qRgb(0x80, 0x80, 0x80));
    QCOMPARE(img.pixel(other.center()), qRgb(255, 128, 0));
}

void TestColorPalette::dropDownClosesOnPick()
{
    QWidget owner;
    TColorPalette *p = NewStandardPalette(nullptr);
    QMenu *menu = PaletteDropDown(p, &owner);
    menu->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(menu->isVisible());
    QTest::mouseClick(p, Qt::LeftButton, {}, p->CellRect(13).center());
    QVERIFY(!menu->isVisible());
    QCOMPARE(p->Color(), 0xFF0000u);
}

QTEST_MAIN(TestColorPalette)
#include "tst_colorpalette.moc"
