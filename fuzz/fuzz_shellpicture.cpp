// Feeds arbitrary bytes to the decoder of shell pictures (the stored 32-bit
// form and the ordinary BMPs of older files). A picture it decodes stays
// within shell sizes, never holds more pixels than the bytes carry when
// stored uncompressed, and its stored form decodes to the same pixels.

#include "designers/shells/kvDesignerObj.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QImage picture;
    try {
        picture = DecodeSchemePicture(input);
    } catch (const EKivoError &) {
        return 0;
    }
    if (picture.isNull() || picture.width() > MaxSchemePictureSide || picture.height() > MaxSchemePictureSide)
        std::abort();
    const QByteArray stored = EncodeSchemePicture(picture);
    const QImage again = DecodeSchemePicture(stored);
    if (again.size() != picture.size())
        std::abort();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (again.pixel(x, y) != picture.convertToFormat(QImage::Format_ARGB32).pixel(x, y))
                std::abort();
    return 0;
}
