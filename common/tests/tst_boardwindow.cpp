// What both main windows leave to the board window: the close question
// asked once, the stored flags and skin read back, and the named menus and
// their items.

#include "common/board/uBoardFrm.h"
#include "common/program/uNamedControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A window whose close question gives a set answer and counts how often it
// is asked, and how often the window was told it closes.
class TQuestionBoard : public TBoardFrm {
public:
    bool Answer = true;
    int Asked = 0;
    int Closed = 0;
    bool FormCloseQuery() override
    {
        ++Asked;
        return Answer;
    }
    void FormClose() override { ++Closed; }
};

} // namespace

class TestBoardWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString IniFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

private slots:
    void closeAsksOnce_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("may close") << true;
        QTest::newRow("stays open") << false;
    }
    void closeAsksOnce()
    {
        QFETCH(bool, answer);
        TQuestionBoard board;
        board.Answer = answer;
        board.show();
        QCOMPARE(board.close(), answer);
        QCOMPARE(board.Asked, 1);
        QCOMPARE(board.Closed, answer ? 1 : 0);
        QCOMPARE(board.isVisible(), !answer);
        // A close after an accepted one is not asked about again; a refused
        // one asks the next time too.
        board.Answer = false;
        QCloseEvent again;
        QApplication::sendEvent(&board, &again);
        QCOMPARE(again.isAccepted(), answer);
        QCOMPARE(board.Asked, answer ? 1 : 2);
        QCOMPARE(board.Closed, answer ? 1 : 0);
    }

    void closeWithoutQuestion()
    {
        // A board of its own asks nothing and closes.
        TBoardFrm board;
        board.show();
        QVERIFY(board.close());
        QVERIFY(!board.isVisible());
    }

    void storedFlag_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("flag");
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("2") << QVariant(2) << true;
        QTest::newRow("-1") << QVariant(-1) << true;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("not a number") << QVariant(QStringLiteral("yes")) << false;
        QTest::newRow("missing") << QVariant() << false;
    }
    void storedFlag()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, flag);
        QFile::remove(IniFile());
        {
            QSettings settings(IniFile(), QSettings::IniFormat);
            if (stored.isValid())
                settings.setValue(QStringLiteral("group/flag"), stored);
        }
        QSettings settings(IniFile(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("group"));
        QCOMPARE(TBoardFrm::StoredFlag(settings, QStringLiteral("flag")), flag);
    }

    void restoreSkin_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("skin");
        QTest::newRow("none") << QVariant() << TBoardFrm::kSkinBlue;
        QTest::newRow("blue") << QVariant(TBoardFrm::kSkinBlue) << TBoardFrm::kSkinBlue;
        QTest::newRow("black") << QVariant(TBoardFrm::kSkinBlack) << TBoardFrm::kSkinBlack;
        QTest::newRow("silver") << QVariant(TBoardFrm::kSkinSilver) << TBoardFrm::kSkinSilver;
    }
    void restoreSkin()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, skin);
        QFile::remove(IniFile());
        {
            QSettings settings(IniFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("group/other"), 1);
            if (stored.isValid())
                settings.setValue(QStringLiteral("group/") + TBoardFrm::kSkin, stored);
        }
        QSettings settings(IniFile(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("group"));
        TBoardFrm board;
        // Another skin first, so that the stored one is seen to be applied.
        board.SetSkin(skin == TBoardFrm::kSkinSilver ? TBoardFrm::kSkinBlack : TBoardFrm::kSkinSilver);
        board.RestoreSkin(settings);
        QCOMPARE(board.SkinName, skin);
    }

    void namedMenus()
    {
        QWidget window;
        QMenuBar bar(&window);
        QMenu *file = AddNamedMenu(&bar, QStringLiteral("File1"));
        QMenu *print = AddNamedMenu(file, QStringLiteral("Print1"));
        QMenu *loose = NamedMenu(&window, QStringLiteral("Popup1"));
        // Each at the end of its owner's items, named, its item named too.
        QCOMPARE(bar.actions().size(), 1);
        QCOMPARE(bar.actions().last(), file->menuAction());
        QCOMPARE(file->actions().last(), print->menuAction());
        QCOMPARE(file->objectName(), QStringLiteral("File1"));
        QCOMPARE(file->menuAction()->objectName(), QStringLiteral("File1Item"));
        QCOMPARE(print->objectName(), QStringLiteral("Print1"));
        QCOMPARE(print->menuAction()->objectName(), QStringLiteral("Print1Item"));
        QCOMPARE(loose->objectName(), QStringLiteral("Popup1"));
        QCOMPARE(loose->menuAction()->objectName(), QStringLiteral("Popup1Item"));
        // Owned by what made them: the bar, the menu above, the window.
        QCOMPARE(file->parent(), &bar);
        QCOMPARE(print->parent(), file);
        QCOMPARE(loose->parent(), &window);
        QCOMPARE(window.findChild<QMenu *>(QStringLiteral("Print1")), print);

        // Their items: named, at the end of the menu, owned by the window.
        QAction *open = AddNamedAction(file, &window, QStringLiteral("Open1"));
        QAction *steps = AddNamedAction(print, &window, QStringLiteral("Steps1"), true);
        QCOMPARE(file->actions().last(), open);
        QCOMPARE(print->actions().last(), steps);
        QCOMPARE(open->objectName(), QStringLiteral("Open1"));
        QVERIFY(!open->isCheckable());
        QVERIFY(steps->isCheckable());
        QCOMPARE(open->parent(), &window);
        QCOMPARE(steps->parent(), &window);
    }
};

QTEST_MAIN(TestBoardWindow)
#include "tst_boardwindow.moc"
