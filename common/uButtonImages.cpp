#include "uButtonImages.h"

#include "system/kivo_files.h"

#include "uFileUtils.h"

#include "system/kivo_tablist.h"

#include <QFile>

TButtonImages::TButtonImages(const QString &programFolder) : m_folder(programFolder)
{
    QList<QStringList> rows;
    ReadTabList(FindShippedFile(programFolder, QStringLiteral("buttons/controls.txt")), rows);
    for (const QStringList &parts : rows)
        if (parts.size() == 2)
            m_names.insert(parts[0].trimmed(), BareFileName(parts[1].trimmed()));
}

QIcon TButtonImages::Icon(const QString &control) const
{
    const QString name = m_names.value(control);
    QIcon result;
    if (name.isEmpty())
        return result;
    // Each folder holds the pictures at its size: named with it, a picture
    // is decoded when a button first shows it at that size, not here.
    for (const int size : {20, 24, 48}) {
        const QString f = FindShippedFile(m_folder, QStringLiteral("buttons/%1/%2.png").arg(QString::number(size), name));
        if (QFile::exists(f))
            result.addFile(f, QSize(size, size));
    }
    return result;
}
