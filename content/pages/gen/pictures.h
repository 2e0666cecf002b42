#pragma once
// The pictures of the pages and dialogs, and the cursors.

#include <QImage>
#include <QPoint>
#include <QStringList>

namespace gen {

QImage makeSplash();          // 500 × 333, the splash window and the About box
QImage makeWarningPicture();  // the 40-command warning
QImage makeRobotPicture();    // the robot saying hello, for the pages
QImage makeFilePicture();     // 64 × 64, the work file in the exit dialog
QImage makeReward();          // 346 × 96, "Well done"
QImage makeCommandPicture(const QString &icon); // 32 × 32 command pictures of the pages

QStringList cursorNames();
// A 32 × 32 cursor picture; hotSpot receives its hot spot.
QImage makeCursor(const QString &name, QPoint &hotSpot);

} // namespace gen
