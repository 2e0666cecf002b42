#include "kivo_tablist.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

bool ReadTabList(const QString &fileName, QList<QStringList> &rows)
{
    rows.clear();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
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
