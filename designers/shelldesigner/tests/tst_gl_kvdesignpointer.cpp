// The shell designer under the real pointer: wheel turns and drags sent
// through the X server (xdotool), as a mouse delivers them, over the canvas
// and the 3D preview. It moves the pointer, so it runs alone on the server.

#include "tests/support/RealPointer.h"
#include "designers/shelldesigner/tests/KVDesignTest.h"
#include "common/strings/kv_StrConstants.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "designers/shelldesigner/uKVDesign.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "tests/support/WindowFocus.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>
#include <cmath>

namespace {

// One notch of the wheel: X button 4 turns it away from the user, 5 towards.
bool WheelNotch(bool away)
{
    return Xdotool({QStringLiteral("click"), away ? QStringLiteral("4") : QStringLiteral("5")});
}

double Azimuth(const QVector3D &c)
{
    return qRadiansToDegrees(std::atan2(double(c.x()), double(c.z())));
}

} // namespace

class TestKVDesignPointer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    std::unique_ptr<TKVDesignFrm> m_w;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs the X server");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        UiScript::Enable();
        UserFolder = m_home.filePath(QStringLiteral("user/"));
        DocTextureFolder = m_home.filePath(QStringLiteral("old/texture/"));
        QDir().mkpath(UserFolder + QStringLiteral("texture"));
        OpenUserSettings()->clear();
    }
    void init() { ShowDesigner(); }
    void ShowDesigner()
    {
        m_w = std::make_unique<TKVDesignFrm>(nullptr, QStringLiteral(KIVO_PROGRAM_DIR));
        m_w->move(0, 0);
        m_w->show();
        QVERIFY(kt::WaitExposed(m_w.get()));
        QVERIFY(Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(m_w->winId())}));
        QTRY_VERIFY(m_w->isActiveWindow());
    }
    void cleanup()
    {
        m_w.reset();
        QCOMPARE(UiScript::Pending(), 0);
    }

    // The wheel over the canvas zooms it by 1.05 a notch, between 1.0 and 5.0.
    void wheelOverTheCanvas()
    {
        QWidget *surface = m_w->pic->Surface();
        QVERIFY(PointerTo(surface, QPoint(100, 100)));
        QCOMPARE(m_w->Zoom(), 1.0);
        QVERIFY(WheelNotch(true));
        QTRY_VERIFY(std::abs(m_w->Zoom() - 1.05) < 1e-6);
        QVERIFY(WheelNotch(true));
        QTRY_VERIFY(std::abs(m_w->Zoom() - 1.05 * 1.05) < 1e-6);
        for (int i = 0; i < 4; ++i)
            QVERIFY(WheelNotch(false));
        QTRY_COMPARE(m_w->Zoom(), 1.0);
    }

    // The wheel over the 3D preview moves the camera 1.05 times as far a
    // notch away, and back.
    void wheelOverThePreview()
    {
        const float before = m_w->GLCamera->DistanceToTarget();
        QVERIFY(PointerTo(m_w->GLViewer, QPoint(150, 150)));
        QVERIFY(WheelNotch(true));
        QTRY_VERIFY(std::abs(m_w->GLCamera->DistanceToTarget() / before - 1.05f) < 1e-4f);
        QVERIFY(WheelNotch(false));
        QTRY_VERIFY(std::abs(m_w->GLCamera->DistanceToTarget() / before - 1.0f) < 1e-4f);
        QCOMPARE(m_w->Zoom(), 1.0);
    }

    // A left drag over the preview turns the camera about the robot; a
    // right drag moves the robot and leaves the camera.
    void dragsOverThePreview()
    {
        QWidget *v = m_w->GLViewer;
        const QVector3D c0 = m_w->GLCamera->Position();
        QVERIFY(PointerTo(v, QPoint(100, 150)));
        QVERIFY(Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(PointerTo(v, QPoint(120, 150)));
        QVERIFY(Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY(std::abs(Azimuth(m_w->GLCamera->Position()) - (Azimuth(c0) - 20.0)) < 0.01);
        QVERIFY(std::abs(m_w->GLCamera->Position().length() - c0.length()) < 1e-3f * c0.length());

        const QVector3D c1 = m_w->GLCamera->Position();
        QVERIFY(PointerTo(v, QPoint(150, 150)));
        QVERIFY(Xdotool({QStringLiteral("mousedown"), QStringLiteral("3")}));
        QVERIFY(PointerTo(v, QPoint(170, 150)));
        QVERIFY(Xdotool({QStringLiteral("mouseup"), QStringLiteral("3")}));
        // Twenty pixels to the right move the robot along the camera's right.
        const QVector3D right = QVector3D::crossProduct(QVector3D(0, 1, 0), c1).normalized();
        const float k = c1.length() * 0.12f / m_w->GLCamera->FocalLength;
        QTRY_VERIFY((m_w->SceneBase->Position() - right * 20 * k).length() < 1e-4f);
        QCOMPARE(m_w->GLCamera->Position(), c1);
    }

    // A real stroke over the canvas draws six turned copies.
    void strokeOverTheCanvas()
    {
        QWidget *surface = m_w->pic->Surface();
        m_w->SDPenSizeTB->setValue(6);
        QVERIFY(PointerTo(surface, QPoint(188, 128)));
        QVERIFY(Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        for (int x = 194; x <= 218; x += 6)
            QVERIFY(PointerTo(surface, QPoint(x, 128)));
        QVERIFY(Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY(m_w->DrawingChanged());
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            const int x = int(std::lround(128 + 75 * std::cos(a))), y = int(std::lround(128 + 75 * std::sin(a)));
            QTRY_VERIFY2(QColor(m_w->Pic.Bitmap.pixel(x, y)).value() < 64, qPrintable(QString::number(i)));
        }
        QVERIFY(m_w->UndoBtn->isEnabled());
    }

    // With a picture list that cannot be read, a click on "My Textures"
    // shows the note beside the tabs, and a click on "Texures" still finds
    // its tab, time after time.
    void tabsOfADamagedLibrary()
    {
        m_w.reset();
        const QString folder = UserFolder + QStringLiteral("texture/");
        kvd::WriteDamagedLibrary(folder);
        const auto repaired = qScopeGuard([folder] { QFile::remove(folder + UserLibFileName); });
        UiScript::QueueAnswer(mrOk);
        ShowDesigner();
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QTRY_VERIFY(m_w->isActiveWindow());
        QTabBar *tabs = m_w->GalleryPC->tabBar();
        for (int round = 0; round < 2; ++round) {
            QVERIFY(PointerTo(tabs, tabs->tabRect(1).center()));
            QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            QTRY_COMPARE(m_w->GalleryPC->currentWidget(), m_w->MyTexuresTab);
            QTRY_VERIFY(m_w->LibraryNote->isVisible());
            QVERIFY(PointerTo(tabs, tabs->tabRect(0).center()));
            QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            QTRY_COMPARE(m_w->GalleryPC->currentWidget(), m_w->GalleryTab);
        }
    }
};

QTEST_MAIN(TestKVDesignPointer)
#include "tst_gl_kvdesignpointer.moc"
