#pragma once
// Mat pictures: the marker of a target square drawn on a picture of the mat,
// and the command pictures of the command-list HTML. The thumbnail and HTML
// members of TKVMat and TActivity are declared with the model.

#include "common/model/uKVCommands.h"

#include <QImage>
#include <QString>

// Draws the marker of info.Marker inside info.Rect onto the picture, filled in
// info.Colour (opaque) by the even-odd rule. Markers 0 and unknown values draw
// nothing.
void DrawSquareMarker(QImage &bitmap, const TSquareInfo &info);

// The inset of the cross (30) and the tick (20) inside the marker rectangle
// of width w, held to a share of w on small squares so the shape always keeps
// its orientation (unchanged for squares of 90 pixels and up).
int CrossInset(int w);
int TickInset(int w);

// A thumbnail exactly height pixels high from a picture file, as
// TKVMat::MakeThumbnail makes it; null when the file does not exist or cannot
// be read. Safe on any thread.
QImage ThumbnailFromFile(const QString &path, int height);

// '<img class="cmdpic" src="images/forward.png">' and its kin; any code
// other than 0 to 3 gives the pause picture.
QString CommandPictureHtml(int code);
