#pragma once
// The button pictures shipped beside the programs: "buttons/controls.txt"
// names the picture of every button as "Window.Control<TAB>picture", and the
// picture is "buttons/<size>/<picture>.png" at 20, 24 and 48 pixels.

#include <QHash>
#include <QIcon>
#include <QString>

#include <vector>

class TButtonImages {
public:
    // Reads the list of the program folder; without it every icon is empty.
    explicit TButtonImages(const QString &programFolder);

    // The icon of a button, e.g. "TGalleryFrm.OKBtn", with every size that
    // is shipped; an empty icon for a button the list does not name.
    QIcon Icon(const QString &control) const;
    // The picture name the list gives a button ('' for none).
    QString PictureName(const QString &control) const { return m_names.value(control); }

private:
    // The files of one size's folder, listed once when the list is read:
    // by name, and by name ignoring case (the first in the listing's
    // order), as a lookup of each shipped file finds them.
    struct TSizeFolder {
        int Size = 0;
        QHash<QString, QString> Exact, Folded;
    };
    QHash<QString, QString> m_names;
    std::vector<TSizeFolder> m_sizes;
};
