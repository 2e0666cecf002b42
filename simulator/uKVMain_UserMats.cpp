// The user's own mats: new picture mats through the add-a-new-mat wizard,
// new collage mats through the collage mat maker, editing an own mat's
// picture, deleting own mats, and the "Extra mats" list that shows them.

#include "simulator/uKVMain.h"

#include "designers/collage/uCollageMain.h"
#include "designers/newmat/uNewMat.h"
#include "designers/collage/uSizeDlg.h"
#include "platform/ui/kivo_colorpalette.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"
#include "platform/ui/kivo_wrapbar.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVStream.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <set>

namespace {

// The Delete key and the pointer over the "Extra mats" list.
class TUserListFilter : public QObject {
public:
    TUserListFilter(TKivoFrm *owner, TNFListbox *list)
        : QObject(list), m_owner(owner), m_list(list), m_viewport(list->viewport())
    {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->viewport()->setMouseTracking(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Delete) {
                m_owner->UserListboxKeyDown(key->key());
                return true;
            }
        } else if (watched == m_viewport && event->type() == QEvent::MouseMove) {
            // Only pointers are compared here: the list may be half taken
            // down when its viewport's last events arrive.
            m_owner->UserListboxMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        }
        return false;
    }

private:
    TKivoFrm *m_owner;
    TNFListbox *m_list;
    QObject *m_viewport;
};


} // namespace

// ---------------------------------------------------------------- identities

int32_t TKivoFrm::NextUserMatId(const TMatList &mats)
{
    int32_t candidate = UserMatIdFirst;
    std::set<int32_t> used;
    for (const auto &m : mats) {
        if (!m)
            continue;
        if (m->Id >= candidate)
            ++candidate;
        used.insert(m->Id);
    }
    // The walk alone can hand out an identity in use (an own mat deleted
    // before a later one): the first free one from there, then from the
    // start of the range.
    for (int32_t id = candidate; id <= UserMatIdLast; ++id)
        if (!used.count(id))
            return id;
    for (int32_t id = UserMatIdFirst; id < std::min(candidate, UserMatIdLast + 1); ++id)
        if (!used.count(id))
            return id;
    return -1;
}

int32_t TKivoFrm::NextUserMatId() const
{
    return MatList ? NextUserMatId(*MatList) : UserMatIdFirst;
}

std::unique_ptr<TKVMat> TKivoFrm::NewUserMat(int32_t id, const QString &name, int32_t cols, int32_t rows,
                                            int screenHeight)
{
    auto mat = std::make_unique<TKVMat>();
    mat->Kind = mkUser;
    mat->Id = id;
    mat->Name = name;
    mat->Cols = cols;
    mat->Rows = rows;
    mat->GridVisible = true;
    mat->GridColour = TVector(0, 0, 0, 1);
    SetNewMatStart(*mat, screenHeight);
    return mat;
}

int TKivoFrm::ScreenHeight() const
{
    return ScreenPixelHeight();
}

std::function<void(const QString &)> TKivoFrm::HelpSoundPlayer()
{
    return [this](const QString &name) { PlayHelpSound(name); };
}

// ---------------------------------------------------------------- new mats

void TKivoFrm::actNewMatExecute()
{
    AddPictureMat();
}

void TKivoFrm::AddPictureMat()
{
    TNewMatFrm wizard(nullptr, ProgramFolder, TBuild::Simulator, HelpSoundPlayer());
    wizard.setWindowTitle(rsAddANewMat);
    if (ShowModal(&wizard) != mrOk)
        return;
    try {
        const TWaitCursor busy;
        const QImage picture = wizard.GetMatBitmap();
        AddUserMat(picture, wizard.Cols, wizard.MatName, wizard.Rows);
    } catch (const EKivoError &e) {
        ShowMessage(e.Message(), this);
    } catch (const std::bad_alloc &) {
        ShowMessage(rsNotEnoughMemoryForMatPicture, this);
    }
}

void TKivoFrm::actNewCollageExecute()
{
    NewCollageMatInMaker(
        this, ProgramFolder, TBuild::Simulator,
        [this](const QImage &picture, int32_t cols, const QString &name, int32_t rows) {
            AddCollageMat(picture, cols, name, rows);
        },
        HelpSoundPlayer());
}

void TKivoFrm::AddCollageMat(const QImage &picture, int32_t cols, const QString &name, int32_t rows)
{
    try {
        const QImage copy = picture.copy();
        AddUserMat(copy, cols, name, rows);
    } catch (const EKivoError &e) {
        ShowMessage(e.Message(), this);
    } catch (const std::bad_alloc &) {
        ShowMessage(rsNotEnoughMemoryForMatPicture, this);
    }
}

void TKivoFrm::AddUserMat(const QImage &picture, int32_t cols, const QString &name, int32_t rows)
{
    if (!MatList)
        return;
    if (picture.isNull())
        throw EReadError(rsNoPictureForNewMat);
    const int32_t id = NextUserMatId();
    if (id < 0)
        throw EKivoError(rsNoRoomForAnotherOwnMat);
    std::unique_ptr<TKVMat> mat = NewUserMat(id, name, cols, rows, ScreenHeight());
    const QString folder = UserFolder + QStringLiteral("mats/");
    QDir().mkpath(folder);
    mat->Picture = UniqueFileName(folder, QStringLiteral("mat"), QStringLiteral("jpg"));
    // The picture first: a mat whose picture could not be stored is not
    // added at all.
    SaveMatPicture(picture, *mat);
    mat->MakeThumbnailFromGraphic(picture, 96);
    TKVMat *raw = mat.get();
    MatList->push_back(std::move(mat));
    auto *item = new QListWidgetItem(raw->Name);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(raw)));
    if (!ShowIndexPics->isChecked())
        item->setSizeHint(QSize(0, 20));
    UserListbox->addItem(item);
    ShowUserMatsTab();
    btnExtraMats->setChecked(true);
    DoTabButtonChange(btnExtraMats);
    ShowIndexTab(3);
    UserListbox->setCurrentRow(UserListbox->count() - 1);
    UserListboxClick();
    SetModified();
    UpdateCaption();
    ShowUserMatsTab();
}

// ---------------------------------------------------------------- editing and deleting

void TKivoFrm::actEditMatExecute()
{
    TKVMat *mat = CurrentMat();
    if (UserListbox->selectedItems().isEmpty() || !mat)
        return;
    if (mat->Kind != mkUser) {
        MessageDlg(rsYouCanOnlyEditYourOwnMats, TMsgDlgType::mtInformation, mbOK, this);
        return;
    }
    try {
        // A picture name from a work file is used as a bare name: the
        // picture is always the one in the user's mat folder.
        const QImage picture =
            EditMatPictureInMaker(this, ProgramFolder, TBuild::Simulator, *mat, HelpSoundPlayer());
        if (picture.isNull())
            return;
        MatThumbnails->Forget(mat);
        mat->MakeThumbnailFromBitmap(picture, 96);
        LoadMatScene(mat, true);
        UserListbox->viewport()->update();
    } catch (const EKivoError &e) {
        ShowMessage(e.Message(), this);
    }
}

void TKivoFrm::actDeleteMatExecute()
{
    DeleteUserMat();
}

void TKivoFrm::DeleteUserMat()
{
    // The mat of the selected entry is the one asked about and deleted, so
    // the list never keeps an entry whose mat is gone.
    const QList<QListWidgetItem *> selected = UserListbox->selectedItems();
    if (selected.isEmpty() || !CurrentMat())
        return;
    const int row = UserListbox->row(selected.first());
    TKVMat *mat = UserListMat(row);
    if (!mat)
        return;
    if (mat->Kind != mkUser) {
        MessageDlg(rsYouCanOnlyDeleteYourOwnMats, TMsgDlgType::mtInformation, mbOK, this);
        return;
    }
    if (MessageDlg(rsDeleteMat2 + mat->Name + QLatin1Char(']'), TMsgDlgType::mtConfirmation, mbYesNo, this) !=
        mrYes)
        return;
    // The entry leaves the list and the mat leaves MatList; it is freed
    // only once another mat is current. Its picture file stays.
    delete UserListbox->takeItem(row);
    MatThumbnails->Forget(mat);
    std::unique_ptr<TKVMat> removed;
    for (auto it = MatList->begin(); it != MatList->end(); ++it) {
        if (it->get() == mat) {
            removed = std::move(*it);
            MatList->erase(it);
            break;
        }
    }
    ClearObjectSelection();
    if (UserListbox->count() > 0) {
        UserListbox->setCurrentRow(std::min(row, UserListbox->count() - 1));
        UserListboxClick();
    } else if (!MatList->empty()) {
        SelectMat(MatList->back()->Id);
    }
    removed.reset();
    SetModified();
    UpdateCaption();
    ShowUserMatsTab();
}

// ---------------------------------------------------------------- the list

void TKivoFrm::ShowUserMatsTab()
{
    const bool show = UserListbox->count() > 0;
    if (btnExtraMats->isVisible() == show)
        return;
    TabDock->setUpdatesEnabled(false);
    btnExtraMats->setVisible(show);
    TabDock->setUpdatesEnabled(true);
    // The index panel lays out its contents again.
    if (IndexDP && IndexDP->widget())
        IndexDP->widget()->updateGeometry();
}

TKVMat *TKivoFrm::UserListMat(int row) const
{
    if (row < 0 || row >= UserListbox->count())
        return nullptr;
    return static_cast<TKVMat *>(UserListbox->item(row)->data(Qt::UserRole).value<void *>());
}

void TKivoFrm::UserListboxClick()
{
    const QList<QListWidgetItem *> selected = UserListbox->selectedItems();
    if (selected.isEmpty())
        return;
    TKVMat *mat = UserListMat(UserListbox->row(selected.first()));
    if (mat && mat->Id != CurrentMatId)
        SelectMat(mat->Id);
}

void TKivoFrm::UserListboxDrawItem(QPainter &canvas, int index, QRect &rect)
{
    if (!ShowIndexPics->isChecked())
        return;
    const QListWidgetItem *item = UserListbox->item(index);
    // A selected entry keeps the list's highlight behind its picture.
    if (!item || !item->isSelected())
        canvas.fillRect(rect, Qt::white);
    const TKVMat *mat = UserListMat(index);
    if (mat && mat->Thumbnail.isNull() && MatThumbnails->Waiting() > 0) {
        // An entry on screen before its picture is ready: it is made next.
        MatThumbnails->Hurry(mat);
        MatThumbnails->Start();
    }
    if (mat && !mat->Thumbnail.isNull()) {
        canvas.save();
        canvas.setClipRect(rect);
        canvas.drawImage(rect.left() + 2, rect.top() + 2, mat->Thumbnail);
        canvas.setPen(QColor(0xC8, 0xC8, 0xC8));
        canvas.drawRect(rect.left() + 1, rect.top() + 1, mat->Thumbnail.width() + 1, mat->Thumbnail.height() + 1);
        canvas.restore();
    }
    // The name below the 96-pixel thumbnail, in black on the white line
    // whatever the skin's text colour (in the highlight's text colour on a
    // selected line).
    const QRect name(rect.left() + 2, rect.top() + 98, rect.width() - 4, rect.height() - 98);
    if (item && name.isValid()) {
        canvas.save();
        canvas.setFont(UserListbox->font());
        canvas.setPen(item->isSelected() ? UserListbox->palette().color(QPalette::HighlightedText) : QColor(Qt::black));
        canvas.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                        canvas.fontMetrics().elidedText(item->text(), Qt::ElideRight, name.width()));
        canvas.restore();
    }
    rect = QRect();
}

void TKivoFrm::UserListboxKeyDown(int key)
{
    if (key == Qt::Key_Delete)
        DeleteUserMat();
}

void TKivoFrm::UserListboxMouseMove(const QPoint &pos)
{
    if (UserListbox->itemAt(pos))
        UserListbox->viewport()->setCursor(Qt::PointingHandCursor);
    else
        UserListbox->viewport()->unsetCursor();
}

void TKivoFrm::ConnectUserListbox()
{
    UserListbox->OnDrawItem = [this](QPainter &canvas, int index, QRect &rect) {
        UserListboxDrawItem(canvas, index, rect);
    };
    new TUserListFilter(this, UserListbox);
    connect(MatThumbnails.get(), &TMatThumbnails::Ready, UserListbox->viewport(), qOverload<>(&QWidget::update));
    connect(UserListbox, &QListWidget::itemClicked, this, [this] { UserListboxClick(); });
}
