#pragma once
// The command list's look: a 20 x 20 picture before each line's caption, the
// picture chosen by the caption.

#include <QPixmap>
#include <QRect>
#include <vector>

class QPainter;

// The picture number of a list line: the first command caption (forward,
// back, right, left, pause) equal to the text, 4 when none is.
int ListPictureIndex(const QString &text);

// Reads the pictures named in "buttons/ListPics20.txt" of the program folder
// from "buttons/20/<name>.png"; a missing one is an empty picture.
std::vector<QPixmap> LoadListPics(const QString &programFolder);

// Draws the picture of a command line before its caption: picture
// ListPictureIndex(text) at x = left + 2, centred on the line (y = middle
// - 10), and moves the rectangle's left edge 30 pixels right for the text.
void DrawCommandLine(QPainter &painter, const std::vector<QPixmap> &pictures, const QString &text, QRect &rect);
