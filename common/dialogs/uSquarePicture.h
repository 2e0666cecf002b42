#pragma once
// The mat picture cut into its grid squares, as the dialogs built round it
// show it (the home square, the activity dialogs): the picture fitted into a
// HomePictureSize box and cut to whole squares, the square rectangles, the
// grid with the target frames and markers, the robot on its square, the two
// rulers and the rotate pictures.

#include "common/model/uKVCommands.h"

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class TImageView;

// A box that shows a picture buffer of its own size.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget *parent = nullptr) : QWidget(parent) {}
    // The buffer, kept at the box's size (null while the box is empty).
    QImage &Buffer();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_buffer;
};

// The picture box for a picture of that size on a cols x rows grid: fitted
// into a HomePictureSize box (the long side 440, the other rounded), then cut
// down to whole multiples of cols and rows. Empty for an empty picture or grid.
QSize SquarePictureSize(QSize picture, int cols, int rows);

// What laying the picture out gave.
struct TSquarePictureLayout {
    bool Shown = false;      // the picture is in pic, sized and placed
    bool GridTooFine = false; // squares under a pixel: nothing to click
    QString Error;           // why the picture could not be read ('' when it could)
};

// Loads the picture of path scaled into its box, centres the box in panel,
// gives it to pic and places yPic (20 wide) left of it and xPic (20 high)
// below it.
TSquarePictureLayout LayoutSquarePicture(const QString &path, int cols, int rows, QWidget *panel, TImageView *pic,
                                         TPaintBox *xPic, TPaintBox *yPic);

// cols x rows entries, none a target; entry i = row * cols + col with row 0
// the bottom row, its rectangle a picSize.width() / cols by
// picSize.height() / rows cell.
void BuildSquareRects(TSquareArray &squares, QSize picSize, int cols, int rows);

// The stored marker colour (0..1 floats) as a Windows colour, each component
// rounded to the nearest of 0..255 (alpha dropped), and back (alpha 1).
TColor SquareInfoColour(const TVector &colour);
TVector StoredMarkerColour(TColor colour);

// Marks the entry of a stored square as a target with its action, marker,
// colour and value. False (nothing written) for a square off the grid.
bool MarkStoredSquare(TSquareArray &squares, int cols, int rows, const TSquare &square);

// The first entry whose rectangle holds (x, y), or -1.
int SquareAtPoint(const TSquareArray &squares, int x, int y);

// Targets get a double red frame and their marker, other squares a black one.
void PaintSquareGrid(QImage &buffer, const TSquareArray &squares);

// The robot picture (facing up) turned for heading and drawn 0.6 of the
// square's width across, 1.25 times that long, centred on the square.
// Returns where it was drawn (empty when nothing was).
QRect PaintRobotOnSquare(QImage &buffer, const QImage &robot, const TRectI &square, int heading);
// The turned size and the quarter turns clockwise of the robot for a heading
// and a square of width squareWidth.
QSize RobotSizeOnSquare(int heading, int squareWidth);
int RobotQuarterTurnsFor(int heading);

// The heading after a quarter turn clockwise (270 after 0) or anticlockwise
// (0 after 270).
int TurnedHeading(int heading, bool clockwise);

// A ruler beside the picture: one label per square, centred on it, in bold
// Arial on the button face. Columns read A, B, C ... from the left; rows 1,
// 2, 3 ... from the bottom.
void PaintSquareRuler(TPaintBox *box, int count, bool rows);

// A round arrow turning clockwise or anticlockwise, size pixels square.
QIcon RotateIcon(bool clockwise, int size);
