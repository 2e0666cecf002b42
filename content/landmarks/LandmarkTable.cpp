/*
 * Keeps the shipped landmarks in one static table and derives each landmark's picture file name
 * from its identity and its name. Each table entry is built by a macro that computes the identity
 * from the category and the number within that category. ShippedLandmarks gives out the table by
 * reference. LandmarkPictureName turns a name into a lowercase run of letters and digits joined by
 * single hyphens, and puts the zero-padded identity in front of it.
 */
#include "content/landmarks/LandmarkTable.h"

namespace {
// Identity = category × 20 + number in the category + 1, so every category
// keeps room for more, no identity comes near the arrows (600 to 608) and
// none is below 2 (the 3D view takes tags below 2 for the robot and the
// board, never for a placed object).
#define LM(cat, n, name, emoji) TLandmarkSource{(cat) * 20 + (n) + 1, (cat), name, emoji}

// Worked identities: Lion, LM(0, 1), gives 0 × 20 + 1 + 1 = 2; Pineapple, LM(8, 9), gives 8 × 20 +
// 9 + 1 = 170; the last entry, Umbrella, LM(24, 8), gives 24 × 20 + 8 + 1 = 489. No category here
// has more than nine entries, so category c uses only c × 20 + 2 to c × 20 + 10, and no two
// entries share an identity. The Crocodile and the Alligator share an emoji but have different
// identities, so their picture names also differ.
const std::vector<TLandmarkSource> Table = {
    // 0 African Wildlife
    LM(0, 1, "Lion", "🦁"), LM(0, 2, "Elephant", "🐘"), LM(0, 3, "Giraffe", "🦒"),
    LM(0, 4, "Zebra", "🦓"), LM(0, 5, "Hippo", "🦛"), LM(0, 6, "Rhino", "🦏"),
    // 1 Australian Adventure
    LM(1, 1, "Kangaroo", "🦘"), LM(1, 2, "Koala", "🐨"), LM(1, 3, "Crocodile", "🐊"),
    LM(1, 4, "Boomerang", "🪃"), LM(1, 5, "Surfer", "🏄"), LM(1, 6, "Cockatoo", "🦜"),
    // 2 Baby Animals
    LM(2, 1, "Chick", "🐤"), LM(2, 2, "Hatching chick", "🐣"), LM(2, 3, "Puppy", "🐶"),
    LM(2, 4, "Kitten", "🐱"), LM(2, 5, "Bunny", "🐰"), LM(2, 6, "Piglet", "🐷"),
    // 3 Birds
    LM(3, 1, "Owl", "🦉"), LM(3, 2, "Eagle", "🦅"), LM(3, 3, "Penguin", "🐧"),
    LM(3, 4, "Flamingo", "🦩"), LM(3, 5, "Swan", "🦢"), LM(3, 6, "Peacock", "🦚"),
    // 4 Bridges & Structures
    LM(4, 1, "Bridge", "🌉"), LM(4, 2, "Castle", "🏰"), LM(4, 3, "Big wheel", "🎡"),
    LM(4, 4, "Crane", "🏗️"), LM(4, 5, "Roller coaster", "🎢"), LM(4, 6, "Tent", "⛺"),
    // 5 British Wildlife
    LM(5, 1, "Fox", "🦊"), LM(5, 2, "Badger", "🦡"), LM(5, 3, "Hedgehog", "🦔"),
    LM(5, 4, "Deer", "🦌"), LM(5, 5, "Rabbit", "🐇"), LM(5, 6, "Squirrel", "🐿️"),
    // 6 Famous Buildings
    LM(6, 1, "Statue of Liberty", "🗽"), LM(6, 2, "Tower", "🗼"), LM(6, 3, "Temple", "🏛️"),
    LM(6, 4, "Palace", "🏯"), LM(6, 5, "Stadium", "🏟️"), LM(6, 6, "Stone head", "🗿"),
    // 7 Forest Adventure
    LM(7, 1, "Pine tree", "🌲"), LM(7, 2, "Oak tree", "🌳"), LM(7, 3, "Mushroom", "🍄"),
    LM(7, 4, "Bear", "🐻"), LM(7, 5, "Wolf", "🐺"), LM(7, 6, "Camp", "🏕️"),
    // 8 Fruit
    LM(8, 1, "Apple", "🍎"), LM(8, 2, "Banana", "🍌"), LM(8, 3, "Grapes", "🍇"),
    LM(8, 4, "Orange", "🍊"), LM(8, 5, "Strawberry", "🍓"), LM(8, 6, "Pear", "🍐"),
    LM(8, 7, "Cherries", "🍒"), LM(8, 8, "Watermelon", "🍉"), LM(8, 9, "Pineapple", "🍍"),
    // 9 In The Garden
    LM(9, 1, "Sunflower", "🌻"), LM(9, 2, "Tulip", "🌷"), LM(9, 3, "Rose", "🌹"),
    LM(9, 4, "Daisy", "🌼"), LM(9, 5, "Pot plant", "🪴"), LM(9, 6, "Seedling", "🌱"),
    // 10 Getting Around
    LM(10, 1, "Car", "🚗"), LM(10, 2, "Bus", "🚌"), LM(10, 3, "Train", "🚂"),
    LM(10, 4, "Bicycle", "🚲"), LM(10, 5, "Taxi", "🚕"), LM(10, 6, "Scooter", "🛴"),
    LM(10, 7, "Tractor", "🚜"), LM(10, 8, "Lorry", "🚚"),
    // 11 Going on Holiday
    LM(11, 1, "Suitcase", "🧳"), LM(11, 2, "Beach", "🏖️"), LM(11, 3, "Palm tree", "🌴"),
    LM(11, 4, "Ice cream", "🍦"), LM(11, 5, "Camera", "📷"), LM(11, 6, "Sunglasses", "🕶️"),
    // 12 In The Kitchen
    LM(12, 1, "Teapot", "🫖"), LM(12, 2, "Frying pan", "🍳"), LM(12, 3, "Spoon", "🥄"),
    LM(12, 4, "Bread", "🍞"), LM(12, 5, "Cheese", "🧀"), LM(12, 6, "Milk", "🥛"),
    LM(12, 7, "Birthday cake", "🎂"),
    // 13 Minibeasts
    LM(13, 1, "Ladybird", "🐞"), LM(13, 2, "Bee", "🐝"), LM(13, 3, "Butterfly", "🦋"),
    LM(13, 4, "Snail", "🐌"), LM(13, 5, "Ant", "🐜"), LM(13, 6, "Caterpillar", "🐛"),
    LM(13, 7, "Spider", "🕷️"), LM(13, 8, "Beetle", "🪲"),
    // 14 Musical Instruments
    LM(14, 1, "Guitar", "🎸"), LM(14, 2, "Drum", "🥁"), LM(14, 3, "Trumpet", "🎺"),
    LM(14, 4, "Violin", "🎻"), LM(14, 5, "Piano", "🎹"), LM(14, 6, "Saxophone", "🎷"),
    LM(14, 7, "Accordion", "🪗"), LM(14, 8, "Banjo", "🪕"),
    // 15 New & Old Toys
    LM(15, 1, "Teddy bear", "🧸"), LM(15, 2, "Kite", "🪁"), LM(15, 3, "Yo-yo", "🪀"),
    LM(15, 4, "Toy robot", "🤖"), LM(15, 5, "Nesting doll", "🪆"), LM(15, 6, "Jigsaw", "🧩"),
    LM(15, 7, "Dice", "🎲"), LM(15, 8, "Balloon", "🎈"),
    // 16 On the Water
    LM(16, 1, "Sailing boat", "⛵"), LM(16, 2, "Canoe", "🛶"), LM(16, 3, "Speedboat", "🚤"),
    LM(16, 4, "Ship", "🚢"), LM(16, 5, "Ferry", "⛴️"), LM(16, 6, "Anchor", "⚓"),
    // 17 People Who Help Us
    LM(17, 1, "Firefighter", "🧑‍🚒"), LM(17, 2, "Police officer", "👮"),
    LM(17, 3, "Doctor", "🧑‍⚕️"), LM(17, 4, "Teacher", "🧑‍🏫"), LM(17, 5, "Farmer", "🧑‍🌾"),
    LM(17, 6, "Cook", "🧑‍🍳"), LM(17, 7, "Fire engine", "🚒"), LM(17, 8, "Ambulance", "🚑"),
    // 18 Reptiles & Amphibians
    LM(18, 1, "Frog", "🐸"), LM(18, 2, "Turtle", "🐢"), LM(18, 3, "Lizard", "🦎"),
    LM(18, 4, "Snake", "🐍"), LM(18, 5, "Alligator", "🐊"), LM(18, 6, "Dinosaur", "🦕"),
    // 19 Sea Life
    LM(19, 1, "Fish", "🐟"), LM(19, 2, "Tropical fish", "🐠"), LM(19, 3, "Octopus", "🐙"),
    LM(19, 4, "Crab", "🦀"), LM(19, 5, "Whale", "🐳"), LM(19, 6, "Dolphin", "🐬"),
    LM(19, 7, "Shark", "🦈"), LM(19, 8, "Seal", "🦭"), LM(19, 9, "Shell", "🐚"),
    // 20 Sports Equipment
    LM(20, 1, "Football", "⚽"), LM(20, 2, "Basketball", "🏀"), LM(20, 3, "Tennis ball", "🎾"),
    LM(20, 4, "Cricket bat", "🏏"), LM(20, 5, "Rugby ball", "🏉"), LM(20, 6, "Skateboard", "🛹"),
    LM(20, 7, "Goal", "🥅"), LM(20, 8, "Ice skate", "⛸️"),
    // 21 The Four Seasons
    LM(21, 1, "Spring blossom", "🌸"), LM(21, 2, "Summer sun", "🌞"),
    LM(21, 3, "Autumn leaves", "🍂"), LM(21, 4, "Winter snowman", "⛄"),
    LM(21, 5, "Maple leaf", "🍁"), LM(21, 6, "Snowflake", "❄️"),
    // 22 Up In The Air
    LM(22, 1, "Aeroplane", "✈️"), LM(22, 2, "Helicopter", "🚁"), LM(22, 3, "Rocket", "🚀"),
    LM(22, 4, "Parachute", "🪂"), LM(22, 5, "Flying saucer", "🛸"), LM(22, 6, "Satellite", "🛰️"),
    // 23 Vegetables
    LM(23, 1, "Carrot", "🥕"), LM(23, 2, "Broccoli", "🥦"), LM(23, 3, "Sweetcorn", "🌽"),
    LM(23, 4, "Potato", "🥔"), LM(23, 5, "Tomato", "🍅"), LM(23, 6, "Cucumber", "🥒"),
    LM(23, 7, "Pepper", "🫑"), LM(23, 8, "Onion", "🧅"),
    // 24 The Weather
    LM(24, 1, "Sunshine", "☀️"), LM(24, 2, "Cloud", "☁️"), LM(24, 3, "Rain", "🌧️"),
    LM(24, 4, "Rainbow", "🌈"), LM(24, 5, "Snow", "🌨️"), LM(24, 6, "Thunderstorm", "⛈️"),
    LM(24, 7, "Wind", "🌬️"), LM(24, 8, "Umbrella", "☔"),
};
#undef LM
} // namespace

// Returns a reference to the single table, so a call copies nothing; all callers see the same
// order and the same identities.
const std::vector<TLandmarkSource> &ShippedLandmarks() { return Table; }

// Worked example: "Statue of Liberty" has identity 6 × 20 + 1 + 1 = 122. Lowercased it is "statue
// of liberty", each space becomes one hyphen, and the result is "lm122-statue-of-liberty.png".
// "Yo-yo" keeps its hyphen and gives "lm304-yo-yo.png".
QString LandmarkPictureName(const TLandmarkSource &landmark)
{
    QString base;
    // Each character that is not a letter or digit becomes a hyphen unless the text so far already
    // ends in one, so a run of such characters collapses to a single hyphen. A name that began or
    // ended with such a character would give a leading or trailing hyphen; no shipped name does.
    for (const QChar c : QString::fromUtf8(landmark.Name).toLower()) {
        if (c.isLetterOrNumber())
            base += c;
        else if (!base.endsWith(u'-'))
            base += u'-';
    }
    // The identity is padded with zeros to three digits, so Lion's 2 becomes "002"; the largest
    // identity in the table, 489, needs no padding. The slug fills %2 after %1 has been replaced.
    return QStringLiteral("lm%1-%2.png").arg(landmark.Id, 3, 10, QChar(u'0')).arg(base);
}
