#pragma once
// The main window's command list box: one line a command, the line showing
// the command's caption. The lines are held as the command codes, a byte a
// line, and drawn on demand, so a list of millions of commands costs a few
// bytes a line instead of an object each.

#include "common/program/NFListbox.h"
#include "common/model/uKVCommands.h"

#include <QAbstractListModel>
#include <vector>

// The lines: a code a line, shown as the code's caption ('' for a code with
// no caption).
class TCommandLines : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int Count() const { return int(m_codes.size()); }
    TCommandCode Code(int row) const { return m_codes[size_t(row)]; }
    // Rows outside 0..Count() are ignored by all of these.
    void Insert(int row, TCommandCode code);
    void Remove(int row);
    void SetCode(int row, TCommandCode code);
    void SetAll(std::vector<TCommandCode> codes);
    void Clear();

private:
    std::vector<TCommandCode> m_codes;
};

class TCommandListbox : public TNFListView {
    Q_OBJECT
public:
    explicit TCommandListbox(QWidget *parent = nullptr);

    int count() const { return m_lines->Count(); }
    // The current line, -1 for none; setting -1 clears the selection.
    int currentRow() const;
    void setCurrentRow(int row);

    // The caption a line shows; '' outside the list.
    QString Text(int row) const;
    void AddLine(TCommandCode code) { m_lines->Insert(count(), code); }
    void InsertLine(int row, TCommandCode code) { m_lines->Insert(row, code); }
    void RemoveLine(int row) { m_lines->Remove(row); }
    void SetLine(int row, TCommandCode code) { m_lines->SetCode(row, code); }
    // Shows exactly these commands, with no line current.
    void SetLines(std::vector<TCommandCode> codes) { m_lines->SetAll(std::move(codes)); }
    void clear() { m_lines->Clear(); }
    // Where line row lies in the viewport (empty outside the list).
    QRect LineRect(int row) const;

signals:
    void currentRowChanged(int row);
    // A line clicked with the mouse.
    void lineClicked(int row);

private:
    TCommandLines *m_lines;
};
