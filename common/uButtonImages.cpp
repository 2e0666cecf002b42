#include "uButtonImages.h"

#include "system/kivo_files.h"

#include "uFileUtils.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

TButtonImages::TButtonImages(const QString &programFolder) : m_folder(programFolder)
{
    QFile list;
    if (!OpenRegularFile(FindShippedFile(programFolder, QStringLiteral("buttons/controls.txt")), list, 1024 * 1024).isEmpty())
        return;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 2)
            m_names.insert(parts[0].trimmed(), BareFileName(parts[1].trimmed()));
    }
}

QIcon TButtonImages::Icon(const QString &control) const
{
    const QString name = m_names.value(control);
    QIcon result;
    if (name.isEmpty())
        return result;
    for (const char *size : {"20", "24", "48"}) {
        const QString f =
            FindShippedFile(m_folder, QStringLiteral("buttons/%1/%2.png").arg(QLatin1String(size), name));
        if (QFile::exists(f))
            result.addFile(f);
    }
    return result;
}
