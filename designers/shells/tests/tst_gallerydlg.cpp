// The shell gallery dialog: which tab it opens on, the grids of six
// columns, selecting, double clicks, deleting the user's shells and the
// drawing of a cell.

#include "designers/shells/uKVGallery.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// A shell whose thumbnail is one colour, so a cell shows which shell it is.
std::unique_ptr<TKVColorScheme> Shell(int n)
{
    // Body is TColor(n), so tests tell shells apart by Body. The thumbnail colour also follows n:
    // n=1 gives (10, 200, 245) and n=2 gives (20, 200, 235), the values drawingACell checks.
    auto s = std::make_unique<TKVColorScheme>();
    s->Body = TColor(n);
    QImage thumb(64, 64, QImage::Format_ARGB32);
    thumb.fill(QColor(10 * n, 200, 255 - 10 * n));
    s->SetThumbnail(thumb);
    return s;
}

// Creates the folder first, then writes count shells numbered from first. A count of 0 still
// writes a gallery file, an empty one.
void WriteGallery(const QString &file, int first, int count)
{
    QDir().mkpath(QFileInfo(file).path());
    TKVGallery g;
    for (int i = 0; i < count; ++i)
        g.Add(Shell(first + i));
    g.SaveToFile(file);
}

struct TFolders {
    // Both temporary folders exist before the constructor body runs and are removed when TFolders
    // is destroyed. A negative count writes no file at all. Built-in shells are numbered from 1
    // and the user's from 100.
    QTemporaryDir Program, User;
    TFolders(int builtIn, int user)
    {
        // UserFolder is set before the user gallery is written, and that gallery's path is built
        // from it.
        UserFolder = User.path() + QLatin1Char('/');
        if (builtIn >= 0)
            WriteGallery(Program.path() + QStringLiteral("/kvshells/shellgallery.ksg"), 1, builtIn);
        if (user >= 0)
            WriteGallery(UserFolder + QStringLiteral("gallery/usergallery.ksg"), 100, user);
    }
    // Ends with a slash, matching UserFolder, because the dialog is given a folder prefix.
    QString ProgramFolder() const { return Program.path() + QLatin1Char('/'); }
};

void Select(QTableWidget *grid, int row, int column)
{
    grid->clearSelection();
    // Selects only a cell that exists and is selectable. Selecting an empty cell thus leaves the
    // grid with no selection, which onlyShellsCanBeSelected checks.
    if (QTableWidgetItem *cell = grid->item(row, column))
        if (cell->flags() & Qt::ItemIsSelectable)
            cell->setSelected(true);
}

} // namespace

class TestGalleryDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UiScript::Enable(); }
    void init() { UiScript::Reset(); }
    // UiScript is reset before every test. Here it must have no answers left, so a queued answer
    // that no dialog asked for fails the test.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    void texts()
    {
        TFolders f(2, -1);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        QCOMPARE(dlg.windowTitle(), rsChooseAShellForKivo);
        QCOMPARE(dlg.size(), QSize(457, 321));
        QCOMPARE(dlg.PC->tabText(0), rsKivoShells);
        QCOMPARE(dlg.PC->tabText(1), rsMyKivoShells);
        QCOMPARE(dlg.OKBtn->toolTip(), rsApplyColoursToKivo);
        QCOMPARE(dlg.CancelBtn->toolTip(), QStringLiteral("Close  without making any changes"));
        QCOMPARE(dlg.DeleteBtn->toolTip(), rsDeleteSelectedShell);
    }

    void openingTab_data()
    {
        QTest::addColumn<int>("builtIn");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<bool>("deleteEnabled");
        // A count of -1 means no file and 0 an empty file. The dialog opens on the user tab only
        // when the user has a shell. OK stays enabled on the built-in tab even with no galleries.
        QTest::newRow("built-in only") << 3 << -1 << 0 << true << false;
        QTest::newRow("empty user gallery") << 3 << 0 << 0 << true << false;
        QTest::newRow("one user shell") << 3 << 1 << 1 << true << true;
        QTest::newRow("no galleries at all") << -1 << -1 << 0 << true << false;
    }
    void openingTab()
    {
        QFETCH(int, builtIn);
        QFETCH(int, user);
        QFETCH(int, tab);
        QFETCH(bool, okEnabled);
        QFETCH(bool, deleteEnabled);
        TFolders f(builtIn, user);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        QCOMPARE(dlg.SchemeCount(), std::max(builtIn, 0) + std::max(user, 0));
        QCOMPARE(dlg.PC->currentIndex(), tab);
        QCOMPARE(dlg.OKBtn->isEnabled(), okEnabled);
        QCOMPARE(dlg.DeleteBtn->isEnabled(), deleteEnabled);
        // Tab changes follow the same rule.
        dlg.PC->setCurrentIndex(1 - tab);
        // After switching, Delete is enabled only on the user tab with shells. OK is enabled on
        // the built-in tab, or on the user tab when it has shells.
        QCOMPARE(dlg.DeleteBtn->isEnabled(), tab == 0 && user > 0);
        QCOMPARE(dlg.OKBtn->isEnabled(), tab == 1 || user > 0);
    }

    void gridRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        // The row count is the number of shells divided by six and rounded up, but at least one: 0
        // gives 1, 7 gives 2 and 13 gives 3.
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("six") << 6 << 1;
        QTest::newRow("seven") << 7 << 2;
        QTest::newRow("thirteen") << 13 << 3;
    }
    void gridRows()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        TFolders f(count, -1);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        QCOMPARE(dlg.Grid->columnCount(), 6);
        QCOMPARE(dlg.Grid->rowCount(), rows);
        // Cell i is at row i/6, column i%6; for example i = 7 is (1, 1). Cells past the last shell
        // still have an item, because text() is called on every cell, but they hold no scheme.
        for (int i = 0; i < rows * 6; ++i) {
            TKVColorScheme *s = dlg.SchemeAt(dlg.Grid, i / 6, i % 6);
            QCOMPARE(s != nullptr, i < count);
            if (s)
                QCOMPARE(s, dlg.Gallery->Items(i));
            QCOMPARE(dlg.Grid->item(i / 6, i % 6)->text(), QString());
        }
        // A 70-pixel cell leaves 3 pixels around a 64-pixel thumbnail (3 + 64 + 3). drawingACell
        // checks this layout.
        QCOMPARE(dlg.Grid->columnWidth(0), 70);
        QCOMPARE(dlg.Grid->rowHeight(0), 70);
    }

    void onlyShellsCanBeSelected()
    {
        TFolders f(7, -1);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        Select(dlg.Grid, 1, 0);
        // With seven shells, row 1, column 0 is index 6.
        QCOMPARE(dlg.SelectedScheme(), dlg.Gallery->Items(6));
        Select(dlg.Grid, 1, 1); // an empty cell
        QVERIFY(dlg.SelectedScheme() == nullptr);
        QVERIFY(dlg.Grid->selectedItems().isEmpty());
        // The selection of the other tab's grid does not count.
        Select(dlg.Grid, 0, 2);
        // After this, the selection stays in the built-in grid, but SelectedScheme must read only
        // the grid of the current tab.
        dlg.PC->setCurrentIndex(1);
        QVERIFY(dlg.SelectedScheme() == nullptr);
    }

    void doubleClicks()
    {
        TFolders f(7, -1);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // An empty cell: nothing.
        Select(dlg.Grid, 1, 3);
        // The signal is emitted directly on an empty cell. The dialog must ignore it and stay
        // open.
        emit dlg.Grid->cellDoubleClicked(1, 3);
        QVERIFY(dlg.isVisible());
        Select(dlg.Grid, 0, 4);
        const QRect cell = dlg.Grid->visualItemRect(dlg.Grid->item(0, 4));
        // A press selects the cell; the second press of a double click opens.
        QTest::mouseClick(dlg.Grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(dlg.Grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!dlg.isVisible());
        // OK ends the dialog with result 1 and Cancel with result 2, as okAndCancel checks too.
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(dlg.SelectedScheme(), dlg.Gallery->Items(4));
    }

    // The bar holds OK, Cancel and Delete from its left, in that order, in
    // every skin.
    void barOrder_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("blue") << 0;
        QTest::newRow("black") << 1;
        QTest::newRow("silver") << 2;
    }
    void barOrder()
    {
        QFETCH(int, skin);
        ApplySkin(skin);
        TFolders f(7, -1);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Measures each button's left edge in dialog coordinates, so nested layouts in a skin do
        // not change the comparison.
        const auto left = [&dlg](QWidget *b) { return b->mapTo(&dlg, QPoint(0, 0)).x(); };
        QVERIFY(left(dlg.OKBtn) < dlg.width() / 4);
        QVERIFY(left(dlg.OKBtn) + dlg.OKBtn->width() <= left(dlg.CancelBtn));
        QVERIFY(left(dlg.CancelBtn) + dlg.CancelBtn->width() <= left(dlg.DeleteBtn));
        QVERIFY(dlg.DeleteBtn->isVisible());
    }

    void okAndCancel()
    {
        TFolders f(0, -1);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        dlg.show();
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        // OK on an empty built-in gallery: result 1, no shell.
        QCOMPARE(dlg.result(), 1);
        // OK can succeed with nothing selected, so code using the dialog must handle a null
        // SelectedScheme.
        QVERIFY(dlg.SelectedScheme() == nullptr);
        dlg.show();
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        QCOMPARE(dlg.result(), 2);
    }

    void deleting()
    {
        TFolders f(2, 3);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        // Three user shells have Body 100, 101 and 102, so deleting cell (0, 1) removes 101.
        QCOMPARE(dlg.PC->currentIndex(), 1);
        // Nothing selected: no question.
        dlg.DeleteSelected();
        // With no selection, DeleteSelected must return without asking anything.
        QVERIFY(UiScript::Messages().isEmpty());
        // No keeps it.
        Select(dlg.UserGrid, 0, 1);
        UiScript::QueueAnswer(mrNo);
        dlg.DeleteSelected();
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Text, rsDeleteThisShellThisCannotBeUndone);
        QCOMPARE(dlg.UserGallery->Count(), 3);
        // Yes: the others move up one cell each, in order, and the file is
        // written at once.
        UiScript::QueueAnswer(mrYes);
        dlg.DeleteSelected();
        QCOMPARE(dlg.UserGallery->Count(), 2);
        QCOMPARE(dlg.SchemeAt(dlg.UserGrid, 0, 0)->Body, TColor(100));
        QCOMPARE(dlg.SchemeAt(dlg.UserGrid, 0, 1)->Body, TColor(102));
        QVERIFY(dlg.SchemeAt(dlg.UserGrid, 0, 2) == nullptr);
        TKVGallery onDisk;
        // Reading the file back shows the deletion was written at once, not when the dialog
        // closes.
        onDisk.LoadFromFile(TGalleryFrm::UserGalleryFile());
        QCOMPARE(onDisk.Count(), 2);
        QCOMPARE(onDisk.Items(1)->Body, TColor(102));
        // The Delete key in the user's grid.
        Select(dlg.UserGrid, 0, 0);
        UiScript::QueueAnswer(mrYes);
        QTest::keyClick(dlg.UserGrid, Qt::Key_Delete);
        QCOMPARE(dlg.UserGallery->Count(), 1);
        // The last one: OK and Delete go off, one empty row stays.
        Select(dlg.UserGrid, 0, 0);
        UiScript::QueueAnswer(mrYes);
        dlg.DeleteSelected();
        QCOMPARE(dlg.UserGallery->Count(), 0);
        QVERIFY(!dlg.OKBtn->isEnabled());
        QVERIFY(!dlg.DeleteBtn->isEnabled());
        QCOMPARE(dlg.UserGrid->rowCount(), 1);
        onDisk.LoadFromFile(TGalleryFrm::UserGalleryFile());
        QCOMPARE(onDisk.Count(), 0);
        // The built-in gallery is never written.
        TKVGallery builtIn;
        builtIn.LoadFromFile(dlg.GalleryFile());
        QCOMPARE(builtIn.Count(), 2);
    }

    void failedWriteIsReported()
    {
        TFolders f(0, 2);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        // The gallery folder becomes a file: nothing can be written there.
        QDir(UserFolder + QStringLiteral("gallery")).removeRecursively();
        QFile blocker(UserFolder + QStringLiteral("gallery"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Select(dlg.UserGrid, 0, 0);
        // The two answers are Yes to the delete question and OK to the error message that follows.
        UiScript::QueueAnswer(mrYes);
        UiScript::QueueAnswer(mrOk);
        dlg.DeleteSelected();
        QCOMPARE(UiScript::Messages().size(), 2);
        QCOMPARE(UiScript::Messages()[1].Type, TMsgDlgType::mtError);
        // The shell is still removed from the dialog even though the write failed; only the error
        // message reports the failure.
        QCOMPARE(dlg.UserGallery->Count(), 1);
    }

    void damagedGalleryIsReportedAndTheOtherShown()
    {
        TFolders f(-1, 2);
        QDir().mkpath(f.Program.path() + QStringLiteral("/kvshells"));
        QFile bad(f.Program.path() + QStringLiteral("/kvshells/shellgallery.ksg"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The header is version 3142 followed by a count of 5, but only two more bytes follow, so
        // reading the first shell fails.
        bad.write(QByteArray::fromHex("460C000005000000ffff"));
        bad.close();
        // The answer is queued before construction because the constructor itself shows the error.
        UiScript::QueueAnswer(mrOk);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtError);
        QCOMPARE(dlg.Gallery->Count(), 0);
        QCOMPARE(dlg.UserGallery->Count(), 2);
        QCOMPARE(dlg.PC->currentIndex(), 1);
    }

    // A user gallery cut in the middle of a shell: the damaged file is kept
    // aside, the shells before the cut are shown, and the next save writes
    // them.
    void cutUserGalleryShowsTheShellsBeforeTheCut()
    {
        TFolders f(1, 3);
        const QString file = TGalleryFrm::UserGalleryFile();
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        // Each shell of this test has the same record size.
        const qint64 record = (bytes.size() - 8) / 3;
        // Keeps two whole shells and half of the third.
        const QByteArray cut = bytes.left(8 + 2 * record + record / 2);
        QVERIFY(whole.open(QIODevice::WriteOnly | QIODevice::Truncate));
        whole.write(cut);
        whole.close();

        UiScript::QueueAnswer(mrOk);
        {
            TGalleryFrm dlg(nullptr, f.ProgramFolder());
            QCOMPARE(UiScript::Messages().size(), 1);
            QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtError);
            // It says which shells could be read.
            QCOMPARE(UiScript::Messages()[0].Text.section(QLatin1Char('\n'), 0, 0),
                     rsShellGalleryFirstShellsRead.arg(2));
            const QStringList kept =
                QDir(QFileInfo(file).path()).entryList({QStringLiteral("usergallery damaged *.ksg")});
            QCOMPARE(kept.size(), 1);
            QVERIFY(UiScript::Messages()[0].Text.contains(kept[0]));
            QFile backup(QFileInfo(file).dir().filePath(kept[0]));
            QVERIFY(backup.open(QIODevice::ReadOnly));
            // The kept copy holds the cut bytes unchanged.
            QCOMPARE(backup.readAll(), cut);
            // "My Kivo shells" shows the two whole ones.
            QCOMPARE(dlg.UserGallery->Count(), 2);
            QCOMPARE(dlg.SchemeAt(dlg.UserGrid, 0, 0)->Body, TColor(100));
            QCOMPARE(dlg.SchemeAt(dlg.UserGrid, 0, 1)->Body, TColor(101));
            QVERIFY(dlg.SchemeAt(dlg.UserGrid, 0, 2) == nullptr);
        }

        // Opened again, the dialog shows them still, without a word.
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        // UiScript is reset only per test, so the count still being 1 means the second opening
        // reported nothing new.
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(dlg.PC->currentIndex(), 1);
        QCOMPARE(dlg.SchemeAt(dlg.UserGrid, 0, 0)->Body, TColor(100));
        QCOMPARE(dlg.SchemeAt(dlg.UserGrid, 0, 1)->Body, TColor(101));
        QVERIFY(dlg.SchemeAt(dlg.UserGrid, 0, 2) == nullptr);

        // Deleting the first saves the gallery: the second is in the file.
        Select(dlg.UserGrid, 0, 0);
        UiScript::QueueAnswer(mrYes);
        dlg.DeleteSelected();
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray now = saved.readAll();
        // Version 3142, one shell, its body colour first.
        QCOMPARE(now.size(), 8 + record);
        // After shell 100 is deleted, only 101 remains. Its body, 0x65, directly follows the
        // header with count 1.
        QCOMPARE(now.left(12), QByteArray::fromHex("460C000001000000") + QByteArray::fromHex("65000000"));
    }

    // A damaged gallery is reported in the child's words first: what is
    // wrong, then the file, then the detail.
    void damagedGalleryMessage_data()
    {
        QTest::addColumn<bool>("user");
        QTest::newRow("the program's gallery") << false;
        QTest::newRow("the user's gallery") << true;
    }
    void damagedGalleryMessage()
    {
        QFETCH(bool, user);
        // When the user gallery is the damaged one, TFolders writes no user file. The folder is
        // created below before the bad bytes are written.
        TFolders f(user ? 2 : -1, user ? -1 : 2);
        const QString file = user ? UserFolder + QStringLiteral("gallery/usergallery.ksg")
                                  : f.Program.path() + QStringLiteral("/kvshells/shellgallery.ksg");
        QDir().mkpath(QFileInfo(file).path());
        QFile bad(file);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // A count this negative must be refused with a message naming the number, not used to size
        // anything.
        bad.write(QByteArray::fromHex("460C0000" "016e39c1")); // -1053200895 shells
        bad.close();
        UiScript::QueueAnswer(mrOk);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        QCOMPARE(UiScript::Messages().size(), 1);
        const QString text = UiScript::Messages()[0].Text;
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 4, qPrintable(text));
        QCOMPARE(lines[0], rsShellGalleryDamaged);
        QCOMPARE(lines[1], QDir::toNativeSeparators(file));
        // The message uses the dialog's own wording, without the stream's generic text.
        QVERIFY2(!text.contains(QStringLiteral("Read error")), qPrintable(text));
        QVERIFY2(text.contains(rsErrorDetails.arg(QStringLiteral("it gives a negative number of shells, -1053200895"))),
                 qPrintable(text));
    }

    void drawingACell()
    {
        TFolders f(3, -1);
        TGalleryFrm dlg(nullptr, f.ProgramFolder());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        Select(dlg.Grid, 0, 1);
        const QImage shot = dlg.Grid->viewport()->grab().toImage();
        const QRect c0 = dlg.Grid->visualItemRect(dlg.Grid->item(0, 0));
        const QRect c1 = dlg.Grid->visualItemRect(dlg.Grid->item(0, 1));
        const QRect c4 = dlg.Grid->visualItemRect(dlg.Grid->item(0, 4));
        // The grab is in device pixels, so logical coordinates are scaled by the ratio before
        // pixels are read.
        const qreal dpr = shot.devicePixelRatio();
        auto at = [&](int x, int y) { return shot.pixelColor(int(x * dpr), int(y * dpr)); };
        // Unselected shell: white with its thumbnail from (3, 3).
        QCOMPARE(at(c0.left() + 1, c0.top() + 1), QColor(Qt::white));
        // Shell 1's thumbnail fills 3 to 66 of the cell, and pixel 68 is white margin again.
        QCOMPARE(at(c0.left() + 3, c0.top() + 3), QColor(10, 200, 245));
        QCOMPARE(at(c0.left() + 66, c0.top() + 66), QColor(10, 200, 245));
        QCOMPARE(at(c0.left() + 68, c0.top() + 68), QColor(Qt::white));
        // Selected shell: red around its thumbnail.
        QCOMPARE(at(c1.left() + 1, c1.top() + 1), QColor(255, 0, 0));
        QCOMPARE(at(c1.left() + 3, c1.top() + 3), QColor(20, 200, 235));
        // An empty cell: white.
        QCOMPARE(at(c4.center().x(), c4.center().y()), QColor(Qt::white));
    }
};

QTEST_MAIN(TestGalleryDlg)
#include "tst_gallerydlg.moc"
