#pragma once
// A small program folder for the editor's window tests: the two shipped mat
// lists with their pictures, the editor's help pages, a common data folder
// of its own and optionally "Kivo.ini".

#include "common/model/uKVCommands.h"
#include "common/model/uMatListFile.h"
#include "tests/support/TestFiles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace et {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// A mat of the shipped lists.
inline std::unique_ptr<TKVMat> Mat(int32_t id, int32_t cols, int32_t rows, const QString &name)
{
    return testsupport::Mat(id, mkBuiltIn, cols, rows, name);
}

inline TMatList List(std::initializer_list<std::pair<int32_t, const char *>> mats)
{
    TMatList list;
    for (const auto &[id, name] : mats)
        list.push_back(Mat(id, 5, 5, QString::fromUtf8(name)));
    return list;
}

inline QStringList Names(const TMatList &mats)
{
    QStringList out;
    for (const auto &m : mats)
        out << m->Name;
    return out;
}

struct TEditorFolder {
    QTemporaryDir Dir;
    QTemporaryDir Common;
    QString Path() const { return Dir.path() + QLatin1Char('/'); }
    QString CommonPath() const { return Common.path() + QLatin1Char('/'); }
    QString DefaultList() const { return Path() + QStringLiteral("mats/default.kvm"); }
    QString ExtraList() const { return Path() + QStringLiteral("mats/KV4ExtraMats_en.kvm"); }
    QString CommonList() const { return CommonPath() + QStringLiteral("ExtraMats.kvm"); }

    // showMenu: the "showmenu" text of "Kivo.ini" (none: the file has no
    // such key). The common folder is always one of the test's own.
    explicit TEditorFolder(const QString &showMenu = QString())
    {
        const QString p = Path();
        QDir().mkpath(p + QStringLiteral("mats"));
        WriteMatListFile(DefaultList(), List({{12, "Farm"}, {13, "Shapes"}, {30, "Zoo"}}));
        WriteMatListFile(ExtraList(), List({{4028, "Town map"}, {1001, "Space"}}));
        for (int id : {12, 13, 30, 4028, 1001}) {
            QImage img(80, 80, QImage::Format_RGB32);
            img.fill(QColor(40 + id % 200, 160, 90));
            img.save(p + QStringLiteral("mats/mat%1.png").arg(id));
        }
        const QString help = QStringLiteral(KIVO_SOURCE_DIR "/content/pages/help/KVEditor");
        QDir().mkpath(p + QStringLiteral("Help/KVEditor"));
        for (const QString &f : QDir(help).entryList(QDir::Files))
            QFile::copy(help + QLatin1Char('/') + f, p + QStringLiteral("Help/KVEditor/") + f);
        QString ini = QStringLiteral("[programdata]\ndir=%1\n").arg(Common.path());
        if (!showMenu.isNull())
            ini += QStringLiteral("[filemenu]\nshowmenu=%1\n").arg(showMenu);
        WriteBytes(p + QStringLiteral("Kivo.ini"), ini.toUtf8());
    }
};

// A mat-list file by hand: the version, the count and raw bytes after.
inline QByteArray ListHeader(int32_t version, int32_t count)
{
    QByteArray b(8, '\0');
    for (int i = 0; i < 4; ++i) {
        b[i] = char((uint32_t(version) >> (8 * i)) & 0xFF);
        b[4 + i] = char((uint32_t(count) >> (8 * i)) & 0xFF);
    }
    return b;
}

} // namespace et
