#include "common/program/uButtonImages.h"

#include "platform/files/kivo_files.h"

#include "common/model/uFileUtils.h"

#include "platform/system/kivo_tablist.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>
#include <QPixmap>

#include <algorithm>
#include <vector>

namespace {

// The icon of a button: its pictures at their shipped sizes, each decoded
// when a button first asks for that size. It chooses a size as an icon made
// of the three files does (the smallest at least as large as asked, else the
// largest) and leaves the drawing of that picture, scaled, disabled or
// active, to an icon of that file alone, so that a button looks the same.
class TButtonIconEngine : public QIconEngine {
public:
    struct TPicture {
        QString File;
        QSize Size;
        QIcon Loaded; // null until first asked for
        bool Looked = false; // whether Unreadable is known
        bool Unreadable = false;
    };

    explicit TButtonIconEngine(std::vector<TPicture> pictures) : m_pictures(std::move(pictures)) {}

    QIconEngine *clone() const override { return new TButtonIconEngine(m_pictures); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        TPicture *p = Best(size);
        while (p && !IsPicture(*p))
            p = Best(size);
        if (!p)
            return {};
        QSize actual = p->Size;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        while (TPicture *p = Best(size)) {
            if (p->Loaded.isNull())
                p->Loaded.addFile(p->File, p->Size);
            QPixmap pm = p->Loaded.pixmap(size, 1.0, mode, state);
            p->Looked = true;
            // The icon of the file alone has no size left once the file
            // proved no picture or could not be decoded: it is passed over
            // from now on. (A size too small to draw at gives a null
            // picture too.)
            if (!pm.isNull() || !p->Loaded.availableSizes().isEmpty())
                return pm;
            p->Unreadable = true;
        }
        return {};
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        for (TPicture &p : m_pictures)
            if (IsPicture(p) && mode == QIcon::Normal && state == QIcon::Off)
                sizes << p.Size;
        return sizes;
    }

    bool isNull() override
    {
        for (TPicture &p : m_pictures)
            if (IsPicture(p))
                return false;
        return true;
    }

private:
    // A file that is not a picture by its first bytes is left out, as an
    // icon the file is added to leaves it out; looked at when the icon
    // first needs to know, not when it is made.
    static bool IsPicture(TPicture &p)
    {
        if (!p.Looked) {
            p.Looked = true;
            p.Unreadable = QImageReader(p.File).format().isEmpty();
        }
        return !p.Unreadable;
    }

    static qint64 Area(const QSize &s) { return qint64(s.width()) * s.height(); }

    // The picture to draw at size: the smallest whose area is at least the
    // asked area, or the largest when none is.
    TPicture *Best(const QSize &size)
    {
        const qint64 wanted = Area(size);
        TPicture *best = nullptr;
        for (TPicture &p : m_pictures) {
            if (p.Unreadable)
                continue;
            if (!best) {
                best = &p;
                continue;
            }
            const qint64 a = Area(p.Size), b = Area(best->Size);
            qint64 chosen = std::max(a, b);
            if (chosen >= wanted && std::min(a, b) >= wanted)
                chosen = std::min(a, b);
            if (chosen == a)
                best = &p;
        }
        return best;
    }

    std::vector<TPicture> m_pictures;
};

} // namespace

TButtonImages::TButtonImages(const QString &programFolder)
{
    QList<QStringList> rows;
    ReadTabList(FindShippedFile(programFolder, QStringLiteral("buttons/controls.txt")), rows);
    for (const QStringList &parts : rows)
        if (parts.size() == 2)
            m_names.insert(parts[0].trimmed(), BareFileName(parts[1].trimmed()));
    if (m_names.isEmpty())
        return;
    // Each folder holds the pictures at its size.
    for (const int size : {20, 24, 48}) {
        TSizeFolder folder;
        folder.Size = size;
        const QDir dir(FindShippedFile(programFolder, QStringLiteral("buttons/%1").arg(size)));
        if (dir.exists()) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &e : entries) {
                const QString path = dir.filePath(e);
                folder.Exact.insert(e, path);
                const QString folded = e.toCaseFolded();
                if (!folder.Folded.contains(folded))
                    folder.Folded.insert(folded, path);
            }
        }
        m_sizes.push_back(std::move(folder));
    }
}

QIcon TButtonImages::Icon(const QString &control) const
{
    const QString name = m_names.value(control);
    if (name.isEmpty())
        return QIcon();
    // A picture is decoded when a button first shows it at that size, not
    // here.
    const QString file = name + QStringLiteral(".png");
    std::vector<TButtonIconEngine::TPicture> pictures;
    for (const TSizeFolder &folder : m_sizes) {
        QString f = folder.Exact.value(file);
        if (f.isEmpty())
            f = folder.Folded.value(file.toCaseFolded());
        if (!f.isEmpty())
            pictures.push_back({f, QSize(folder.Size, folder.Size), QIcon(), false, false});
    }
    if (pictures.empty())
        return QIcon();
    return QIcon(new TButtonIconEngine(std::move(pictures)));
}
