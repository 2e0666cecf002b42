/*
 * Fills the caller's Items list with catalogue entries: one per landmark record read from the
 * landmark list, each a thin board textured with the landmark's picture, then nine arrows in fixed
 * colours and sizes. Each landmark picture that is found becomes a texture material named "mat"
 * plus the landmark id, and is also set as the entry's lazily decoded thumbnail. Items must be set
 * first; without it, nothing is loaded and no arrow is added.
 */
#include "common/library/uObjectLibrary.h"

#include "platform/files/kivo_files.h"

#include "common/board/GL_Walls.h"
#include "common/board/KV_Markers.h"
#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVStream.h"
#include "common/model/uLandmark.h"

#include <QFile>
#include <QFileInfo>

static bool IsFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void TObjectLibrary::Build()
{
    // Landmarks come first, so the arrows follow them in Items.
    LoadLandmarks();
    AddArrows();
}

int TObjectLibrary::LoadLandmarks()
{
    if (!Items || !IsFile(LandmarkFile))
        return 0;
    QFile file;
    if (!OpenRegularFile(LandmarkFile, file).isEmpty())
        return 0;
    return LoadLandmarksFrom(file);
}

int TObjectLibrary::LoadLandmarksFrom(QIODevice &device)
{
    if (!Items)
        return 0;
    TStreamReader reader(device);
    TLandMark landmark;
    int read = 0;
    try {
        // The count only bounds the loop: nothing is allocated by it, and a
        // record that cannot be read ends the list.
        const int32_t count = reader.ReadInt32();
        // A zero or negative count reads no record.
        for (int32_t i = 0; i < count; ++i) {
            landmark.LoadFromStream(reader);
            AddLandmark(landmark);
            // Counts only records that loaded and were added. A record that throws midway is not
            // counted, and nothing after it is read.
            ++read;
        }
    } catch (const EKivoError &) {
        // The landmarks before the fault stay in the catalogue.
    }
    return read;
}

void TObjectLibrary::AddLandmark(const TLandMark &landmark)
{
    const QString bare = BareFileName(landmark.Picture);
    // Only the bare file name of the stored path is kept, and it is looked for in TextureFolder;
    // an empty name means no picture.
    const QString picture = bare.isEmpty() ? QString() : FindShippedFile(TextureFolder, bare);
    const bool hasPicture = IsFile(picture);
    QString materialName;
    // Without a found picture or a material library, the name stays empty and the board is given
    // that empty name.
    if (hasPicture && MaterialLibrary) {
        materialName = QStringLiteral("mat") + QString::number(landmark.Id);
        kscene::LibMaterial *m = AddTextureMaterial(materialName, picture);
        // Overrides the Decal mode that AddTextureMaterial sets, so the picture is modulated by
        // the 0.9 lighting colours below.
        m->Mode = kscene::TextureMode::Modulate;
        m->Ambient = QVector4D(0.9f, 0.9f, 0.9f, 1.0f);
        m->Diffuse = QVector4D(0.9f, 0.9f, 0.9f, 1.0f);
        m->Shininess = 32.0f;
    }
    auto board = std::make_unique<TGLLandmark>();
    board->SetCubeSize(7.0f, 7.0f, 0.2f);
    board->SetLibMaterial(MaterialLibrary, materialName);

    auto entry = std::make_unique<TKVLibObject>();
    entry->Template = std::move(board);
    entry->Id = landmark.Id;
    entry->Caption = landmark.Name;
    entry->Category = landmark.Kind;
    entry->Stretch = true;
    entry->Flat = 0;
    // Decoded when the list first shows it, at the size it is shown at.
    if (hasPicture)
        entry->SetThumbnailFile(picture);
    Items->push_back(std::move(entry));
}

kscene::LibMaterial *TObjectLibrary::AddTextureMaterial(const QString &name, const QString &fileName)
{
    kscene::LibMaterial *m = MaterialLibrary->AddTextureMaterial(name, fileName);
    m->TextureEnabled = true;
    m->Mode = kscene::TextureMode::Decal;
    return m;
}

void TObjectLibrary::AddArrows()
{
    // Three colours by three size factors, with ids 600 to 608 in order.
    static const struct {
        const char *thumb, *material;
        int32_t id;
        float factor;
    } arrows[] = {
        {"arrow1.png", "blue", 600, 0.5f},   {"arrow2.png", "blue", 601, 1.0f},
        {"arrow3.png", "blue", 602, 1.5f},   {"arrow4.png", "red", 603, 0.5f},
        {"arrow5.png", "red", 604, 1.0f},    {"arrow6.png", "red", 605, 1.5f},
        {"arrow7.png", "yellow", 606, 0.5f}, {"arrow8.png", "yellow", 607, 1.0f},
        {"arrow9.png", "yellow", 608, 1.5f},
    };
    for (const auto &a : arrows)
        AddArrow(QString::fromLatin1(a.thumb), QString::fromLatin1(a.material), a.id, a.factor);
}

void TObjectLibrary::AddArrow(const QString &thumbnail, const QString &material, int32_t id, float factor)
{
    if (!Items)
        return;
    auto entry = std::make_unique<TKVLibObject>();
    // The size given is factor times SquareSize: half, one or one and a half squares.
    entry->Template = MakeArrow(MaterialLibrary, material, factor * SquareSize);
    entry->Id = id;
    entry->Category = 25;
    entry->Flat = 1;
    entry->Stretch = false;
    const QString thumb = FindShippedFile(ThumbnailFolder, thumbnail);
    // A missing thumbnail file still adds the entry, with an empty Thumbnail.
    if (IsFile(thumb))
        entry->SetThumbnailFile(thumb);
    Items->push_back(std::move(entry));
}
