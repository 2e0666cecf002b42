/*
 * Draws each command line with a picture chosen by its caption. LoadListPics loads the pictures in
 * the order the list file names them, ListPictureIndex maps a caption to a place in that order,
 * and DrawCommandLine paints that picture and shifts the rectangle for the caption text.
 */
#include "simulator/uKVListPics.h"

#include "platform/files/kivo_files.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>

int ListPictureIndex(const QString &text)
{
    const QString captions[] = {rsMoveForward, rsMoveBack, rsTurnRight, rsTurnLeft, rsPause};
    for (int i = 0; i < 5; ++i)
        if (text == captions[i])
            return i;
    return 4;
}

std::vector<QPixmap> LoadListPics(const QString &programFolder)
{
    std::vector<QPixmap> out;
    QFile list;
    // A non-empty result names a failure (or a file over 1 MiB); the list then has no pictures,
    // and lines draw with text only.
    if (!OpenRegularFile(FindShippedFile(programFolder, QStringLiteral("buttons/ListPics20.txt")), list, 1024 * 1024).isEmpty())
        return out;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the bare name is kept, so each picture is looked for in buttons/20.
        const QString name = BareFileName(line);
        out.emplace_back(FindShippedFile(programFolder, QStringLiteral("buttons/20/") + name + QStringLiteral(".png")));
    }
    return out;
}

void DrawCommandLine(QPainter &painter, const std::vector<QPixmap> &pictures, const QString &text, QRect &rect)
{
    const size_t picture = size_t(ListPictureIndex(text));
    // The middle of the line, its bottom taken as top + height.
    const int y = (rect.top() + rect.top() + rect.height()) / 2 - 10;
    if (picture < pictures.size() && !pictures[picture].isNull())
        painter.drawPixmap(rect.left() + 2, y, pictures[picture]);
    rect.setLeft(rect.left() + 30);
}
