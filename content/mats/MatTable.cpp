/*
 * Holds two fixed tables of mat sources, a default set and an extra set, and the helpers that read
 * their text fields. Square names such as "C3" become zero-based column and row numbers, solution
 * strings become lists of small command codes, and a column and row pick one entry of a mat's cell
 * list. Each cell list is stored row by row with its top row first, while row numbers count up
 * from the bottom, so CellAt flips the row before indexing. ParseSquare and CellAt share that
 * convention, so a square parsed from an activity can go straight to CellAt. The tables are built
 * once, and the accessors return references to them rather than copies.
 */
#include "content/mats/MatTable.h"

#include <cctype>
#include <cstring>

namespace {

// Marker colours.
constexpr uint32_t Red = 0xE53935, Blue = 0x1E88E5, Yellow = 0xFDD835, Green = 0x43A047,
                   Orange = 0xFB8C00, Purple = 0x8E24AA, Pink = 0xD81B60, White = 0xFFFFFF;

// Square actions and marker shapes.
constexpr uint8_t Visit = 0, Avoid = 1, PauseOn = 2;
// In each target entry of the tables, the shape value comes after the square action and before the
// colour, as in {"A4", Visit, Ring, Red}. A fifth number, where one is given, appears only in the
// SumTotal activities shown.
constexpr uint8_t NoMarker = 0, Frame = 1, Ring = 2, Cross = 3, Tick = 4;

// Activity types.
constexpr uint8_t InSequence = 0, AnyOrder = 1, EndOnTarget = 2, SumTotal = 3, Spelling = 4;

// Headings.
constexpr int32_t Up = 90, Left = 180, Down = 270;

// ---------------------------------------------------------------- default.kvm

const std::vector<TMatSource> Defaults = {
    {1, 0, "Farm friends", "farm.jpg", 4, 4, 256, TMatStyle::Tiles,
     {"🐄", "🌻", "🐖", "🏡",
      "🐔", "🐑", "🚜", "🦆",
      "🐕", "🐐", "🐎", "🐈",
      "🐓", "🐁", "🥕", "🦃"},
     "A1", Up, 0x5D4037,
     {
         {AnyOrder, "Visit the cow, the pig and the sheep.", "A1", Up,
          {{"A4", Visit, Ring, Red}, {"C4", Visit, Ring, Pink}, {"B3", Visit, Ring, Blue}},
          "FFFRFFRFRF", 0, "farm-1.mp3", "Visit the cow, the pig and the sheep."},
         {InSequence,
          "<p>Feed the animals <b>in order</b>:</p>"
          "<ol><li>first the hen,</li><li>then the goat,</li><li>then the cat.</li></ol>",
          "A1", Up,
          {{"A3", Visit, Frame, Orange}, {"B2", Visit, Frame, Orange}, {"D2", Visit, Frame, Orange}},
          "FFRFRFLFF", 0, "farm-2.mp3", "Feed the animals in order: first the hen, then the goat, then the cat."},
         {AnyOrder, "Visit the dog and the cat.\nTiptoe past the mouse: don't wake it up!", "A1", Up,
          {{"A2", Visit, Tick, Green}, {"D2", Visit, Tick, Green}, {"B1", Avoid, Cross, Red}},
          "FRFFF", 0, "farm-3.mp3", "Visit the dog and the cat. Tiptoe past the mouse, don't wake it up!"},
     },
     "farm.mp3", "Welcome to the farm! Press the arrows to tell Kivo where to go, then press Go."},

    {2, 0, "Fruit salad", "fruit.jpg", 5, 5, 256, TMatStyle::Fruit,
     {"1🍎", "2🍌", "3🍇", "4🍓", "1🍊",
      "2🍐", "3🍒", "1🍉", "2🍍", "3🍋",
      "2🍓", "4🍎", "1🥝", "3🍌", "2🍑",
      "3🍊", "1🍇", "4🍐", "2🍎", "1🍒",
      "2🍉", "1🍋", "1🍌", "3🍓", "2🍇"},
     "C3", Up, 0x2E7D32,
     {
         {SumTotal, "Kivo is making a fruit salad.\nCollect exactly 5 apples: pause on the apples you pick.",
          "C3", Up,
          {{"A5", PauseOn, Ring, Red, 1}, {"B3", PauseOn, Ring, Red, 4}, {"D2", PauseOn, Ring, Red, 2}},
          "LFPRFFLFP", 5, "fruit-1.mp3",
          "Kivo is making a fruit salad. Collect exactly five apples. Pause on the apples you pick."},
         {SumTotal,
          "<p>Now Kivo needs <b>6 bananas</b>.</p><p>Pause on the bananas. Count them as you go!</p>",
          "C3", Up,
          {{"B5", PauseOn, Frame, Yellow, 2}, {"D3", PauseOn, Frame, Yellow, 3}, {"C1", PauseOn, Frame, Yellow, 1}},
          "RFPLFFLFFPLFFFFLFP", 6},
         {EndOnTarget, "Drive to some grapes and stop there.", "A1", Up,
          {{"C5", Visit, Tick, Purple}, {"B2", Visit, Tick, Purple}, {"E1", Visit, Tick, Purple}},
          "FRF"},
     }},

    {3, 0, "Alphabet", "letters.jpg", 5, 5, 256, TMatStyle::Letters,
     {"A", "B", "C", "D", "E",
      "F", "G", "H", "I", "J",
      "K", "L", "M", "N", "O",
      "P", "Q", "R", "S", "T",
      "U", "V", "W", "X", "Y"},
     "C3", Up, 0x1A237E,
     {
         {Spelling, "Spell CAT.\nPause on C, then pause on A, then drive to T.", "C3", Up,
          {{"C5", PauseOn, Ring, Green}, {"A5", PauseOn, Ring, Green}, {"E2", PauseOn, Ring, Green}},
          "FFPLFFPLFFFLFFFF", 0, "letters-1.mp3", "Spell cat. Pause on C, then pause on A, then drive to T."},
         {Spelling,
          "<p>Spell <b>DOG</b>.</p><p>Pause on <b>D</b>, pause on <b>O</b>, then finish on <b>G</b>.</p>",
          "C3", Up,
          {{"D5", PauseOn, Frame, Blue}, {"E3", PauseOn, Frame, Blue}, {"B4", PauseOn, Frame, Blue}},
          "FRFLFPRFRFFPRFFRFLF", 0, "letters-2.mp3", "Spell dog. Pause on D, pause on O, then finish on G."},
         {Spelling, "Spell SUN.\nNo markers this time: find the letters yourself!", "C3", Down,
          {{"D2", PauseOn, NoMarker, White}, {"A1", PauseOn, NoMarker, White}, {"D3", PauseOn, NoMarker, White}},
          "FLFPRFRFFFPRFFRFFF"},
     }},

    {4, 0, "Count to nine", "numbers.jpg", 3, 3, 384, TMatStyle::Numbers,
     {"1", "2", "3",
      "4", "5", "6",
      "7", "8", "9"},
     "B2", Up, 0x37474F,
     {
         {InSequence, "Count 1, 2, 3!\nVisit the numbers in order.", "A1", Up,
          {{"A3", Visit, Ring, Orange}, {"B3", Visit, Ring, Orange}, {"C3", Visit, Ring, Orange}},
          "FFRFF", 0, "numbers-1.mp3", "Count one, two, three! Visit the numbers in order."},
         {SumTotal, "<p>Make <b>10</b>!</p><p>Pause on two numbers that add up to ten.</p>", "B2", Up,
          {{"A3", PauseOn, NoMarker, White, 1}, {"B3", PauseOn, NoMarker, White, 2},
           {"C3", PauseOn, NoMarker, White, 3}, {"A2", PauseOn, NoMarker, White, 4},
           {"B2", PauseOn, NoMarker, White, 5}, {"C2", PauseOn, NoMarker, White, 6},
           {"A1", PauseOn, NoMarker, White, 7}, {"B1", PauseOn, NoMarker, White, 8},
           {"C1", PauseOn, NoMarker, White, 9}},
          "LFPRRFFP", 10, "numbers-2.mp3", "Make ten! Pause on two numbers that add up to ten."},
         {AnyOrder, "Visit all the even numbers: 2, 4, 6 and 8.", "B2", Up,
          {{"B3", Visit, Tick, Blue}, {"A2", Visit, Tick, Blue}, {"C2", Visit, Tick, Blue}, {"B1", Visit, Tick, Blue}},
          "FLFLFLFFRFRF"},
     }},

    {5, 0, "Shapes and colours", "shapes.jpg", 6, 6, 256, TMatStyle::Shapes,
     {"circle:red", "square:blue", "triangle:yellow", "star:green", "heart:orange", "diamond:purple",
      "square:purple", "triangle:red", "star:blue", "heart:yellow", "diamond:green", "circle:orange",
      "triangle:orange", "star:purple", "heart:red", "diamond:blue", "circle:yellow", "square:green",
      "star:green", "heart:orange", "diamond:purple", "circle:red", "square:blue", "triangle:yellow",
      "heart:yellow", "diamond:green", "circle:orange", "square:purple", "triangle:red", "star:blue",
      "diamond:blue", "circle:yellow", "square:green", "triangle:orange", "star:purple", "heart:red"},
     "A1", Up, 0x424242,
     {
         {AnyOrder, "Find all the red shapes.\nThere are six of them!", "A1", Up,
          {{"A6", Visit, NoMarker, White}, {"B5", Visit, NoMarker, White}, {"C4", Visit, NoMarker, White},
           {"D3", Visit, NoMarker, White}, {"E2", Visit, NoMarker, White}, {"F1", Visit, NoMarker, White}},
          "RFFFFFLFLFRFLFRFLFRFLFRFLF", 0, "shapes-1.mp3", "Find all the red shapes. There are six of them!"},
         {EndOnTarget, "<p>Finish on a <b>star</b>. Any star will do!</p>", "A1", Up,
          {{"D6", Visit, Ring, Yellow}, {"C5", Visit, Ring, Yellow}, {"B4", Visit, Ring, Yellow},
           {"A3", Visit, Ring, Yellow}, {"F2", Visit, Ring, Yellow}, {"E1", Visit, Ring, Yellow}},
          "FF"},
     }},

    {6, 0, "At the zoo", "zoo.jpg", 8, 8, 128, TMatStyle::Meadow,
     {"🦁", "", "", "🐘", "", "", "🦒", "",
      "", "", "", "", "", "", "", "",
      "", "🦓", "", "", "🐒", "", "", "🐧",
      "", "", "", "", "", "", "", "",
      "🐊", "", "", "🦛", "", "", "🦩", "",
      "", "", "", "", "", "", "", "",
      "", "🐼", "", "", "🐯", "", "", "🦘",
      "⭐", "", "", "", "", "", "", ""},
     "A1", Up, 0x33691E,
     {
         {InSequence, "Visit the panda, then the tiger, then the kangaroo.", "A1", Up,
          {{"B2", Visit, Frame, Blue}, {"E2", Visit, Frame, Blue}, {"H2", Visit, Frame, Blue}},
          "FRFFFFFFF", 0, "zoo-1.mp3", "Visit the panda, then the tiger, then the kangaroo."},
         {AnyOrder,
          "<p>Visit the <b>zebra</b> and the <b>monkey</b>.</p><p>Keep away from the crocodile!</p>",
          "A1", Up,
          {{"B6", Visit, Ring, Green}, {"E6", Visit, Ring, Green}, {"A4", Avoid, Cross, Red}},
          "RFLFFFFFRFFF", 0, "zoo-2.mp3", "Visit the zebra and the monkey. Keep away from the crocodile!",
          true},
     }},
};

// ------------------------------------------------------------ KV4ExtraMats_en

const std::vector<TMatSource> Extras = {
    // Photo mats.
    {3000, 3, "Under the sea", "sea.jpg", 5, 5, 256, TMatStyle::Sea,
     {"🐳", "", "🐬", "", "🦈",
      "", "🐠", "", "🐙", "",
      "🦀", "", "", "", "🐟",
      "", "🦞", "", "🐢", "",
      "🐚", "", "🦭", "", "🐡"},
     "C3", Up, 0xFFFFFF,
     {
         {AnyOrder, "Say hello to the octopus and the turtle.\nWatch out for the shark!", "C3", Up,
          {{"D4", Visit, Ring, Orange}, {"D2", Visit, Ring, Orange}, {"E5", Avoid, Cross, Red}},
          "RFLFRRFF", 0, "sea-1.mp3", "Say hello to the octopus and the turtle. Watch out for the shark!"},
         {InSequence, "Go to the crab, then the lobster, then the shell.", "C3", Left,
          {{"A3", Visit, Frame, Yellow}, {"B2", Visit, Frame, Yellow}, {"A1", Visit, Frame, Yellow}},
          "FFLFLFRFRF"},
         {EndOnTarget, "<p>Swim to the <b>whale</b>!</p>", "C3", Up,
          {{"A5", Visit, Tick, Green}},
          "FFLFF", 0, "sea-3.mp3", "Swim to the whale!"},
     },
     "sea.mp3", "Welcome under the sea! Let's meet the sea creatures."},

    {3001, 3, "Minibeast garden", "garden.jpg", 6, 5, 256, TMatStyle::Meadow,
     {"🌻", "", "🐝", "", "🌷", "🦋",
      "", "🐞", "", "🌼", "", "",
      "🐌", "", "", "", "🐛", "",
      "", "🌹", "🐜", "", "", "🌸",
      "", "", "", "🕷️", "", "🪴"},
     "C3", Up, 0x1B5E20,
     {
         {AnyOrder, "Visit the minibeasts that fly: the bee, the butterfly and the ladybird.", "C3", Up,
          {{"C5", Visit, Ring, Yellow}, {"F5", Visit, Ring, Yellow}, {"B4", Visit, Ring, Yellow}},
          "FLFRFRFFFF", 0, "garden-1.mp3",
          "Visit the minibeasts that fly: the bee, the butterfly and the ladybird."},
         {InSequence, "<p>The snail is slow!</p><p>Go to the <b>snail</b>, then the <b>rose</b>, then the <b>ant</b>.</p>",
          "C3", Left,
          {{"A3", Visit, Frame, Orange}, {"B2", Visit, Frame, Orange}, {"C2", Visit, Frame, Orange}},
          "FFLFLFF"},
         {EndOnTarget, "Find a flower to rest on.", "C3", Up,
          {{"A5", Visit, Tick, Pink}, {"E5", Visit, Tick, Pink}, {"D4", Visit, Tick, Pink},
           {"B2", Visit, Tick, Pink}, {"F2", Visit, Tick, Pink}},
          "FRF"},
     }},

    {3002, 3, "Up in the sky", "sky.jpg", 4, 4, 256, TMatStyle::Sky,
     {"☀️", "", "🚀", "",
      "", "✈️", "", "🌈",
      "🎈", "", "🚁", "",
      "", "🪁", "", "☁️"},
     "B2", Up, 0x0D47A1,
     {
         {InSequence, "Fly to the balloon, then the aeroplane, then the sun.", "B2", Left,
          {{"A2", Visit, Ring, Red}, {"B3", Visit, Ring, Red}, {"A4", Visit, Ring, Red}},
          "FRFRFLFLF", 0, "sky-1.mp3", "Fly to the balloon, then the aeroplane, then the sun."},
         {AnyOrder, "Visit the rocket and the rainbow.\nDon't bump into the helicopter!", "B2", Up,
          {{"C4", Visit, Tick, Green}, {"D3", Visit, Tick, Green}, {"C2", Avoid, Cross, Red}},
          "FRFLFRFRF"},
     }},

    // Map mats.
    {4000, 3, "At the seaside", "seaside.jpg", 7, 7, 128, TMatStyle::Map,
     {".🏠", ".🏠", ".🏨", ".🏠", ".🎡", ".🏠", ".🏠",
      "#", "#", "#", "#", "#", "#", "#",
      ":", ":⛱️", ":", ":🏰", ":", ":⛱️", ":",
      ":🦀", ":", ":🐚", ":", ":", ":🦀", ":",
      "~", "~", "~🏄", "~", "~", "~", "~",
      "~", "~⛵", "~", "~", "~🐬", "~", "~",
      "~🐳", "~", "~", "~⛵", "~", "~", "~🚢"},
     "D4", Up, 0x5D4037,
     {
         {AnyOrder, "Sit under both beach umbrellas.", "D4", Up,
          {{"B5", Visit, Ring, Orange}, {"F5", Visit, Ring, Orange}},
          "FLFFRRFFFF", 0, "seaside-1.mp3", "Sit under both beach umbrellas."},
         {InSequence, "<p>Go rock pooling!</p><p>Find a <b>crab</b>, then the <b>shell</b>, then the other <b>crab</b>.</p>",
          "D4", Left,
          {{"A4", Visit, Frame, Red}, {"C4", Visit, Frame, Red}, {"F4", Visit, Frame, Red}},
          "FFFRRFFFFF"},
     }},

    {4001, 3, "Farm lanes", "farmlanes.jpg", 7, 5, 256, TMatStyle::Map,
     {".🌾", ".🌾", "#", ".🐄", ".🐄", "#", ".🏡",
      "#", "#", "#", "#", "#", "#", "#",
      "~🦆", ".🐑", "#", ".🚜", ".🌻", "#", ".🐔",
      "~", ".🐑", "#", ".🌽", ".🌻", "#", ".🐖",
      ".🌳", ".🌳", "#", ".🌽", ".🥕", "#", ".🏠"},
     "C1", Up, 0x5D4037,
     {
         {InSequence, "Morning jobs on the farm!\nFeed the hen, then the pig, then go home.", "C1", Up,
          {{"G3", Visit, Frame, Orange}, {"G2", Visit, Frame, Orange}, {"G1", Visit, Frame, Orange}},
          "FFFRFFFRFLFRFF", 0, "farmlanes-1.mp3", "Morning jobs on the farm! Feed the hen, then the pig, then go home."},
         {AnyOrder, "<p>Say hello to <b>both cows</b>.</p><p>Pause next to each one.</p>", "C1", Up,
          {{"D5", PauseOn, Ring, Pink}, {"E5", PauseOn, Ring, Pink}},
          "FFFRFLFPRFP"},
         {EndOnTarget, "Drive the tractor to the sunflowers.", "C1", Up,
          {{"E3", Visit, Tick, Yellow}, {"E2", Visit, Tick, Yellow}},
          "FRFF"},
     }},

    {4028, 3, "Our town", "town.jpg", 6, 6, 256, TMatStyle::Map,
     {".🏫", "#", ".🌳", ".🏥", "#", ".🏠",
      "#", "#", "#", "#", "#", "#",
      ".🏪", "#", ".🌳", ".⛲", "#", ".🏤",
      ".🏠", "#", ".🌳", ".🌳", "#", ".🚒",
      "#", "#", "#", "#", "#", "#",
      ".🏡", "#", ".🎠", ".🏦", "#", ".🚓"},
     "B1", Up, 0x424242,
     {
         {EndOnTarget, "Drive Kivo to the school.", "B1", Up,
          {{"A6", Visit, Ring, Red}},
          "FFFFFLF", 0, "town-1.mp3", "Drive Kivo to the school."},
         {InSequence,
          "<p>Go shopping!</p><ol><li>Visit the <b>shop</b>,</li><li>then the <b>post office</b>,</li>"
          "<li>then go <b>home</b>.</li></ol>",
          "B1", Up,
          {{"A4", Visit, Frame, Blue}, {"F4", Visit, Frame, Blue}, {"A1", Visit, Frame, Blue}},
          "FFFLFRRFLFRFFFRFLFRRFLFFRFFFLFRF", 0, "town-2.mp3",
          "Go shopping! Visit the shop, then the post office, then go home."},
         {AnyOrder, "Help the fire engine: visit the fire station and the hospital.\nDon't drive into the fountain!",
          "B1", Up,
          {{"F3", Visit, Tick, Green}, {"D6", Visit, Tick, Green}, {"D4", Avoid, Cross, Red}},
          "FRFFFLFRFLFFLFFRF", 0, "town-3.mp3",
          "Help the fire engine. Visit the fire station and the hospital. Don't drive into the fountain!"},
         {AnyOrder, "Stop at the roundabout ride and at the bank.\nPress pause on each one: squares C1 and D1.",
          "B1", Up,
          {{"C1", PauseOn, Frame, Purple}, {"D1", PauseOn, Frame, Purple}},
          "RFPFP", 0, "", "", true},
     },
     "town.mp3", "Welcome to our town! Drive Kivo along the roads."},

    {4029, 3, "In the park", "park.jpg", 5, 4, 256, TMatStyle::Map,
     {".🌳", "=", "~🦢", "~🦆", ".🌲",
      ".🌸", "=", "=", "=", "=",
      ".🎠", "=", ".🌳", "=", ".🧺",
      ".🌼", "=", ".⛲", "=", ".🎈"},
     "B1", Up, 0x33691E,
     {
         {InSequence, "Feed the ducks!\nWalk to the swan, then to the duck.", "B1", Up,
          {{"C4", Visit, Frame, Blue}, {"D4", Visit, Frame, Blue}},
          "FFFRFF", 0, "park-1.mp3", "Feed the ducks! Walk to the swan, then to the duck."},
         {AnyOrder, "<p>Picnic time!</p><p>Pause at the <b>picnic basket</b> and at the <b>balloons</b>.</p>",
          "B1", Up,
          {{"E2", PauseOn, Ring, Orange}, {"E1", PauseOn, Ring, Orange}},
          "FFRFFFRFPFP"},
     }},
};

} // namespace

// Both tables live in an anonymous namespace with static storage. The returned references
// therefore stay valid for the rest of the program, and every call yields the same vector.
const std::vector<TMatSource> &DefaultMats() { return Defaults; }
// Same contract as DefaultMats, for the second table, whose mat numbers start at 3000 and whose
// second field is 3 rather than 0.
const std::vector<TMatSource> &ExtraMats() { return Extras; }

// Turns a square name such as "C3" into col 2, row 2: one uppercase letter for the column, then
// one or more decimal digits for the one-based row. col and row are written only when true is
// returned, so on failure the caller's values are left as they were.
bool ParseSquare(const char *name, int32_t &col, int32_t &row)
{
    // A null pointer or a first character that is not uppercase fails, so lowercase names like
    // "c3" and names that start with a digit are rejected. The unsigned char cast keeps isupper
    // defined for bytes above 127.
    if (!name || !std::isupper(static_cast<unsigned char>(name[0])))
        return false;
    const char *digits = name + 1;
    // A lone letter such as "C" has no row and fails here.
    if (!*digits)
        return false;
    int32_t n = 0;
    // Any non-digit after the letter fails the whole name, so two-letter columns like "AA1" and
    // trailing text like "C3x" are both rejected.
    for (const char *p = digits; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        // Digits accumulate left to right, so "B12" builds n = 1 and then n = 12.
        n = n * 10 + (*p - '0');
        // The cap is checked after each digit, so a long digit string stops at the first digit
        // that pushes n past 100 and cannot overflow int32_t. "A100" parses to row 99 but "A101"
        // fails. Leading zeros pass, so "A007" gives row 6.
        if (n > 100)
            return false;
    }
    // Only zero can fall below 1 here, as in "A0" or "A00".
    if (n < 1)
        return false;
    // 'A' maps to column 0 and 'Z' to 25. The column is not checked against any mat's width; that
    // test is left to callers such as CellAt.
    col = name[0] - 'A';
    // Rows are one-based in names and zero-based here, counted from the bottom of the mat as
    // CellAt expects.
    row = n - 1;
    return true;
}

// Maps each letter of a solution string to a code: F 0, B 1, R 2, L 3, P 4. For example, "FRP"
// yields {0, 2, 4}, and the farm solution "FRFFF" yields {0, 2, 0, 0, 0}.
bool ParseCommands(const char *solution, std::vector<uint8_t> &codes)
{
    // Clearing first keeps codes from an earlier call out of the list. On failure, the list keeps
    // the codes of the letters that came before the bad one, so callers should check the return
    // value before using it.
    codes.clear();
    // The null test sits in the loop condition, so a null or empty solution skips the loop and
    // returns true with an empty list.
    for (const char *p = solution; p && *p; ++p) {
        switch (*p) {
        case 'F': codes.push_back(0); break;
        case 'B': codes.push_back(1); break;
        case 'R': codes.push_back(2); break;
        case 'L': codes.push_back(3); break;
        case 'P': codes.push_back(4); break;
        // Any other character fails the whole string at once, including lowercase letters, spaces
        // and digits.
        default: return false;
        }
    }
    return true;
}

// Returns the text of the cell at a zero-based column and a row counted from the bottom. It
// returns an empty string when the position falls outside the mat or outside its cell list.
QString CellAt(const TMatSource &mat, int32_t col, int32_t row)
{
    // The cell list runs row by row from the top, so the row is flipped. In the 5×4 park mat, "C4"
    // parses to col 2, row 3, giving index (4 − 1 − 3) × 5 + 2 = 2, the third entry of the top
    // line, "~🦢". In the 4×4 farm mat, "A1" gives (3 − 0) × 4 + 0 = 12, which is "🐓".
    const int32_t index = (mat.Rows - 1 - row) * mat.Cols + col;
    // The index is computed before the bounds test but used only after it. The col and row tests
    // already rule out a negative index. The size check also covers a mat whose cell list is
    // shorter than Cols × Rows.
    if (col < 0 || col >= mat.Cols || row < 0 || row >= mat.Rows || index >= int32_t(mat.Cells.size()))
        return QString();
    // Entries are decoded as UTF-8, which keeps multi-byte emoji entries whole. Blank cells in
    // sparse mats such as the zoo come back as empty strings, the same as positions outside the
    // mat.
    return QString::fromUtf8(mat.Cells[size_t(index)]);
}
