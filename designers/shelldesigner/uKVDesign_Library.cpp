// The shell designer's part of the user's picture library: loading it (with
// the one-time import of the older library), the "My Textures" grid, adding
// the canvas as a new picture and deleting a picture.

#include "designers/shelldesigner/uKVDesign.h"

#include "common/strings/kv_StrConstants.h"
#include "common/dialogs/uSharedDialogs.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "platform/base/kivo_resample.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

QString TKVDesignFrm::UserTextureFolder() const
{
    // An empty user folder gives an empty path, which CreateUserLibrary turns into a read-only
    // library.
    return UserFolder.isEmpty() ? QString() : UserFolder + QStringLiteral("texture/");
}

bool TKVDesignFrm::ImportOldLibrary(const QString &folder)
{
    if (folder.isEmpty() || DocTextureFolder.isEmpty())
        return false;
    auto settings = OpenUserSettings();
    // The stored flag is checked first, so the import is tried only once; true means it ran during
    // this call.
    return !IsTextureImported(*settings) && ImportOldTextures(*settings, DocTextureFolder, folder);
}

void TKVDesignFrm::CreateUserLibrary(bool importRan)
{
    // Every call starts from an empty, writable library, whatever the previous state was.
    UserLib.Clear();
    UserLib.ReadOnly = false;
    const QString folder = UserTextureFolder();
    UserLib.Folder = folder;
    if (folder.isEmpty()) {
        UserLib.ReadOnly = true;
        return;
    }
    const QString file = folder + UserLibFileName;
    // When there is no library file yet, the library stays empty and writable, and the grid is
    // left as it is.
    if (!QFileInfo::exists(file))
        return;
    try {
        UserLib.LoadFromFile(file);
    } catch (const EKivoError &e) {
        // The file stays as it is; nothing is written over it this run.
        UserLib.Clear();
        UserLib.ReadOnly = true;
        PendingLibraryMessage = rsPictureLibraryUnreadable.arg(FileErrorText(e, file));
        ShowLibraryNote();
        return;
    }
    FillUserGrid();
    // Only after an import is the loaded file written back at once, in this program's form.
    if (importRan) {
        try {
            UserLib.SaveToFile(file);
        } catch (const EKivoError &) {
            // The older form stays readable; the next addition writes it anew.
        }
    }
}

void TKVDesignFrm::ShowLibraryNote()
{
    LibraryNote->setText(rsMyTexturesReadOnly);
    // The note's text is always set, and it shows only while the library is read-only.
    LibraryNote->setVisible(UserLib.ReadOnly);
}

void TKVDesignFrm::PlaceUserCells()
{
    for (const TUserGridCell &cell : UserGridLayout(UserLib)) {
        // Thumbnails are made once and kept on the library entry. An unreadable file leaves its
        // cell empty and is tried again at the next placement, because its thumbnail stays unset.
        if (!cell.Pic->Thumbnail) {
            const QImage img = LoadPictureScaled(cell.Path, QSize(64, 64));
            if (img.isNull())
                continue;
            cell.Pic->Thumbnail = std::make_unique<QImage>(LanczosResample(img, 64, 64));
        }
        // The entry's address is stored as the cell's object; DeleteSelectedPicture reads it back.
        SetPictureCell(UserGrid, cell.Row, cell.Col, cell.Path, *cell.Pic->Thumbnail, quintptr(cell.Pic));
    }
}

void TKVDesignFrm::FillUserGrid()
{
    UserGrid->setUpdatesEnabled(false);
    // The row count is set before the cells are cleared and placed again.
    UserGrid->setRowCount(UserGridRows(UserLib.Count()));
    ClearPictureCells(UserGrid);
    PlaceUserCells();
    UserGrid->setUpdatesEnabled(true);
}

void TKVDesignFrm::AddToMyPictures()
{
    if (UserLib.ReadOnly || UserLib.Folder.isEmpty())
        throw EWriteError(rsMyTexturesReadOnly);
    // The name comes from the next id; id 12 gives "mykivo12.png".
    const int32_t id = UserLib.NextID();
    const QString name = QStringLiteral("mykivo%1.png").arg(id);
    const QString path = UserLib.Folder + name;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The PNG is encoded in memory first, so a failed encoding writes no file.
        if (!Pic.Bitmap.save(&buffer, "PNG"))
            throw EWriteError(QStringLiteral("Cannot make a picture of the drawing."));
    }
    QDir().mkpath(UserLib.Folder);
    // The picture file is written before the entry is added. If the library cannot be saved, both
    // the entry and the file are taken back before the error goes on, so the folder and the
    // library agree.
    SaveFileAtomically(path, png);
    TUserPicInfo *p = UserLib.Add(name, id);
    try {
        UserLib.SaveToFile(UserLib.Folder + UserLibFileName);
    } catch (...) {
        UserLib.Remove(p);
        QFile::remove(path);
        throw;
    }
    p->Thumbnail = std::make_unique<QImage>(LanczosResample(Pic.Bitmap, 64, 64));
    // The new entry takes the cell of the last index, Count() − 1, which is then selected.
    const int i = UserLib.Count() - 1;
    UserGrid->setUpdatesEnabled(false);
    SetPictureCell(UserGrid, i / UserGridColumns, i % UserGridColumns, path, *p->Thumbnail, quintptr(p));
    UserGrid->setCurrentCell(i / UserGridColumns, i % UserGridColumns);
    UserGrid->setUpdatesEnabled(true);
    SetDrawingChanged(false);
}

void TKVDesignFrm::DeleteSelectedPicture()
{
    const QTableWidgetItem *item = UserGrid->currentItem();
    if (UserLib.ReadOnly || !item || !CellHoldsObject(UserGrid, item->row(), item->column()))
        return;
    if (MessageDlg(rsDeleteThisThumbnailThisCannotBeUndone, TMsgDlgType::mtConfirmation, mbYesNo, this) != mrYes)
        return;
    // The cell's stored object is turned back into an entry pointer, and IndexOf confirms it is
    // still in the library before it is used.
    auto *p = reinterpret_cast<TUserPicInfo *>(quintptr(item->data(CellObjectRole).toULongLong()));
    if (UserLib.IndexOf(p) < 0)
        return;
    // The path comes from the library's bare name, never from elsewhere: a
    // name that is not bare deletes nothing.
    const QString path = UserLib.PathOf(*p);
    // The entry leaves the library in memory before the save. If the save throws, the message is
    // shown, the picture file stays on disk, and the grid below is rebuilt without the entry.
    UserLib.Remove(p);
    try {
        UserLib.SaveToFile(UserLib.Folder + UserLibFileName);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            QFile::remove(path);
    } catch (const EKivoError &e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK, this);
    }
    UserGrid->setUpdatesEnabled(false);
    ClearPictureCells(UserGrid);
    PlaceUserCells();
    // The scan runs back from the last index to the last cell that holds a picture, since
    // unreadable thumbnails leave gaps.
    for (int i = UserLib.Count() - 1; i >= 0; --i) {
        const int row = i / UserGridColumns, col = i % UserGridColumns;
        if (CellHoldsObject(UserGrid, row, col)) {
            UserGrid->setCurrentCell(row, col);
            break;
        }
    }
    UserGrid->setUpdatesEnabled(true);
    UpdateThumbnailButtons();
}
