/*
 * Keeps the listing rows in a Qt table model and offers plain functions over the view that shows
 * them. Changes go through ListingModelOf to the model, which announces them to the view with
 * reset, insert or dataChanged signals; reads take the text straight from the model's rows. A
 * model reset drops the view's selection, so BuildListing notes the first selected row beforehand
 * and selects it again afterwards. The functions expect a view made by CreateListingView, because
 * the cast to ListingModel is not checked.
 */
#include "ListingView.h"

#include "Text.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cstring>

namespace {

struct ColumnSpec {
    const char *title;
    int width;
};
constexpr ColumnSpec Columns[ListingColumnCount] = {
    {"Adr", 60}, {"Byte", 120}, {"Code", 160}, {"Remark", 200},
};

// The built columns sit in fixed buffers; text written there is cut to the buffer and the
// fixed-width ones are filled with spaces, as the builder leaves them.
void PutFixed(char *buffer, std::size_t size, std::string_view text)
{
    // For a size of 4, the text "12" copies 2 characters and adds 2 spaces; a text of 6 copies 4
    // and adds none. No terminating zero is written.
    const std::size_t length = std::min(size, text.size());
    std::memcpy(buffer, text.data(), length);
    std::memset(buffer + length, ' ', size - length);
}

void PutCell(ListingRow &row, int column, std::string_view text)
{
    switch (column) {
    case ColumnAdr:
        PutFixed(row.adr, AdrTextLength, text);
        break;
    case ColumnByte:
        PutFixed(row.byte, ByteTextLength, text);
        break;
    case ColumnCode:
        // The length is cut to the capacity before it is narrowed to 8 bits. Characters of an
        // older, longer text may stay in the buffer, so codeLength alone marks where the text
        // ends.
        row.codeLength = static_cast<std::uint8_t>(std::min<std::size_t>(CodeTextCapacity, text.size()));
        std::memcpy(row.code, text.data(), row.codeLength);
        break;
    case ColumnRemark:
        row.remark.assign(text);
        break;
    default:
        break;
    }
}

} // namespace

int ListingModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a valid parent is a cell, and the cells of a table have no
    // children.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int ListingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ListingColumnCount;
}

QVariant ListingModel::data(const QModelIndex &index, int role) const
{
    // An index can be older than the last Clear or Rebuild, so its row is checked against the
    // present count before the store is read.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return FromEngineText(CellText(rows[static_cast<std::size_t>(index.row())], index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    // An empty answer for the other roles, the font among them, leaves the cell to the view's own
    // settings; a font set on the view therefore reaches every row.
    return {};
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ListingColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Columns[section].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags ListingModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void ListingModel::Rebuild(const ProgramState &state)
{
    // The reset must be announced before the first row changes and closed after the last, or the
    // view could read rows that are half built.
    beginResetModel();
    BuildListingRows(state, rows);
    endResetModel();
}

void ListingModel::Clear()
{
    beginResetModel();
    rows.clear();
    endResetModel();
}

void ListingModel::Append(std::string_view cells)
{
    // The new row's number is the old count, and it must be announced before the store grows: with
    // 3 rows, row 3 is inserted.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    ListingRow &added = rows.emplace_back();
    for (int column = 0; column < ListingColumnCount; ++column) {
        // Without a further line feed the cell takes all that is left. "A\nB" fills Adr with "A"
        // and Byte with "B", and leaves Code and Remark empty; text after a fourth line feed is
        // dropped.
        const std::size_t end = std::min(cells.find('\n'), cells.size());
        PutCell(added, column, cells.substr(0, end));
        cells.remove_prefix(std::min(end + 1, cells.size()));
    }
    endInsertRows();
}

void ListingModel::SetCellText(int row, int column, std::string_view text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ListingColumnCount)
        return;
    PutCell(rows[static_cast<std::size_t>(row)], column, text);
    const QModelIndex cell = index(row, column);
    // Naming the one cell and the one role spares the view a reset, so the selection and scroll
    // position stay.
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

QTableView *CreateListingView(QWidget *parent)
{
    auto *view = new QTableView(parent);
    // setModel takes no ownership; the model is deleted with the view because the view is its
    // parent.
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
    // The header has sections to resize only once the model is set, so the widths come after
    // setModel.
    for (int column = 0; column < ListingColumnCount; ++column)
        header->resizeSection(column, Columns[column].width);

    // The selection must stay as visible while the popup or a dialog holds the focus.
    QPalette palette = view->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    view->setPalette(palette);
    return view;
}

void FitRowsToFont(QTableView &view)
{
    // In fixed mode the default size is the height of every row: a font 16 pixels high gives rows
    // of 20.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
}

// The view is const but the model is not, as the view merely points to it; readers and writers
// share this one way in.
ListingModel &ListingModelOf(const QTableView &view)
{
    return *static_cast<ListingModel *>(view.model());
}

void ListingClear(QTableView &view)
{
    ListingModelOf(view).Clear();
}

void ListingAppend(QTableView &view, std::string_view cells)
{
    ListingModelOf(view).Append(cells);
}

int ListingRowCount(const QTableView &view)
{
    return ListingModelOf(view).rowCount();
}

std::string ListingCellText(const QTableView &view, int row, int column)
{
    const Listing &rows = ListingModelOf(view).Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    // The text is copied, so it stays valid when the row is later changed or removed.
    return std::string(CellText(rows[static_cast<std::size_t>(row)], column));
}

void ListingSetCellText(QTableView &view, int row, int column, std::string_view text)
{
    ListingModelOf(view).SetCellText(row, column, text);
}

int ListingFirstSelectedRow(const QTableView &view)
{
    // Walk the ranges rather than list every selected index: a selection may span 65,536 rows.
    int first = -1;
    // Ranges come in no promised order, so the smallest top is sought: ranges 10 to 12 and 3 to 5
    // give 3.
    for (const QItemSelectionRange &range : view.selectionModel()->selection())
        if (first == -1 || range.top() < first)
            first = range.top();
    return first;
}

void ListingSelectRow(QTableView &view, int row)
{
    QItemSelectionModel &selection = *view.selectionModel();
    // Clearing comes before the range check, so that -1 or a row past the end still ends with
    // nothing selected.
    selection.clearSelection();
    if (row < 0 || row >= ListingRowCount(view))
        return;
    const QModelIndex index = view.model()->index(row, 0);
    // Rows widens the cell in column 0 to its whole row; making it current also starts keyboard
    // movement from there.
    selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollTo(index);
}

void BuildListing(QTableView &view, const ProgramState &state)
{
    // Position, not content, is kept: with row 40 selected and only 30 rows after the rebuild,
    // nothing is selected.
    const int selectedRow = ListingFirstSelectedRow(view);
    ListingModelOf(view).Rebuild(state);
    ListingSelectRow(view, selectedRow);
}
