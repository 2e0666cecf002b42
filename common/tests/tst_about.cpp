// The About box and the OpenGL information dialog without a context.

#include "common/dialogs/uAbout.h"
#include "common/dialogs/uGLInfo.h"
#include "platform/ui/kivo_ui.h"
#include "platform/scene/kivo_viewer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test cases for the About box, the OpenGL information dialog, the version-text helpers and the
// web-link opener. init installs a link opener that records each URL in m_opened instead of
// opening it, and cleanup removes it, so each test sees only the links its own calls produced.
// Dialogs are built without a parent. Their modal runs go through UiScript, whose queued handlers
// receive each dialog as it is shown.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formatFileVersion_data();
    void formatFileVersion();
    void versionText();
    void aboutWithoutSplash();
    void aboutFramesTheSplash();
    void webLinks_data();
    void webLinks();
    void linkLabelsOpenTheirAddresses();
    void okGivesOne();
    void glInfoWithoutContext();
    void glInfoCloseGivesTwo();
    void modalRunsAreScriptable();

private:
    // URLs handed to the opener installed by init, in call order; cleared before each test.
    QList<QUrl> m_opened;
};

void TestAbout::init()
{
    m_opened.clear();
    // Returning true reports every link that reaches the opener as opened.
    SetWebLinkOpener([this](const QUrl &u) {
        m_opened.append(u);
        return true;
    });
}

void TestAbout::cleanup()
{
    // Installing an empty opener after each test keeps the capturing lambda, which holds this,
    // from being called once the test has ended.
    SetWebLinkOpener({});
}

void TestAbout::formatFileVersion_data()
{
    QTest::addColumn<uint>("ms");
    QTest::addColumn<uint>("ls");
    QTest::addColumn<QString>("text");
    // The high word of ms is the major number and its low word the minor, then ls likewise; here
    // ms = 0x00030001 and ls = 0x0000001B give 3.1.0.27.
    QTest::newRow("3.1.0.27") << uint((3u << 16) | 1u) << uint((0u << 16) | 27u) << QStringLiteral("3.1.0.27");
    QTest::newRow("zero") << 0u << 0u << QStringLiteral("0.0.0.0");
    // 0xFFFF0001 splits into 65535 and 1, and 0x00020003 into 2 and 3, so a full 16-bit word must
    // print as an unsigned number.
    QTest::newRow("top words") << 0xFFFF0001u << 0x00020003u << QStringLiteral("65535.1.2.3");
}

void TestAbout::formatFileVersion()
{
    QFETCH(uint, ms);
    QFETCH(uint, ls);
    QFETCH(QString, text);
    QCOMPARE(FormatFileVersion(ms, ls), text);
}

void TestAbout::versionText()
{
    QTemporaryDir dir;
    // A file that doesn't exist and one that carries no version both give an empty string.
    QCOMPARE(GetFileVersionText(dir.filePath(QStringLiteral("missing.exe"))), QString());
    QFile other(dir.filePath(QStringLiteral("other")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("x");
    other.close();
    QCOMPARE(GetFileVersionText(other.fileName()), QString());  // carries no version
    // The test executable itself is expected to carry version 3.0.0.0.
    QCOMPARE(GetFileVersionText(QCoreApplication::applicationFilePath()), QStringLiteral("3.0.0.0"));
}

void TestAbout::aboutWithoutSplash()
{
    QTemporaryDir dir;
    TAboutFrm frm(nullptr, dir.path());
    QCOMPARE(frm.windowTitle(), QStringLiteral("About"));
    QCOMPARE(frm.OKBtn->text(), QStringLiteral("OK"));
    QVERIFY(frm.VersionLabel->text().startsWith(QStringLiteral("version ")));
    // With no HTML/Images/Splash.png under the given folder the picture stays empty, yet the form
    // keeps its 500x415 size and its 500x333 picture area.
    QVERIFY(frm.Pic->pixmap().isNull());
    QCOMPARE(frm.size(), QSize(500, 415));
    QCOMPARE(frm.Pic->size(), QSize(500, 333));
}

void TestAbout::aboutFramesTheSplash()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("HTML/Images"));
    QImage splash(400, 300, QImage::Format_ARGB32);
    splash.fill(QColor(10, 200, 30));
    QVERIFY(splash.save(dir.filePath(QStringLiteral("HTML/Images/Splash.png"))));
    TAboutFrm frm(nullptr, dir.path());
    const QImage shown = frm.Pic->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), QSize(400, 300));
    // The sampled pixels show the splash drawn inside a frame. The left, top and right edges are
    // white, and so is a row a few pixels above the bottom. The last row is a grey line, and the
    // middle keeps the original green. The image keeps its 400x300 size.
    QCOMPARE(shown.pixel(5, 150), qRgba(255, 255, 255, 255));
    QCOMPARE(shown.pixel(200, 5), qRgba(255, 255, 255, 255));
    QCOMPARE(shown.pixel(395, 150), qRgba(255, 255, 255, 255));
    QCOMPARE(shown.pixel(200, 299), qRgba(127, 127, 127, 255));
    QCOMPARE(shown.pixel(200, 295), qRgba(255, 255, 255, 255));
    QCOMPARE(shown.pixel(200, 150), qRgba(10, 200, 30, 255));
}

void TestAbout::webLinks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << QStringLiteral("https://www.vornell.example/") << true;
    QTest::newRow("http") << QStringLiteral("http://www.kivo-robot.example/page") << true;
    // Only http and https addresses with a host pass, whatever the case of the scheme; file,
    // javascript, bare paths, ftp, a hostless URL and an empty string are refused.
    QTest::newRow("upper case scheme") << QStringLiteral("HTTPS://www.example.org/") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("program") << QStringLiteral("/usr/bin/xterm") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://example.org/") << false;
    QTest::newRow("no host") << QStringLiteral("http://") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAbout::webLinks()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QCOMPARE(OpenWebLink(address), opened);
    // A refused link must not reach the opener at all.
    QCOMPARE(m_opened.size(), opened ? 1 : 0);
}

void TestAbout::linkLabelsOpenTheirAddresses()
{
    TAboutFrm frm;
    // Label1Click opens the address of whichever label it is given, so one handler serves both
    // link labels.
    QVERIFY(frm.Label1Click(frm.Label1));
    QVERIFY(frm.Label1Click(frm.Label2));
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened[0], QUrl(TAboutFrm::MakerAddress()));
    QCOMPARE(m_opened[1], QUrl(TAboutFrm::RobotMakerAddress()));
    QCOMPARE(frm.Label1->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!frm.Label4->text().isEmpty());
    // A click on the label itself does the same.
    frm.show();
    // The form is shown first so that the simulated click reaches the label.
    QTest::mouseClick(frm.Label2, Qt::LeftButton);
    QCOMPARE(m_opened.size(), 3);
    QCOMPARE(m_opened[2], QUrl(TAboutFrm::RobotMakerAddress()));
}

void TestAbout::okGivesOne()
{
    TAboutFrm frm;
    frm.OKBtn->click();
    // OK closes the About box with result 1; the information dialog's close button gives 2
    // instead.
    QCOMPARE(frm.result(), 1);
}

void TestAbout::glInfoWithoutContext()
{
    TGLInfoFrm frm;
    QCOMPARE(frm.windowTitle(), QStringLiteral("OpenGL information"));
    TGLInfoFrm::ShowRendererInfo(&frm, nullptr);
    // A viewer that was never shown has no rendering context.
    kscene::SceneViewer viewer;
    TGLInfoFrm::ShowRendererInfo(&frm, &viewer);
    for (QLabel *l : {frm.VendorLabel, frm.RendererLabel, frm.AccLabel, frm.VersionLabel})
        QCOMPARE(l->text(), QStringLiteral("???"));
    QCOMPARE(frm.SpeedButton1->text(), QStringLiteral("close"));
    QCOMPARE(frm.Image1->size(), QSize(128, 32));
    // Clicking the logo opens the library's address through the same recording opener.
    QVERIFY(frm.Image1Click());
    QCOMPARE(m_opened.value(0), QUrl(TGLInfoFrm::LibraryAddress()));
}

void TestAbout::glInfoCloseGivesTwo()
{
    TGLInfoFrm frm;
    frm.SpeedButton1->click();
    QCOMPARE(frm.result(), 2);
}

void TestAbout::modalRunsAreScriptable()
{
    UiScript::Enable();
    UiScript::Reset();
    int seenResult = 0;
    UiScript::QueueDialog([&](QDialog *d) {
        auto *about = qobject_cast<TAboutFrm *>(d);
        if (about)
            about->OKBtn->click();
        return -1;
    });
    ShowAboutBox(nullptr);
    UiScript::QueueDialog([&](QDialog *d) {
        auto *info = qobject_cast<TGLInfoFrm *>(d);
        seenResult = info ? 1 : 0;
        return 2;
    });
    ShowGLInfo(nullptr, nullptr);
    QCOMPARE(seenResult, 1);
    // Queued handlers are used in order, one per modal dialog; Dialogs then names each dialog
    // class that was run, and Pending counts the handlers left over.
    QCOMPARE(UiScript::Dialogs(), QStringList({QStringLiteral("TAboutFrm"), QStringLiteral("TGLInfoFrm")}));
    QCOMPARE(UiScript::Pending(), 0);
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
