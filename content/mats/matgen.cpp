// Generates the shipped mats beside the programs: the mat pictures and the
// two mat-list files "mats/default.kvm" and "mats/KV4ExtraMats_en.kvm".
//
//   kivo_matgen <program folder>

#include "content/mats/ContentArt.h"
#include "content/mats/MatBuild.h"
#include "content/mats/MatPictures.h"
#include "content/mats/MatTable.h"

#include "common/model/uMatListFile.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <stdexcept>

// Builds the shipped mats from the two source tables. It starts a QGuiApplication before any
// drawing, takes exactly one program-folder argument and makes its "mats" folder. It draws and
// saves every mat picture as a JPEG at quality 90, and then writes both mat-list files with
// BuildMats. Wrong usage returns 2, and any std::exception prints its message and returns 1.
// Pictures saved before a failure stay on disk.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo_matgen <program folder>\n");
        return 2;
    }
    try {
        ContentArt::RequireFonts();
        const QDir dir(QString::fromLocal8Bit(argv[1]));
        if (!dir.mkpath(QStringLiteral("mats")))
            throw std::runtime_error("cannot make the folder mats");
        for (const auto *list : {&DefaultMats(), &ExtraMats()})
            for (const TMatSource &mat : *list)
                ContentArt::SaveImage(DrawMatPicture(mat), dir.filePath(QStringLiteral("mats/") + mat.Picture), "JPG", 90);
        WriteMatListFile(dir.filePath(QStringLiteral("mats/default.kvm")), BuildMats(DefaultMats()));
        WriteMatListFile(dir.filePath(QStringLiteral("mats/KV4ExtraMats_en.kvm")), BuildMats(ExtraMats()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kivo_matgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
