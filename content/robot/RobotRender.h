#pragma once
// A small software renderer for the robot model: depth buffer, smooth
// shading, textures. Used for the robot's picture seen from above and the
// thumbnails of the shipped shells, so they match the model exactly.

#include "content/robot/RobotModel.h"

#include <QImage>
#include <map>
#include <string>

struct RobotLook {
    // Colour per material (0..1); materials not listed keep the model's colour.
    std::map<std::string, std::array<float, 3>> Colours;
    // Picture per material, tinted by its colour (like the program's modulate).
    std::map<std::string, QImage> Textures;
    bool ButtonsVisible = true;
};

struct RobotView {
    V3 ToEye{0, 1, 0}; // unit direction from the scene towards the viewer
    V3 Up{1, 0, 0};    // what points up on the picture
    // World rectangle shown (in the view's right/up coordinates); when empty
    // the model is fitted with a margin.
    float Left = 0, Right = 0, Bottom = 0, Top = 0;
    float Margin = 0.08f; // share of the picture left free around a fitted model
};

// Renders w x h pixels (4 x 4 samples each) over background (alpha allowed).
QImage RenderRobot(const RobotModel &model, const RobotLook &look, const RobotView &view, int w, int h,
                   QColor background);
