// Feeds arbitrary bytes to the landmark list reader: it must never throw or
// crash, every record it keeps is complete, and the nine arrows follow.

#include "common/library/uObjectLibrary.h"

#include <QBuffer>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    kscene::MaterialLibrary materials;
    std::vector<std::unique_ptr<TKVLibObject>> items;
    TObjectLibrary builder;
    builder.Items = &items;
    builder.MaterialLibrary = &materials;
    builder.TextureFolder = QStringLiteral("/nonexistent-kivo-fuzz/");
    builder.ThumbnailFolder = builder.TextureFolder;
    const int read = builder.LoadLandmarksFrom(buffer);
    builder.AddArrows();
    // Each record takes at least 17 bytes after the 4-byte count.
    if (read < 0 || (read > 0 && size < 4 + size_t(read) * 17))
        std::abort();
    if (items.size() != size_t(read) + 9 || items.back()->Id != 608)
        std::abort();
    for (int i = 0; i < read; ++i)
        if (!items[size_t(i)]->Stretch || items[size_t(i)]->Flat != 0 || !items[size_t(i)]->Template)
            std::abort();
    return 0;
}
