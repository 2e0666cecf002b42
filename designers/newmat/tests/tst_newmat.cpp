// The add-a-new-mat wizard driven through its controls: the name keys, the
// pages and their buttons, choosing a picture through the open dialog, the
// grid fitted over the picture and dragged with the mouse, the mat picture
// cut from under the grid, the help sounds and the editor's build.

#include "designers/newmat/uNewMat.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uKVCommands.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/ui/kivo_ui.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>

namespace {

// Left half red, right half blue; top rows green where y < h / 4.
QImage Halves(int w, int h)
{
    // Green fills the top quarter, and below it the left half is red and the right half blue, so a
    // single pixel of a cut tells which part of the source it came from.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 4 ? qRgb(0, 200, 0) : x < w / 2 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
    return img;
}

// Queues the answer for the next dialog: a file dialog gets the file selected and answers 1; any
// other dialog answers 2.
void QueueOpenPicture(const QString &file)
{
    UiScript::QueueDialog([file](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return 2;
        fd->selectFile(file);
        return 1;
    });
}

// Types text key by key; characters beyond ASCII come as the platform
// sends them, a key event that carries the character.
void TypeKeys(QWidget *w, const QString &text)
{
    // ASCII goes through keyClick; other characters come as Key_unknown events carrying only their
    // text, so the name filter has to judge them by text.
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
}

// Each channel may differ by up to 12, enough for the small shifts resampling gives away from
// colour edges.
bool Near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// Each test builds its own wizard; pictures are written into m_dir, and dialogs and messages are
// answered through UiScript's queue.
class TestNewMat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // m_dir has to exist, or no test can save its pictures.
        UiScript::Enable();
        QVERIFY(m_dir.isValid());
    }
    void init() { UiScript::Reset(); }
    // Every queued answer must have been used, so a dialog that was expected but never came fails
    // the test.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    void squarePixels_data()
    {
        QTest::addColumn<int>("bw");
        QTest::addColumn<int>("bh");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("sq");
        // 1000 / 5 = 800 / 4 = 200 pixels a square, 200 / 128 = 1.5625, rounded to 2 units, 256.
        QTest::newRow("1000x800 at 5x4") << 1000 << 800 << 5 << 4 << 256;
        // 30 pixels a square round to 0 units and are raised to the least, 128.
        QTest::newRow("300x300 at 10x10: raised to 128") << 300 << 300 << 10 << 10 << 128;
        // 3000 / 128 is about 23 units, cut to the most, 4 units or 512.
        QTest::newRow("6000x6000 at 2x2: lowered to 512") << 6000 << 6000 << 2 << 2 << 512;
        // 960 / 5 = 192 = 1.5 units; halves round to even, so 2 units.
        QTest::newRow("1.5 squares of 128: to even 2") << 960 << 960 << 5 << 5 << 256;
        QTest::newRow("2.5 squares of 128: to even 2") << 1600 << 1600 << 5 << 5 << 256;
        QTest::newRow("3.5 squares of 128: to even 4") << 2240 << 2240 << 5 << 5 << 512;
        // 4000 / 2 = 2000 but 400 / 2 = 200; the smaller, 200, gives 256.
        QTest::newRow("the smaller side decides") << 4000 << 400 << 2 << 2 << 256;
    }
    void squarePixels()
    {
        QFETCH(int, bw);
        QFETCH(int, bh);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, sq);
        QCOMPARE(TNewMatFrm::SquarePixels(bw, bh, cols, rows), sq);
    }

    // Keys typed into the name edit as the platform delivers them.
    void nameKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("letters, digits, blank, hyphen") << "Farm 2-b" << "Farm 2-b";
        // Dot and underscore are not name characters, so their keys are swallowed and the edit is
        // left as "abc".
        QTest::newRow("dot and underscore ignored") << "a.b_c" << "abc";
        QTest::newRow("other signs ignored") << "x!@#$%/\\:*?\"<>|y" << "xy";
        // é is not an ASCII letter, so its key event is dropped.
        QTest::newRow("letters beyond A-Z ignored") << QString::fromUtf8("caf\xc3\xa9s") << "cafs";
    }
    void nameKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        TNewMatFrm w(nullptr, QString());
        w.show();
        TypeKeys(w.NameEdit, typed);
        QCOMPARE(w.NameEdit->text(), name);
        // MatName follows the edit's text through textChanged.
        QCOMPARE(w.MatName, name);
        QCOMPARE(w.Page(), 0);
    }

    void backspaceAndEnter()
    {
        TNewMatFrm w(nullptr, QString());
        w.show();
        // Enter with no name does nothing.
        QTest::keyClick(w.NameEdit, Qt::Key_Return);
        // Fwd is disabled with an empty name, so Return stays on page 0.
        QCOMPARE(w.Page(), 0);
        QTest::keyClicks(w.NameEdit, QStringLiteral("Ab"));
        QTest::keyClick(w.NameEdit, Qt::Key_Backspace);
        QCOMPARE(w.MatName, QStringLiteral("A"));
        QTest::keyClick(w.NameEdit, Qt::Key_Backspace);
        // Both letters erased: MatName is empty again and Fwd is disabled.
        QVERIFY(!w.FwdBtn->isEnabled());
        // Key_Enter is handled like Return.
        QTest::keyClick(w.NameEdit, Qt::Key_Enter);
        QCOMPARE(w.Page(), 0);
        QTest::keyClicks(w.NameEdit, QStringLiteral("Pond"));
        // With a name, Return acts as a Fwd click and the typed text stays.
        QTest::keyClick(w.NameEdit, Qt::Key_Return);
        QCOMPARE(w.Page(), 1);
        QCOMPARE(w.NameEdit->text(), QStringLiteral("Pond"));
    }

    // "Choose a picture" opens in a folder that is there, with no file name
    // typed in, also where the user has no pictures folder.
    void pictureDialogStartsInAFolderThatIsThere()
    {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // With the pictures folder gone, the dialog has to open somewhere else that exists.
        QDir(pictures).removeRecursively();
        QVERIFY(!QFileInfo::exists(pictures));
        TNewMatFrm w(nullptr, QString());
        w.show();
        QTest::keyClicks(w.NameEdit, QStringLiteral("Garden"));
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QString started, typed;
        // The handler records the folder the dialog opened in and the text of its name edit, then
        // answers 2 so no file is chosen.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd)
                return 2;
            started = fd->directory().absolutePath();
            if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                typed = edit->text();
            return 2;
        });
        QTest::mouseClick(w.ChoosePicBtn, Qt::LeftButton);
        // The queued handler ran, so the file dialog did open.
        QCOMPARE(UiScript::Pending(), 0);
        QVERIFY2(QFileInfo(started).isDir(), qPrintable(started));
        QVERIFY2(typed.isEmpty(), qPrintable(typed));
        // Cancelling the dialog leaves no picture chosen.
        QVERIFY(w.PictureFile.isEmpty());
    }

    // Each page's buttons, walking the pages with the buttons themselves.
    void pagesAndButtons()
    {
        const QString file = m_dir.filePath(QStringLiteral("pages.png"));
        QVERIFY(Halves(800, 600).save(file));
        TNewMatFrm w(nullptr, QString());
        w.show();
        // The page, then 1 or 0 for whether Fwd, Back and Apply are enabled: "1 010" is page 1
        // with only Back enabled.
        auto state = [&] {
            return QStringLiteral("%1 %2%3%4").arg(w.Page()).arg(int(w.FwdBtn->isEnabled()))
                .arg(int(w.BackBtn->isEnabled())).arg(int(w.ApplyBtn->isEnabled()));
        };
        QCOMPARE(state(), QStringLiteral("0 000"));
        QTest::keyClicks(w.NameEdit, QStringLiteral("Garden"));
        QCOMPARE(state(), QStringLiteral("0 100"));
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("1 010"));
        QueueOpenPicture(file);
        QTest::mouseClick(w.ChoosePicBtn, Qt::LeftButton);
        QCOMPARE(w.PictureFile, file);
        QVERIFY(!w.Pic->Bitmap().isNull());
        // An 800x600 picture fits into 250 by 250 as 250x188, so the width reaches 250.
        QVERIFY(w.Pic->Bitmap().width() <= 250 && w.Pic->Bitmap().height() <= 250);
        QCOMPARE(w.Pic->Bitmap().width(), 250);
        QCOMPARE(state(), QStringLiteral("1 110"));
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        // On the grid page Fwd is off, while Back and Apply are on.
        QCOMPARE(state(), QStringLiteral("2 011"));
        QTest::mouseClick(w.BackBtn, Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("1 110"));
        QTest::mouseClick(w.BackBtn, Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("0 100"));
        // Name and picture are kept, so two Fwd clicks go straight back to the grid page.
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QTest::mouseClick(w.ApplyBtn, Qt::LeftButton);
        // Apply closes the dialog with 1.
        QCOMPARE(w.result(), 1);
    }

    void cancelGivesTwo()
    {
        TNewMatFrm w(nullptr, QString());
        w.show();
        QTest::mouseClick(w.CancelBtn, Qt::LeftButton);
        // Cancel closes with 2, and Escape on a second wizard gives the same 2.
        QCOMPARE(w.result(), 2);
        TNewMatFrm e(nullptr, QString());
        e.show();
        QTest::keyClick(&e, Qt::Key_Escape);
        QCOMPARE(e.result(), 2);
    }

    void captions()
    {
        TNewMatFrm w(nullptr, QString());
        QCOMPARE(w.FwdBtn->text(), rsNext);
        QCOMPARE(w.BackBtn->text(), rsBack);
        QCOMPARE(w.ApplyBtn->text(), rsApply);
        QCOMPARE(w.CancelBtn->text(), rsCancel);
        QCOMPARE(w.NameLabel->text(), QStringLiteral("1. Enter a name for the new mat"));
        QCOMPARE(w.PictureLabel->text(), QStringLiteral("2. Choose a picture for the new mat."));
        QCOMPARE(w.ChoosePicBtn->text(), QStringLiteral("Choose a picture"));
        QCOMPARE(w.XSizeLabel->text(), QStringLiteral("X squares"));
        QCOMPARE(w.YSizeLabel->text(), QStringLiteral("Y squares"));
        // The grid starts at 5 by 5, and each side can be set from 2 to 10.
        QCOMPARE(w.Cols, 5);
        QCOMPARE(w.Rows, 5);
        QCOMPARE(w.XSizeSE->minimum(), 2);
        QCOMPARE(w.XSizeSE->maximum(), 10);
        QCOMPARE(w.YSizeSE->minimum(), 2);
        QCOMPARE(w.YSizeSE->maximum(), 10);
        // The simulator build has a speaker button and no name note.
        QVERIFY(w.SpeakerBtn);
        QVERIFY(!w.NameNote);
    }

    // With the shipped button pictures every toolbar button has its
    // picture; the pages as drawn are saved when KIVO_SCREENSHOT_DIR names
    // a folder.
    void shippedPicturesAndPages()
    {
        const QString file = m_dir.filePath(QStringLiteral("shot.png"));
        // A drawn landscape gives the screenshots a realistic picture.
        QImage picture(1200, 800, QImage::Format_RGB32);
        {
            QPainter p(&picture);
            QLinearGradient sky(0, 0, 0, 800);
            sky.setColorAt(0, QColor(120, 190, 255));
            sky.setColorAt(1, QColor(255, 250, 220));
            p.fillRect(picture.rect(), sky);
            p.setBrush(QColor(70, 170, 60));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPoint(300, 900), 700, 400);
            p.setBrush(QColor(255, 210, 40));
            p.drawEllipse(QPoint(950, 180), 90, 90);
        }
        QVERIFY(picture.save(file));
        // The program folder provides the shipped button pictures; the sound player does nothing.
        TNewMatFrm w(nullptr, QStringLiteral(KIVO_PROGRAM_DIR), TBuild::Simulator,
                     [](const QString &) {});
        w.setWindowTitle(rsAddANewMat);
        // Each of the five buttons needs an icon; a failure names the button.
        for (QToolButton *b : {w.FwdBtn, w.BackBtn, w.ApplyBtn, w.CancelBtn, w.SpeakerBtn})
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        w.show();
        const QString shots = qEnvironmentVariable("KIVO_SCREENSHOT_DIR");
        // Pending events are processed so layout and painting are done before the grab; nothing is
        // saved unless KIVO_SCREENSHOT_DIR is set.
        auto shoot = [&](const char *name) {
            QApplication::processEvents();
            if (!shots.isEmpty())
                w.grab().save(shots + QLatin1Char('/') + QLatin1String(name));
        };
        QTest::keyClicks(w.NameEdit, QStringLiteral("Summer garden"));
        shoot("wizard-name.png");
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QueueOpenPicture(file);
        QTest::mouseClick(w.ChoosePicBtn, Qt::LeftButton);
        shoot("wizard-picture.png");
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        w.XSizeSE->setValue(6);
        w.YSizeSE->setValue(4);
        // A 40-pixel drag to the right shows the grid moved for the grid screenshot.
        QTest::mousePress(w.ImgView, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(w.ImgView, QPoint(340, 200));
        QTest::mouseRelease(w.ImgView, Qt::LeftButton, {}, QPoint(340, 200));
        shoot("wizard-grid-shipped.png");
        // The editor build, shown on its name page.
        TNewMatFrm e(nullptr, QStringLiteral(KIVO_PROGRAM_DIR), TBuild::Editor);
        e.show();
        QApplication::processEvents();
        if (!shots.isEmpty())
            e.grab().save(shots + QStringLiteral("/wizard-editor-name.png"));
    }

    void sounds()
    {
        QStringList played;
        const QString file = m_dir.filePath(QStringLiteral("sounds.png"));
        QVERIFY(Halves(400, 400).save(file));
        // The player records every sound name it is asked to play.
        TNewMatFrm w(nullptr, QString(), TBuild::Simulator,
                     [&played](const QString &name) { played << name; });
        w.show();
        // Page 0 plays the first sound.
        QTest::mouseClick(w.SpeakerBtn, Qt::LeftButton);
        QTest::keyClicks(w.NameEdit, QStringLiteral("A"));
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QTest::mouseClick(w.SpeakerBtn, Qt::LeftButton);
        // The picture is loaded without the dialog, so UpdateButtons has to be called by hand
        // before Fwd is enabled.
        QVERIFY(w.LoadPicture(file));
        w.UpdateButtons();
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QTest::mouseClick(w.SpeakerBtn, Qt::LeftButton);
        // One sound for each page, in page order.
        QCOMPARE(played, (QStringList{"add-mat-1.mp3", "add-mat-2.mp3", "add-mat-3.mp3"}));
    }

    // Fitting the grid: its scale, the centring offsets, their limits and
    // the axes along which it can be dragged.
    void fitGrid_data()
    {
        QTest::addColumn<int>("bw");
        QTest::addColumn<int>("bh");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("panX");
        QTest::addColumn<bool>("panY");
        // The view is 460 high: GridScale = 440 / (128 · max(cols, rows)).
        // 2000x1000 at 5x5: grid 440 square, zoom 0.44, picture 880 wide.
        QTest::newRow("wide picture") << 2000 << 1000 << 5 << 5 << QPoint(220, 0) << true << false;
        // 1000x2000: zoom 440 / 1000 = 0.44 makes it 880 high, so the grid is centred 220 down and
        // can only move vertically.
        QTest::newRow("tall picture") << 1000 << 2000 << 5 << 5 << QPoint(0, 220) << false << true;
        // 900x900 under a 440-square grid: zoom 440 / 900 gives exactly 440 by 440, with no offset
        // and no free axis.
        QTest::newRow("square picture, square grid") << 900 << 900 << 5 << 5 << QPoint(0, 0) << false << false;
        // 4x2 grid: 440 x 220; 900x900 picture: zoom 440/900, 440 high.
        QTest::newRow("square picture, wide grid") << 900 << 900 << 4 << 2 << QPoint(0, 110) << false << true;
    }
    void fitGrid()
    {
        QFETCH(int, bw);
        QFETCH(int, bh);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QPoint, offset);
        QFETCH(bool, panX);
        QFETCH(bool, panY);
        const QString file = m_dir.filePath(QStringLiteral("fit.png"));
        QVERIFY(Halves(bw, bh).save(file));
        TNewMatFrm w(nullptr, QString());
        // A fixed 460-high view leaves 440 pixels for the grid.
        QCOMPARE(w.ImgView->height(), 460);
        QVERIFY(w.LoadPicture(file));
        w.XSizeSE->setValue(cols);
        w.YSizeSE->setValue(rows);
        QCOMPARE(w.Cols, cols);
        QCOMPARE(w.Rows, rows);
        QCOMPARE(w.GridScale, 440.0f / float(128 * std::max(cols, rows)));
        QCOMPARE(w.GridOffset, offset);
        // The offset can reach twice the centred one, the picture's far edge.
        QCOMPARE(w.GridOffsetMax, offset * 2);
        QCOMPARE(w.PanX, panX);
        QCOMPARE(w.PanY, panY);
    }

    // The grid follows the mouse along its free axes and never leaves the
    // picture; the picture under it becomes the mat.
    void dragAndMatPicture()
    {
        const QString file = m_dir.filePath(QStringLiteral("drag.png"));
        QVERIFY(Halves(2000, 1000).save(file));
        TNewMatFrm w(nullptr, QString());
        w.show();
        // The view must be shown on screen before mouse events reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.LoadPicture(file));
        // Goes straight to the grid page, without the page buttons.
        w.PageControl->setCurrentIndex(2);
        QCOMPARE(w.GridOffset, QPoint(220, 0));
        // The centred grid covers both halves.
        QImage mat = w.GetMatBitmap();
        // 200 source pixels a square: squares of 256.
        QCOMPARE(mat.size(), QSize(1280, 1280));
        // Offset 220 / zoom 0.44 = 500 and grid width 440 / 0.44 = 1000 picture pixels.
        QCOMPARE(w.GridSourceRect(), QRect(500, 0, 1000, 1000));
        // Source columns 500 to 1500 cross the halves at 1000: the mat's left edge is red and its
        // right edge blue; y = 80 of 1280 falls in the green top quarter.
        QVERIFY(Near(mat.pixel(40, 800), qRgb(220, 0, 0)));
        QVERIFY(Near(mat.pixel(1240, 800), qRgb(0, 0, 220)));
        QVERIFY(Near(mat.pixel(640, 80), qRgb(0, 200, 0)));

        QWidget *view = w.ImgView;
        const QPoint start(320, 230);
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        QTest::mouseMove(view, start + QPoint(-50, 30));
        // A drag of -50 across moves 220 to 170; the 30 down is ignored because y is not free.
        QCOMPARE(w.GridOffset, QPoint(170, 0)); // y is not free
        // Beyond the left edge the offset stays.
        QTest::mouseMove(view, start + QPoint(-300, 30));
        // Another -250 would give -80, so the step is dropped and 170 remains.
        QCOMPARE(w.GridOffset, QPoint(170, 0));
        QTest::mouseMove(view, start + QPoint(-470, 30));
        // A further -170 gives exactly 0, the left limit, which is accepted.
        QCOMPARE(w.GridOffset, QPoint(0, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(-470, 30));
        // Release ends the drag.
        QVERIFY(!w.Dragging);
        // Moves without the button do not drag.
        QTest::mouseMove(view, start + QPoint(100, 0));
        // With the button up, Dragging is false and the offset stays.
        QCOMPARE(w.GridOffset, QPoint(0, 0));
        mat = w.GetMatBitmap();
        // Offset 0: the grid covers picture columns 0 to 1000, the red half.
        QCOMPARE(w.GridSourceRect(), QRect(0, 0, 1000, 1000));
        QVERIFY(Near(mat.pixel(40, 800), qRgb(220, 0, 0)));
        QVERIFY(Near(mat.pixel(1240, 800), qRgb(220, 0, 0)));

        // The far right: all blue.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 200));
        // One 440-pixel step from 0 gives 440, exactly GridOffsetMax, so it is accepted.
        QTest::mouseMove(view, QPoint(540, 200));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(540, 200));
        QCOMPARE(w.GridOffset, QPoint(440, 0));
        mat = w.GetMatBitmap();
        // 440 / 0.44 = 1000: the grid now covers the blue half.
        QCOMPARE(w.GridSourceRect(), QRect(1000, 0, 1000, 1000));
        QVERIFY(Near(mat.pixel(40, 800), qRgb(0, 0, 220)));
        QVERIFY(Near(mat.pixel(1240, 800), qRgb(0, 0, 220)));
    }

    void matPictureSizes_data()
    {
        QTest::addColumn<int>("bw");
        QTest::addColumn<int>("bh");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("size");
        // 200 pixels a square give 256, so 5 · 256 by 4 · 256.
        QTest::newRow("1000x800 at 5x4") << 1000 << 800 << 5 << 4 << QSize(1280, 1024);
        // 30 pixels a square are raised to 128, so 10 · 128 on each side.
        QTest::newRow("300x300 at 10x10") << 300 << 300 << 10 << 10 << QSize(1280, 1280);
    }
    void matPictureSizes()
    {
        QFETCH(int, bw);
        QFETCH(int, bh);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QSize, size);
        // A JPEG still gives an RGB32 mat picture.
        const QString file = m_dir.filePath(QStringLiteral("size.jpg"));
        QVERIFY(Halves(bw, bh).save(file));
        TNewMatFrm w(nullptr, QString());
        QVERIFY(w.LoadPicture(file));
        w.XSizeSE->setValue(cols);
        w.YSizeSE->setValue(rows);
        const QImage mat = w.GetMatBitmap();
        QCOMPARE(mat.size(), size);
        QCOMPARE(mat.format(), QImage::Format_RGB32);
    }

    // A view 20 pixels high or less still gives a usable grid.
    void lowView_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("20") << 20;
        QTest::newRow("5") << 5;
        QTest::newRow("0") << 0;
    }
    void lowView()
    {
        QFETCH(int, height);
        const QString file = m_dir.filePath(QStringLiteral("low.png"));
        QVERIFY(Halves(600, 400).save(file));
        TNewMatFrm w(nullptr, QString());
        // Heights of 20 or less leave FitGrid at least 1 pixel of room, so the scale stays above
        // zero.
        w.ImgView->setFixedHeight(height);
        QVERIFY(w.LoadPicture(file));
        QVERIFY(std::isfinite(w.GridScale) && w.GridScale > 0);
        QVERIFY(std::isfinite(w.ImgView->Scale()) && w.ImgView->Scale() > 0);
        QVERIFY(w.GridOffset.x() >= 0 && w.GridOffset.y() >= 0);
        // 600 / 5 = 120 and 400 / 5 = 80: the smaller, 80, is under one unit and is raised to 128.
        const QImage mat = w.GetMatBitmap();
        // 600 x 400 at 5 x 5: 80 source pixels a square, raised to 128.
        QCOMPARE(mat.size(), QSize(5 * 128, 5 * 128));
    }

    void unreadablePicture()
    {
        const QString good = m_dir.filePath(QStringLiteral("good.png"));
        QVERIFY(Halves(400, 300).save(good));
        const QString bad = m_dir.filePath(QStringLiteral("broken.png"));
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A file with a .png name whose contents cannot be read as a picture.
            f.write("not a picture at all");
        }
        TNewMatFrm w(nullptr, QString());
        w.show();
        QTest::keyClicks(w.NameEdit, QStringLiteral("A"));
        QTest::mouseClick(w.FwdBtn, Qt::LeftButton);
        QueueOpenPicture(bad);
        // Answers the error message that the failed load shows.
        UiScript::QueueAnswer(mrOk);
        QTest::mouseClick(w.ChoosePicBtn, Qt::LeftButton);
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        // The error message names the file that failed.
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("broken.png")));
        QVERIFY(w.PictureFile.isEmpty());
        // No picture yet, so Fwd stays disabled on page 1.
        QVERIFY(!w.FwdBtn->isEnabled());
        // A good picture, then a bad one: the good one stays.
        QueueOpenPicture(good);
        QTest::mouseClick(w.ChoosePicBtn, Qt::LeftButton);
        QCOMPARE(w.PictureFile, good);
        QueueOpenPicture(bad);
        UiScript::QueueAnswer(mrOk);
        QTest::mouseClick(w.ChoosePicBtn, Qt::LeftButton);
        QCOMPARE(w.PictureFile, good);
        // The bad picture changed nothing: ImgView still holds the 400x300 picture.
        QCOMPARE(w.ImgView->Bitmap().size(), QSize(400, 300));
        QVERIFY(w.FwdBtn->isEnabled());
        // A folder is no picture either.
        QString error;
        // A folder is not a regular file, so LoadPicture fails before reading and fills in the
        // error.
        QVERIFY(!w.LoadPicture(m_dir.path(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(w.PictureFile, good);
    }

    // The background checkerboard and the grid lines, as drawn.
    void painting()
    {
        TNewMatFrm w(nullptr, QString());
        QImage buffer = w.ImgView->Buffer();
        // With no picture the buffer is only the checkerboard: cells of 13 pixels, grey where
        // column and row parity match.
        QCOMPARE(buffer.pixel(0, 0), 0xFFB0B0B0u);
        QCOMPARE(buffer.pixel(12, 12), 0xFFB0B0B0u);
        QCOMPARE(buffer.pixel(13, 0), 0xFFFFFFFFu);
        QCOMPARE(buffer.pixel(0, 13), 0xFFFFFFFFu);
        QCOMPARE(buffer.pixel(13, 13), 0xFFB0B0B0u);
        QCOMPARE(buffer.pixel(26, 13), 0xFFFFFFFFu);

        const QString file = m_dir.filePath(QStringLiteral("paint.png"));
        QVERIFY(Halves(2000, 1000).save(file));
        QVERIFY(w.LoadPicture(file));
        buffer = w.ImgView->Buffer();
        const QRectF br = w.ImgView->BitmapRect();
        // Computes x0 and y0 the same way PaintGridLayer does, so the line positions below match
        // its rounding.
        const int x0 = int(std::nearbyint(br.left())) + w.GridOffset.x();
        const int y0 = int(std::nearbyint(br.top())) + w.GridOffset.y();
        const double u = 128 * double(w.GridScale);
        // Five columns give six vertical lines; y0 + 100 lies inside the grid.
        for (int j = 0; j <= 5; ++j)
            QCOMPARE(buffer.pixel(int(std::nearbyint(j * u + x0)), y0 + 100), 0xFF3F3F3Fu);
        for (int i = 0; i <= 5; ++i)
            QCOMPARE(buffer.pixel(x0 + 30, int(std::nearbyint(i * u + y0))), 0xFF3F3F3Fu);
        // Inside a square: the picture.
        QVERIFY(Near(buffer.pixel(x0 + 30, y0 + 300), qRgb(220, 0, 0)));
    }

    // ---------------------------------------------------------------- editor's build

    void editorBuild()
    {
        // The editor build sets its own title, a name note, a tooltip, fixed button widths and
        // smaller fonts.
        TNewMatFrm w(nullptr, QString(), TBuild::Editor);
        QCOMPARE(w.windowTitle(), QStringLiteral("Create a new mat"));
        QVERIFY(!w.SpeakerBtn);
        QVERIFY(w.NameNote);
        QCOMPARE(w.NameNote->text(),
                 QStringLiteral("This name will appear in the list of additional mats in the main program."));
        QCOMPARE(w.ImgView->toolTip(), QStringLiteral("Click and drag to move the grid"));
        QCOMPARE(w.FwdBtn->width(), 122);
        QCOMPARE(w.font().pixelSize(), 13);
        QCOMPARE(w.NameEdit->font().pixelSize(), 16);
        const QString file = m_dir.filePath(QStringLiteral("editor pic.png"));
        QVERIFY(Halves(800, 600).save(file));
        QueueOpenPicture(file);
        w.ChoosePicBtnClick();
        // The editor build keeps only the file name, blank included.
        QCOMPARE(w.PictureFile, QStringLiteral("editor pic.png"));
        QVERIFY(!w.ImgView->Bitmap().isNull());
        // The dialog path also fills the page-1 preview.
        QVERIFY(!w.Pic->Bitmap().isNull());
    }

    void editorNameMustBeNew_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("new name") << "Pond" << false;
        // Case does not matter: both "Farm Yard" and "fARM yARD" match an existing name.
        QTest::newRow("same name") << "Farm Yard" << true;
        QTest::newRow("other case") << "fARM yARD" << true;
        // A trailing blank makes the name one character longer, so it counts as new.
        QTest::newRow("trailing blank") << "Farm Yard " << false;
        QTest::newRow("prefix") << "Farm" << false;
    }
    void editorNameMustBeNew()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        // The list holds an empty name, which NameExists skips.
        MatList = std::make_unique<TMatList>();
        for (const char *name : {"", "Farm Yard", "Zoo"}) {
            auto m = std::make_unique<TKVMat>();
            m->Name = QString::fromLatin1(name);
            MatList->push_back(std::move(m));
        }
        TNewMatFrm w(nullptr, QString(), TBuild::Editor);
        w.show();
        QTest::keyClicks(w.NameEdit, typed);
        QCOMPARE(w.NameExists(), refused);
        if (refused)
            UiScript::QueueAnswer(mrOk);
        QTest::keyClick(w.NameEdit, Qt::Key_Return);
        // A refused name stays on page 0; any other name goes to page 1.
        QCOMPARE(w.Page(), refused ? 0 : 1);
        if (refused) {
            QCOMPARE(UiScript::Messages().size(), 1);
            QCOMPARE(UiScript::Messages().first().Text,
                     QStringLiteral("There is already a mat called ") + typed + QStringLiteral("\nPlease choose another name"));
            QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtInformation);
        } else {
            QVERIFY(UiScript::Messages().isEmpty());
        }
        // The simulator's build takes any name.
        TNewMatFrm s(nullptr, QString());
        s.show();
        QTest::keyClicks(s.NameEdit, typed);
        QTest::keyClick(s.NameEdit, Qt::Key_Return);
        QCOMPARE(s.Page(), 1);
        // Cleared so no later test finds this list.
        MatList.reset();
    }

private:
    // Holds every picture the tests write and is removed when the test object goes.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestNewMat)
#include "tst_newmat.moc"
