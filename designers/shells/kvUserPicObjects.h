#pragma once
// The user's picture library: the drawings kept from the shell designer's
// canvas, each a PNG file "mykivo<ID>.png" in the user's texture folder, and
// the library file "mytextures.utx" beside them that lists them.
//
// Library file (little-endian, 32-bit signed integers): magic (LibMagic, or
// LibMagicOld in the older form), N, then N records of ID, L and the name
// (L UTF-16LE code units; L Windows-1252 bytes in the older form).
//
// Names read from the file are used only when they are bare names: a name
// with "/", "\", ":" or ".." is never opened or deleted. A library whose
// file could not be read is held read-only, so the next Add never writes an
// empty list over the user's pictures.

#include "common/model/uKVStream.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
class QSettings;

constexpr int32_t LibMagic = 0xF068;
constexpr int32_t LibMagicOld = 0xF067;

inline const QString UserLibFileName = QStringLiteral("mytextures.utx");
// A library file larger than this is refused unread, and a save that would
// pass it is refused with the file as it was kept (a library of a hundred
// thousand pictures stays far below it).
constexpr qint64 MaxUserLibBytes = 16 << 20;

// A library file that is not one, or that ends early or is damaged.
class EBadLibFile : public EKivoError {
public:
    EBadLibFile();
    using EKivoError::EKivoError;
};

class TUserPicInfo {
public:
    int32_t ID = 0;
    QString FileName;
    // 64 x 64 picture shown in the grid; made when first shown.
    std::unique_ptr<QImage> Thumbnail;

    void SaveToStream(QIODevice &device) const;
    // Reads one record; magic says how the name is stored.
    void LoadFromStream(TStreamReader &reader, int32_t magic);
    // The name holds no folder, drive or "..".
    bool HasBareName() const;
};

class TUserTextureLib {
public:
    TUserTextureLib() = default;
    TUserTextureLib(const TUserTextureLib &) = delete;
    TUserTextureLib &operator=(const TUserTextureLib &) = delete;

    // The library folder, ending with "/".
    QString Folder;

    // One more than the largest ID; 0 for an empty library.
    int32_t NextID() const;
    TUserPicInfo *Add(const QString &fileName, int32_t id);
    int Count() const { return int(m_items.size()); }
    TUserPicInfo *Items(int index) const;
    int IndexOf(const TUserPicInfo *pic) const;
    // Takes the picture out and frees it; False when it is not in the library.
    bool Remove(TUserPicInfo *pic);
    void Clear() { m_items.clear(); }

    // The picture's full path, or an empty string when its name is not bare.
    QString PathOf(const TUserPicInfo &pic) const;

    // Writes the current form atomically. Throws EWriteError when the file
    // cannot be written or when the library is held read-only.
    void SaveToFile(const QString &fileName) const;
    void SaveToStream(QIODevice &device) const;
    // Replaces the pictures by those of the file. Throws EBadLibFile for a
    // wrong magic or a damaged or short file, EReadError when it cannot be
    // opened; the library is then unchanged.
    void LoadFromFile(const QString &fileName);
    void LoadFromStream(QIODevice &device);

    // Set when the library file could not be read: nothing is written then.
    bool ReadOnly = false;

private:
    std::vector<std::unique_ptr<TUserPicInfo>> m_items;
};

// Where picture i of the library stands in the four-column grid.
struct TUserGridCell {
    int Col = 0, Row = 0;
    TUserPicInfo *Pic = nullptr;
    QString Path;
};
constexpr int UserGridColumns = 4;
// Rows for count pictures: count / 4, plus one for a remainder.
int UserGridRows(int count);
// The cells of the pictures whose files exist (picture i at column i mod 4,
// row i div 4); missing files and names that are not bare leave their cell
// empty and keep the later pictures' places.
std::vector<TUserGridCell> UserGridLayout(const TUserTextureLib &lib);

// The one-time import of the older library into the user's texture folder.
// The settings key is "Software/Vornell/KivoCommon/TextureImported".
QString TextureImportedKey();
bool IsTextureImported(QSettings &settings);
// Copies the older library file and every PNG picture of oldFolder into
// newFolder (replacing files there). Writes the flag only when every copy
// that was due succeeded (also when there was nothing to copy); returns
// whether it did.
bool ImportOldTextures(QSettings &settings, const QString &oldFolder, const QString &newFolder);

// Writes bytes to a file atomically: write, flush and commit checked, the
// old file kept on any failure. Throws EWriteError naming the file.
void SaveFileAtomically(const QString &fileName, const QByteArray &bytes);
