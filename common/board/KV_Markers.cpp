/*
 * Makes an arrow from a placeholder sized for picking, which carries one extruded solid whose
 * contour is the arrow's outline.
 */
#include "common/board/KV_Markers.h"

std::unique_ptr<TGLPlaceholder> MakeArrow(kscene::MaterialLibrary *library, const QString &materialName,
                                          float length)
{
    const float w = 0.8f, t = 0.1f, l = length;
    auto holder = std::make_unique<TGLPlaceholder>();
    holder->Width = l;
    holder->Height = t;
    holder->Depth = w;
    auto *solid = holder->AddNew<kscene::ExtrusionSolid>();
    solid->SetLibMaterial(library, materialName);
    solid->Parts = kscene::ExtrusionSolid::Outside | kscene::ExtrusionSolid::StartCap |
                   kscene::ExtrusionSolid::StopCap;
    solid->Height = t;
    solid->SetPitchAngle(90.0f);
    // x0 is the tip, and xh, 1.5 widths behind it, is where the head ends: for length 4, x0 is -2
    // and xh is -0.8.
    const float x0 = -l / 2, xh = -l / 2 + 1.5f * w;
    // The order is the tip, one head corner, the shaft edge at w/4, the tail, and back along the
    // other side.
    solid->Contour = {{x0, 0, 0},        {xh, -w / 2, 0}, {xh, -w / 4, 0}, {l / 2, -w / 4, 0},
                      {l / 2, w / 4, 0}, {xh, w / 4, 0},  {xh, w / 2, 0}};
    // Called after the contour and parts change, so the solid is rebuilt from them.
    solid->StructureChanged();
    return holder;
}
