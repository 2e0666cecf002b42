#pragma once
// The Kivo robot model: meshes built from simple rounded shapes, written as
// a 3DS file.
//
// Coordinates: +x is the robot's front, +y is up, +z is the robot's right;
// the robot stands on y = 0 with its turning centre at the origin. Texture
// coordinates follow the 3DS rule: v = 0 is the bottom row of a picture.

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct V3 {
    float x = 0, y = 0, z = 0;
};

struct RobotMaterial {
    std::string Name;
    float Red, Green, Blue;
    std::string TextureFile; // empty: plain colour
};

struct RobotMesh {
    std::string Name;
    std::string Material;
    std::vector<V3> Points;
    std::vector<std::array<float, 2>> Texels; // one per point
    std::vector<std::array<uint16_t, 3>> Faces;
};

struct RobotModel {
    std::vector<RobotMaterial> Materials;
    std::vector<RobotMesh> Meshes; // in file order (the names sort in this order)
    const RobotMaterial *FindMaterial(const std::string &name) const;
};

// Button meshes, by position in file order.
bool IsButtonMesh(int index);

RobotModel BuildRobotModel();

// The picture of the button tops that the material "keys" shows.
extern const char *const ButtonTextureFile;

// Writes the model as a 3DS file; false when lib3ds cannot write it.
bool SaveRobot3ds(const RobotModel &model, const QString &fileName);
