#pragma once
// A mat with a picture of a chosen size in folders of the test's own, for
// the activity dialogs and the activity list.

#include "common/strings/kv_StrConstants.h"
#include "common/model/uKVCommands.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace at {

// The program, common and user folders of the model set to temporary ones.
struct TFolders {
    QTemporaryDir Dir;
    QString Mats, Audio, Common;
    TFolders()
    {
        Mats = Dir.filePath(QStringLiteral("mats")) + QLatin1Char('/');
        Audio = Dir.filePath(QStringLiteral("audio")) + QLatin1Char('/');
        Common = Dir.filePath(QStringLiteral("common")) + QLatin1Char('/');
        for (const QString &f : {Mats, Audio, Common, Common + QStringLiteral("mats/"), Common + QStringLiteral("audio/")})
            QDir().mkpath(f);
        MatsFolder = Mats;
        AudioFolder = Audio;
        CommonFolder = Common;
        UserFolder = Dir.filePath(QStringLiteral("user")) + QLatin1Char('/');
        QDir().mkpath(UserFolder + QStringLiteral("mats"));
    }
};

inline std::unique_ptr<TKVMat> PictureMat(const TFolders &f, int cols, int rows, QSize picture,
                                          const QString &name = QStringLiteral("Farm"))
{
    auto m = std::make_unique<TKVMat>();
    m->Id = 1000;
    m->Name = name;
    m->Kind = mkBuiltIn;
    m->Cols = cols;
    m->Rows = rows;
    m->Picture = QStringLiteral("pic%1x%2.png").arg(picture.width()).arg(picture.height());
    QImage img(picture, QImage::Format_RGB32);
    img.fill(QColor(90, 200, 120));
    img.save(f.Mats + m->Picture);
    m->HomePos = SquareToWorld(cols, rows, 0, 0);
    m->Heading = 90;
    return m;
}

inline std::unique_ptr<TSquare> Square(int col, int row, TSquareAction action, TMarkerShape marker = msNone,
                                       TVector colour = TVector(1, 0, 0, 1), int value = 0)
{
    auto s = std::make_unique<TSquare>();
    s->Col = col;
    s->Row = row;
    s->Action = action;
    s->Marker = marker;
    s->Colour = colour;
    s->Value = value;
    return s;
}

// The activity's stored record, to compare an activity as a whole.
inline QByteArray Record(const TActivity &a)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    TStreamWriter w(buf);
    a.SaveToStream(w);
    return bytes;
}

} // namespace at
