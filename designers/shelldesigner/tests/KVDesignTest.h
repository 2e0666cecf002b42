#pragma once
// What the shell designer's window tests share: a home of their own for
// the user's folders, the designer on the shipped content, and the user's
// gestures (strokes, clicks, drop-downs, wheel turns) with a few picture
// checks.

#include "common/strings/kv_StrConstants.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "designers/shelldesigner/uKVDesign.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "tests/support/DropDownMenu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVector3D>
#include <QWheelEvent>
#include <QtMath>
#include <cmath>
#include <functional>
#include <memory>

namespace kvd {

// The user's folders in a temporary home, emptied before each test.
struct TDesignerHome {
    QTemporaryDir Home;
    void InitTestCase()
    {
        UiScript::Enable();
        qputenv("XDG_CONFIG_HOME", Home.filePath(QStringLiteral("config")).toUtf8());
    }
    void Init()
    {
        UiScript::Reset();
        OpenUserSettings()->clear();
        QDir(Home.filePath(QStringLiteral("user"))).removeRecursively();
        QDir(Home.filePath(QStringLiteral("old"))).removeRecursively();
        UserFolder = Home.filePath(QStringLiteral("user/"));
        DocTextureFolder = Home.filePath(QStringLiteral("old/texture/"));
        QDir().mkpath(UserFolder + QStringLiteral("texture/"));
        QDir().mkpath(UserFolder + QStringLiteral("gallery"));
    }
    static std::unique_ptr<TKVDesignFrm> Make()
    {
        return std::make_unique<TKVDesignFrm>(nullptr, QStringLiteral(KIVO_PROGRAM_DIR));
    }
};


inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A picture list with its first four bytes wiped, in folder.
inline void WriteDamagedLibrary(const QString &folder)
{
    TUserTextureLib lib;
    lib.Add(QStringLiteral("mykivo0.png"), 0);
    lib.SaveToFile(folder + UserLibFileName);
    QByteArray bytes = ReadAll(folder + UserLibFileName);
    bytes.replace(0, 4, QByteArray(4, '\0'));
    WriteAll(folder + UserLibFileName, bytes);
}

inline void Stroke(TKVDesignFrm &w, QPoint from, QPoint to)
{
    QWidget *s = w.pic->Surface();
    QTest::mousePress(s, Qt::LeftButton, {}, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(s, from + (to - from) * i / steps);
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
}

inline void Click(QWidget *w, QPoint p)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
}

// Opens a drop-down as a user does (open clicks or presses its button);
// while its menu is open, pick acts on it (and clicks an item). False when
// no menu opened.
inline bool PickFromDropDownBy(const std::function<void()> &open, const std::function<void(QMenu *)> &pick)
{
    return kt::WhileDropDownOpen(open, pick);
}

// The same, opened by a click on the button.
inline bool PickFromDropDown(QToolButton *button, const std::function<void(QMenu *)> &pick)
{
    return PickFromDropDownBy([button] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8)); }, pick);
}

inline void ClickAction(QMenu *menu, const QString &objectName)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == objectName)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

inline bool AllPixels(const QImage &img, QRgb colour)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != colour)
                return false;
    return true;
}

inline bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The bounding box of the pixels of one colour.
inline QRect ColourBox(const QImage &img, QRgb colour)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Angles of a camera position about the origin, in degrees: the turn about
// the vertical (from +z towards +x) and the height above the ground plane.
inline double Azimuth(const QVector3D &c)
{
    return qRadiansToDegrees(std::atan2(double(c.x()), double(c.z())));
}
inline double Elevation(const QVector3D &c)
{
    return qRadiansToDegrees(std::asin(double(c.y()) / double(c.length())));
}
inline double AngleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

inline void SendWheel(QWidget *w, int delta)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    QVERIFY(e.isAccepted());
}

inline QString States(const TKVDesignFrm &w)
{
    QString s;
    for (const QToolButton *b : {w.UndoBtn, w.TileBtn, w.ApplyTextureBtn, w.WarpBtn, w.RemoveTexBtn, w.ApplyBtn,
                                 w.ResetKivoBtn, w.SaveBtn})
        s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace kvd
