// Repainting a mat's picture in the collage maker, as both programs offer it
// for the mats the user made.

#include "common/uBoardFrm.h"
#include "designers/collage/uCollageMain.h"
#include "common/uFileUtils.h"
#include "common/uKVCommands.h"
#include "platform/ui/kivo_ui.h"

QImage EditMatPictureInMaker(QWidget *owner, const QString &programFolder, TBuild build, const TKVMat &mat,
                             std::function<void(const QString &)> playHelpSound)
{
    if (BareFileName(mat.Picture).isEmpty())
        throw EReadError(QStringLiteral("The mat %1 has no picture file.").arg(mat.Name));
    const QString path = mat.PicturePath();
    TCollageMainFrm maker(owner, programFolder, build, std::move(playHelpSound));
    maker.SetupFromFile(mat.Cols, mat.Rows, path);
    if (ShowModal(&maker) != mrOk)
        return QImage();
    const QImage picture = maker.Bitmap().copy();
    TBoardFrm::SaveBitmapJpeg(picture, path);
    return picture;
}
