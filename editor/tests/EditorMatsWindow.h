#pragma once
// The shown editor window for the mat and object tests: a program folder
// with the build's robot and landmarks and own mats in the common folder,
// the camera fixed, points of the board on screen, drops from the library
// and drags with real mouse events.

#include "tests/support/EditorTestFolder.h"

#include "common/library/KV_Library.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "designers/collage/uCollageMain.h"
#include "common/dialogs/uEditHome.h"
#include "editor/uKVEditMain.h"
#include "common/model/uMatListFile.h"
#include "editor/uNewImage.h"
#include "designers/newmat/uNewMat.h"
#include "editor/uNewVornellMat.h"
#include "editor/uRenameMat.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"
#include "tests/support/GrabWithViewers.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>

using namespace kscene;

Q_DECLARE_METATYPE(TVector)


namespace emt {

using namespace et;

inline const QString kKey = SettingsGroup(rsSoftwareVornellKivo4EnglishEditor);

inline QVector3D V(const TVector &v)
{
    return QVector3D(v.X, v.Y, v.Z);
}

inline bool Near(const QVector3D &a, const QVector3D &b, float eps = 1e-3f)
{
    return (a - b).length() < eps;
}

inline bool NearV(const TVector &a, const TVector &b, float eps = 1e-3f)
{
    return std::fabs(a.X - b.X) < eps && std::fabs(a.Y - b.Y) < eps && std::fabs(a.Z - b.Z) < eps &&
           std::fabs(a.W - b.W) < eps;
}

inline QString Str(const TVector &v)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(v.X).arg(v.Y).arg(v.Z).arg(v.W);
}

inline QImage Picture(int w, int h, const QColor &colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A picture of four coloured quarters, so that the board shows which part
// of it is where.
inline QImage Quarters(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, y < h / 2 ? (x < w / 2 ? Qt::red : Qt::blue) : (x < w / 2 ? Qt::yellow : Qt::darkGreen));
    return img;
}

// A program folder with the build's robot and landmarks, and the user's own
// mats in the common folder (mode 0 unless told).
struct TMatsFolder : TEditorFolder {
    explicit TMatsFolder(const QString &showMenu = QString()) : TEditorFolder(showMenu)
    {
        for (const char *sub : {"3ds", "kvtexture", "landmarks", "Texture", "bitmaps"}) {
            const QString from = QStringLiteral(KIVO_PROGRAM_DIR "/") + QLatin1String(sub);
            if (QFileInfo(from).isDir())
                QFile::link(from, Path() + QLatin1String(sub));
        }
        QDir().mkpath(CommonPath() + QStringLiteral("mats"));
    }
    QString CommonMats() const { return CommonPath() + QStringLiteral("mats/"); }
    // Own mats of kind 1, their pictures (colour per mat) in the common folder.
    void OwnMats(std::initializer_list<std::pair<int32_t, const char *>> mats, int cols = 5, int rows = 5) const
    {
        TMatList list;
        int i = 0;
        for (const auto &[id, name] : mats) {
            auto m = Mat(id, cols, rows, QString::fromUtf8(name));
            m->Kind = mkCommon;
            m->HomePos = TVector();
            list.push_back(std::move(m));
            Picture(cols * 40, rows * 40, QColor::fromHsv((i++ * 70) % 360, 255, 230))
                .save(CommonMats() + QStringLiteral("mat%1.png").arg(id));
        }
        WriteMatListFile(CommonList(), list);
    }
};

inline void NoStartPrompt()
{
    auto s = OpenUserSettings();
    s->setValue(kKey + QStringLiteral("/showinfo"), 1);
    s->sync();
}

// Where each case of a mats-window test starts: no scripted answers left,
// fresh user settings without the start prompt, the C locale. And what each
// is checked for at its end: every scripted answer was taken.
inline void StartMatsCase()
{
    UiScript::Reset();
    OpenUserSettings()->clear();
    NoStartPrompt();
    QLocale::setDefault(QLocale::c());
}

inline void EndMatsCase()
{
    QCOMPARE(UiScript::Pending(), 0);
    QLocale::setDefault(QLocale::c());
}

inline std::unique_ptr<TKVEditFrm> MakeWindow(const TEditorFolder &folder)
{
    auto w = std::make_unique<TKVEditFrm>(folder.Path());
    w->resize(1200, 900);
    return w;
}

inline bool ShowAndDraw(TKVEditFrm &w)
{
    w.show();
    w.activateWindow();
    if (!kt::WaitExposed(&w))
        return false;
    return QTest::qWaitFor([&] { return w.MouseMode == 0; }, kt::LoadedMachineWaitMs);
}

inline bool Drawn(TKVEditFrm &w)
{
    w.GLViewer->RequestFrame();
    return QTest::qWaitFor([&] { return w.MouseMode == 0; });
}

// A steep view straight over the board's middle.
inline void FixCamera(TKVEditFrm &w, const QVector3D &camera = QVector3D(0, 50, 50))
{
    w.GLCamera->SetPosition(camera);
    w.SceneBase->SetPosition(0, 0, 0);
    w.GLViewer->RequestFrame();
}

inline QPoint ScreenOf(TKVEditFrm &w, const QVector3D &board)
{
    const QVector3D s = w.GLViewer->WorldToScreen(w.SceneBase->AbsoluteMatrix().map(board));
    return QPoint(int(std::floor(s.x())), int(std::floor(float(w.GLViewer->height()) - s.y())));
}

inline int LibraryId(const TKVEditFrm &w, int32_t flat)
{
    for (const auto &e : *w.ObjectLibrary)
        if (e->Flat == flat)
            return e->Id;
    return -1;
}

// Selects the library entry of that identity in its category's list.
inline bool SelectLibraryEntry(TKVEditFrm &w, int32_t id)
{
    for (int c = 0; c < w.LibCombo->count(); ++c) {
        w.LibCombo->setCurrentIndex(c);
        w.LibComboClick();
        for (int i = 0; i < w.LibListbox->count(); ++i) {
            const TKVLibObject *e = w.LibItemEntry(i);
            if (e && e->Id == id) {
                w.LibListbox->setCurrentRow(i);
                return true;
            }
        }
    }
    return false;
}

// Drops the selected library entry onto the 3D view at the board point, as
// the platform delivers the drop of a drag from the list.
inline void DropAt(TKVEditFrm &w, const QVector3D &board)
{
    std::unique_ptr<QMimeData> data(w.NewLibraryDragData());
    const QPoint at = ScreenOf(w, board);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.GLViewer, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.GLViewer, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.GLViewer, &drop);
}

inline Node *Place(TKVEditFrm &w, int32_t id, int32_t flat, const TVector &at)
{
    TKVMat *mat = w.SelectedMat();
    TKVSceneObject *placed = mat->AddSceneObject(id, flat, at);
    w.BuildSceneObjects(mat);
    for (int i = 0; i < w.ExtraDC->Count(); ++i)
        if (w.ExtraDC->Child(i)->TagObject == placed)
            return w.ExtraDC->Child(i);
    return nullptr;
}

inline QVector3D GripOf(const Node *object)
{
    const QVector3D p = object->Position();
    if (object->TagFloat > 0)
        return p + QVector3D(0, 0.05f, 0);
    return p + QVector3D(0, 1.0f, 0.1f);
}

inline TKVSceneObject *Placed(const Node *object)
{
    return static_cast<TKVSceneObject *>(object->TagObject);
}

// Presses on the object, moves the pointer so that the object follows by
// delta over the board, and releases there.
inline void Drag(TKVEditFrm &w, const Node *object, const QVector3D &delta)
{
    const QPoint at = ScreenOf(w, GripOf(object));
    QTest::mousePress(w.GLViewer, Qt::LeftButton, {}, at);
    const QVector3D grip(w.DragPoint.X, object->Position().y(), w.DragPoint.Z);
    const QPoint to = ScreenOf(w, grip + delta);
    QTest::mouseMove(w.GLViewer, to);
    QTest::mouseRelease(w.GLViewer, Qt::LeftButton, {}, to);
}

// The colour the viewer shows at a board point (beside the robot's start).
inline QColor BoardColour(TKVEditFrm &w, const QVector3D &board = QVector3D(7, 0, 7))
{
    const QImage shot = w.GLViewer->grabFramebuffer();
    return shot.pixelColor(ScreenOf(w, board));
}

// Keeps a picture of a window for a look at it when KIVO_SHOT_DIR names a folder.
inline void Shot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("KIVO_SHOT_DIR");
    if (!dir.isEmpty())
        GrabWithViewers(widget).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline bool Reddish(const QColor &c)
{
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}

} // namespace emt

