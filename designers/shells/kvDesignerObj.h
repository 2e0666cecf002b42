#pragma once
// Robot shells: the colour scheme of one shell, the shell gallery and their
// stored forms (the scheme record, the gallery file ".ksg" and the older
// single-shell file ".kvx", which is only read).

#include "common/model/uKVStream.h"
#include "common/model/uKVTypes.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;

// The default body and head colour (red 255, green 219, blue 19).
constexpr TColor KivoYellow = 0x13DBFF;

// Number in front of every gallery file.
constexpr int32_t GalleryFileVersion = 3142;

// Fixed part of a scheme record: three colours, three flags, two lengths.
constexpr qint64 SchemeRecordMinBytes = 23;

// Header of the picture form: file header and information header of a BMP.
constexpr qint64 SchemePictureHeaderBytes = 54;

// Largest side of a shell picture a reader accepts. Shells hold 64 x 64
// thumbnails and 256 x 256 textures; older files may hold somewhat larger
// ones.
constexpr int32_t MaxSchemePictureSide = 1024;

// Largest single-shell file and gallery file a reader takes. Single-shell
// files are only read; a gallery save that would pass its cap is refused
// and the file as it was kept.
constexpr qint64 MaxShellFileBytes = qint64(16) * 1024 * 1024;
constexpr qint64 MaxGalleryFileBytes = qint64(512) * 1024 * 1024;

// One robot shell.
class TKVColorScheme {
public:
    TKVColorScheme() = default;
    TKVColorScheme(const TKVColorScheme &) = delete;
    TKVColorScheme &operator=(const TKVColorScheme &) = delete;

    TColor Body = KivoYellow;
    TColor Stripe = 0;
    TColor Head = KivoYellow;
    // 64 x 64 picture of the dressed robot, or none.
    std::unique_ptr<QImage> Thumbnail;
    // The picture laid on body and stripes, or none.
    std::unique_ptr<QImage> Texture;
    bool BodyTextured = false;
    bool StripesTextured = false;
    bool ButtonsVisible = true;

    // Copies colours and flags; each picture only when the source has one
    // (otherwise this scheme keeps its own).
    void Assign(const TKVColorScheme &source);
    // Appends one scheme record at the device's position.
    void SaveToStream(QIODevice &device) const;
    // Reads one scheme record from the device's position. Throws EReadError
    // when the record is incomplete or damaged. A record without a picture
    // keeps the picture this scheme already holds.
    void LoadFromStream(QIODevice &device);
    void SetThumbnail(const QImage &picture);
    void SetTexture(const QImage &picture);
    // Reads an older single-shell file into this scheme. On failure (an
    // exception naming the file) the scheme is left as it was.
    void LoadFromFile(const QString &fileName);
};

// An ordered list of shells kept in a gallery file. It owns its schemes.
//
// A gallery file that cannot be read completely is never overwritten by this
// gallery: LoadFromFile reads into a new list and takes it over only when the
// whole file was read; after a failed read the gallery keeps what it held and
// remembers the file, and SaveToFile refuses to write over that file until it
// has been read successfully.
class TKVGallery {
public:
    TKVGallery() = default;
    TKVGallery(const TKVGallery &) = delete;
    TKVGallery &operator=(const TKVGallery &) = delete;

    int Count() const { return int(m_items.size()); }
    // Scheme index, or nullptr when index is out of range.
    TKVColorScheme *Items(int index) const;
    // Appends the scheme; the gallery owns it from now on. nullptr is ignored.
    void Add(std::unique_ptr<TKVColorScheme> scheme);
    // Takes the scheme out of the list and frees it; nullptr and schemes of
    // other galleries are ignored.
    void Remove(TKVColorScheme *scheme);
    // Empties the list; shells rescued from a damaged file stay kept.
    void Clear();

    // Replaces the content by the schemes of a gallery file. Throws (with a
    // message naming the file) when the file cannot be opened or is damaged;
    // the gallery is then unchanged.
    void LoadFromFile(const QString &fileName);
    // Loads the user's own gallery, where new shells are added. A missing
    // file gives an empty gallery. A file that cannot be read is moved aside
    // to a dated backup beside it (nothing of it is lost), the gallery holds
    // the shells read whole before the damage and can be saved, and the
    // returned message says so; report it. Empty when nothing needs saying.
    // When even the move fails, the message says that and the file stays
    // protected from being overwritten.
    //
    // The shells so rescued are kept by this gallery until a save of it to
    // that file succeeds: every load of the file until then gives them
    // first, followed by what the file holds by then.
    QString LoadUserGallery(const QString &fileName);
    // The program's one gallery of the user's shells: the gallery dialog,
    // the designer's save and the one-time import load and save through it,
    // so that shells rescued from a damaged file outlive the window that
    // read them.
    static TKVGallery &User();

    // Writes all schemes in list order, atomically. Throws EWriteError when
    // the file cannot be written or when this gallery failed to read it.
    // Shells rescued from that file are in it from then on (see
    // LoadUserGallery).
    void SaveToFile(const QString &fileName);

    // Gallery form on a device: version, count, records.
    void SaveToStream(QIODevice &device) const;
    // Reads a whole gallery from the device into a new list; throws on
    // damage. With readable, the shells read whole before the damage are
    // left there when it throws.
    static std::vector<std::unique_ptr<TKVColorScheme>>
    ReadSchemes(QIODevice &device, std::vector<std::unique_ptr<TKVColorScheme>> *readable = nullptr);

    // The file a load of this gallery failed on, or empty.
    QString UnreadableFile() const { return m_unreadableFile; }

private:
    void LoadFile(const QString &fileName, std::vector<std::unique_ptr<TKVColorScheme>> *readable);

    std::vector<std::unique_ptr<TKVColorScheme>> m_items;
    QString m_unreadableFile;
    // Shells read whole from a damaged file that was moved aside, not yet
    // saved anywhere, and the file they belong in.
    std::vector<std::unique_ptr<TKVColorScheme>> m_rescued;
    QString m_rescuedFile;
};

// The picture form of a scheme record: a 32-bit BMP with rows from the top,
// pixels as blue, green, red, alpha.
QByteArray EncodeSchemePicture(const QImage &picture);
// Decodes a picture of a scheme record; 32-bit uncompressed BMPs directly
// (rows from the top or from the bottom), other BMPs through Qt's reader.
// Throws EReadError for anything that is not a readable picture.
QImage DecodeSchemePicture(const QByteArray &bytes);
