#pragma once
// The shell gallery dialog: the built-in shells and the user's own, each as
// a thumbnail in a grid of six columns; the user's shells can be deleted.

#include "designers/shells/kvDesignerObj.h"

#include <QDialog>
#include <memory>

class QTabWidget;
class QTableWidget;
class QToolButton;

class TGalleryFrm : public QDialog {
    Q_OBJECT
public:
    // programFolder holds "kvshells/shellgallery.ksg"; the user's gallery is
    // UserFolder + "gallery/usergallery.ksg".
    explicit TGalleryFrm(QWidget *parent, const QString &programFolder);
    ~TGalleryFrm() override;

    static constexpr int Columns = 6;
    static constexpr int CellSize = 70;

    QTabWidget *PC = nullptr;
    QWidget *VornellTab = nullptr, *UserTab = nullptr;
    QTableWidget *Grid = nullptr, *UserGrid = nullptr;
    QToolButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr;

    std::unique_ptr<TKVGallery> Gallery;
    // The user's shells: the program's gallery of them (TKVGallery::User),
    // which outlives the dialog.
    TKVGallery *UserGallery = nullptr;

    int SchemeCount() const;
    // The scheme in the selected cell of the active tab's grid, or nullptr.
    // The dialog keeps owning it.
    TKVColorScheme *SelectedScheme() const;
    // The scheme a cell of a grid holds, or nullptr.
    TKVColorScheme *SchemeAt(const QTableWidget *grid, int row, int column) const;

    static QString UserGalleryFile();
    QString GalleryFile() const;

    void LoadGalleries();
    void FillGrids();
    void FillGrid(QTableWidget *grid, const TKVGallery &gallery);
    void UpdateButtons();
    void OKBtnClick(QToolButton *sender);
    void GridDblClick(QTableWidget *grid);
    void DeleteSelected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_programFolder;
};
