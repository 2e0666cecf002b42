#pragma once
// One record of the landmark list "landmarks/landmarks.ldmk".

#include "common/model/uKVStream.h"

#include <QString>
#include <cstdint>

class TLandMark {
public:
    QString Picture;   // file name of the picture in the texture folder, as stored
    QString Extra;     // read and not used
    QString Name;
    int32_t Id = 0;
    uint8_t Kind = 0;  // category index
    // Id, Kind, Name, Picture, Extra; throws EReadError on a short or impossible record.
    void LoadFromStream(TStreamReader &reader);
};
