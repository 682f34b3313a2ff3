#pragma once
// The report list of the main window: a model over the rows the shell holds and a table view
// with uniform row heights that only draws them, so 65,536 rows rebuild in one model reset.

#include <QAbstractTableModel>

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

    // The shell's rows are replaced between these two; the model copies nothing.
    void BeginRowsChange() { beginResetModel(); }
    void EndRowsChange() { endResetModel(); }
    void CellChanged(int row, int column);
};

// The list with its four columns, its selection rules and its model, ready to be placed.
QTableView *CreateListingView(QWidget *parent);
// Rows as high as the list's font needs; again whenever the font changes.
void FitRowsToFont(QTableView &view);
ListingModel &ListingModelOf(const QTableView &view);

// The lowest selected row number, or -1.
int ListingFirstSelectedRow(const QTableView &view);
// Only this row selected, focused and scrolled into view; none for -1.
void ListingSelectRow(QTableView &view, int row);
