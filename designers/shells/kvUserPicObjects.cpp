/*
 * Reads and writes the user's picture library, computes free picture IDs, places the pictures in
 * the four-column grid and runs the one-time import of the older library. Loading goes file, then
 * stream, then records. The records go into a local list that replaces the held one only after
 * every record was read, so a failed load leaves the library as it was. Saving builds the whole
 * file in memory first and then hands it to SaveUserFile under the size cap, unless ReadOnly is
 * set. Stored names reach the disk only through PathOf, which requires HasBareName.
 */
#include "designers/shells/kvUserPicObjects.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "platform/system/kivo_settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <limits>

EBadLibFile::EBadLibFile() : EKivoError(QStringLiteral("Not a valid texure library file")) {}

// ---------------------------------------------------------------- picture

void TUserPicInfo::SaveToStream(QIODevice &device) const
{
    TStreamWriter w(device);
    w.WriteInt32(ID);
    w.WriteString(FileName);
}

void TUserPicInfo::LoadFromStream(TStreamReader &reader, int32_t magic)
{
    ID = reader.ReadInt32();
    // True for the older magic, whose names are single-byte text rather than UTF-16.
    FileName = reader.ReadString(magic == LibMagicOld);
}

bool TUserPicInfo::HasBareName() const
{
    // Any "..", even inside a name such as "a..png", rejects the name.
    if (FileName.isEmpty() || FileName.contains(QLatin1String("..")))
        return false;
    for (QChar c : FileName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    return true;
}

// ---------------------------------------------------------------- library

int32_t TUserTextureLib::NextID() const
{
    // Counted in 64 bits: a stored ID may be the largest there is.
    int64_t result = 0;
    for (const auto &p : m_items)
        result = std::max(result, int64_t(p->ID) + 1);
    // An empty library gives 0. IDs {3, 7} give 8.
    if (result <= std::numeric_limits<int32_t>::max())
        return int32_t(result);
    // Past the largest ID: the smallest one from 0 that no picture has.
    std::vector<int32_t> used;
    for (const auto &p : m_items)
        if (p->ID >= 0)
            used.push_back(p->ID);
    std::sort(used.begin(), used.end());
    int32_t next = 0;
    for (int32_t id : used) {
        if (id > next)
            break;
        // A duplicate ID is below next by then and changes nothing. next stops at the largest
        // int32 rather than wrapping.
        if (id == next && next < std::numeric_limits<int32_t>::max())
            ++next;
    }
    return next;
}

TUserPicInfo *TUserTextureLib::Add(const QString &fileName, int32_t id)
{
    // Neither the ID nor the name is checked here; callers choose them, for example with NextID.
    auto p = std::make_unique<TUserPicInfo>();
    p->FileName = fileName;
    p->ID = id;
    m_items.push_back(std::move(p));
    return m_items.back().get();
}

TUserPicInfo *TUserTextureLib::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)].get();
}

int TUserTextureLib::IndexOf(const TUserPicInfo *pic) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].get() == pic)
            return i;
    return -1;
}

bool TUserTextureLib::Remove(TUserPicInfo *pic)
{
    const int i = IndexOf(pic);
    if (i < 0 || !pic)
        return false;
    // Erasing frees the picture, so the caller's pointer is dangling afterwards.
    m_items.erase(m_items.begin() + i);
    return true;
}

QString TUserTextureLib::PathOf(const TUserPicInfo &pic) const
{
    if (!pic.HasBareName())
        return QString();
    // There is no separator between the parts; Folder must already end with "/".
    return Folder + pic.FileName;
}

void TUserTextureLib::SaveToStream(QIODevice &device) const
{
    TStreamWriter w(device);
    w.WriteInt32(LibMagic);
    w.WriteInt32(Count());
    for (const auto &p : m_items)
        p->SaveToStream(device);
}

void TUserTextureLib::SaveToFile(const QString &fileName) const
{
    // The refusal comes before anything is written, so the unreadable file stays untouched.
    if (ReadOnly)
        throw EWriteError(QStringLiteral("The picture library \"%1\" could not be read, so it is not overwritten.")
                              .arg(QDir::toNativeSeparators(fileName)));
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        SaveToStream(buffer);
    }
    SaveUserFile(fileName, data, MaxUserLibBytes);
}

void TUserTextureLib::LoadFromStream(QIODevice &device)
{
    TStreamReader r(device);
    std::vector<std::unique_ptr<TUserPicInfo>> items;
    try {
        const int32_t magic = r.ReadInt32();
        if (magic != LibMagic && magic != LibMagicOld)
            throw EBadLibFile();
        // A record is at least an ID and a length.
        const int32_t n = r.ReadCount(8);
        items.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            auto p = std::make_unique<TUserPicInfo>();
            p->LoadFromStream(r, magic);
            items.push_back(std::move(p));
        }
    } catch (const EBadLibFile &) {
        throw;
    } catch (const EReadError &e) {
        // Any read failure becomes EBadLibFile and keeps its detail, so callers catch one type for
        // a damaged file.
        throw EBadLibFile(EBadLibFile().Headline(), e.Detail());
    }
    // This is reached only when every record was read.
    m_items = std::move(items);
}

void TUserTextureLib::LoadFromFile(const QString &fileName)
{
    QFile file;
    OpenUserFile(fileName, file, MaxUserLibBytes);
    LoadFromStream(file);
}

// ---------------------------------------------------------------- grid

int UserGridRows(int count)
{
    // Example: 9 pictures give 2 full rows and 1 for the remainder, so 3 rows; 0 pictures give 0
    // rows.
    return count / UserGridColumns + (count % UserGridColumns ? 1 : 0);
}

std::vector<TUserGridCell> UserGridLayout(const TUserTextureLib &lib)
{
    std::vector<TUserGridCell> cells;
    for (int i = 0; i < lib.Count(); ++i) {
        TUserPicInfo *p = lib.Items(i);
        const QString path = lib.PathOf(*p);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        // The position comes from the library index i, not from the number of shown cells. A
        // skipped picture therefore leaves a gap, and picture 5 still lands at column 1, row 1.
        cells.push_back({i % UserGridColumns, i / UserGridColumns, p, path});
    }
    return cells;
}

// ---------------------------------------------------------------- import

QString TextureImportedKey()
{
    return SettingsGroup(rsSoftwareVornellKivoCommon) + QStringLiteral("/TextureImported");
}

bool IsTextureImported(QSettings &settings)
{
    const QString key = TextureImportedKey();
    // An absent key and a stored 0 both mean not imported.
    return settings.contains(key) && settings.value(key).toInt() != 0;
}

namespace {
bool CopyReplacing(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isFile())
        return false;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    try {
        SaveFileAtomically(to, in.readAll());
    } catch (const EWriteError &) {
        return false;
    }
    // A read error during readAll makes the copy count as failed.
    return in.error() == QFileDevice::NoError;
}
} // namespace

bool ImportOldTextures(QSettings &settings, const QString &oldFolder, const QString &newFolder)
{
    const QString from = AddTrailingBackslash(oldFolder), to = AddTrailingBackslash(newFolder);
    bool ok = true;
    // Without an old library file nothing is copied, ok stays true and the flag is still set.
    if (QFileInfo(from + UserLibFileName).isFile()) {
        QDir().mkpath(to);
        ok = CopyReplacing(from + UserLibFileName, to + UserLibFileName);
        QStringList names;
        ListFiles(from, QStringLiteral("*.png"), names);
        for (const QString &name : names) {
            const QString bare = BareFileName(name);
            if (bare.isEmpty() || !QFileInfo(from + bare).isFile())
                continue;
            // One failed copy does not stop the rest; every picture is attempted.
            if (!CopyReplacing(from + bare, to + bare))
                ok = false;
        }
    }
    // The flag is left unset after any failure, so the import is tried again later.
    if (!ok)
        return false;
    settings.setValue(TextureImportedKey(), 1);
    // Written and checked as every settings write. Should the flag not
    // reach the disk, the import runs again at a later start and copies the
    // same files over their copies: nothing is added twice.
    SaveUserSettings(settings);
    return true;
}

// ---------------------------------------------------------------- saving

void SaveFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    SaveUserFile(fileName, bytes);
}
