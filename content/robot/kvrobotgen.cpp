// Generates the robot and its pictures into the program folder:
//   3ds/Kivo.3ds                  the robot model
//   kvtexture/kvbutton.bmp        the picture of the model's button tops
//   kvtexture/*.png               the shell designer's built-in pictures
//   bitmaps/kivotop.png           the robot seen from above, facing up
//   kvshells/shellgallery.ksg     the shipped shells
#include "content/robot/RobotModel.h"
#include "content/robot/RobotPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

void Save(const QImage &image, const QString &path, const char *format)
{
    if (image.isNull() || !image.save(path, format))
        throw std::runtime_error(("cannot write " + path).toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvrobotgen <program folder>\n");
        return 2;
    }
    try {
        const QDir out(QString::fromLocal8Bit(argv[1]));
        for (const char *sub : {"3ds", "kvtexture", "bitmaps", "kvshells"})
            if (!out.mkpath(QLatin1String(sub)))
                throw std::runtime_error(std::string("cannot make the folder ") + sub);

        const RobotModel model = BuildRobotModel();
        if (!SaveRobot3ds(model, out.filePath(QStringLiteral("3ds/Kivo.3ds"))))
            throw std::runtime_error("cannot write 3ds/Kivo.3ds");

        Save(ButtonTexture(), out.filePath(QStringLiteral("kvtexture/") + QLatin1String(ButtonTextureFile)), "BMP");
        const std::vector<NamedPicture> pictures = GalleryPictures();
        for (const NamedPicture &p : pictures)
            Save(p.Image, out.filePath(QStringLiteral("kvtexture/") + p.FileName), "PNG");
        Save(RobotTopView(model), out.filePath(QStringLiteral("bitmaps/kivotop.png")), "PNG");

        TKVGallery gallery;
        for (auto &shell : ShippedShells(model, pictures))
            gallery.Add(std::move(shell));
        gallery.SaveToFile(out.filePath(QStringLiteral("kvshells/shellgallery.ksg")));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kvrobotgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
