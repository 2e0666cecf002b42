#pragma once
// The flat arrows of the object library.

#include "common/board/GL_Placeholders.h"

#include <memory>

// A placeholder of size length x 0.1 x 0.8 carrying a flat arrow solid of the
// library material, its point towards -x, lying on y = 0.
std::unique_ptr<TGLPlaceholder> MakeArrow(kscene::MaterialLibrary *library, const QString &materialName,
                                          float length);
