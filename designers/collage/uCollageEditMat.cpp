// Making a new collage mat and repainting a mat's picture in the collage
// maker, as both programs offer them for the mats the user made.

#include "common/board/uBoardFrm.h"
#include "designers/collage/uCollageMain.h"
#include "designers/collage/uSizeDlg.h"
#include "platform/ui/kivo_colorpalette.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVCommands.h"
#include "platform/ui/kivo_ui.h"

QImage EditMatPictureInMaker(QWidget *owner, const QString &programFolder, TBuild build, const TKVMat &mat,
                             std::function<void(const QString &)> playHelpSound)
{
    // A mat whose picture name is empty after BareFileName has nothing to edit, so the maker is
    // never built and the mat's name goes into the EReadError for the caller to show.
    if (BareFileName(mat.Picture).isEmpty())
        throw EReadError(QStringLiteral("The mat %1 has no picture file.").arg(mat.Name));
    const QString path = mat.PicturePath();
    TCollageMainFrm maker(owner, programFolder, build, std::move(playHelpSound));
    maker.SetupFromFile(mat.Cols, mat.Rows, path);
    // A cancelled maker returns a null QImage, and the file at path is left untouched.
    if (ShowModal(&maker) != mrOk)
        return QImage();
    // The picture is taken from the maker before it goes out of scope, then written back over the
    // same path as a JPEG, so the mat keeps its file name.
    const QImage picture = maker.Bitmap().copy();
    TBoardFrm::SaveBitmapJpeg(picture, path);
    return picture;
}

void NewCollageMatInMaker(
    QWidget *owner, const QString &programFolder, TBuild build,
    const std::function<void(const QImage &picture, int32_t cols, const QString &name, int32_t rows)> &add,
    std::function<void(const QString &)> playHelpSound)
{
    int cols = 0, rows = 0;
    QString name;
    uint32_t colour = 0xFFFFFF;
    {
        // The size dialog lives in its own block, so it is gone before the maker opens; its grid,
        // name and colour are copied out first.
        TSizeDlg size(owner, programFolder, build, playHelpSound);
        size.ColorPalette->SetColor(0xFFFFFF);
        if (ShowModal(&size) != mrOk)
            return;
        size.GetGridSize(cols, rows);
        name = size.MatName();
        colour = size.BackgroundColour();
    }
    TCollageMainFrm maker(owner, programFolder, build, std::move(playHelpSound));
    maker.SetupNew(cols, rows, colour);
    if (ShowModal(&maker) != mrOk)
        return;
    // The callback's argument order is picture, cols, name, rows, as its signature lists them.
    add(maker.Bitmap(), cols, name, rows);
}
