// kivo_pagesgen: makes the pictures, button images, cursors and index pages
// shipped beside the programs.
//
//   kivo_pagesgen pictures <program folder>
//   kivo_pagesgen index <program folder> [<mat-list file>...]

#include "content/pages/gen/icons.h"
#include "content/pages/gen/indexpages.h"
#include "content/pages/gen/paint.h"
#include "content/pages/gen/pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <exception>

namespace {

// Writes the page pictures into HTML/images and the button icons into buttons/20, buttons/24 and
// buttons/48. It also writes the cursors and their hot-spot table into cursors. Any failure throws
// and stops the run.
void makePictures(const QString &dir)
{
    using namespace gen;
    const QString images = dir + QStringLiteral("/HTML/images/");
    savePng(makeSplash(), images + QStringLiteral("splash.png"));
    savePng(makeWarningPicture(), images + QStringLiteral("Kivo1.png"));
    savePng(makeRobotPicture(), images + QStringLiteral("kivo.png"));
    savePng(makeFilePicture(), images + QStringLiteral("screen64.png"));
    savePng(makeReward(), images + QStringLiteral("welldone.png"));
    for (const char *c : {"forward", "back", "right", "left", "pause"})
        savePng(makeCommandPicture(QString::fromLatin1(c)), images + QString::fromLatin1(c) + QStringLiteral(".png"));
    for (const char *c : {"photomats", "maps", "go", "next", "speaker", "markers"})
        savePng(renderIcon(QString::fromLatin1(c), 32), images + QString::fromLatin1(c) + QStringLiteral(".png"));

    // Each icon is rendered once per size, so the three folders hold the same file names at three
    // resolutions.
    for (int size : {20, 24, 48})
        for (const QString &name : iconNames())
            savePng(renderIcon(name, size), QStringLiteral("%1/buttons/%2/%3.png").arg(dir).arg(size).arg(name));

    QString hotspots = QStringLiteral("# cursor name<TAB>picture<TAB>hot spot x<TAB>hot spot y\n");
    for (const QString &name : cursorNames()) {
        QPoint hot;
        const QImage img = makeCursor(name, hot);
        savePng(img, dir + QStringLiteral("/cursors/") + name + QStringLiteral(".png"));
        // %1 appears twice, so the name fills both the cursor column and the picture column, for
        // example HANDFLAT, HANDFLAT.png, 16, 4 separated by tabs.
        hotspots += QStringLiteral("%1\t%1.png\t%2\t%3\n").arg(name).arg(hot.x()).arg(hot.y());
    }
    writeText(dir + QStringLiteral("/cursors/cursors.txt"), hotspots);
}

void makeIndexPages(const QString &dir, const QStringList &matLists)
{
    using namespace gen;
    // The four pages share one read of the mat lists. The "-np" pages list names only and the
    // others show pictures, one of each for the photo tab and the map tab.
    const std::vector<MatEntry> mats = readMatLists(matLists);
    const QString html = dir + QStringLiteral("/HTML/");
    writeText(html + QStringLiteral("index.html"), buildIndexPage(mats, false, true));
    writeText(html + QStringLiteral("index-np.html"), buildIndexPage(mats, false, false));
    writeText(html + QStringLiteral("mapmat-index.html"), buildIndexPage(mats, true, true));
    writeText(html + QStringLiteral("mapmat-index-np.html"), buildIndexPage(mats, true, false));
}

} // namespace

int main(int argc, char **argv)
{
    // Setting the offscreen platform before QGuiApplication is built lets the tool paint fonts and
    // pictures without a display. The application object must exist before any text is drawn.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // "pictures" takes exactly one folder. "index" takes a folder and any number of mat-list
        // files; with none, every page gets the empty message.
        if (args.size() == 3 && args[1] == QLatin1String("pictures")) {
            makePictures(args[2]);
            return 0;
        }
        if (args.size() >= 3 && args[1] == QLatin1String("index")) {
            makeIndexPages(args[2], args.mid(3));
            return 0;
        }
    } catch (const std::exception &e) {
        // Exit code 1 means a step threw while reading, drawing or writing. Code 2, below, means
        // the arguments matched neither form.
        std::fprintf(stderr, "kivo_pagesgen: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: kivo_pagesgen pictures <folder> | index <folder> [<mat-list file>...]\n");
    return 2;
}
