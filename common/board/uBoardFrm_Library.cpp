// The object library panel both main windows carry: the catalogue of
// placeable objects, its category box and list, and dragging an object from
// the list onto the 3D view.

#include "common/board/uBoardFrm.h"

#include "platform/files/kivo_files.h"

#include "common/library/KV_Library.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_tablist.h"
#include "common/model/uFileUtils.h"
#include "common/library/uObjectLibrary.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>
#include <exception>

namespace {

constexpr int32_t ArrowCategory = 25;

// The categories in the order of their numbers.
const QString *const CategoryNames[] = {
    &rsAfricanWildlife, &rsAustralianAdventure, &rsBabyAnimals,   &rsBirds,
    &rsBridgesStructures, &rsBritishWildlife,   &rsFamousBuildings, &rsForestAdventure,
    &rsFruit,           &rsInTheGarden,         &rsGettingAround, &rsGoingOnHoliday,
    &rsInTheKitchen,    &rsMinibeasts,          &rsMusicalInstruments, &rsNewOldToys,
    &rsOnTheWater,      &rsPeopleWhoHelpUs,     &rsReptilesAmphibians, &rsSeaLife,
    &rsSportsEquipment, &rsTheFourSeasons,      &rsUpInTheAir,    &rsVegetables,
    &rsTheWeather,      &rsArrows,
};
static_assert(std::size(CategoryNames) == 26);

QFont PanelFont()
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(16);
    return f;
}

// Draws the list's items through the window's draw handler, all of the
// window's item height.
class TLibItemDelegate : public QStyledItemDelegate {
public:
    TLibItemDelegate(TBoardFrm *frm, QObject *parent) : QStyledItemDelegate(parent), m_frm(frm) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        painter->save();
        painter->setClipRect(r);
        m_frm->LibListboxDrawItem(index.row(), TRectI{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                                  *painter);
        painter->restore();
        // The selected item shows the focus frame while the list has the focus.
        if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = option.palette.color(QPalette::Base);
            const QWidget *w = option.widget;
            (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, w);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(std::max(option.rect.width(), 1), m_frm->LibItemHeight());
    }

private:
    TBoardFrm *m_frm;
};

// Presses on the list and the drags over it go to the window's handlers.
class TLibListFilter : public QObject {
public:
    TLibListFilter(TBoardFrm *frm, QWidget *viewport) : QObject(frm), m_frm(frm), m_viewport(viewport) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_viewport)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *me = static_cast<QMouseEvent *>(event);
            m_frm->LibListboxMouseDown(me->button(), me->position().toPoint());
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *de = static_cast<QDragMoveEvent *>(event);
            if (m_frm->LibListboxDragOver(de->mimeData(), de->source())) {
                de->setDropAction(Qt::CopyAction);
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            // Dropping back on the list does nothing.
            auto *de = static_cast<QDropEvent *>(event);
            de->setDropAction(Qt::IgnoreAction);
            de->accept();
            return true;
        }
        default:
            return false;
        }
    }

private:
    TBoardFrm *m_frm;
    QWidget *m_viewport;
};

// The cursor picture padded so that its hot spot is the middle: a drag
// cursor is placed by its middle.
QPixmap CentredCursorPixmap(const QCursor &cursor)
{
    const QPixmap pm = cursor.pixmap();
    if (pm.isNull())
        return pm;
    const QPoint hs = cursor.hotSpot();
    const int w = 2 * std::max(hs.x(), pm.width() - hs.x());
    const int h = 2 * std::max(hs.y(), pm.height() - hs.y());
    QPixmap out(std::max(w, 1), std::max(h, 1));
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(w / 2 - hs.x(), h / 2 - hs.y(), pm);
    return out;
}

} // namespace

const QString TBoardFrm::LibraryDragMimeType = QStringLiteral("application/x-kivo-library-item");

QCursor TBoardFrm::LoadShippedCursor(const QString &programFolder, const QString &name, const QCursor &fallback)
{
    QList<QStringList> rows;
    ReadTabList(FindShippedFile(programFolder, QStringLiteral("cursors/cursors.txt")), rows);
    for (const QStringList &f : rows) {
        if (f.size() < 4 || f[0].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString picture = BareFileName(f[1]);
        bool okX = false, okY = false;
        const int hx = f[2].trimmed().toInt(&okX), hy = f[3].trimmed().toInt(&okY);
        if (picture.isEmpty() || !okX || !okY)
            return fallback;
        QPixmap pm;
        if (!pm.load(FindShippedFile(programFolder, QStringLiteral("cursors/") + picture)) || pm.isNull())
            return fallback;
        if (hx < 0 || hy < 0 || hx >= pm.width() || hy >= pm.height())
            return fallback;
        return QCursor(pm, hx, hy);
    }
    return fallback;
}

void TBoardFrm::BuildObjectLibrary()
{
    if (!ObjectLibrary) {
        ObjectLibrary = new std::vector<std::unique_ptr<TKVLibObject>>();
    } else if (!ObjectLibrary->empty()) {
        // Nothing may keep pointing at the old entries and templates.
        HeldObject = nullptr;
        if (ExtraDC)
            ExtraDC->DeleteChildren();
        if (QListWidget *list = LibraryListBox())
            list->clear();
        ObjectLibrary->clear();
    }
    const QString textures = LibraryTextureFolder();
    const QString program = LibraryProgramFolder();
    if (GenLib)
        GenLib->TexturePath = textures;
    TObjectLibrary builder;
    builder.Items = ObjectLibrary;
    builder.MaterialLibrary = GenLib;
    builder.TextureFolder = textures;
    builder.ThumbnailFolder = AddTrailingBackslash(FindShippedFile(program, QStringLiteral("IndexPics")));
    builder.LandmarkFile = FindShippedFile(program, QStringLiteral("landmarks/landmarks.ldmk"));
    builder.Build();
}

void TBoardFrm::FillLibraryCategories()
{
    QComboBox *combo = LibraryCategoryBox();
    if (!combo)
        return;
    combo->clear();
    for (int i = 0; i < int(std::size(CategoryNames)); ++i)
        combo->addItem(*CategoryNames[i], i);
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(combo->count());
}

void TBoardFrm::FillLibraryList(int32_t category)
{
    QListWidget *list = LibraryListBox();
    if (!list || !ObjectLibrary || ObjectLibrary->empty())
        return;
    list->clear();
    m_libItemHeight = category == ArrowCategory ? 30 : 70;
    for (const auto &entry : *ObjectLibrary) {
        if (!entry || entry->Category != category)
            continue;
        auto *item = new QListWidgetItem(entry->Caption);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(entry.get())));
        list->addItem(item);
    }
    // The delegate's size changed with the height.
    list->doItemsLayout();
    list->viewport()->update();
}

void TBoardFrm::LibComboClick()
{
    QComboBox *combo = LibraryCategoryBox();
    if (!combo || combo->currentIndex() < 0)
        return;
    FillLibraryList(combo->currentData().toInt());
    if (QListWidget *list = LibraryListBox())
        list->setFocus();
}

TKVLibObject *TBoardFrm::LibItemEntry(int index) const
{
    QListWidget *list = LibraryListBox();
    if (!list || index < 0 || index >= list->count())
        return nullptr;
    return static_cast<TKVLibObject *>(list->item(index)->data(Qt::UserRole).value<void *>());
}

void TBoardFrm::LibListboxDrawItem(int index, const TRectI &rect, QPainter &canvas)
{
    // The list's own face and writing, so that the skin reaches it.
    TLibItemLook look;
    if (QListWidget *list = LibraryListBox()) {
        look.Face = list->palette().color(QPalette::Base);
        look.Text = list->palette().color(QPalette::Text);
    }
    canvas.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), look.Face);
    const TKVLibObject *entry = LibItemEntry(index);
    if (!entry)
        return;
    if (entry->Stretch)
        DrawLibItemStretched(*entry, canvas, rect, look);
    else
        DrawLibItemNatural(*entry, canvas, rect, look);
}

QMimeData *TBoardFrm::NewLibraryDragData() const
{
    auto *data = new QMimeData();
    // The payload names the list of this window in this process, so that
    // a drag of the same type from anywhere else is refused.
    const QByteArray token = QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                             QByteArray::number(quintptr(LibraryListBox()), 16);
    data->setData(LibraryDragMimeType, token);
    return data;
}

bool TBoardFrm::IsLibraryDrag(const QMimeData *data, const QObject *source) const
{
    const QListWidget *list = LibraryListBox();
    if (!list || !data || !data->hasFormat(LibraryDragMimeType))
        return false;
    // A drag of this process knows its source; it must be the list.
    if (source && source != list)
        return false;
    const QByteArray token = QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                             QByteArray::number(quintptr(list), 16);
    return data->data(LibraryDragMimeType) == token;
}

bool TBoardFrm::LibListboxDragOver(const QMimeData *data, const QObject *source) const
{
    return IsLibraryDrag(data, source);
}

bool TBoardFrm::GLViewerDragOver(const QMimeData *data, const QObject *source) const
{
    return IsLibraryDrag(data, source);
}

void TBoardFrm::LibListboxMouseDown(Qt::MouseButton, const QPoint &pos)
{
    QListWidget *list = LibraryListBox();
    if (!list)
        return;
    // The press selects the item under it, as a list does.
    if (QListWidgetItem *item = list->itemAt(pos))
        list->setCurrentItem(item);
    else
        list->clearSelection();
    // The drag begins at once; the 3D view ignores its own mouse until the
    // scene has been drawn again.
    MouseMode = -1;
    auto *drag = new QDrag(list);
    drag->setMimeData(NewLibraryDragData());
    QPixmap none(1, 1);
    none.fill(Qt::transparent);
    drag->setPixmap(none);
    const QPixmap grab = CentredCursorPixmap(HandGrabCursor);
    if (!grab.isNull())
        drag->setDragCursor(grab, Qt::CopyAction);
    drag->exec(Qt::CopyAction);
    // A frame after the drag ends brings the 3D view's mouse back, even when
    // the drag was cancelled and nothing changed in the scene.
    if (GLViewer)
        GLViewer->RequestFrame();
}

void TBoardFrm::ConnectLibraryPanel()
{
    QComboBox *combo = LibraryCategoryBox();
    QListWidget *list = LibraryListBox();
    const QString program = LibraryProgramFolder();
    HandFlatCursor = LoadShippedCursor(program, QStringLiteral("HANDFLAT"), QCursor(Qt::OpenHandCursor));
    HandGrabCursor = LoadShippedCursor(program, QStringLiteral("HANDGRAB"), QCursor(Qt::ClosedHandCursor));
    if (combo) {
        combo->setFont(PanelFont());
        combo->setEditable(false);
        connect(combo, &QComboBox::activated, this, [this](int) { LibComboClick(); });
    }
    if (list) {
        list->setFont(PanelFont());
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        list->setItemDelegate(new TLibItemDelegate(this, list));
        list->viewport()->setCursor(HandFlatCursor);
        list->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
        list->viewport()->setAcceptDrops(true);
        if (!m_libFilter) {
            m_libFilter = new TLibListFilter(this, list->viewport());
            list->viewport()->installEventFilter(m_libFilter);
        }
    }
    if (GLViewer) {
        GLViewer->setAcceptDrops(true);
        auto over = [this](QDragMoveEvent *e) {
            if (GLViewerDragOver(e->mimeData(), e->source())) {
                e->setDropAction(Qt::CopyAction);
                e->accept();
            } else {
                e->ignore();
            }
        };
        connect(GLViewer, &kscene::SceneViewer::DragEnter, this, [over](QDragEnterEvent *e) { over(e); });
        connect(GLViewer, &kscene::SceneViewer::DragMove, this, over);
        connect(GLViewer, &kscene::SceneViewer::Drop, this, [this](QDropEvent *e) {
            if (!GLViewerDragOver(e->mimeData(), e->source())) {
                e->ignore();
                return;
            }
            e->setDropAction(Qt::CopyAction);
            e->accept();
            GLViewerDragDrop(float(e->position().x()), float(e->position().y()));
        });
    }
}

void TBoardFrm::GLViewerDragDrop(float x, float y)
{
    // 1. Only the selected entry is dropped, and only onto a mat: without
    // one the object would belong to nothing and be lost with the scene.
    QListWidget *list = LibraryListBox();
    if (!list || !GLViewer || !SceneBase || !ExtraDC)
        return;
    QListWidgetItem *item = list->currentItem();
    if (!item || !item->isSelected())
        return;
    const TKVLibObject *entry = LibItemEntry(list->row(item));
    if (!entry || !entry->Template)
        return;
    TKVMat *mat = MatList ? BoardMat() : nullptr;
    if (!mat)
        return;
    // 2. The drop point on the board's plane; its centre when the ray misses.
    // (x, y) are the viewer's own pixels, the unit it casts rays in.
    const QVector3D base = SceneBase->Position();
    TVector p(0, 0, 0, 1);
    QVector3D hit;
    if (GLViewer->ScreenVectorIntersectWithPlaneXZ(QVector3D(x, float(GLViewer->height()) - y, 0.0f), base.y(), hit) &&
        std::isfinite(hit.x()) && std::isfinite(hit.z())) {
        p = TVector(hit.x() - base.x(), 0.0f, hit.z() - base.z(), 1.0f);
        ClampToBoard(p);
    }
    // 3.
    if (SnapChecked())
        SnapToGrid(p);
    // 4. The placed object on screen.
    kscene::Node *proxy = nullptr;
    try {
        proxy = ExtraDC->AddChild(MakeLibraryProxy(*entry, p));
    } catch (const std::exception &) {
        return;
    }
    if (!proxy)
        return;
    // 5. Never left standing on the robot: one square from it towards the
    // middle of the board.
    if (proxy->TagFloat <= 0 && KivoDC && RobotOverlaps(*proxy)) {
        QVector3D r = KivoDC->Position();
        r.setX(r.x() <= 0.0f ? r.x() + SquareSize : r.x() - SquareSize);
        proxy->SetPosition(r);
    }
    // 6. Picked, ready to be moved.
    PickObject(proxy);
    GLViewer->setFocus();
    // 7. It belongs to the current activity, or to the mat in free play.
    proxy->TagObject = mat->AddSceneObject(entry->Id, entry->Flat, FromScene(proxy->Position(), 1.0f));
    // 8.
    ObjectChanged();
}
