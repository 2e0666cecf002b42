#pragma once
// The index pages of the shipped mats.

#include <QString>
#include <vector>

namespace gen {

struct MatEntry {
    int id = 0;
    QString name;
    QString picture; // bare file name in the program's "mats" folder
};

// Reads "id<TAB>name<TAB>picture" lines ("#" starts a comment); throws on a
// malformed line.
std::vector<MatEntry> readMatIndex(const QString &path);

// Which index tab lists a mat: photo mats (shipped and photo mats) or maps.
bool onPhotoTab(int id);
bool onMapTab(int id);

// A whole index page: the mats of one tab, with pictures or as a list of names.
QString buildIndexPage(const std::vector<MatEntry> &mats, bool maps, bool pictures);

// Writes UTF-8 text atomically, making the folders; throws on failure.
void writeText(const QString &path, const QString &text);

} // namespace gen
