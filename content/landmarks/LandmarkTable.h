#pragma once
// The shipped landmarks: upright boards with a picture on both sides, in the
// categories of the object library.

#include <QString>
#include <cstdint>
#include <vector>

struct TLandmarkSource {
    int32_t Id;         // library identity: 2 or more, never 600..608 (the arrows)
    uint8_t Kind;       // category index 0..24
    const char *Name;   // caption in the library list
    const char *Emoji;  // the picture, as colour emoji text (UTF-8)
};

// Every shipped landmark, in the order of the landmark list file.
const std::vector<TLandmarkSource> &ShippedLandmarks();
// The picture file name of a landmark in the "Texture" folder.
QString LandmarkPictureName(const TLandmarkSource &landmark);
// Number of landmark categories (the arrows' category 25 is not one).
inline constexpr int LandmarkCategoryCount = 25;
