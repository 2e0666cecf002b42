// The shell designer's robot look without the 3D preview: the scheme state
// and what the shell handed out holds, and the camera moves the preview
// shares with the simulator.

#include "common/board/uCameraMoves.h"
#include "designers/shelldesigner/uKVRobotLook.h"

#include <QTest>
#include <cmath>

namespace {
// Builds a 256 by 256 ARGB32 picture of one colour, for the tests to lay on the robot as a
// texture.
QImage Picture(QRgb c)
{
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}
} // namespace

class TestRobotLook : public QObject {
    Q_OBJECT
private slots:
    // Each row is a sequence of steps: c = colours (red body), b = colours
    // of body and stripes (red, blue), d = default colours, t = texture laid
    // on, r = texture removed, s = stored in the gallery, x = reset.
    void schemeState_data()
    {
        QTest::addColumn<QString>("steps");
        // A bit set of ssColoured, ssTextured and ssUnsaved, compared with SchemeState after all
        // the steps of the row have run.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("save"); // the gallery button
        QTest::newRow("new") << "" << 0 << false;
        QTest::newRow("colours") << "c" << int(ssColoured) << true;
        QTest::newRow("colours back to default") << "cd" << 0 << false;
        // A texture on its own counts as unsaved until the gallery stores it: "ts" below keeps
        // ssTextured but drops ssUnsaved.
        QTest::newRow("texture") << "t" << int(ssTextured | ssUnsaved) << true;
        QTest::newRow("texture removed") << "tr" << 0 << false;
        // Taking the texture off again does not clear ssUnsaved; only the colours going back to
        // default ("ctrd") clear ssColoured.
        QTest::newRow("coloured, texture on and off") << "ctr" << int(ssColoured | ssUnsaved) << true;
        QTest::newRow("texture stored") << "ts" << int(ssTextured) << true;
        QTest::newRow("texture stored, removed") << "tsr" << 0 << false;
        QTest::newRow("colour while textured") << "tc" << int(ssTextured | ssUnsaved | ssColoured) << true;
        QTest::newRow("reset") << "ctx" << 0 << false;
        // New colours on both parts take the whole picture off the robot;
        // back at the defaults it shows nothing of its own to store.
        QTest::newRow("texture, both parts recoloured") << "tb" << int(ssTextured | ssUnsaved | ssColoured) << true;
        QTest::newRow("texture, both parts recoloured, defaults") << "tbd" << int(ssTextured | ssUnsaved) << false;
        QTest::newRow("texture stored, both parts recoloured, defaults") << "tsbd" << int(ssTextured) << false;
        QTest::newRow("coloured, texture on and off, defaults") << "ctrd" << int(ssUnsaved) << false;
        // 'c' changes only the body, so after 'd' the stripes still carry the texture, and the
        // gallery button stays on while "tbd" turns it off.
        QTest::newRow("body recoloured, stripes keep the picture") << "tcd" << int(ssTextured | ssUnsaved) << true;
    }
    void schemeState()
    {
        QFETCH(QString, steps);
        QFETCH(int, state);
        QFETCH(bool, save);
        // Each row starts from a new look, so its steps see only each other.
        TKVRobotLook look;
        for (QChar s : steps) {
            switch (s.toLatin1()) {
            // Passing the current StripeColor and HeadColor back makes 'c' change the body alone.
            case 'c': look.SetRobotColours(0x0000FF, look.StripeColor, look.HeadColor); break;
            case 'b': look.SetRobotColours(0x0000FF, 0xFF0000, look.HeadColor); break;
            // The defaults are KivoYellow body and head with stripe colour 0, the same colours
            // afterReset expects.
            case 'd': look.SetRobotColours(KivoYellow, 0, KivoYellow); break;
            case 't': look.ApplyTexture(Picture(0xFF00FF00)); break;
            case 'r': look.RemoveTexture(); break;
            case 's': look.SchemeSaved(); break;
            case 'x': look.Reset(); break;
            }
        }
        QCOMPARE(look.SchemeState, state);
        QCOMPARE(look.SaveEnabled(), save);
    }

    // Recolouring only the body takes the texture off the body. The stripes keep it, the stored
    // picture keeps its pixels, and the test expects no thumbnail.
    void newBodyColourWhileTextured()
    {
        TKVRobotLook look;
        look.ApplyTexture(Picture(0xFF102030));
        look.SetRobotColours(0x00FF00, 0, KivoYellow);
        auto s = look.GetColorScheme();
        QVERIFY(!s->BodyTextured);
        QVERIFY(s->StripesTextured);
        QCOMPARE(s->Body, TColor(0x00FF00));
        QVERIFY(s->Texture);
        QCOMPARE(s->Texture->pixel(5, 5), 0xFF102030u);
        QVERIFY(!s->Thumbnail);
    }

    // Hidden buttons stay hidden through Reset, unlike the colours and texture.
    void hiddenButtons()
    {
        TKVRobotLook look;
        look.SetButtonsVisible(false);
        QVERIFY(!look.GetColorScheme()->ButtonsVisible);
        look.Reset();
        QVERIFY(!look.GetColorScheme()->ButtonsVisible);
    }

    void afterReset()
    {
        TKVRobotLook look;
        look.SetRobotColours(0x112233, 0x445566, 0x778899);
        look.ApplyTexture(Picture(0xFF0000FF));
        look.Reset();
        auto s = look.GetColorScheme();
        QCOMPARE(s->Body, KivoYellow);
        QCOMPARE(s->Head, KivoYellow);
        QCOMPARE(s->Stripe, TColor(0));
        QVERIFY(!s->BodyTextured && !s->StripesTextured);
        QVERIFY(!s->Texture);
        // The copy of the picture stays for a later Apply.
        QVERIFY(look.TextureCopy);
    }

    // SetRobotColours returns false when the colours equal those already set, and then leaves both
    // textured flags as they were.
    void unchangedColoursChangeNothing()
    {
        TKVRobotLook look;
        look.ApplyTexture(Picture(0xFF0000FF));
        QVERIFY(!look.SetRobotColours(KivoYellow, 0, KivoYellow));
        QVERIFY(look.BodyTextured && look.StripesTextured);
    }

    void wheelFactor_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("factor");
        QTest::newRow("one notch in") << 120 << 1.05;
        QTest::newRow("one notch out") << -120 << 1.0 / 1.05;
        QTest::newRow("half notch") << 60 << std::sqrt(1.05);
        QTest::newRow("three notches") << 360 << 1.05 * 1.05 * 1.05;
        QTest::newRow("none") << 0 << 1.0;
    }
    void wheelFactor()
    {
        QFETCH(int, delta);
        QFETCH(double, factor);
        // Compared within 1e-6 rather than exactly, because the power is computed in floating
        // point.
        QVERIFY(std::abs(WheelZoomFactor(delta) - factor) < 1e-6);
    }

    void panVectors_data()
    {
        QTest::addColumn<QVector3D>("camera");
        QTest::addColumn<float>("dx");
        QTest::addColumn<float>("dy");
        QTest::addColumn<QVector3D>("shift");
        // Distance 200, focal length 200: k = 0.12.
        QTest::newRow("camera on +z, right") << QVector3D(0, 0, 200) << 10.f << 0.f << QVector3D(1.2f, 0, 0);
        QTest::newRow("camera on +z, up") << QVector3D(0, 0, 200) << 0.f << 10.f << QVector3D(0, 1.2f, 0);
        // Seen from +x looking at the origin, screen right points along -z, so dx 10 gives a shift
        // of 1.2 along -z.
        QTest::newRow("camera on +x, right") << QVector3D(200, 0, 0) << 10.f << 0.f << QVector3D(0, 0, -1.2f);
        // The camera sits at 45 degrees above the z axis, so the 1.2 of an upward pan splits
        // evenly into +y and -z, each 1.2 / sqrt(2).
        QTest::newRow("camera above and in front")
            << QVector3D(0, 200, 200) << 0.f << 10.f << QVector3D(0, 1.2f / std::sqrt(2.f), -1.2f / std::sqrt(2.f));
    }
    void panVectors()
    {
        QFETCH(QVector3D, camera);
        QFETCH(float, dx);
        QFETCH(float, dy);
        QFETCH(QVector3D, shift);
        const QVector3D got = CameraPanOffset(camera, 200, 200, dx, dy);
        // On failure the message prints the offset that was actually computed.
        QVERIFY2((got - shift).length() < 1e-4f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(got.x()).arg(got.y()).arg(got.z())));
        // When the second 200 is 0, the offset is the zero vector whatever the camera and drag.
        QCOMPARE(CameraPanOffset(camera, 200, 0, dx, dy), QVector3D());
    }
};

// Runs the tests under a QCoreApplication; no window system is needed.
QTEST_GUILESS_MAIN(TestRobotLook)
#include "tst_robotlook.moc"
