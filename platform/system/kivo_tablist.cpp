#include "platform/system/kivo_tablist.h"

#include "platform/files/kivo_files.h"

#include <QFile>
#include <QTextStream>

bool ReadTabList(const QString &fileName, QList<QStringList> &rows)
{
    rows.clear();
    // The lists are a few lines: a megabyte is far beyond any of them.
    QFile file;
    if (fileName.isEmpty() || !OpenRegularFile(fileName, file, 1024 * 1024).isEmpty())
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        rows.append(line.split(QLatin1Char('\t')));
    }
    return true;
}
