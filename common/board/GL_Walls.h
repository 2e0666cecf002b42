#pragma once
// The landmark board: an upright board standing on y = 0 whose picture holds
// the front view in its left half and the back view in its right half.

#include "platform/scene/kivo_scene.h"

class TGLLandmark : public kscene::Cube {
public:
    using kscene::Cube::Cube;
    void BuildList(kscene::RenderContext &ctx) override;
};
