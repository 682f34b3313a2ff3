#pragma once
// The report list of the main window: a model that owns the listing rows and a table view with
// uniform row heights that only draws them, so 65,536 rows rebuild in one model reset.

#include "Listing.h"

#include <QAbstractTableModel>

#include <string>
#include <string_view>

class QTableView;

class ListingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The rows are built straight into the model's own store, never copied.
    void Rebuild(const ProgramState &state);
    void Clear();
    void Append(std::string_view cells);
    void SetCellText(int row, int column, std::string_view text);
    const Listing &Rows() const { return rows; }

private:
    Listing rows;
};

// The list with its four columns, its selection rules and its model, ready to be placed.
QTableView *CreateListingView(QWidget *parent);
// Rows as high as the list's font needs; again whenever the font changes.
void FitRowsToFont(QTableView &view);
ListingModel &ListingModelOf(const QTableView &view);

// The list operations the commands rely on.
void ListingClear(QTableView &view);
// The cells of columns 0, 1, 2, ... separated by single line feeds.
void ListingAppend(QTableView &view, std::string_view cells);
int ListingRowCount(const QTableView &view);
// Empty for a row or column that does not exist.
std::string ListingCellText(const QTableView &view, int row, int column);
void ListingSetCellText(QTableView &view, int row, int column, std::string_view text);
// The lowest selected row number, or -1.
int ListingFirstSelectedRow(const QTableView &view);
// Only this row selected, focused and scrolled into view; none for -1 or a row past the end.
void ListingSelectRow(QTableView &view, int row);

// Rebuilds every row from the state and selects again the row at the position that was
// first selected before; all remarks are gone afterwards.
void BuildListing(QTableView &view, const ProgramState &state);
