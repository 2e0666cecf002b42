// The main window's command list box as the user sees and drives it: the
// picture, caption and highlight of every drawn line after the list changes,
// the keys that move the selection, the running command kept in view, and a
// very long list shown and driven without an object a line.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVCmdDialogs.h"
#include "simulator/uKVMain.h"
#include "simulator/uWorkFile.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/RealPointer.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <malloc.h>

using namespace kt;

namespace {

// The five list pictures, each its own colour with a clear corner, so a
// line shows which picture it got.
void AddListPictures(const TProgramFolder &folder)
{
    const QString p = folder.Path() + QStringLiteral("buttons/");
    QStringList names{QStringLiteral("forward"), QStringLiteral("back"), QStringLiteral("right"), QStringLiteral("left"),
                      QStringLiteral("pause")};
    WriteText(p + QStringLiteral("ListPics20.txt"), names.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QDir().mkpath(p + QStringLiteral("20"));
    for (int i = 0; i < 5; ++i) {
        QImage img(20, 20, QImage::Format_ARGB32);
        img.fill(QColor(50 * i, 200 - 40 * i, 120));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6 - y; ++x)
                img.setPixelColor(x, y, Qt::transparent);
        img.save(p + QStringLiteral("20/") + names[i] + QStringLiteral(".png"));
    }
}

std::unique_ptr<TKivoFrm> MakeShownWindow(const TProgramFolder &folder)
{
    AddListPictures(folder);
    auto w = kt::MakeKivoWindow(folder.Path());
    w->Cadencer->SetInterval(1000000); // the test drives every tick itself
    w->show();
    w->activateWindow();
    return w;
}

// Counts the mouse button releases that reach a widget.
struct TReleases : QObject {
    int Count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++Count;
        return false;
    }
};

QString Codes(const TKVMat *mat)
{
    QString s;
    for (int i = 0; i < mat->CommandCount(); ++i)
        s += QString::number(int(mat->GetCommand(i)->Code));
    return s;
}

// Adds commands by their buttons: F, B, R, L, P.
void Press(TKivoFrm &w, const QString &codes)
{
    for (const QChar c : codes) {
        QToolButton *b = c == u'F' ? w.MoveFwdBtn : c == u'B' ? w.MoveBackBtn : c == u'R' ? w.TurnRightBtn
                       : c == u'L' ? w.TurnLeftBtn : w.PauseBtn;
        b->click();
    }
}

// Pixels that stand out from the background (the caption's text, enabled
// or greyed).
int TextPixels(const QImage &img, int x0, int x1, const QColor &back)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < std::min(x1, img.width()); ++x)
            if (std::abs(qGray(img.pixel(x, y)) - qGray(back.rgb())) > 25)
                ++n;
    return n;
}

// What the screen shows in a rectangle of the list's viewport: read back
// from the display once the window has painted what it has to, so a line
// the list failed to repaint shows as it was.
QImage OnScreen(TCommandListbox *list, const QRect &rect)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QWidget *top = list->window();
    const QPoint at = list->viewport()->mapTo(top, rect.topLeft());
    const qreal dpr = top->devicePixelRatioF();
    QImage img = top->screen()->grabWindow(top->winId(), at.x(), at.y(), rect.width(), rect.height()).toImage();
    if (dpr != 1.0)
        img = img.scaled(rect.size());
    return img.convertToFormat(QImage::Format_RGB32);
}

// What the list shows in the rectangle of line row.
QImage Shown(TCommandListbox *list, int row)
{
    return OnScreen(list, list->LineRect(row));
}

// Checks one drawn line: the picture of its code at (2, 2) over the line's
// background, the caption's text past x = 30, and the highlight exactly
// when the line is the selected one.
void CheckLine(TKivoFrm &w, const QImage &line, int code, bool selected, const QColor &plain)
{
    QCOMPARE(line.height(), 24);
    const QColor back = line.pixelColor(line.width() - 3, 12);
    if (selected)
        QVERIFY2(back != plain, qPrintable(back.name()));
    else
        QCOMPARE(back, plain);
    QCOMPARE(w.ListPics.size(), size_t(5));
    QImage want(20, 20, QImage::Format_RGB32);
    want.fill(line.pixelColor(1, 12));
    {
        QPainter p(&want);
        p.drawPixmap(0, 0, w.ListPics[size_t(code)]);
    }
    QCOMPARE(line.copy(2, 2, 20, 20), want);
    QVERIFY(TextPixels(line, 30, line.width(), back) > 0);
    // Nothing between the picture and the text.
    QCOMPARE(TextPixels(line, 23, 30, back), 0);
}

// The background of a line that is not selected.
QColor PlainBackground(TCommandListbox *list)
{
    return list->palette().color(list->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
}

} // namespace

class TestCommandList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // After each change through the buttons and dialogs, every line on
    // screen shows its own command's picture and caption, the selected one
    // highlighted, and nothing is drawn past the last line.
    void linesDrawnAfterAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("selected");
        QTest::newRow("added") << "add" << "02134" << 4;
        QTest::newRow("line 1 deleted") << "delete" << "0134" << 0;
        QTest::newRow("inserted after line 1") << "insert" << "022134" << 1;
        QTest::newRow("line 1 changed") << "edit" << "03134" << 1;
        QTest::newRow("mat chosen again") << "refill" << "02134" << 0;
        QTest::newRow("cleared") << "clear" << "" << -1;
    }
    void linesDrawnAfterAChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, codes);
        QFETCH(int, selected);
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        QCOMPARE(w->ListPics.size(), size_t(5));
        Press(*w, QStringLiteral("FRBLP"));
        w->Listbox->setCurrentRow(1);
        if (change == QStringLiteral("delete")) {
            UiScript::QueueAnswer(mrYes);
            w->DeleteBtn->trigger();
        } else if (change == QStringLiteral("insert")) {
            w->InsertCommand(ccTurnRight);
        } else if (change == QStringLiteral("edit")) {
            UiScript::QueueDialog([](QDialog *d) {
                auto *dlg = qobject_cast<TEditFrm *>(d);
                if (!dlg)
                    return int(mrCancel);
                dlg->LeftRB->click();
                dlg->OKBtn->click();
                return -1;
            });
            w->EditBtn->trigger();
        } else if (change == QStringLiteral("refill")) {
            const int32_t id = w->CurrentMatId;
            w->SelectMat(12);
            w->SelectMat(id);
        } else if (change == QStringLiteral("clear")) {
            UiScript::QueueAnswer(mrYes);
            w->ClearListBtn->click();
        } else {
            w->Listbox->setCurrentRow(4);
        }
        QCOMPARE(Codes(w->CurrentMat()), codes);
        QCOMPARE(w->Listbox->count(), codes.size());
        QCOMPARE(w->Listbox->currentRow(), selected);
        QTRY_VERIFY(w->Listbox->isEnabled());
        const QColor plain = PlainBackground(w->Listbox);
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(w->Listbox->Text(i), TKVCommand(TCommandCode(codes[i].digitValue())).GetCaption());
            CheckLine(*w, Shown(w->Listbox, i), codes[i].digitValue(), i == selected, plain);
            if (QTest::currentTestFailed())
                return;
        }
        // Below the last line: the plain background only.
        const QImage rest = OnScreen(w->Listbox, QRect(0, 24 * int(codes.size()), 150, 48));
        for (int y = 0; y < rest.height(); ++y)
            for (int x = 0; x < rest.width(); ++x)
                QCOMPARE(rest.pixelColor(x, y), plain);
    }

    // The keys of the list move its selection as in any list box, and the
    // line commands follow it.
    void keysMoveTheSelection_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << 0 << int(Qt::Key_Down) << 1;
        QTest::newRow("up") << 3 << int(Qt::Key_Up) << 2;
        QTest::newRow("up at the top") << 0 << int(Qt::Key_Up) << 0;
        QTest::newRow("down at the bottom") << 29 << int(Qt::Key_Down) << 29;
        QTest::newRow("end") << 0 << int(Qt::Key_End) << 29;
        QTest::newRow("home") << 17 << int(Qt::Key_Home) << 0;
        QTest::newRow("page down") << 0 << int(Qt::Key_PageDown) << -1;
        QTest::newRow("down from no selection") << -1 << int(Qt::Key_Down) << 0;
    }
    void keysMoveTheSelection()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        Press(*w, QStringLiteral("RLPRL").repeated(6));
        w->Listbox->setFocus();
        w->Listbox->setCurrentRow(from);
        QTest::keyClick(w->Listbox, Qt::Key(key));
        // The keys move the selection only: no command is added.
        QCOMPARE(w->CurrentMat()->CommandCount(), 30);
        const int row = w->Listbox->currentRow();
        if (to >= 0) {
            QCOMPARE(row, to);
        } else {
            // A page: further than one line, and not past the end.
            QVERIFY2(row > 1 && row < 29, qPrintable(QString::number(row)));
        }
        QVERIFY(w->Listbox->viewport()->rect().contains(w->Listbox->LineRect(row)));
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        CheckLine(*w, Shown(w->Listbox, row), w->CurrentMat()->GetCommand(row)->Code, true, PlainBackground(w->Listbox));
        // Delete acts on the line the keys chose.
        const QString before = Codes(w->CurrentMat());
        UiScript::QueueAnswer(mrYes);
        w->DeleteBtn->trigger();
        QCOMPARE(Codes(w->CurrentMat()), QString(before).remove(row, 1));
    }

    // A click on the blank below the last line, or a Ctrl+click on the
    // selected line, as the X server gives them, leaves the line selected:
    // the run stays at it and the line commands stay enabled and act on it.
    void selectedLineStaysAgainstAClick_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("click on the blank") << false;
        QTest::newRow("Ctrl+click on the line") << true;
    }
    void selectedLineStaysAgainstAClick()
    {
        QFETCH(bool, ctrl);
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        QVERIFY(ActivateTestWindow(w.get()));
        Press(*w, QStringLiteral("FRL"));
        QWidget *lines = w->Listbox->viewport();
        TReleases released;
        lines->installEventFilter(&released);
        const QRect last = w->Listbox->LineRect(2);
        QVERIFY2(last.bottom() + 20 < lines->height(), "the list leaves no blank below its lines");
        // The line chosen near its left end; the second click lands far
        // enough from the first not to make a double click.
        const QRect line = w->Listbox->LineRect(1);
        QVERIFY(PointerTo(lines, QPoint(line.left() + 40, line.center().y())));
        QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(w->Listbox->currentRow(), 1);
        QCOMPARE(w->Run.Counter(), 1);
        if (ctrl) {
            QVERIFY(PointerTo(lines, QPoint(line.right() - 40, line.center().y())));
            QVERIFY(Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                             QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("ctrl")}));
        } else {
            QVERIFY(PointerTo(lines, QPoint(10, last.bottom() + 20)));
            QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        }
        // The click has come, and what it queued has run.
        QTRY_COMPARE(released.Count, 2);
        kt::DrainEvents();
        const QModelIndexList selected = w->Listbox->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 1);
        QCOMPARE(w->Listbox->currentRow(), 1);
        QCOMPARE(w->Run.Counter(), 1);
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        CheckLine(*w, Shown(w->Listbox, 1), w->CurrentMat()->GetCommand(1)->Code, true, PlainBackground(w->Listbox));
        // Delete still acts on the line.
        const QString before = Codes(w->CurrentMat());
        UiScript::QueueAnswer(mrYes);
        w->DeleteBtn->trigger();
        QCOMPARE(Codes(w->CurrentMat()), QString(before).remove(1, 1));
    }

    // During a run the running command is the highlighted line, scrolled
    // into view however far down the list it is.
    void runningLineScrolledIntoView()
    {
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        w->cmdNoWarning = true;
        Press(*w, QStringLiteral("RLRLP").repeated(16));
        const int last = w->Listbox->count() - 1;
        w->Listbox->setCurrentRow(0);
        QCOMPARE(w->Listbox->verticalScrollBar()->value(), 0);
        QVERIFY2(!w->Listbox->viewport()->rect().contains(w->Listbox->LineRect(last)),
                 "the list is too short for this test");
        w->ExecuteBtn->trigger();
        QVERIFY(w->Running());
        int seen = 0;
        while (w->Running() && w->Listbox->currentRow() < last) {
            w->Cadencer->Progress(100.0);
            const int row = w->Listbox->currentRow();
            if (row % 20 != 7)
                continue;
            ++seen;
            QVERIFY2(w->Listbox->viewport()->rect().contains(w->Listbox->LineRect(row)), qPrintable(QString::number(row)));
            const QImage line = Shown(w->Listbox, row);
            CheckLine(*w, line, w->CurrentMat()->GetCommand(row)->Code, true, PlainBackground(w->Listbox));
            // The line before it is drawn plain again.
            if (w->Listbox->viewport()->rect().contains(w->Listbox->LineRect(row - 1)))
                CheckLine(*w, Shown(w->Listbox, row - 1), w->CurrentMat()->GetCommand(row - 1)->Code, false,
                          PlainBackground(w->Listbox));
        }
        QCOMPARE(seen, 4);
        QVERIFY(w->Listbox->verticalScrollBar()->value() > 0);
    }

    // A work file of two million commands: shown, laid out and driven by
    // the keys, the list box costs a few bytes a line, and its last line is
    // drawn like any other.
    void longListShownCompactly()
    {
        TProgramFolder folder;
        const QString path = folder.Path() + QStringLiteral("long.kv4");
        constexpr int commands = 2'000'000;
        {
            TMatList mats;
            mats.push_back(Mat(30, mkBuiltIn, 3, 3, QStringLiteral("Zoo")));
            for (int i = 0; i < commands; ++i)
                mats.back()->Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(i % 5)));
            WriteWorkFileToFile(path, mats, 30, true, nullptr);
        }
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        QCoreApplication::processEvents();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        w->OpenWorkFile(path);
        QCOMPARE(w->Listbox->count(), commands);
        QCOMPARE(w->Listbox->currentRow(), 0);
        w->Listbox->setFocus();
        QTest::keyClick(w->Listbox, Qt::Key_End);
        QCOMPARE(w->Listbox->currentRow(), commands - 1);
        QTest::keyClick(w->Listbox, Qt::Key_Up);
        QCOMPARE(w->Listbox->currentRow(), commands - 2);
        QVERIFY(w->Listbox->viewport()->rect().contains(w->Listbox->LineRect(commands - 1)));
        QVERIFY(w->Listbox->viewport()->rect().contains(w->Listbox->LineRect(commands - 2)));
        const size_t after = mallinfo2().uordblks;
        const QColor plain = PlainBackground(w->Listbox);
        CheckLine(*w, Shown(w->Listbox, commands - 2), (commands - 2) % 5, true, plain);
        CheckLine(*w, Shown(w->Listbox, commands - 1), (commands - 1) % 5, false, plain);
        QCOMPARE(w->Listbox->Text(commands - 1), rsPause);
#if defined(__SANITIZE_ADDRESS__)
        Q_UNUSED(before);
        Q_UNUSED(after);
        QSKIP("the sanitizer's allocator is not counted by mallinfo2");
#endif
        const double grown = double(after > before ? after - before : 0) / (1024 * 1024);
        qInfo("opening and showing took %.1f MB", grown);
        QVERIFY2(grown < 50, qPrintable(QStringLiteral("%1 MB").arg(grown)));
    }
};

QTEST_MAIN(TestCommandList)
#include "tst_gl_commandlist.moc"
