#include "uKVListPics.h"

#include "kv_StrConstants.h"
#include "uFileUtils.h"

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
    QFile list(FindShippedFile(programFolder, QStringLiteral("buttons/ListPics20.txt")));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString name = BareFileName(line);
        out.emplace_back(FindShippedFile(programFolder, QStringLiteral("buttons/20/") + name + QStringLiteral(".png")));
    }
    return out;
}

void TCommandLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus; // no keyboard-cue frame
    const int picture = ListPictureIndex(index.data(Qt::DisplayRole).toString());
    // The line's background and selection, then the picture and the caption
    // 30 pixels to the right.
    QStyleOptionViewItem back(opt);
    back.text.clear();
    QStyledItemDelegate::paint(painter, back, QModelIndex());
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    if (size_t(picture) < m_pictures.size() && !m_pictures[size_t(picture)].isNull())
        painter->drawPixmap(opt.rect.left() + 2, (opt.rect.top() + opt.rect.bottom()) / 2 - 10,
                            m_pictures[size_t(picture)]);
    opt.rect.setLeft(opt.rect.left() + 30);
    QStyledItemDelegate::paint(painter, opt, index);
}

QSize TCommandLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(24);
    return s;
}
