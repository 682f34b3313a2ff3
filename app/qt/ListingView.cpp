/*
 * Shows the shell's rows in a table without holding any of them: the model looks up each cell in
 * ShownRows() when the view asks for it. CreateListingView ties model and view together, and the
 * other functions work on the view it returns. The row count comes from the shell as well, so a
 * replacement of rows must stand between BeginRowsChange and EndRowsChange, or the view goes on
 * with a stale count.
 */
#include "ListingView.h"

#include "Shell.h"
#include "Text.h"

#include <QHeaderView>
#include <QTableView>

int ListingModel::rowCount(const QModelIndex &parent) const
{
    // Only the invalid root index has rows; a valid parent is a cell, and a cell has no children.
    return parent.isValid() ? 0 : ListingRowCount();
}

int ListingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ListingColumnCount;
}

QVariant ListingModel::data(const QModelIndex &index, int role) const
{
    // Turns away a row at or past the current count before it serves as a subscript.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return FromEngineText(CellText(ShownRows()[static_cast<std::size_t>(index.row())], index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ListingColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(ListingColumns[section].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags ListingModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void ListingModel::CellChanged(int row, int column)
{
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

QTableView *CreateListingView(QWidget *parent)
{
    auto *view = new QTableView(parent);
    // setModel() takes no ownership; the view as parent is what deletes the model with it.
    view->setModel(new ListingModel(view));
    view->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    view->setDragEnabled(false);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);

    // A table view keeps nothing per row, so a reset of 65,536 rows costs no layout pass; with
    // the row header hidden and fixed it is a report list with uniform rows.
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitRowsToFont(*view);

    QHeaderView *header = view->horizontalHeader();
    header->setVisible(true);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < ListingColumnCount; ++column)
        header->resizeSection(column, ListingColumns[column].width);

    // The selection must stay as visible while the popup or a dialog holds the focus.
    QPalette palette = view->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    view->setPalette(palette);
    return view;
}

void FitRowsToFont(QTableView &view)
{
    // Four pixels beyond the font's height: a font 16 high gives rows of 20.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
}

ListingModel &ListingModelOf(const QTableView &view)
{
    // The cast is unchecked, so the view must be one that CreateListingView made.
    return *static_cast<ListingModel *>(view.model());
}

int ListingFirstSelectedRow(const QTableView &view)
{
    // Walk the ranges rather than list every selected index: a selection may span 65,536 rows.
    int first = -1;
    // Ranges come in no promised order, so each top is compared: 8 to 9 followed by 3 to 5 gives
    // 8, then 3.
    for (const QItemSelectionRange &range : view.selectionModel()->selection())
        if (first == -1 || range.top() < first)
            first = range.top();
    return first;
}

void ListingSelectRow(QTableView &view, int row)
{
    QItemSelectionModel &selection = *view.selectionModel();
    // Cleared before the row is checked, so -1 or a row past the end still leaves nothing
    // selected.
    selection.clearSelection();
    if (row < 0 || row >= view.model()->rowCount())
        return;
    const QModelIndex index = view.model()->index(row, 0);
    // The index names column 0 only; the Rows flag widens the selection to the whole row.
    selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(index);
}
