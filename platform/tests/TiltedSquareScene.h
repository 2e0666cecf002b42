#pragma once
// A small scene for the viewer tests: a white square turned by 30 degrees
// about the view axis, seen from 10 units away by a camera aimed at the
// origin. Its slanted edges show whether a picture is antialiased.

#include "platform/scene/kivo_scene.h"

struct TTiltedSquareScene {
    kscene::Scene scene;
    kscene::Camera *camera = nullptr;
    kscene::Plane *square = nullptr;

    TTiltedSquareScene()
    {
        auto *target = scene.Root()->AddNew<kscene::DummyCube>();
        camera = scene.Root()->AddNew<kscene::Camera>();
        camera->TargetObject = target;
        camera->SetPosition(0, 0, 10);
        square = scene.Root()->AddNew<kscene::Plane>();
        square->OwnMaterial().Diffuse = QVector4D(1, 1, 1, 1);
        square->SetRollAngle(30);
    }
};
