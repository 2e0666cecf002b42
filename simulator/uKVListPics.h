#pragma once
// The command list's look: a 20 x 20 picture before each line's caption, the
// picture chosen by the caption, lines 24 high and no keyboard-cue frame.

#include <QPixmap>
#include <QStyledItemDelegate>
#include <vector>

// The picture number of a list line: the first command caption (forward,
// back, right, left, pause) equal to the text, 4 when none is.
int ListPictureIndex(const QString &text);

// Reads the pictures named in "buttons/ListPics20.txt" of the program folder
// from "buttons/20/<name>.png"; a missing one is an empty picture.
std::vector<QPixmap> LoadListPics(const QString &programFolder);

class TCommandLineDelegate : public QStyledItemDelegate {
public:
    TCommandLineDelegate(std::vector<QPixmap> pictures, QObject *parent)
        : QStyledItemDelegate(parent), m_pictures(std::move(pictures)) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::vector<QPixmap> m_pictures;
};
