#pragma once
// The index pages of the shipped mats.

#include <QString>
#include <QStringList>
#include <vector>

namespace gen {

struct MatEntry {
    int id = 0;
    QString name;
    QString picture; // bare file name in the program's "mats" folder
};

// The mats of the shipped mat-list files, in file order; files that do not
// exist are skipped, a file that cannot be read throws (EBadFile, EReadError).
std::vector<MatEntry> readMatLists(const QStringList &files);

// Which index tab lists a mat: photo mats (shipped and photo mats) or maps.
bool onPhotoTab(int id);
bool onMapTab(int id);

// A whole index page: the mats of one tab, with pictures or as a list of names.
QString buildIndexPage(const std::vector<MatEntry> &mats, bool maps, bool pictures);

// Writes UTF-8 text atomically, making the folders; throws on failure.
void writeText(const QString &path, const QString &text);

} // namespace gen
