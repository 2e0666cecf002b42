// The shell designer's controls as the user works them: the pen and fill
// buttons' faces, the Clear and Tile drop-downs, the colour dialog's
// drop-downs, the 3D preview's drags and wheel, Help, the keys and the
// ways the window closes.

#include "tests/support/WindowFocus.h"
#include "designers/shelldesigner/tests/KVDesignTest.h"

#include "designers/shelldesigner/uColors.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "platform/help/kivo_help.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_colorpalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>

using namespace kvd;

class TestKVDesignControls : public QObject {
    Q_OBJECT
private:
    TDesignerHome m_home;
    static std::unique_ptr<TKVDesignFrm> Make() { return TDesignerHome::Make(); }

private slots:
    void initTestCase() { m_home.InitTestCase(); }
    void init() { m_home.Init(); }
    void cleanup()
    {
        THelpRouter::Instance().OnShow = nullptr;
        QCOMPARE(UiScript::Pending(), 0);
    }

    // The pen and fill buttons: their picture 4 pixels above where a plain
    // tool button of the same size and state has it, and the 24 x 8 swatch
    // of their colour from (m - 12, b - 14) to (m + 12, b - 6).
    void toolButtonPictureAndSwatch_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("cell");
        QTest::newRow("pen, yellow") << false << 13;
        QTest::newRow("fill, orange red") << true << 14;
        QTest::newRow("pen, black") << false << 0;
    }
    void toolButtonPictureAndSwatch()
    {
        QFETCH(bool, fill);
        QFETCH(int, cell);
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QToolButton *b = fill ? w->sdFillBtn : w->sdPenBtn;
        Click(b, QPoint(10, 10));
        QVERIFY(b->isChecked());
        QTest::mousePress(w->mbColorPalette, Qt::LeftButton, {}, w->mbColorPalette->CellRect(cell).center());
        const uint32_t win = w->mbColorPalette->Colors()[size_t(cell)];
        const QRgb colour = qRgb(ColorRed(win), ColorGreen(win), ColorBlue(win)) & 0xFFFFFFu;
        QCOMPARE(fill ? w->FillColor32 : w->PenColor32, colour | 0xFF000000u);

        // A picture of a colour no face or swatch has.
        const QRgb magenta = qRgb(255, 0, 255);
        QPixmap picture(48, 48);
        picture.fill(QColor(magenta));
        b->setIcon(QIcon(picture));
        auto *plain = new QToolButton(b->parentWidget());
        plain->setIcon(QIcon(picture));
        plain->setIconSize(b->iconSize());
        plain->setCheckable(true);
        plain->setChecked(true);
        plain->setFixedSize(b->size());
        plain->move(0, 0);
        plain->show();
        const QImage shot = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage ref = plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), b->size());
        const QRect normal = ColourBox(ref, magenta);
        QCOMPARE(normal.size(), QSize(48, 48));
        QCOMPARE(ColourBox(shot, magenta), normal.translated(0, -4));

        const int m = b->width() / 2, bottom = b->height();
        const QRect swatch(QPoint(m - 12, bottom - 14), QPoint(m + 11, bottom - 7));
        QCOMPARE(swatch.size(), QSize(24, 8));
        for (int y = swatch.top(); y <= swatch.bottom(); ++y)
            for (int x = swatch.left(); x <= swatch.right(); ++x)
                QCOMPARE(shot.pixel(x, y) & 0xFFFFFFu, colour);
        // Nothing of the colour around it: no frame, no wider swatch.
        for (const QPoint &p : {QPoint(swatch.left() - 1, swatch.center().y()), QPoint(swatch.right() + 1, swatch.center().y()),
                                QPoint(swatch.center().x(), swatch.top() - 1), QPoint(swatch.center().x(), swatch.bottom() + 1)})
            QVERIFY2((shot.pixel(p) & 0xFFFFFFu) != colour, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // The other button keeps its own colour.
        const QImage other = (fill ? w->sdPenBtn : w->sdFillBtn)->grab().toImage();
        QCOMPARE(other.pixel(m, bottom - 10) & 0xFFFFFFu, (fill ? w->PenColor32 : w->FillColor32) & 0xFFFFFFu);
    }

    // Every item of the Clear drop-down through the real menu: "White" and
    // each colour of its palette.
    void clearDropDownItems()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        const QImage drawn = w->Pic.Bitmap.copy();
        const size_t undo = w->Pic.UndoList.size();
        QVERIFY(PickFromDropDown(w->Clear1, [&](QMenu *menu) {
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("White"));
            ClickAction(menu, QStringLiteral("ClearBtn"));
        }));
        QVERIFY(AllPixels(w->Pic.Bitmap, 0xFFFFFFFFu));
        QCOMPARE(w->Pic.UndoList.size(), undo + 1);
        QVERIFY(!w->DrawingChanged());
        for (const QToolButton *b : {w->ApplyTextureBtn, w->WarpBtn, w->tnAddFromPic, w->TileBtn})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        Click(w->UndoBtn, QPoint(5, 5));
        QCOMPARE(w->Pic.Bitmap, drawn);

        const std::vector<uint32_t> colours = w->ClearPalette->Colors();
        QVERIFY(colours.size() >= 40);
        for (size_t i = 0; i < colours.size(); ++i) {
            Stroke(*w, QPoint(20, 20 + int(i) % 40), QPoint(60, 30 + int(i) % 40));
            QVERIFY(w->DrawingChanged());
            const size_t before = w->Pic.UndoList.size();
            QVERIFY(PickFromDropDown(w->Clear1, [&](QMenu *) {
                QTest::mouseClick(w->ClearPalette, Qt::LeftButton, {}, w->ClearPalette->CellRect(int(i)).center());
            }));
            QVERIFY(!QApplication::activePopupWidget());
            const QRgb expected = 0xFF000000u | qRgb(ColorRed(colours[i]), ColorGreen(colours[i]), ColorBlue(colours[i]));
            QVERIFY2(AllPixels(w->Pic.Bitmap, expected), qPrintable(QString::number(i)));
            QCOMPARE(w->Pic.UndoList.size(), std::min<size_t>(before + 1, TKVCanvas::MaxUndo));
            QVERIFY(!w->DrawingChanged());
            QVERIFY(!w->ApplyTextureBtn->isEnabled());
            QVERIFY(!w->TileBtn->isEnabled());
        }
    }

    // The Tile menu's items through the real menu, on a picture whose left
    // half is red and right half blue.
    void tileMenuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("n");
        QTest::newRow("2 x 2") << "Tile2x2" << 2;
        QTest::newRow("4 x 4") << "tile4x4" << 4;
        QTest::newRow("8 x 8") << "Tile8x8" << 8;
    }
    void tileMenuItems()
    {
        QFETCH(QString, item);
        QFETCH(int, n);
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->LoadGridPicture(false, 0, 0);
        QVERIFY(w->TileBtn->isEnabled());
        QVERIFY(!w->DrawingChanged());
        QImage halves(256, 256, QImage::Format_ARGB32);
        halves.fill(0xFFFF0000u);
        {
            QPainter p(&halves);
            p.fillRect(128, 0, 128, 256, QColor(0, 0, 255));
        }
        w->Pic.Bitmap = halves;
        w->RefreshCanvas();
        QString caption;
        QVERIFY(PickFromDropDown(w->TileBtn, [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->objectName() == item)
                    caption = a->text();
            ClickAction(menu, item);
        }));
        QCOMPARE(caption, QStringLiteral("%1 x %1").arg(n));
        QVERIFY(w->DrawingChanged());
        QCOMPARE(w->Pic.Bitmap.size(), QSize(256, 256));
        const int s = 256 / n;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const QRgb left = w->Pic.Bitmap.pixel(s * i + s / 4, s * j + s / 2);
                const QRgb right = w->Pic.Bitmap.pixel(s * i + 3 * s / 4, s * j + s / 2);
                QVERIFY2(Near(left, 0xFFFF0000u, 24) && Near(right, 0xFF0000FFu, 24),
                         qPrintable(QStringLiteral("tile %1,%2").arg(i).arg(j)));
            }
        Click(w->UndoBtn, QPoint(5, 5));
        QCOMPARE(w->Pic.Bitmap, halves);
    }

    // Dragging with the left button turns the camera about its target by
    // the pitch LastY - y and the turn LastX - x, in degrees.
    void orbitDrag()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QWidget *v = w->GLViewer;
        const QVector3D c0 = w->GLCamera->Position();
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(v, QPoint(110, 95));
        const QVector3D c1 = w->GLCamera->Position();
        QVERIFY(std::abs(c1.length() - c0.length()) < 1e-3f * c0.length());
        QVERIFY2(std::abs(AngleDiff(Azimuth(c1), Azimuth(c0)) - -10.0) < 0.01,
                 qPrintable(QString::number(AngleDiff(Azimuth(c1), Azimuth(c0)))));
        // A positive pitch (the mouse going up) lowers the camera.
        QVERIFY2(std::abs(Elevation(c1) - Elevation(c0) - -5.0) < 0.01,
                 qPrintable(QString::number(Elevation(c1) - Elevation(c0))));
        // The next move counts from the last position.
        QTest::mouseMove(v, QPoint(104, 97));
        const QVector3D c2 = w->GLCamera->Position();
        QVERIFY(std::abs(AngleDiff(Azimuth(c2), Azimuth(c1)) - 6.0) < 0.01);
        QVERIFY(std::abs(Elevation(c2) - Elevation(c1) - 2.0) < 0.01);
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(104, 97));
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        // Moves without a button only follow the mouse. (QTest moves the
        // real pointer for those, so the event is sent as it arrives.)
        QMouseEvent hover(QEvent::MouseMove, QPointF(200, 200), v->mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &hover);
        QCOMPARE(w->GLCamera->Position(), c2);
        QCOMPARE(w->LastX, 200.0f);
        QCOMPARE(w->LastY, 200.0f);
    }

    // Dragging with the right button moves the robot's base by
    // r * dx * k + u * dy * k: k = distance * 0.12 / the camera's focal length,
    // r = unit((0, 1, 0) x c), u = unit(c x r).
    void panDrag()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QWidget *v = w->GLViewer;
        const QVector3D c = w->GLCamera->Position();
        // The camera's focal length is the one the view's field of view gives.
        QVERIFY(w->GLCamera->FocalLength > 0);
        const float k = c.length() * 0.12f / w->GLCamera->FocalLength;
        const QVector3D r = QVector3D::crossProduct(QVector3D(0, 1, 0), c).normalized();
        const QVector3D u = QVector3D::crossProduct(c, r).normalized();
        QTest::mousePress(v, Qt::RightButton, {}, QPoint(100, 100));
        QTest::mouseMove(v, QPoint(110, 95));
        const QVector3D expected = r * 10 * k + u * 5 * k;
        QVERIFY2((w->SceneBase->Position() - expected).length() < 1e-4f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(w->SceneBase->Position().x()).arg(w->SceneBase->Position().y()).arg(w->SceneBase->Position().z())));
        QTest::mouseMove(v, QPoint(90, 105));
        const QVector3D expected2 = expected + r * -20 * k + u * -10 * k;
        QVERIFY((w->SceneBase->Position() - expected2).length() < 1e-4f);
        QTest::mouseRelease(v, Qt::RightButton, {}, QPoint(90, 105));
        QCOMPARE(w->GLCamera->Position(), c);
        // Reset puts the robot back in the middle.
        w->ResetCamera();
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
    }

    // The wheel multiplies the camera's distance by 1.05^(delta / 120).
    void wheelZoom_data()
    {
        QTest::addColumn<int>("delta");
        QTest::newRow("one notch away") << 120;
        QTest::newRow("two notches nearer") << -240;
        QTest::newRow("three notches") << 360;
        QTest::newRow("half a notch") << 60;
    }
    void wheelZoom()
    {
        QFETCH(int, delta);
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        const float before = w->GLCamera->DistanceToTarget();
        SendWheel(w->GLViewer, delta);
        const double factor = std::pow(1.05, delta / 120.0);
        QVERIFY2(std::abs(w->GLCamera->DistanceToTarget() / before - factor) < 1e-4,
                 qPrintable(QString::number(w->GLCamera->DistanceToTarget() / before)));
        // The same turn over the canvas zooms it, from 1.0 and never below.
        // A sent wheel event is not passed on to parents as a real one is, so
        // it goes to the view's port; tst_gl_kvdesignpointer turns the real
        // wheel over the picture.
        QCOMPARE(w->Zoom(), 1.0);
        SendWheel(w->pic->viewport(), delta);
        QVERIFY(std::abs(w->Zoom() - std::max(1.0, factor)) < 1e-4);
        QCOMPARE(w->GLCamera->DistanceToTarget() / before, float(factor));
    }

    // Before the window is first shown the viewer's moves do nothing.
    void viewerMovesIgnoredUntilShown()
    {
        auto w = Make();
        QVERIFY(w->Starting);
        const QVector3D c = w->GLCamera->Position();
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(w->GLViewer, QPoint(140, 60));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, QPoint(140, 60));
        QCOMPARE(w->GLCamera->Position(), c);
    }

    void helpButtonOpensTheDesignersTopic()
    {
        THelpRouter &router = THelpRouter::Instance();
        QVERIFY(router.SetHelpFile(QStringLiteral(KIVO_PROGRAM_DIR "/Help/Kivo4.chm")));
        QStringList pages;
        router.OnShow = [&](const QString &page) { pages << QFileInfo(page).fileName(); };
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QCOMPARE(w->HelpBtn->toolTip(), QStringLiteral("Help"));
        Click(w->HelpBtn, QPoint(5, 5));
        QCOMPARE(pages, QStringList{QStringLiteral("shell-designer.html")});
        QVERIFY(!router.Window());
        QVERIFY(w->isVisible());
    }

    // The designer's modal result: 1 for Apply and Space on the canvas, 2
    // for Close, Escape and closing the window.
    void modalResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Apply") << "apply" << 1;
        QTest::newRow("Space") << "space" << 1;
        QTest::newRow("Close") << "close" << 2;
        QTest::newRow("Escape") << "escape" << 2;
        QTest::newRow("window closed") << "window" << 2;
    }
    void modalResults()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        auto w = Make();
        w->SetRobotColours(0x0000FF, 0, KivoYellow);
        UiScript::QueueDialog([&](QDialog *d) {
            auto *f = static_cast<TKVDesignFrm *>(d);
            if (!kt::WaitExposed(f))
                return 99;
            if (how == QLatin1String("apply"))
                Click(f->ApplyBtn, QPoint(5, 5));
            else if (how == QLatin1String("space")) {
                f->pic->setFocus();
                QTest::keyClick(f->pic, Qt::Key_Space);
            } else if (how == QLatin1String("close"))
                Click(f->CancelBtn, QPoint(5, 5));
            else if (how == QLatin1String("escape"))
                QTest::keyClick(f, Qt::Key_Escape);
            else
                f->close();
            return -1;
        });
        QCOMPARE(w->ShowDesigner(), result);
        QVERIFY(!w->isVisible());
        // Whatever closed it, the colours stay for the next time.
        QCOMPARE(w->Look.BodyColor, TColor(0x0000FF));
    }

    // Ctrl+Z undoes from whichever control has the keyboard.
    void ctrlZUndoes()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->activateWindow();
        QVERIFY(ActivateTestWindow(w.get()));
        const QImage blank = w->Pic.Bitmap.copy();
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        const QImage one = w->Pic.Bitmap.copy();
        Stroke(*w, QPoint(30, 200), QPoint(90, 230));
        w->pic->setFocus();
        QTest::keyClick(w->pic, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Pic.Bitmap, one);
        w->grid->setFocus();
        QTest::keyClick(w->grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Pic.Bitmap, blank);
        QVERIFY(!w->UndoBtn->isEnabled());
        QTest::keyClick(w->grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Pic.Bitmap, blank);
    }

    // The colour dialog as the user works it: each swatch's drop-down, its
    // palette and "Default colours", the swatch painted in the part's
    // colour, OK handing the colours to the robot.
    void colourDialogThroughItsDropDowns()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->SetRobotColours(KivoYellow, 0x00FF00, KivoYellow);
        QVERIFY(w->SaveBtn->isEnabled());
        int failedStep = 0;
        TColor headColour = 0;
        UiScript::QueueDialog([&](QDialog *d) {
            const int r = [&]() -> int {
            auto *c = static_cast<TKVColorFrm *>(d);
            if (!kt::WaitExposed(c) || c->windowTitle() != QStringLiteral("Change Kivo's colours"))
                return 99;
            const std::vector<uint32_t> &colours = c->ColorPalette->Colors();
            const int red = c->ColorPalette->IndexOf(0x0000FF);
            if (red < 0)
                return 98;
            // Body: a palette colour.
            PickFromDropDown(c->BodyBtn, [&](QMenu *) {
                QTest::mouseClick(c->ColorPalette, Qt::LeftButton, {}, c->ColorPalette->CellRect(red).center());
            });
            if (c->Part != 0 || c->Body != colours[size_t(red)])
                return 97;
            const QImage face = c->BodyBtn->grab().toImage();
            if ((face.pixel(4, 4) & 0xFFFFFFu) != 0xFF0000u || (face.pixel(27, 27) & 0xFFFFFFu) != 0xFF0000u ||
                (face.pixel(28, 16) & 0xFFFFFFu) == 0xFF0000u || (face.pixel(16, 28) & 0xFFFFFFu) == 0xFF0000u)
                return 96;
            // Stripes: back to the default black.
            PickFromDropDown(c->StripeBtn, [&](QMenu *menu) {
                for (QAction *a : menu->actions())
                    if (a->text() == QStringLiteral("Default colours"))
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            });
            if (c->Part != 1 || c->Stripe != 0 || c->Body != 0x0000FF)
                return 95;
            // Head, from the keyboard: Space on the focused swatch.
            c->HeadBtn->setFocus();
            const int other = (red + 1) % int(colours.size());
            PickFromDropDownBy([&] { QTest::keyClick(c->HeadBtn, Qt::Key_Space); }, [&](QMenu *) {
                QTest::mouseClick(c->ColorPalette, Qt::LeftButton, {}, c->ColorPalette->CellRect(other).center());
            });
            headColour = colours[size_t(other)];
            if (c->Part != 2 || c->Head != headColour || c->Stripe != 0 || c->Body != 0x0000FF)
                return 93;
            Click(c->OKBtn, QPoint(5, 5));
            return -1;
            }();
            failedStep = r;
            return r < 0 ? -1 : mrCancel;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(failedStep, -1);
        QCOMPARE(w->Look.BodyColor, TColor(0x0000FF));
        QCOMPARE(w->Look.StripeColor, TColor(0));
        QCOMPARE(w->Look.HeadColor, headColour);
        QVERIFY(w->Look.Has(ssColoured));
        // Defaults chosen again: nothing left to store.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *c = static_cast<TKVColorFrm *>(d);
            if (!kt::WaitExposed(c))
                return mrCancel;
            for (QToolButton *b : {c->BodyBtn, c->HeadBtn})
                PickFromDropDown(b, [&](QMenu *menu) {
                    for (QAction *a : menu->actions())
                        if (a->text() == QStringLiteral("Default colours"))
                            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                });
            Click(c->OKBtn, QPoint(5, 5));
            return -1;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(w->Look.BodyColor, KivoYellow);
        QVERIFY(!w->Look.Has(ssColoured));
        QVERIFY(!w->SaveBtn->isEnabled());
        // Cancel changes nothing.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *c = static_cast<TKVColorFrm *>(d);
            c->Part = 2;
            c->ColorPaletteChange(0x00FF00);
            Click(c->CancelBtn, QPoint(5, 5));
            return -1;
        });
        Click(w->KVColorBtn, QPoint(5, 5));
        QCOMPARE(w->Look.HeadColor, KivoYellow);
    }

    // A drawing laid on the robot, then new colours for body and stripes
    // (which take the picture off both) and the defaults again: the robot is
    // the plain default one, so the gallery button is off (the picture can
    // still be removed).
    void recolouredTextureLeavesNothingToStore()
    {
        auto w = Make();
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        Stroke(*w, QPoint(150, 60), QPoint(200, 90));
        QVERIFY(w->ApplyTextureBtn->isEnabled());
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        QVERIFY(w->Look.Has(ssTextured));
        QVERIFY(w->SaveBtn->isEnabled());
        QVERIFY(w->RemoveTexBtn->isEnabled());
        const auto pickColours = [&](bool defaults) {
            UiScript::QueueDialog([&, defaults](QDialog *d) {
                auto *c = static_cast<TKVColorFrm *>(d);
                if (!kt::WaitExposed(c))
                    return mrCancel;
                const int red = c->ColorPalette->IndexOf(0x0000FF);
                for (QToolButton *b : {c->BodyBtn, c->StripeBtn})
                    PickFromDropDown(b, [&](QMenu *menu) {
                        if (defaults) {
                            for (QAction *a : menu->actions())
                                if (a->text() == QStringLiteral("Default colours"))
                                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        } else {
                            QTest::mouseClick(c->ColorPalette, Qt::LeftButton, {}, c->ColorPalette->CellRect(red).center());
                        }
                    });
                Click(c->OKBtn, QPoint(5, 5));
                return -1;
            });
            Click(w->KVColorBtn, QPoint(5, 5));
        };
        pickColours(false);
        QCOMPARE(w->Look.BodyColor, TColor(0x0000FF));
        QCOMPARE(w->Look.StripeColor, TColor(0x0000FF));
        QVERIFY(!w->GetColorScheme()->BodyTextured && !w->GetColorScheme()->StripesTextured);
        QVERIFY(w->SaveBtn->isEnabled());
        pickColours(true);
        QCOMPARE(w->Look.BodyColor, KivoYellow);
        QCOMPARE(w->Look.StripeColor, TColor(0));
        QVERIFY(!w->SaveBtn->isEnabled());
        QVERIFY(w->RemoveTexBtn->isEnabled());
        // Laid on again, the picture can be stored again.
        Click(w->ApplyTextureBtn, QPoint(5, 5));
        QVERIFY(w->SaveBtn->isEnabled());
    }
};

QTEST_MAIN(TestKVDesignControls)
#include "tst_gl_kvdesigncontrols.moc"
