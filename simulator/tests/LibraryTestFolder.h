#pragma once
// The program folder and helpers of the object library panel's window tests:
// own landmarks and arrow thumbnails, the shipped cursors and robot, a shown
// window with a list entry selected, and board points on the viewer.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "common/library/KV_Library.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "simulator/uKVMain.h"
#include "common/model/uKVStream.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QtTest>
#include "tests/support/WindowFocus.h"

namespace kt {
using namespace kscene;

struct LandmarkRecord {
    int32_t Id;
    uint8_t Kind;
    QString Name, Picture;
};

inline void WriteLandmarks(const QString &file, const std::vector<LandmarkRecord> &records)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    TStreamWriter w(f);
    w.WriteInt32(int32_t(records.size()));
    for (const LandmarkRecord &r : records) {
        w.WriteInt32(r.Id);
        w.WriteByte(r.Kind);
        w.WriteString(r.Name);
        w.WriteString(r.Picture);
        w.WriteString(QString());
    }
}

// A landmark picture: the front half red, the back half blue.
inline void WriteFrontBack(const QString &file)
{
    QImage img(64, 32, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255));
    QPainter p(&img);
    p.fillRect(0, 0, 32, 32, QColor(255, 0, 0));
    p.end();
    QVERIFY(img.save(file));
}

// The program folder of the tests, with its own landmarks (two birds, one of
// them without a picture, and two African animals), arrow thumbnails of
// 40 x 16 green pixels and the shipped cursors.
struct TLibraryFolder : TProgramFolder {
    explicit TLibraryFolder(bool landmarks = true)
    {
        const QString p = Path();
        QDir().mkpath(p + QStringLiteral("Texture"));
        QDir().mkpath(p + QStringLiteral("IndexPics"));
        for (int i = 1; i <= 9; ++i) {
            QImage thumb(40, 16, QImage::Format_ARGB32);
            thumb.fill(QColor(0, 200, 0));
            thumb.save(p + QStringLiteral("IndexPics/arrow%1.png").arg(i));
        }
        if (landmarks) {
            WriteFrontBack(p + QStringLiteral("Texture/robin.png"));
            WriteFrontBack(p + QStringLiteral("Texture/lion.png"));
            WriteFrontBack(p + QStringLiteral("Texture/zebra.png"));
            WriteLandmarks(p + QStringLiteral("landmarks/landmarks.ldmk"),
                           {{12, 3, QStringLiteral("Robin"), QStringLiteral("robin.png")},
                            {20, 0, QStringLiteral("Lion"), QStringLiteral("lion.png")},
                            {13, 3, QStringLiteral("Owl"), QStringLiteral("owl.png")},
                            {21, 0, QStringLiteral("Zebra"), QStringLiteral("zebra.png")}});
        }
        // The shipped cursors and robot model.
        for (const char *sub : {"cursors", "3ds", "kvtexture"}) {
            const QString from = QStringLiteral(KIVO_PROGRAM_DIR "/") + QLatin1String(sub);
            if (QFileInfo(from).isDir())
                QFile::link(from, p + QLatin1String(sub));
        }
    }
};

inline std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder, QSize size = QSize(1280, 900))
{
    auto w = kt::MakeKivoWindow(folder.Path());
    w->resize(size);
    w->Cadencer->SetInterval(1000000);
    return w;
}

inline QList<int> Ids(const TKivoFrm &w)
{
    QList<int> ids;
    for (int i = 0; i < w.LibListBox->count(); ++i)
        ids << (w.LibItemEntry(i) ? w.LibItemEntry(i)->Id : -1);
    return ids;
}

// Chooses a category as the user does: the combo box's activation.
inline void ChooseCategory(TKivoFrm &w, int index)
{
    w.LibCombo->setCurrentIndex(index);
    emit w.LibCombo->activated(index);
}

inline bool SameColour(QRgb a, QColor b, int tolerance = 8)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

inline int CountColour(const QImage &img, const QRect &r, QColor c, int tolerance = 40)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += SameColour(img.pixel(x, y), c, tolerance) ? 1 : 0;
    return n;
}

// The viewer point (y from the top) over board point b.
inline QPointF ViewerPoint(const TKivoFrm &w, const QVector3D &b)
{
    const QVector3D s = w.GLViewer->WorldToScreen(b + w.SceneBase->Position());
    return QPointF(s.x(), float(w.GLViewer->height()) - s.y());
}

inline bool Near(const QVector3D &a, const QVector3D &b, float tolerance = 1e-3f)
{
    return (a - b).length() < tolerance;
}

inline bool Near(const TVector &a, const QVector3D &b, float tolerance = 1e-3f)
{
    return Near(QVector3D(a.X, a.Y, a.Z), b, tolerance);
}

// A shown window on mat 12 (5 x 5, robot at its home (-14, 0, 14)), the
// list showing category, row selected.
inline std::unique_ptr<TKivoFrm> DropWindow(const TProgramFolder &folder, int category, int row,
                                            QSize size = QSize(1280, 900))
{
    auto w = MakeWindow(folder, size);
    w->show();
    w->ShowIndexTab(2);
    if (!kt::WaitExposed(w.get()))
        return nullptr;
    w->activateWindow();
    (void)ActivateTestWindow(w.get());
    w->SelectMat(12);
    w->FillLibraryList(category);
    w->LibListBox->setCurrentRow(row);
    return w;
}

inline Node *LastPlaced(const TKivoFrm &w)
{
    return w.ExtraDC->Count() ? w.ExtraDC->Child(w.ExtraDC->Count() - 1) : nullptr;
}

} // namespace kt
