#pragma once
// One mat record at a time, for the readers of mat lists.

#include "common/model/uKVCommands.h"

#include <cstdint>
#include <memory>

// Moves a reader on memory past one mat record of that version. Every
// count, length and fixed part is checked against the bytes left exactly as
// reading the record checks them (so it fails where and as the read would),
// but nothing is stored or allocated. TNotLoaded when the record goes on
// past the bytes the reader holds.
void SkipMatRecord(TStreamReader &stream, int32_t version);
// A new mat filled from the record.
std::unique_ptr<TKVMat> ReadNewMatRecord(TStreamReader &stream, int32_t version);
