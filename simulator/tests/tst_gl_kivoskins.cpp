// The simulator in each of its three skins, as the screen shows it: every
// tab of the index panel and every button of the activity panel in sight at
// the panels' first sizes, the tab shown marked, and every piece of writing
// of the main window, its Options menu, its lists and its dialogs legible on
// its face (see tests/support/TextContrast.h).

#include "simulator/tests/LibraryTestFolder.h"

#include "designers/collage/uAddText.h"
#include "designers/collage/Collage.h"
#include "common/strings/kv_StrConstants.h"
#include "tests/support/TextContrast.h"
#include "common/dialogs/uAbout.h"
#include "simulator/uKVCmdDialogs.h"
#include "simulator/uExitFrm.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "designers/shelldesigner/uKVDesign.h"
#include "platform/ui/kivo_wrapbar.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QDockWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

using namespace kt;
using namespace textcontrast;

namespace {

QImage Stripes(int w, int h)
{
    static const QRgb colours[4] = {qRgb(230, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 230), qRgb(240, 200, 0)};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colours[std::min(3, x * 4 / w)]);
    return img;
}

// The skin chosen as a user chooses it, from the Appearance menu.
void ChooseSkin(TKivoFrm &w, int tag)
{
    for (QAction *a : w.Theme1->actions())
        if (a->data().toInt() == tag && !a->isChecked())
            a->trigger();
    // The skin's repaints have run and reached the screen.
    kt::DrainEvents();
}

// What the last step queued (layouts, lists filled, repaints) has run and
// reached the screen.
void Settle()
{
    kt::DrainEvents();
}

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

class TestKivoSkins : public QObject {
    Q_OBJECT

    std::unique_ptr<TKivoFrm> ShownWindow(const TProgramFolder &folder, int skin)
    {
        auto w = MakeKivoWindow(folder.Path());
        w->show();
        if (!kt::WaitExposed(w.get()))
            return nullptr;
        ChooseSkin(*w, skin);
        if (!WaitSkinned(w.get(), skin))
            return nullptr;
        Settle();
        return w;
    }

private slots:
    void initTestCase() { TWindowTest::InitTestCase(); }
    void init() { TWindowTest::Init(); }
    void cleanup()
    {
        TWindowTest::Cleanup();
        ApplySkin(0);
    }

    // Every tab of the index panel and every tool of the activity panel is
    // a button in sight, inside its panel, at the panels' first width; after
    // a new own mat its tab is in sight and marked as the one shown.
    void panelsShowEveryButton_data() { SkinRows(); }
    void panelsShowEveryButton()
    {
        QFETCH(int, skin);
        TProgramFolder folder;
        auto w = ShownWindow(folder, skin);
        QVERIFY(w);
        w->AddCollageMat(Stripes(384, 384), 3, QStringLiteral("My own"), 3);
        Settle();
        QVERIFY(w->btnExtraMats->isChecked());
        QCOMPARE(w->IndexTab, 3);
        const QImage screen = ScreenShot();

        auto inSight = [&](TWrapBar *bar, QDockWidget *panel, QAction *a) -> QWidget * {
            QWidget *b = bar->widgetForAction(a);
            if (!b || !b->isVisible()) {
                qWarning() << a->objectName() << "has no shown button" << b;
                return nullptr;
            }
            const QRect inPanel(b->mapTo(panel, QPoint(0, 0)), b->size());
            const QRect inBar(b->mapTo(bar, QPoint(0, 0)), b->size());
            if (!panel->rect().contains(inPanel) || !bar->rect().contains(inBar)) {
                qWarning() << a->objectName() << inPanel << panel->rect() << inBar << bar->rect();
                return nullptr;
            }
            return b;
        };
        QList<QRect> placed;
        QRgb shownFace = 0;
        QList<QRgb> otherFaces;
        for (QAction *a : {w->btnMats, w->btnMaps, w->btn3DObjects, w->btnExtraMats}) {
            QWidget *b = inSight(w->TabDock, w->IndexDP, a);
            QVERIFY2(b, qPrintable(a->text()));
            const QRect r = OnScreen(b, b->rect());
            for (const QRect &other : placed)
                QVERIFY2(!other.intersects(r), qPrintable(a->text()));
            placed << r;
            QCOMPARE(QApplication::widgetAt(r.center()), b);
            // Its caption, whole and legible.
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(a->text()), qPrintable(a->text()));
            QStringList bad;
            CheckArea(screen, r.adjusted(3, 3, -3, -3), a->text(), TextMinimum, bad);
            QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
            (a == w->btnExtraMats ? shownFace : otherFaces.emplaceBack()) = Face(screen, r.adjusted(2, 2, -2, -2));
        }
        // The tab shown stands out from the others.
        for (QRgb other : otherFaces)
            QVERIFY2(Distance(shownFace, other) >= 24,
                     qPrintable(QColor(shownFace).name() + QStringLiteral(" against ") + QColor(other).name()));

        // The activity panel shows while the mat has activities.
        w->SelectMat(12);
        QVERIFY(w->CurrentMat() && w->CurrentMat()->ActivityCount() > 0);
        Settle();
        QVERIFY(w->InfoDP->isVisible());
        placed.clear();
        for (QAction *a : {w->PrevAct, w->NextAct, w->ResetAct, w->sndPlay, w->sndPause, w->sndStop, w->btnMarker}) {
            QWidget *b = inSight(w->ActivityTB, w->InfoDP, a);
            QVERIFY2(b, qPrintable(a->objectName()));
            const QRect r = OnScreen(b, b->rect());
            for (const QRect &other : placed)
                QVERIFY2(!other.intersects(r), qPrintable(a->objectName()));
            placed << r;
            // Nothing covers it.
            QCOMPARE(QApplication::widgetAt(r.center()), b);
        }
    }

    // The writing of the main window (menu bar, tool bars, panels, labels)
    // and of the open Options menu, the boxes of its unticked items
    // included.
    void mainWindowLegible_data() { SkinRows(); }
    void mainWindowLegible()
    {
        QFETCH(int, skin);
        TProgramFolder folder;
        auto w = ShownWindow(folder, skin);
        QVERIFY(w);
        QStringList bad = IllegibleTexts(w.get(), ScreenShot());

        // Every menu, Options with ticked and unticked items among them.
        w->sndWelldone->setChecked(false);
        QVERIFY(w->Options1->menuAction()->isVisible());
        bad += IllegibleMenus(w->menuBar());
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    // The extra-mats list writes each name in black on its white line; the
    // 3D-object list takes the skin's face and writing.
    void listsLegible_data() { SkinRows(); }
    void listsLegible()
    {
        QFETCH(int, skin);
        TLibraryFolder folder;
        auto w = ShownWindow(folder, skin);
        QVERIFY(w);
        w->AddCollageMat(Stripes(384, 384), 3, QStringLiteral("First own"), 3);
        w->AddCollageMat(Stripes(384, 384), 3, QStringLiteral("Second own"), 3);
        // The first is not the one selected.
        QVERIFY(!w->UserListbox->item(0)->isSelected());
        Settle();
        QStringList bad;
        QImage screen = ScreenShot();
        for (int row = 0; row < w->UserListbox->count(); ++row) {
            const QRect line = w->UserListbox->visualItemRect(w->UserListbox->item(row));
            const QRect name(line.left() + 2, line.top() + 98, line.width() - 4, line.height() - 98);
            CheckArea(screen, OnScreen(w->UserListbox->viewport(), name),
                      QStringLiteral("extra mat ") + w->UserListbox->item(row)->text(), TextMinimum, bad);
        }

        QTest::mouseClick(w->TabDock->widgetForAction(w->btn3DObjects), Qt::LeftButton);
        Settle();
        QVERIFY(w->LibListBox->isVisible());
        QVERIFY(w->LibListBox->count() > 0);
        screen = ScreenShot();
        const QRgb base = w->LibListBox->palette().color(QPalette::Base).rgb() & 0xFFFFFFu;
        for (int row = 0; row < w->LibListBox->count(); ++row) {
            const QRect line = w->LibListBox->visualItemRect(w->LibListBox->item(row));
            if (!w->LibListBox->viewport()->rect().contains(line))
                continue;
            const QRect onScreen = OnScreen(w->LibListBox->viewport(), line);
            // The caption, right of the square picture.
            const int h = line.height() - 4;
            CheckArea(screen, onScreen.adjusted(h + 10, 2, -2, -2), QStringLiteral("3D object %1").arg(row),
                      TextMinimum, bad);
            const QRgb face = Face(screen, onScreen.adjusted(h + 10, 2, -2, -2));
            if (Distance(face, base) > 12)
                bad << QStringLiteral("3D object %1: face %2, the skin's %3")
                           .arg(row)
                           .arg(QColor(face).name(), QColor(base).name());
        }
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    // Every disabled control of the main window (the command panel's Edit,
    // Delete and Insert, the activity panel's Reset, Pause, Stop and Show
    // markers, the tool bar's pictures) is clearly fainter than its enabled
    // form, as the screen shows the two.
    void disabledControlsDimmed_data() { SkinRows(); }
    void disabledControlsDimmed()
    {
        QFETCH(int, skin);
        auto w = MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        ChooseSkin(*w, skin);
        w->SelectMat(12);
        QVERIFY(w->InfoDP->isVisible());
        QVERIFY(WaitSkinned(w->NavDP, skin));
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn, w->ResetAct, w->sndPause, w->sndStop,
                           w->btnMarker, w->FileSaveBtn})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        const QStringList bad = UndimmedControls(w.get());
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    // Each dialog on the way out, opened by File > Exit as the user closes
    // the program: the exit dialog while the shell designer holds a
    // drawing, the save question after a change, the plain exit question.
    // Each takes the skin's faces, its writing is legible and its disabled
    // "Save and close" looks disabled.
    void exitFlowSkinned_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<int>("step");
        for (const auto &[name, skin] : {std::pair{"Blue", 0}, std::pair{"Black", 1}, std::pair{"Silver", 2}}) {
            QTest::addRow("%s, exit dialog", name) << skin << 0;
            QTest::addRow("%s, save question", name) << skin << 1;
            QTest::addRow("%s, exit question", name) << skin << 2;
        }
    }
    void exitFlowSkinned()
    {
        QFETCH(int, skin);
        QFETCH(int, step);
        auto w = MakeKivoWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        ChooseSkin(*w, skin);
        QStringList bad;
        auto judge = [&bad, skin](QWidget *d) {
            if (!kt::WaitExposed(d) || !WaitSkinned(d, skin))
                bad << QStringLiteral("%1 not shown in the skin").arg(QLatin1String(d->metaObject()->className()));
            const QImage screen = ScreenShot();
            bad += UnskinnedFace(d, screen, skin);
            bad += IllegibleTexts(d, screen);
        };
        if (step == 0) {
            // A dot drawn in the designer, which is then closed.
            UiScript::QueueDialog([](QDialog *dialog) {
                auto *d = qobject_cast<TKVDesignFrm *>(dialog);
                if (!d || !kt::WaitExposed(d))
                    return 99;
                QTest::mouseClick(d->pic->Surface(), Qt::LeftButton, {}, QPoint(150, 60));
                QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
                return -1;
            });
            w->KVColorBtn->trigger();
            QVERIFY(w->Designer->DrawingChanged());
            UiScript::QueueDialog([&](QDialog *dialog) {
                auto *d = qobject_cast<TExitFrm *>(dialog);
                if (!d)
                    return 99;
                judge(d);
                // Unticked, nothing is kept: "Save and close" is disabled.
                QTest::mouseClick(d->ChkDrawing, Qt::LeftButton, {}, QPoint(6, d->ChkDrawing->height() / 2));
                if (!QTest::qWaitFor([d] { return !d->btnYes->isEnabled(); }))
                    bad << QStringLiteral("Save and close stays enabled");
                bad += UndimmedControls(d);
                return mrCancel;
            });
        } else {
            if (step == 1)
                w->MoveFwdBtn->click();
            UiScript::QueueBox([&](QMessageBox *box) {
                judge(box);
                return step == 1 ? mrCancel : mrNo;
            });
        }
        w->Exit1->trigger();
        QVERIFY(w->isVisible());
        QCOMPARE(UiScript::Dialogs().contains(QStringLiteral("TExitFrm")), step == 0);
        if (step > 0)
            QCOMPARE(UiScript::Messages().last().Text, step == 1 ? rsDoYouWantToSaveYourWork : rsExitProgram);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
        w->FileState = 0;
    }

    // Set speed, Set pause time and About, opened from their menus, and the
    // warning at the 41st command: each takes the skin's faces and its
    // writing is legible.
    void dialogsLegible_data() { SkinRows(); }
    void dialogsLegible()
    {
        QFETCH(int, skin);
        TProgramFolder folder;
        auto w = ShownWindow(folder, skin);
        QVERIFY(w);
        QStringList bad;
        auto judge = [&bad, skin](QDialog *d) {
            if (!kt::WaitExposed(d) || !WaitSkinned(d, skin))
                bad << QStringLiteral("%1 not shown in the skin").arg(QLatin1String(d->metaObject()->className()));
            const QImage screen = ScreenShot();
            bad += UnskinnedFace(d, screen, skin);
            bad += IllegibleTexts(d, screen);
            return 2;
        };
        for (QAction *a : {w->SetSpeed1, w->SetPause1, w->About1}) {
            UiScript::QueueDialog(judge);
            a->trigger();
        }
        // Forty commands, then one more.
        for (int i = 0; i < 40; ++i)
            w->MoveFwdBtn->click();
        QVERIFY(!w->cmdNoWarning);
        UiScript::QueueDialog([&](QDialog *d) {
            judge(d);
            return mrNo;
        });
        w->MoveFwdBtn->click();
        QCOMPARE(UiScript::Dialogs(), QStringList({QStringLiteral("TSpeedFrm"), QStringLiteral("TSpeedFrm"),
                                                   QStringLiteral("TAboutFrm"), QStringLiteral("TWarningFrm")}));
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
        w->FileState = 0;
    }

    // The collage maker's text dialog: its B and I stand out from their
    // buttons, and its other writing is legible.
    void addTextLegible_data() { SkinRows(); }
    void addTextLegible()
    {
        QFETCH(int, skin);
        ApplySkin(skin);
        const collage::TSquare square;
        auto dlg = TAddTextFrm::CreateWithSquare(nullptr, &square, QStringLiteral(KIVO_PROGRAM_DIR));
        dlg->show();
        QVERIFY(kt::WaitExposed(dlg.get()));
        Settle();
        const QImage screen = ScreenShot();
        QStringList bad = IllegibleTexts(dlg.get(), screen);
        for (QToolButton *b : {dlg->BoldBtn, dlg->ItalicBtn})
            CheckArea(screen, OnScreen(b, b->rect().adjusted(3, 3, -3, -3)), b->objectName(), TextMinimum, bad);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKivoSkins)
#include "tst_gl_kivoskins.moc"
