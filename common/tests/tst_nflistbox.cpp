// The list box without the keyboard-cue frame: its fixed line height, the
// hook before a line's default painting and the highlight of a selected line.

#include "common/program/NFListbox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringListModel>
#include <QtTest>

namespace {

// The rendered rectangle of line row.
QImage Line(QListWidget &list, int row)
{
    // Only the line's rectangle is grabbed from the viewport. The grab is converted to RGB32 so
    // images from different lists compare pixel for pixel.
    const QRect r = list.visualItemRect(list.item(row));
    return list.viewport()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts pixels with a gray value below 100 in columns x0 up to, but not including, x1, clamped to
// the image width. It is used to find drawn text.
int DarkPixelsIn(const QImage &img, int x0, int x1)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < std::min(x1, img.width()); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

void Fill(QListWidget &list)
{
    // Every list gets the same three lines and size, so their line rectangles match across lists.
    list.addItems({QStringLiteral("Move forward"), QStringLiteral("Turn left"), QStringLiteral("Pause")});
    list.resize(200, 120);
}

// The current line without a selection, with the keyboard focus on the list.
void FocusCurrentLine(QListWidget &list, int row)
{
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.activateWindow();
    list.setFocus();
    // QTRY_VERIFY polls because the focus arrives through the event loop after activation.
    QTRY_VERIFY(list.hasFocus());
    list.clearSelection();
    // NoUpdate moves the current index without selecting it, and the selection is cleared first.
    // That way only a current-line cue could make a line look different.
    list.selectionModel()->setCurrentIndex(list.model()->index(row, 0), QItemSelectionModel::NoUpdate);
    QVERIFY(list.selectedItems().isEmpty());
}

} // namespace

class TestNFListbox : public QObject {
    Q_OBJECT
private slots:
    void noKeyboardCueFrame()
    {
        // A plain list shows which line is current; ours draws the current
        // line exactly like any other.
        QListWidget plain;
        Fill(plain);
        FocusCurrentLine(plain, 1);
        const QImage plainCurrent = Line(plain, 1);
        plain.selectionModel()->setCurrentIndex(plain.model()->index(0, 0), QItemSelectionModel::NoUpdate);
        const QImage plainOther = Line(plain, 1);
        // If the plain list shows no difference, the check on TNFListbox would prove nothing, so
        // the test is skipped.
        if (plainCurrent == plainOther)
            QSKIP("this style draws no frame around the current line");

        TNFListbox list;
        Fill(list);
        FocusCurrentLine(list, 1);
        const QImage current = Line(list, 1);
        list.selectionModel()->setCurrentIndex(list.model()->index(0, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(Line(list, 1), current);
    }

    void fixedLineHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("beforeItems");
        // The second row sets 24 after the lines exist and then changes it, so a later
        // SetItemHeight must re-lay lines already present.
        QTest::newRow("24, set first") << 24 << true;
        QTest::newRow("70, set after the lines") << 70 << false;
        QTest::newRow("30") << 30 << true;
    }
    void fixedLineHeight()
    {
        QFETCH(int, height);
        QFETCH(bool, beforeItems);
        TNFListbox list;
        if (beforeItems)
            list.SetItemHeight(height);
        Fill(list);
        if (!beforeItems) {
            list.SetItemHeight(24);
            list.SetItemHeight(height);
        }
        for (int i = 0; i < list.count(); ++i)
            QCOMPARE(list.visualItemRect(list.item(i)).height(), height);
        QCOMPARE(list.visualItemRect(list.item(1)).top(), height);
    }

    void hookDrawsBeforeTheText()
    {
        TNFListbox list;
        list.SetItemHeight(24);
        Fill(list);
        QList<QPair<int, QRect>> calls;
        // The hook receives the full line rectangle before the default painting and may move its
        // edge. Here it paints a 20x20 red square at (left+2, top+2) and moves the text edge 30 to
        // the right.
        list.OnDrawItem = [&](QPainter &p, int index, QRect &rect) {
            calls << qMakePair(index, rect);
            p.fillRect(rect.left() + 2, rect.top() + 2, 20, 20, Qt::red);
            rect.setLeft(rect.left() + 30);
        };
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QImage line = Line(list, 2);
        QVERIFY(!calls.isEmpty());
        bool sawLine2 = false;
        for (const auto &c : calls)
            if (c.first == 2) {
                sawLine2 = true;
                // The hook sees the whole line, 24 high and starting at x 0, before it moves the
                // edge.
                QCOMPARE(c.second.height(), 24);
                QCOMPARE(c.second.left(), 0);
            }
        QVERIFY(sawLine2);
        // The picture, then the text starting past the moved edge.
        QCOMPARE(QColor(line.pixel(10, 12)), QColor(Qt::red));
        // Columns 22 to 29, between the square and the moved edge, hold no dark pixels. The text
        // starts at column 30 or later.
        QCOMPARE(DarkPixelsIn(line, 22, 30), 0);
        QVERIFY(DarkPixelsIn(line, 30, line.width()) > 0);
    }

    void selectedLineIsHighlighted()
    {
        TNFListbox list;
        list.SetItemHeight(24);
        Fill(list);
        // The hook moves the text edge, yet the highlight must still start at x 0.
        list.OnDrawItem = [](QPainter &, int, QRect &rect) { rect.setLeft(rect.left() + 30); };
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setCurrentRow(1);
        const QImage line = Line(list, 1);
        const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
        const QColor inactive = list.palette().color(QPalette::Inactive, QPalette::Highlight);
        // The right end is sampled 3 pixels in from the edge, at the middle of the 24-pixel line.
        const QColor right(line.pixel(line.width() - 3, 12));
        const QColor left(line.pixel(3, 12));
        // Either the active or the inactive highlight is accepted, since the window may not hold
        // the keyboard.
        QVERIFY2(right == highlight || right == inactive, qPrintable(right.name()));
        // The whole line, also under the picture.
        QCOMPARE(left, right);
    }

    // The list over a model draws its lines exactly as the list box that
    // holds its own: the same heights, pictures, texts and highlight, with
    // no frame around the current line.
    void modelViewDrawsAlike()
    {
        // Row 1 gets a blue square, so the two views would differ if they passed different indexes
        // to the hook.
        auto hook = [](QPainter &p, int index, QRect &rect) {
            p.fillRect(rect.left() + 2, rect.top() + 2, 20, 20, index == 1 ? Qt::blue : Qt::red);
            rect.setLeft(rect.left() + 30);
        };
        TNFListbox list;
        list.SetItemHeight(24);
        Fill(list);
        list.OnDrawItem = hook;
        QStringListModel lines({QStringLiteral("Move forward"), QStringLiteral("Turn left"), QStringLiteral("Pause")});
        TNFListView view;
        view.setModel(&lines);
        view.SetItemHeight(24);
        view.resize(list.size());
        view.OnDrawItem = hook;
        // TNFListView starts in single selection.
        QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
        for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(&list), static_cast<QAbstractItemView *>(&view)}) {
            // Whichever window has the keyboard, the highlight is the same.
            QPalette pal = v->palette();
            // The active colours are copied into the inactive group, so each view paints the same
            // whichever window ends up with the focus.
            for (const auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Text, QPalette::Base})
                pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
            v->setPalette(pal);
            v->show();
            QVERIFY(QTest::qWaitForWindowExposed(v));
            v->setFocus();
            // Row 2 is selected and current then moves to row 0 without changing the selection, so
            // each view has both a highlighted line and a separate current line.
            v->selectionModel()->setCurrentIndex(v->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
            v->selectionModel()->setCurrentIndex(v->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        }
        for (int row = 0; row < 3; ++row) {
            // The rectangles must match first, then the grabbed pixels of each line.
            QCOMPARE(view.visualRect(lines.index(row)), list.visualItemRect(list.item(row)));
            const QRect r = view.visualRect(lines.index(row));
            QCOMPARE(view.viewport()->grab(r).toImage().convertToFormat(QImage::Format_RGB32), Line(list, row));
        }
    }

    // A line once selected stays selected whatever the mouse and the keys
    // do on the list, in the list box and in the model view alike; another
    // line is still chosen by a click, and the program can still clear the
    // selection.
    void selectionStaysAgainstTheUser_data()
    {
        QTest::addColumn<bool>("modelView");
        QTest::addColumn<QString>("gesture");
        // Each gesture runs once against the list box and once against the model view.
        for (const auto &[kind, modelView] : {std::pair{"list box", false}, std::pair{"model view", true}}) {
            QTest::addRow("%s, click on the blank below the lines", kind) << modelView << QStringLiteral("blank");
            QTest::addRow("%s, Ctrl+click on the selected line", kind) << modelView << QStringLiteral("ctrl-click");
            QTest::addRow("%s, Ctrl+Space", kind) << modelView << QStringLiteral("ctrl-space");
        }
    }
    void selectionStaysAgainstTheUser()
    {
        QFETCH(bool, modelView);
        QFETCH(QString, gesture);
        TNFListbox box;
        QStringListModel lines({QStringLiteral("Move forward"), QStringLiteral("Turn left"), QStringLiteral("Pause")});
        TNFListView view;
        QAbstractItemView *list = &box;
        if (modelView) {
            view.setModel(&lines);
            list = &view;
        } else {
            Fill(box);
        }
        QAbstractItemModel *model = list->model();
        // Clicks land at the centre of a line's rectangle.
        auto line = [&](int row) { return list->visualRect(model->index(row, 0)).center(); };
        auto selectedRows = [&] {
            QList<int> rows;
            for (const QModelIndex &i : list->selectionModel()->selectedIndexes())
                rows << i.row();
            return rows;
        };
        list->resize(200, 200);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        list->setFocus();
        const QRect last = list->visualRect(model->index(2, 0));
        // There must be blank viewport below the last line; otherwise the blank click would hit a
        // line.
        QVERIFY(last.bottom() + 20 < list->viewport()->height());
        // Nothing selected: a click on the blank selects nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, last.bottom() + 20));
        QVERIFY(selectedRows().isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line(1));
        QCOMPARE(selectedRows(), QList<int>{1});
        // The spy starts here, so the gesture must emit no selectionChanged at all, not merely end
        // with the same selection.
        QSignalSpy changed(list->selectionModel(), &QItemSelectionModel::selectionChanged);
        if (gesture == QLatin1String("blank"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, last.bottom() + 20));
        else if (gesture == QLatin1String("ctrl-click"))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, line(1));
        else
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        // After the gesture the selection, the current row and the signal count are all unchanged.
        QCOMPARE(selectedRows(), QList<int>{1});
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(changed.count(), 0);
        // A plain click on another line still moves the selection to that line.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line(2));
        QCOMPARE(selectedRows(), QList<int>{2});
        // Clearing the selection from code still works.
        list->clearSelection();
        QVERIFY(selectedRows().isEmpty());
    }
};

QTEST_MAIN(TestNFListbox)
#include "tst_nflistbox.moc"
