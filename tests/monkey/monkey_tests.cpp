// A monkey on the real window: seeded random clicks, right-clicks, double-clicks, key strokes,
// Ctrl+O and Ctrl+S with random answers and drops of random files. Each gesture is predicted on
// a shadow of the state, the remarks, the folder and the files on disk, and everything is
// compared after it. KELVANE_MONKEY_GESTURES sets the count, KELVANE_MONKEY_SEED replays a run.

#include "Monkey.h"

#include "QtFrontEnd.h"
#include "ListingWriter.h"
#include "ProgramLoader.h"
#include "Shell.h"
#include "ShellTesting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>

namespace {

// The word as two bytes, low byte first, the order .prg and .xex headers use: Le(0x2010) gives 10
// 20. Each byte is built with an explicit count of 1, so a zero byte stays in the data instead of
// ending a string.
QByteArray Le(int word)
{
    return QByteArray(1, static_cast<char>(word & 0xFF)) + QByteArray(1, static_cast<char>((word >> 8) & 0xFF));
}

// Maps each path below root, relative to it, to its contents or a marker, so two snapshots compare
// with a plain ==. The System filter is needed for a link whose target does not exist, as
// pool/gone.prg is, to be listed at all.
DiskImage ReadDisk(const QString &root)
{
    DiskImage image;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        QByteArray &entry = image[QDir(root).relativeFilePath(path)];
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be recorded as a folder.
        if (info.isSymLink()) {
            entry = "<link>" + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            // Folders get an entry too, so one that appears or vanishes counts as a change even
            // when it is empty.
            entry = "<folder>";
        } else {
            QFile file(path);
            entry = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
    }
    return image;
}

// An unset variable and text that is no unsigned decimal number both leave given false and draw a
// random seed; 0 is a seed like any other.
quint32 SeedFromEnvironment()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("KELVANE_MONKEY_SEED").toUInt(&given);
    return given ? seed : std::random_device()();
}

} // namespace

// Writes the files the gestures choose from and records beside each what loading it must do: fill
// a range, ask for an address, or be refused. Contents come from Pick, as the gestures do, so
// adding, removing or reordering a bytes() call changes what a given seed replays.
void Monkey::MakePool()
{
    poolFolder = shell.Folder() + "pool/";
    auto bytes = [this](int count) {
        QByteArray data(count, '\0');
        for (char &byte : data)
            byte = static_cast<char>(Pick(256));
        return data;
    };
    auto add = [this](const QString &name, const QByteArray &contents, PoolFile file) {
        file.path = shell.Write(name, contents);
        pool.push_back(file);
    };
    // The range is half open: end is one past the last address, so 48 bytes at 0xC000 give 0xC000
    // to 0xC030.
    auto loads = [](int start, int end, const QByteArray &bytes) {
        PoolFile file;
        file.start = start;
        file.end = end;
        file.bytes = bytes;
        return file;
    };
    // An empty phrase expects a refusal without pinning its wording.
    auto refused = [](const QString &phrase) {
        PoolFile file;
        file.refusal = phrase;
        file.exactWording = !phrase.isEmpty();
        return file;
    };
    // No range is recorded, since a raw file carries no address and its start depends on the
    // answer given.
    auto raw = [](const QByteArray &bytes) {
        PoolFile file;
        file.raw = true;
        file.bytes = bytes;
        return file;
    };

    // The edges of .prg loading: top.prg ends exactly at 0x10000, two.prg is a header with no data
    // and gives an empty range, one.prg is too short for its header, and over.prg would need
    // 0xFFFF and 0x10000. The name gameprg has no dot and is still expected to load as a .prg.
    const QByteArray a = bytes(48), top = bytes(16), game = bytes(30), gameNoDot = bytes(20);
    add("pool/a.prg", Prg(0xC000, a), loads(0xC000, 0xC030, a));
    add("pool/top.prg", Prg(0xFFF0, top), loads(0xFFF0, 0x10000, top));
    add("pool/two.prg", Prg(0x1234, {}), loads(0x1234, 0x1234, {}));
    add("pool/one.prg", "\x01", refused({}));
    add("pool/over.prg", Prg(0xFFFF, "\xEA\xEA"), refused({}));
    add("other/GAME.PRG", Prg(0x0801, game), loads(0x0801, 0x0801 + 30, game));
    add("other/gameprg", Prg(0x2000, gameNoDot), loads(0x2000, 0x2014, gameNoDot));

    // A .xex segment names its last address inclusively, so 0x2000 to 0x2010 is 17 bytes and the
    // range ends at 0x2011. The second segment in b.xex must leave no trace. In short.Xex the
    // range follows the declared 256 bytes though 10 are present. An end one below the start, as
    // in none.xex, is an empty segment; further below, as in backwards.xex, is refused.
    const QByteArray segment = bytes(17), partial = bytes(10), last = bytes(1);
    add("pool/b.xex", Le(0xFFFF) + Le(0x2000) + Le(0x2010) + segment + Le(0x5000) + Le(0x5001) + "\x01\x02",
        loads(0x2000, 0x2011, segment));
    add("pool/short.Xex", Le(0xFFFF) + Le(0x3000) + Le(0x30FF) + partial, loads(0x3000, 0x3100, partial));
    add("pool/none.xex", Le(0xFFFF) + Le(0x4000) + Le(0x3FFF), loads(0x4000, 0x4000, {}));
    add("pool/topx.XEX", Le(0xFFFF) + Le(0xFFFF) + Le(0xFFFF) + last, loads(0xFFFF, 0x10000, last));
    add("pool/bad.xex", Le(0xC000) + bytes(8), refused("not .xex file:"));
    add("pool/backwards.xex", Le(0xFFFF) + Le(0x5000) + Le(0x4000) + bytes(4), refused({}));

    // None of these names counts as .prg or .xex, x.prg2 included. The one that fills the whole
    // address space fits at address 0 alone, and big.bin below, one byte longer, fits nowhere.
    for (const auto &[name, size] : {std::pair{"pool/code.bin", 64}, {"pool/data", 3000}, {"pool/x.prg2", 5},
                                     {"pool/whole.rom", AddressSpaceSize}}) {
        const QByteArray contents = bytes(size);
        add(QString::fromLatin1(name), contents, raw(contents));
    }
    add("pool/big.bin", bytes(AddressSpaceSize + 1), refused({}));

    add("pool/empty.prg", {}, refused("Empty file:"));
    add("pool/empty", {}, refused("Empty file:"));

    // These three bypass add, which would create an ordinary file: a folder named like a program,
    // a link to a file that was not made, and a path with nothing there.
    PoolFile folder = refused("Error read:");
    folder.path = poolFolder + "folder.prg";
    folder.choosable = false;
    QDir().mkpath(folder.path);
    pool.push_back(folder);
    PoolFile gone = refused("Error read:");
    gone.path = poolFolder + "gone.prg";
    QFile::link(poolFolder + "nowhere.prg", gone.path);
    pool.push_back(gone);
    PoolFile missing = refused("Error read:");
    missing.path = poolFolder + "missing.xex";
    pool.push_back(missing);

    // An old listing that only a save meant to replace it may touch, and a folder in the way.
    shell.Write("keep.lst", "C000 NOP\r\n");
    QDir().mkpath(shell.Folder() + "taken.lst");
}

// Call this after MakePool and the start of the shell: what the folder holds now is the baseline,
// and a pool file written later would be reported as a change.
void Monkey::Begin()
{
    lastDirectory = shell.Folder();
    disk = ReadDisk(shell.Folder());
}

void Monkey::Note(const QString &what)
{
    history.append(what);
    if (history.size() > 16)
        history.removeFirst();
}

// A row counts only when all its columns are selected, so -1 can come back even though some cells
// are selected. Check compares this answer with the program's own.
int Monkey::FirstSelectedRow() const
{
    const QItemSelectionModel &selection = *ListingView()->selectionModel();
    if (!selection.hasSelection())
        return -1;
    const int rows = ListingView()->model()->rowCount();
    for (int row = 0; row < rows; ++row)
        if (selection.isRowSelected(row))
            return row;
    return -1;
}

// Lays the shadow's remarks over rows built from the shadow state. The double bound tolerates
// differing lengths; Check reports such a difference itself.
Listing Monkey::ExpectedRows() const
{
    Listing rows;
    BuildListingRows(*expected, rows);
    for (std::size_t row = 0; row < rows.size() && row < remarks.size(); ++row)
        rows[row].remark = remarks[row];
    return rows;
}

// Call this once *expected holds the new state, because the row count comes from it. Remarks are
// emptied and the selection is expected at the same row number if that row still exists: row 40
// stays with 48 rows but becomes -1 with 20.
void Monkey::ExpectRebuild(int firstSelectedBefore)
{
    Listing rows;
    BuildListingRows(*expected, rows);
    remarks.assign(rows.size(), std::string());
    selectionAfterRebuild = firstSelectedBefore < static_cast<int>(rows.size()) ? firstSelectedBefore : -1;
}

QString Monkey::Step()
{
    const int gesture = Pick(100);
    QString failure;
    // An expectation left from an earlier rebuild would be held against a selection that this
    // gesture may rightly have moved.
    selectionAfterRebuild.reset();
    // The bounds are cumulative, so each share is the distance to the one before: 18 of 100 for
    // clicks, 20 for right-clicks, 12 for drops.
    if (gesture < 18)
        failure = Click();
    else if (gesture < 36)
        failure = KeyStroke();
    else if (gesture < 56)
        failure = RightClick();
    else if (gesture < 70)
        failure = DoubleClick();
    else if (gesture < 80)
        failure = OpenFile();
    else if (gesture < 88)
        failure = SaveFile();
    else
        failure = DropFiles();
    // When the gesture itself failed, its message is kept and the comparison is skipped, so the
    // first cause is what gets reported.
    return failure.isEmpty() ? Check() : failure;
}

// Returns the first difference, or an empty string when all agrees. Rules that hold for any state
// come before the comparison with the shadow, so a broken range is named as such, and the cheap
// comparisons come before the rows and the disk.
QString Monkey::Check()
{
    if (QWidget *open = QApplication::activeModalWidget())
        return "still open: " + open->windowTitle();
    if (QWidget *open = QApplication::activePopupWidget())
        return QStringLiteral("still open: a popup %1").arg(open->metaObject()->className());

    QMainWindow &window = *MainWindow();
    QTableView &view = *ListingView();
    if (!window.isVisible() || window.windowTitle() != QStringLiteral("Kelvane") || view.size() != QSize(640, 480) ||
        window.minimumSize() != window.maximumSize())
        return QStringLiteral("the window changed: \"%1\" list %2x%3").arg(window.windowTitle()).arg(view.width()).arg(view.height());

    const ProgramState &state = State();
    const LoadedRange range = state.range;
    if (range.RangeStart < 0 || range.RangeStart > range.RangeEnd || range.RangeEnd > AddressSpaceSize)
        return QStringLiteral("range %1..%2").arg(range.RangeStart).arg(range.RangeEnd);
    if (state.selectedAddress < -1 || state.selectedAddress > 0xFFFF)
        return QStringLiteral("selected address %1").arg(state.selectedAddress);
    for (std::size_t entry = 0; entry < state.markMap.size(); ++entry)
        if (static_cast<int>(state.markMap[entry]) > 2)
            return QStringLiteral("mark %1 at %2").arg(int(state.markMap[entry])).arg(entry);
    // markMap has an entry just past 0xFFFF, which no address owns; it must keep its Code value.
    if (state.markMap[AddressSpaceSize] != MarkKind::Code)
        return QStringLiteral("the entry past the last address was written");
    if (state.range.RangeStart != expected->range.RangeStart || state.range.RangeEnd != expected->range.RangeEnd)
        return QStringLiteral("range %1..%2, expected %3..%4").arg(range.RangeStart).arg(range.RangeEnd)
            .arg(expected->range.RangeStart).arg(expected->range.RangeEnd);
    if (state.selectedAddress != expected->selectedAddress)
        return QStringLiteral("selected address %1, expected %2").arg(state.selectedAddress).arg(expected->selectedAddress);
    if (state.addressSpace != expected->addressSpace)
        return QStringLiteral("the image differs");
    if (state.markMap != expected->markMap)
        return QStringLiteral("the marks differ");

    const Listing &shown = ShownRows();
    const Listing wanted = ExpectedRows();
    if (shown.size() != wanted.size() || view.model()->rowCount() != static_cast<int>(shown.size()) ||
        remarks.size() != shown.size())
        return QStringLiteral("%1 rows, expected %2").arg(shown.size()).arg(wanted.size());
    // Starting at -1 lets address 0 pass as the first row, while the <= test below rejects
    // repeated and descending addresses.
    int previous = -1;
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const ListingRow &is = shown[row];
        const ListingRow &should = wanted[row];
        const std::string adr = ListingCellText(int(row), ColumnAdr);
        // Only upper-case hex digits of the full length pass, and only then is the text parsed:
        // "C000" becomes "$C000" and gives 49152. Anything else leaves -1 and fails.
        bool hex = adr.size() == AdrTextLength;
        for (const char c : adr)
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        const int address = hex ? ParseNumber("$" + adr) : -1;
        if (!hex || address <= previous || address < range.RangeStart || address >= range.RangeEnd)
            return QStringLiteral("row %1 has address \"%2\"").arg(row).arg(Latin1(adr));
        previous = address;
        if (ListingCellText(int(row), ColumnByte).size() != ByteTextLength)
            return QStringLiteral("row %1 has a Byte text not 9 wide").arg(row);
        if (CellText(is, ColumnAdr) != CellText(should, ColumnAdr) || CellText(is, ColumnByte) != CellText(should, ColumnByte) ||
            CellText(is, ColumnCode) != CellText(should, ColumnCode) || is.remark != should.remark)
            return QStringLiteral("row %1 is \"%2|%3|%4|%5\", expected \"%6|%7|%8|%9\"").arg(row)
                .arg(Latin1(std::string(CellText(is, 0))), Latin1(std::string(CellText(is, 1))),
                     Latin1(std::string(CellText(is, 2))), Latin1(is.remark), Latin1(std::string(CellText(should, 0))),
                     Latin1(std::string(CellText(should, 1))), Latin1(std::string(CellText(should, 2))),
                     Latin1(should.remark));
    }

    const int first = FirstSelectedRow();
    if (ListingFirstSelectedRow() != first)
        return QStringLiteral("first selected row %1, the selection says %2").arg(ListingFirstSelectedRow()).arg(first);
    // Set only if this gesture rebuilt the list. Then exactly one whole row is selected, or none
    // when -1 is expected; a count of rows catches extra ones that the first row alone would hide.
    if (selectionAfterRebuild) {
        const int selected = static_cast<int>(view.selectionModel()->selectedRows().size());
        if (first != *selectionAfterRebuild || selected != (first >= 0 ? 1 : 0))
            return QStringLiteral("after the rebuild row %1 of %2 selected, expected %3").arg(first).arg(selected).arg(*selectionAfterRebuild);
    }
    if (LastFolder() != lastDirectory)
        return QStringLiteral("LastDirectory %1, expected %2").arg(LastFolder(), lastDirectory);

    const DiskImage now = ReadDisk(shell.Folder());
    if (now != disk) {
        QStringList changed;
        for (const auto &[path, contents] : now)
            if (!disk.count(path) || disk.at(path) != contents)
                changed.append(path);
        // The loop above walks what exists now, so entries that disappeared need this second pass
        // over the expected ones.
        for (const auto &[path, contents] : disk)
            if (!now.count(path))
                changed.append(path + " (gone)");
        return "files on disk changed: " + changed.join(", ");
    }
    return {};
}


class MonkeyTests : public QObject {
    Q_OBJECT
private slots:
    void RandomGesturesKeepEveryInvariant();
};

void MonkeyTests::RandomGesturesKeepEveryInvariant()
{
    const quint32 seed = SeedFromEnvironment();
    bool counted = false;
    int gestures = qEnvironmentVariableIntValue("KELVANE_MONKEY_GESTURES", &counted);
    // An unset or unreadable count gives 2000; an explicit 0 runs the start-up alone.
    if (!counted)
        gestures = 2000;
    std::printf("monkey: KELVANE_MONKEY_SEED=%u KELVANE_MONKEY_GESTURES=%d\n", seed, gestures);
    // Flushed before the shell starts, so the seed is still in the output if the process crashes.
    std::fflush(stdout);

    ShellCase shell;
    Monkey monkey(shell, seed);
    monkey.MakePool();
    shell.Start();
    monkey.Begin();
    // A failed QVERIFY or QCOMPARE inside a helper returns from that helper only, so the test has
    // to ask whether one failed, here and after each gesture.
    QString failure = QTest::currentTestFailed() ? QStringLiteral("start-up") : QString();
    // Stops at the first failure: from there the shadow and the program may differ, and later
    // messages would only be consequences.
    for (int gesture = 0; gesture < gestures && failure.isEmpty(); ++gesture) {
        failure = monkey.Step();
        if (failure.isEmpty() && QTest::currentTestFailed())
            failure = QStringLiteral("a dialog did not look as expected");
        if (!failure.isEmpty())
            failure = QStringLiteral("gesture %1: %2").arg(gesture).arg(failure);
    }
    if (!failure.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1\nreplay with KELVANE_MONKEY_SEED=%2; the last gestures:\n%3")
                             .arg(failure).arg(seed).arg(monkey.History())));
}

QTEST_MAIN(MonkeyTests)
#include "monkey_tests.moc"
