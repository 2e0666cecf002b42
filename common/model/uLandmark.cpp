/*
 * Fills a landmark from the reader in stored order, with the strings read as UTF-16 rather than
 * ansi.
 */
#include "common/model/uLandmark.h"

void TLandMark::LoadFromStream(TStreamReader &reader)
{
    Id = reader.ReadInt32();
    Kind = reader.ReadByte();
    Name = reader.ReadString();
    Picture = reader.ReadString();
    Extra = reader.ReadString();
}
