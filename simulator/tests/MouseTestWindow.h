#pragma once
// The shown main window for tests of the 3D view under the mouse: a window
// with its help hook recorded, the content it needs, a fixed camera, the
// pixel showing a board point, placing a library object and dragging it.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "common/library/KV_Library.h"

#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "simulator/uKVMain.h"

#include <QApplication>
#include <QtTest>
#include <cmath>
#include <optional>
#include "tests/support/WindowFocus.h"

namespace mt {

using namespace kt;
using namespace kscene;

// The main window with its help hook recorded.
class TMouseFrm : public TKivoFrm {
public:
    using TKivoFrm::TKivoFrm;
    QStringList Topics;
    void ShowHelpTopic(const QString &topic) override { Topics << topic; }
};

// The robot model and the landmarks of the build's content.
inline void LinkContent(const TProgramFolder &folder)
{
    for (const char *sub : {"3ds", "kvtexture", "landmarks", "Texture", "IndexPics"}) {
        const QString from = QStringLiteral(KIVO_PROGRAM_DIR "/") + QLatin1String(sub);
        if (QFileInfo(from).isDir())
            QFile::link(from, folder.Path() + QLatin1String(sub));
    }
}

inline std::unique_ptr<TMouseFrm> MakeWindow(const QString &programFolder)
{
    auto w = kt::MakeKivoWindow<TMouseFrm>(programFolder);
    w->Cadencer->SetInterval(1000000);
    w->resize(1500, 950);
    return w;
}

// Shows the window with a mat (the 5 x 5 farm of the fixture unless told)
// and waits until the scene has been drawn once.
inline bool ShowAndDraw(TKivoFrm &w, int32_t mat = 12)
{
    w.show();
    if (!kt::WaitExposed(&w))
        return false;
    if (!ActivateTestWindow(&w))
        return false;
    if (mat >= 0)
        w.SelectMat(mat);
    return QTest::qWaitFor([&] { return w.MouseMode == 0; }, kt::LoadedMachineWaitMs);
}

// Makes the window the one that takes the keys now (other test programs may
// share the X server and its keyboard focus), with the keyboard on widget.
inline void KeysTo(TKivoFrm &w, QWidget *widget)
{
    QApplication::setActiveWindow(&w);
    widget->setFocus();
}

// The 3D camera of a mat's default view, whatever the viewer's size; or a
// steeper one, from which the pointer places objects more finely.
inline void FixCamera(TKivoFrm &w, const QVector3D &camera = QVector3D(0, 20, 100))
{
    w.GLCamera->SetPosition(camera);
    w.SceneBase->SetPosition(0, 0, 0);
    w.CameraPos3D = TVector(camera.x(), camera.y(), camera.z(), 1);
    w.SceneBasePos = TVector(0, 0, 0, 1);
}
inline const QVector3D Steep(0, 50, 50);

// The viewer pixel (from the top) showing a point of the board.
inline QPoint ScreenOf(TKivoFrm &w, const QVector3D &board)
{
    const QVector3D s = w.GLViewer->WorldToScreen(w.SceneBase->AbsoluteMatrix().map(board));
    return QPoint(int(std::floor(s.x())), int(std::floor(float(w.GLViewer->height()) - s.y())));
}

inline int LandmarkId(const TKivoFrm &w)
{
    for (const auto &e : *w.ObjectLibrary)
        if (e->Flat == 0)
            return e->Id;
    return -1;
}

// Places a library object on the current mat (or activity) and rebuilds the
// placed objects; the object's scene node.
inline Node *Place(TKivoFrm &w, int32_t id, int32_t flat, const TVector &at)
{
    TKVSceneObject *placed = w.CurrentMat()->AddSceneObject(id, flat, at);
    w.BuildSceneObjects(w.CurrentMat());
    for (int i = 0; i < w.ExtraDC->Count(); ++i)
        if (w.ExtraDC->Child(i)->TagObject == placed)
            return w.ExtraDC->Child(i);
    return nullptr;
}

// Where a press picks an object: the middle of a standing board's front,
// the top of a lying one.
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

inline QVector3D V(const TVector &v)
{
    return QVector3D(v.X, v.Y, v.Z);
}

inline bool Near(const QVector3D &a, const QVector3D &b, float eps = 1e-3f)
{
    return (a - b).length() < eps;
}

// Presses on the object, moves the pointer so that the object follows by
// delta over the board, and releases there (or at releaseAt).
inline void Drag(TKivoFrm &w, const Node *object, const QVector3D &delta, std::optional<QPoint> releaseAt = {})
{
    const QPoint at = ScreenOf(w, GripOf(object));
    QTest::mousePress(w.GLViewer, Qt::LeftButton, {}, at);
    const QVector3D grip(w.DragPoint.X, object->Position().y(), w.DragPoint.Z);
    const QPoint to = ScreenOf(w, grip + delta);
    QTest::mouseMove(w.GLViewer, to);
    QTest::mouseRelease(w.GLViewer, Qt::LeftButton, {}, releaseAt.value_or(to));
}

} // namespace mt
