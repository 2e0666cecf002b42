#pragma once
// The pictures that go with the robot: the button tops, the designer's
// picture gallery, the robot seen from above and the shipped shells.

#include "content/robot/RobotModel.h"
#include "designers/shells/kvDesignerObj.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

struct NamedPicture {
    QString FileName;
    QImage Image;
};

// 256 x 256: four cells (arrow keys, go, pause, clear) for the material "keys".
QImage ButtonTexture();

// The designer's built-in pictures, 256 x 256 each.
std::vector<NamedPicture> GalleryPictures();

// The robot seen from above, facing up, on a transparent background.
QImage RobotTopView(const RobotModel &model);

// The 64 x 64 picture of the robot dressed in a shell, as the designer takes it.
QImage ShellThumbnail(const RobotModel &model, const TKVColorScheme &scheme);

// The shipped shells, with thumbnails and textures.
std::vector<std::unique_ptr<TKVColorScheme>> ShippedShells(const RobotModel &model,
                                                           const std::vector<NamedPicture> &pictures);
