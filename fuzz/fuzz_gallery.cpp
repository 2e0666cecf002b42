// Feeds arbitrary bytes to the shell-gallery reader. A gallery it accepts is
// written again and must read back to the same bytes.

#include "designers/shells/kvDesignerObj.h"

#include <QBuffer>
#include <cstdlib>

namespace {

QByteArray Written(const TKVGallery &g)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    g.SaveToStream(buffer);
    return bytes;
}

// All schemes are read before g is touched. If ReadSchemes throws, Clear is never reached and g
// keeps its old contents. The bytes are copied because QBuffer needs a modifiable array.
void Read(const QByteArray &bytes, TKVGallery &g)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    auto schemes = TKVGallery::ReadSchemes(buffer);
    g.Clear();
    for (auto &s : schemes)
        g.Add(std::move(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TKVGallery gallery;
    try {
        Read(input, gallery);
    } catch (const EKivoError &) {
        return 0;
    }
    // Every accepted scheme's thumbnail and texture, when present, must be at most
    // MaxSchemePictureSide on each side; a larger picture aborts.
    for (int i = 0; i < gallery.Count(); ++i) {
        const TKVColorScheme *s = gallery.Items(i);
        if ((s->Thumbnail && (s->Thumbnail->width() > MaxSchemePictureSide || s->Thumbnail->height() > MaxSchemePictureSide))
            || (s->Texture && (s->Texture->width() > MaxSchemePictureSide || s->Texture->height() > MaxSchemePictureSide)))
            std::abort();
    }
    // The second write is compared with the first write, not with the input. Only the writer's own
    // output must be stable, so input the reader accepts but the writer reshapes still passes.
    const QByteArray first = Written(gallery);
    TKVGallery again;
    Read(first, again);
    if (Written(again) != first)
        std::abort();
    return 0;
}
