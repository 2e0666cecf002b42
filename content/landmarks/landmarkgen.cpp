// Generates the shipped landmarks beside the programs: the landmark list
// "landmarks/landmarks.ldmk", the pictures in "Texture/" and the arrow
// thumbnails "IndexPics/arrow1.png" … "arrow9.png".
//
//   kivo_landmarkgen <program folder>

#include "content/mats/ContentArt.h"
#include "content/landmarks/LandmarkArt.h"
#include "content/landmarks/LandmarkListWriter.h"
#include "content/landmarks/LandmarkTable.h"

#include "common/model/uKVStream.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <stdexcept>

int main(int argc, char **argv)
{
    // Painting text and looking up font families with QFontDatabase need a QGuiApplication, so it
    // is built before the arguments are checked.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo_landmarkgen <program folder>\n");
        // Exit code 2 means wrong usage, 1 means a failed generation and 0 means success.
        return 2;
    }
    try {
        // Fonts are checked before any folder is made, so a missing font stops the run with
        // nothing written.
        ContentArt::RequireFonts();
        const QDir dir(QString::fromLocal8Bit(argv[1]));
        for (const char *sub : {"landmarks", "Texture", "IndexPics"})
            if (!dir.mkpath(QString::fromLatin1(sub)))
                throw std::runtime_error(std::string("cannot make the folder ") + sub);

        // Each picture is saved under the name that the list records for it, so the list and the
        // files agree.
        const auto &landmarks = ShippedLandmarks();
        for (const TLandmarkSource &lm : landmarks) {
            const QImage picture = LandmarkPicture(lm);
            ContentArt::SaveImage(picture, dir.filePath("Texture/" + LandmarkPictureName(lm)), "PNG");
        }
        SaveLandmarkList(dir.filePath("landmarks/landmarks.ldmk"), landmarks);
        // The nine arrow thumbnails are numbered from 1 to 9.
        for (int n = 1; n <= 9; ++n)
            ContentArt::SaveImage(ArrowThumbnail(n), dir.filePath(QStringLiteral("IndexPics/arrow%1.png").arg(n)), "PNG");
    } catch (const EKivoError &e) {
        std::fprintf(stderr, "kivo_landmarkgen: %s\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kivo_landmarkgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
