#pragma once
// The shipped mats as a source table: what each picture shows, the grid, the
// start square, and every activity with its target squares, its instructions
// and a command list that solves it.
//
// Squares are named as the simulator labels them: the column letter (A is the
// left column of the picture) and the row number (1 is the bottom row, the one
// nearest the viewer). Headings: 0 right, 90 up the picture, 180 left, 270 down.
//
// Solutions are command letters: F move forward, B move back, R turn right,
// L turn left, P pause.

#include <QString>
#include <cstdint>
#include <vector>

enum class TMatStyle : uint8_t {
    Tiles,   // an emoji on a bright tile in every square ("" leaves a plain tile)
    Meadow,  // emoji on grass squares, with a checker of two greens
    Sea,     // emoji under water
    Sky,     // emoji in the sky with clouds
    Letters, // a big letter per square
    Numbers, // a big number with as many dots
    Fruit,   // "3🍎": that many fruits with the number on a badge
    Shapes,  // "star:red": a coloured shape
    Map,     // map tiles: "#" road, "=" footpath, then ground + optional emoji
             // (".🏫" on grass, ":⛱️" on sand, "~⛵" on water)
};

struct TSquareSource {
    const char *Square; // "B3"
    uint8_t Action;     // 0 visit, 1 avoid, 2 pause on
    uint8_t Marker;     // 0 none, 1 square frame, 2 ring, 3 cross, 4 tick
    uint32_t Colour;    // marker colour 0xRRGGBB
    int32_t Value = 0;  // what the square adds in a sum-total activity
};

struct TActivitySource {
    uint8_t Type;        // 0 in sequence, 1 any order, 2 end on a target, 3 sum total, 4 spelling
    const char *Text;    // instructions: plain text ("\n" for a new line) or HTML
    const char *Start;   // start square
    int32_t Heading;     // start heading
    std::vector<TSquareSource> Squares;
    const char *Solution; // a command list that solves the activity
    int32_t SumAnswer = 0;
    const char *Audio = "";  // spoken instructions, a file in "audio/"; "" none
    const char *Spoken = ""; // what the audio file says
    bool ShowAxes = false;
};

struct TMatSource {
    int32_t Id;
    uint8_t Kind;           // 0 shipped in default.kvm, 3 in the extra mats
    const char *Name;
    const char *Picture;    // JPEG file in "mats/"
    int32_t Cols, Rows;
    int32_t SquarePixels;   // picture pixels per square
    TMatStyle Style;
    std::vector<const char *> Cells; // Rows × Cols, the top row first, left to right
    const char *Home;       // the mat's own start square
    int32_t Heading;        // the mat's own start heading
    uint32_t GridColour;    // 0xRRGGBB
    std::vector<TActivitySource> Activities;
    const char *Audio = "";
    const char *Spoken = "";
};

// The mats of "mats/default.kvm" (kind 0, identities below 1000).
const std::vector<TMatSource> &DefaultMats();
// The mats of "mats/KV4ExtraMats_en.kvm" (kind 3: photo mats from 3000, map
// mats from 4000).
const std::vector<TMatSource> &ExtraMats();

// Column and row of a square name such as "B3"; false when it is no square.
bool ParseSquare(const char *name, int32_t &col, int32_t &row);
// Command codes of a solution string; false on an unknown letter.
bool ParseCommands(const char *solution, std::vector<uint8_t> &codes);
// The cell of a square (col, row with row 0 at the bottom).
QString CellAt(const TMatSource &mat, int32_t col, int32_t row);
