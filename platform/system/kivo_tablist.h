#pragma once
// The small shipped lists of "key<TAB>value" lines (cursor pictures, button
// pictures, help contexts): one entry a line, its fields separated by tabs;
// blank lines and lines that start with "#" are left out.

#include <QList>
#include <QString>
#include <QStringList>

// The fields of every entry of the list, split at each tab and otherwise as
// written (no trimming). False, with rows empty, when the file is not a
// regular file or cannot be read.
bool ReadTabList(const QString &fileName, QList<QStringList> &rows);
