/*
 * Shows two galleries of shells in a tabbed dialog: the shipped one, which the dialog owns, and
 * the user's, which is the program-wide TKVGallery::User(). Each grid cell stores its gallery
 * index under SchemeRole. SchemeAt maps a grid and a cell back to a shell, and the cell delegate,
 * selection, OK and Delete all go through it. The constructor builds the widgets, loads both
 * galleries, fills the grids and opens the user tab when it has shells. The dialog closes with 1
 * for a choice and 2 for Cancel, and deleting a user shell rewrites the user file at once.
 */
#include "designers/shells/uKVGallery.h"

#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "common/model/uFileUtils.h"
#include "platform/ui/kivo_ui.h"

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Which gallery entry a cell holds: its index, -1 for none.
constexpr int SchemeRole = Qt::UserRole + 1;

// A cell: red when it is selected and holds a shell, otherwise white; the
// shell's thumbnail 3 pixels from the cell's left and top edges.
class TGalleryCellDelegate : public QStyledItemDelegate {
public:
    // The delegate looks up the shell each time it paints instead of keeping one, so after a
    // refill it always paints what the cell holds now.
    TGalleryCellDelegate(const TGalleryFrm *dialog, QTableWidget *grid)
        : QStyledItemDelegate(grid), m_dialog(dialog), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TKVColorScheme *scheme = m_dialog->SchemeAt(m_grid, index.row(), index.column());
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // An empty cell stays white even when selected.
        painter->fillRect(option.rect, selected && scheme ? QColor(255, 0, 0) : QColor(Qt::white));
        if (scheme && scheme->Thumbnail && !scheme->Thumbnail->isNull())
            painter->drawImage(option.rect.left() + 3, option.rect.top() + 3, *scheme->Thumbnail);
    }

private:
    const TGalleryFrm *m_dialog;
    QTableWidget *m_grid;
};

// Both headers are hidden and every section is CellSize, with a minimum of 1 so sections can be
// that small. The grid allows single selection and no editing, and takes strong focus so that it
// can receive the Delete key.
QTableWidget *MakeGrid(QWidget *parent, const QString &name)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setDefaultSectionSize(TGalleryFrm::CellSize);
    grid->verticalHeader()->setDefaultSectionSize(TGalleryFrm::CellSize);
    grid->setShowGrid(false);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::StrongFocus);
    return grid;
}

} // namespace

TGalleryFrm::TGalleryFrm(QWidget *parent, const QString &programFolder)
    : QDialog(parent), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("TGalleryFrm"));
    resize(457, 321);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    VornellTab = new QWidget(PC);
    UserTab = new QWidget(PC);
    VornellTab->setObjectName(QStringLiteral("VornellTab"));
    UserTab->setObjectName(QStringLiteral("UserTab"));
    Grid = MakeGrid(VornellTab, QStringLiteral("Grid"));
    UserGrid = MakeGrid(UserTab, QStringLiteral("UserGrid"));
    for (auto [tab, grid] : {std::pair{VornellTab, Grid}, std::pair{UserTab, UserGrid}}) {
        auto *l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid);
        grid->setItemDelegate(new TGalleryCellDelegate(this, grid));
        // The lambda copies grid, so each grid's double-click passes that grid.
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid = grid] { GridDblClick(grid); });
    }
    // Only the user grid is watched, so the Delete key deletes only user shells.
    UserGrid->installEventFilter(this);
    PC->addTab(VornellTab, rsKivoShells);
    PC->addTab(UserTab, rsMyKivoShells);
    layout->addWidget(PC, 1);

    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(48, 48));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const TButtonImages images(programFolder);
    auto button = [&](const QString &name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        // Icons are looked up by "TGalleryFrm." plus the button's object name.
        b->setIcon(images.Icon(QStringLiteral("TGalleryFrm.") + name));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    OKBtn = button(QStringLiteral("OKBtn"), rsOK, rsApplyColoursToKivo);
    CancelBtn = button(QStringLiteral("CancelBtn"), rsCancel, rsCloseWithoutMakingAnyChanges);
    DeleteBtn = button(QStringLiteral("DeleteBtn"), rsDelete, rsDeleteSelectedShell);
    // OK and Cancel at the bar's left, Delete after them.
    AddOkCancelRow(bar, OKBtn, CancelBtn);
    bar->addWidget(DeleteBtn);
    layout->addWidget(bar);
    connect(OKBtn, &QToolButton::clicked, this, [this] { OKBtnClick(OKBtn); });
    connect(CancelBtn, &QToolButton::clicked, this, [this] { OKBtnClick(CancelBtn); });
    connect(DeleteBtn, &QToolButton::clicked, this, &TGalleryFrm::DeleteSelected);
    connect(PC, &QTabWidget::currentChanged, this, &TGalleryFrm::UpdateButtons);

    // FormCreate.
    Gallery = std::make_unique<TKVGallery>();
    // The user gallery is not owned by the dialog and must outlive it.
    UserGallery = &TKVGallery::User();
    LoadGalleries();
    FillGrids();
    PC->setCurrentIndex(UserGallery->Count() > 0 ? 1 : 0);
    setWindowTitle(rsChooseAShellForKivo);
    UpdateButtons();
}

TGalleryFrm::~TGalleryFrm()
{
    // Between uses the program's gallery keeps only the shells it must.
    UserGallery->Clear();
}

QString TGalleryFrm::UserGalleryFile()
{
    // The folder is joined without a separator, so UserFolder must end with one.
    return UserFolder + QStringLiteral("gallery/usergallery.ksg");
}

QString TGalleryFrm::GalleryFile() const
{
    return FindShippedFile(m_programFolder, QStringLiteral("kvshells/shellgallery.ksg"));
}

void TGalleryFrm::LoadGalleries()
{
    // A gallery that cannot be read is reported and stays empty; the dialog
    // goes on with the other.
    const std::pair<TKVGallery *, QString> files[] = {{Gallery.get(), GalleryFile()},
                                                      {UserGallery, UserGalleryFile()}};
    for (const auto &[gallery, file] : files) {
        // LoadUserGallery returns damage as text instead of throwing. A missing shipped file is
        // skipped silently, and a damaged one is reported from its exception.
        if (gallery == UserGallery) {
            const QString damage = gallery->LoadUserGallery(file);
            if (!damage.isEmpty())
                MessageDlg(damage, TMsgDlgType::mtError, mbOK);
            continue;
        }
        if (!QFile::exists(file))
            continue;
        try {
            gallery->LoadFromFile(file);
        } catch (const std::exception &e) {
            MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
        }
    }
}

int TGalleryFrm::SchemeCount() const
{
    return Gallery->Count() + UserGallery->Count();
}

// The grid chooses the gallery; any other grid, or no cell, gives null. Cells past the last shell
// carry no SchemeRole value, so they give null too, and an index out of range also gives null
// through Items.
TKVColorScheme *TGalleryFrm::SchemeAt(const QTableWidget *grid, int row, int column) const
{
    const TKVGallery *gallery = grid == Grid ? Gallery.get() : grid == UserGrid ? UserGallery : nullptr;
    const QTableWidgetItem *cell = grid ? grid->item(row, column) : nullptr;
    if (!gallery || !cell)
        return nullptr;
    const QVariant i = cell->data(SchemeRole);
    return i.isValid() ? gallery->Items(i.toInt()) : nullptr;
}

TKVColorScheme *TGalleryFrm::SelectedScheme() const
{
    // Tab 1 is the user tab. With single selection, the first selected item is the only one.
    const QTableWidget *grid = PC->currentIndex() == 1 ? UserGrid : Grid;
    const QList<QTableWidgetItem *> selected = grid->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return SchemeAt(grid, selected.first()->row(), selected.first()->column());
}

// Rows are n divided by Columns, rounded up, with at least one row so an empty gallery shows a
// blank grid. With Columns at 4, 5 shells give 1 + 1 = 2 rows and three empty cells. The stored
// indexes are valid only until the gallery changes, so the grid must be filled again after every
// change.
void TGalleryFrm::FillGrid(QTableWidget *grid, const TKVGallery &gallery)
{
    grid->clear();
    const int n = gallery.Count();
    grid->setColumnCount(Columns);
    grid->setRowCount(n >= 1 ? n / Columns + (n % Columns != 0 ? 1 : 0) : 1);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < Columns; ++c) {
            auto *cell = new QTableWidgetItem(QString());
            const int i = r * Columns + c;
            if (i < n) {
                cell->setData(SchemeRole, i);
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                // Only a cell with a shell can be selected.
                cell->setFlags(Qt::NoItemFlags);
            }
            grid->setItem(r, c, cell);
        }
}

void TGalleryFrm::FillGrids()
{
    FillGrid(Grid, *Gallery);
    FillGrid(UserGrid, *UserGallery);
}

void TGalleryFrm::UpdateButtons()
{
    // Delete needs the user tab and at least one user shell. OK is disabled only on an empty user
    // tab, where there is nothing to choose.
    const bool userTab = PC->currentIndex() == 1;
    const bool userShells = UserGallery->Count() > 0;
    DeleteBtn->setEnabled(userTab && userShells);
    OKBtn->setEnabled(!userTab || userShells);
}

void TGalleryFrm::OKBtnClick(QToolButton *sender)
{
    // Returns 1 for OK and 2 for Cancel as the dialog's result.
    done(sender == OKBtn ? 1 : 2);
}

void TGalleryFrm::GridDblClick(QTableWidget *grid)
{
    // A double-click on a grid that is not in the current tab is ignored. Otherwise it accepts
    // like OK, but only when the selection holds a shell.
    if ((grid == UserGrid) != (PC->currentIndex() == 1))
        return;
    if (SelectedScheme())
        done(1);
}

void TGalleryFrm::DeleteSelected()
{
    // Uses the user grid's selection whatever tab is current. Nothing happens without a selected
    // shell or without the user's confirmation.
    const QList<QTableWidgetItem *> selected = UserGrid->selectedItems();
    TKVColorScheme *scheme =
        selected.isEmpty() ? nullptr : SchemeAt(UserGrid, selected.first()->row(), selected.first()->column());
    if (!scheme)
        return;
    if (MessageDlg(rsDeleteThisShellThisCannotBeUndone, TMsgDlgType::mtConfirmation,
                   mbYesNo) != mrYes)
        return;
    UserGallery->Remove(scheme);
    UserGrid->clearSelection();
    // The grid is filled again at once, because the indexes in its cells no longer match the
    // gallery after Remove.
    FillGrid(UserGrid, *UserGallery);
    OKBtn->setEnabled(UserGallery->Count() > 0);
    DeleteBtn->setEnabled(UserGallery->Count() > 0);
    try {
        // The save follows at once so the file keeps up with the dialog. It can fail, for example
        // when the user gallery refuses to overwrite a file it could not read.
        UserGallery->SaveToFile(UserGalleryFile());
    } catch (const std::exception &e) {
        // The shell is gone from the dialog but still in the file.
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
    }
}

bool TGalleryFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == UserGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
