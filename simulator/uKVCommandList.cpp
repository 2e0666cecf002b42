/*
 * Keeps the command list as one command code per row in a vector (TCommandLines) and builds each
 * caption only when the view asks for display data. TCommandListbox owns that model, shows it, and
 * turns selection and click changes into plain row numbers, -1 for no line. Each change to the
 * vector sits between the model's begin/end calls or is followed by dataChanged, so the view
 * redraws.
 */
#include "simulator/uKVCommandList.h"

#include <QItemSelectionModel>

int TCommandLines::rowCount(const QModelIndex &parent) const
{
    // A list model has rows only under the invisible root; any valid parent has none.
    return parent.isValid() ? 0 : Count();
}

QVariant TCommandLines::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
        return {};
    return TKVCommand(Code(index.row())).GetCaption();
}

void TCommandLines::Insert(int row, TCommandCode code)
{
    // row == Count() is accepted and appends: with 3 lines, Insert(3, c) adds a fourth.
    if (row < 0 || row > Count())
        return;
    beginInsertRows(QModelIndex(), row, row);
    m_codes.insert(m_codes.begin() + row, code);
    endInsertRows();
}

void TCommandLines::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_codes.erase(m_codes.begin() + row);
    endRemoveRows();
}

void TCommandLines::SetCode(int row, TCommandCode code)
{
    if (row < 0 || row >= Count())
        return;
    m_codes[size_t(row)] = code;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void TCommandLines::SetAll(std::vector<TCommandCode> codes)
{
    beginResetModel();
    m_codes = std::move(codes);
    endResetModel();
}

void TCommandLines::Clear()
{
    beginResetModel();
    m_codes.clear();
    // clear alone keeps the vector's storage; this frees it after a long list.
    m_codes.shrink_to_fit();
    endResetModel();
}

TCommandListbox::TCommandListbox(QWidget *parent) : TNFListView(parent), m_lines(new TCommandLines(this))
{
    setModel(m_lines);
    // Connected after setModel, because setModel gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
    // A click on the empty area below the lines gives an invalid index and no signal.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit lineClicked(index.row());
    });
}

int TCommandListbox::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TCommandListbox::setCurrentRow(int row)
{
    selectionModel()->setCurrentIndex(m_lines->index(row), QItemSelectionModel::ClearAndSelect);
}

QString TCommandListbox::Text(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return TKVCommand(m_lines->Code(row)).GetCaption();
}

QRect TCommandListbox::LineRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return visualRect(m_lines->index(row));
}
