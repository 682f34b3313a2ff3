// A monkey on the real window: seeded random clicks, right-clicks, double-clicks, key strokes,
// Ctrl+O and Ctrl+S with random answers and drops of random files. Each gesture is predicted on
// a shadow of the state, the remarks, the folder and the files on disk, and everything is
// compared after it. KELVANE_MONKEY_GESTURES sets the count, KELVANE_MONKEY_SEED replays a run.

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

// Drives the live window with random gestures while a second ProgramState, the remarks, the last
// folder and a picture of the disk hold what should come of them. A gesture first moves this
// shadow and lists the dialogs it must raise, then sends its events; Finish asks whether the
// dialogs came as listed, and Check compares the shell with the shadow. The choices come from one
// generator, so adding or reordering a pick changes all that follows for a given seed. The run
// ends at the first failure, because shadow and window no longer agree after it.
constexpr int PollMilliseconds = 1;
const QString OpenTitle = QStringLiteral("Please choose file to load");
const QString SaveTitle = QStringLiteral("Please choose file to save");

// One file the monkey may open or drop, with what loading it must do.
struct PoolFile {
    QString path;
    bool choosable = true;     // a folder is entered by the open dialog, never returned by it
    QString refusal;           // the message that refuses it; empty when it loads or asks
    bool exactWording = true;  // false: the wording is the program's own, but it names the path
    bool raw = false;          // asks for its starting address, then loads all of `bytes` there
    // The range is half open: 48 bytes at 0xC000 end at 0xC030, and equal values mean an empty
    // load. A raw file leaves both at 0, since ExpectLoad works them out from the address typed.
    int start = 0;
    int end = 0;
    QByteArray bytes;          // what reaches the image from `start`
};

// An answer to "Starting Address" and the address it means; none for a cancel.
struct AddressAnswer {
    std::optional<QString> typed; // none: Escape
    // Empty for Escape and for an empty entry, which both cancel. Values out of range such as -1
    // and 0x10000 are kept as they are, because ExpectLoad predicts the refusal from them.
    std::optional<int> start;
};
// The pairs fix how text is read: "1000" is decimal, "$" leads in hex and "%" binary, so "+%1010"
// is 10. A leading blank is skipped, and "zz9" counts as address 0 instead of being refused.
const AddressAnswer AddressAnswers[] = {
    {"$C000", 0xC000}, {"1000", 1000}, {"%1", 1},     {"", std::nullopt}, {"-1", -1},
    {"$FFFF", 0xFFFF}, {"zz9", 0},     {"0000", 0},   {" $10", 0x10},     {"$10000", 0x10000},
    {"+%1010", 10},    {"$fff0", 0xFFF0}, {std::nullopt, std::nullopt},
};

// A remark typed into the dialog; none for Escape. An empty one changes nothing either.
const std::optional<QString> RemarkAnswers[] = {
    "init", " lead", "   ", "tab\there", QStringLiteral("caf\u00e9"), "x", QString(40, 'w'), "", std::nullopt,
};

// "keep.lst" and "taken" can meet the old listing and the folder that MakePool leaves, but only
// until a file has been chosen in the open dialog: after that the last folder is one of the
// pool's.
const char *const SaveNames[] = {"out", "out.lst", "OUT.LST", "outlst", "out.txt", "keep.lst", "taken"};

struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
// Keys that move or search in the list, and combinations near the shortcuts that must do nothing.
const KeyPress KeyPresses[] = {
    {Qt::Key_Up, {}},           {Qt::Key_Down, {}},          {Qt::Key_PageUp, {}},
    {Qt::Key_PageDown, {}},     {Qt::Key_Home, {}},          {Qt::Key_End, {}},
    {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_Space, {}},
    {Qt::Key_Return, {}},       {Qt::Key_Enter, {}},         {Qt::Key_Escape, {}},
    {Qt::Key_Tab, {}},          {Qt::Key_Delete, {}},        {Qt::Key_F2, {}},
    {Qt::Key_Menu, {}},         {Qt::Key_C, {}},             {Qt::Key_O, {}},
    {Qt::Key_S, {}},            {Qt::Key_Q, {}},             {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_O, Qt::AltModifier}, {Qt::Key_S, Qt::AltModifier}, {Qt::Key_F, Qt::AltModifier},
};

QByteArray Le(int word)
{
    // Low byte first, so 0x2010 becomes 10 20. Each byte is built with an explicit length, which
    // keeps a zero byte such as the first of 0x2000.
    return QByteArray(1, static_cast<char>(word & 0xFF)) + QByteArray(1, static_cast<char>((word >> 8) & 0xFF));
}

// Files, folders and links by relative path: contents, "<folder>" or "<link>" and the target.
using DiskImage = std::map<QString, QByteArray>;

DiskImage ReadDisk(const QString &root)
{
    DiskImage image;
    // On Unix a link without a target, like gone.prg, is listed only with QDir::System. Links to
    // folders are not followed, as FollowSymlinks is not given.
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        QByteArray &entry = image[QDir(root).relativeFilePath(path)];
        // The link test comes first because isDir() looks through a link at its target.
        if (info.isSymLink()) {
            entry = "<link>" + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            entry = "<folder>";
        } else {
            QFile file(path);
            entry = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
    }
    return image;
}

QString Latin1(const std::string &text)
{
    // One byte becomes one character, with the size given. Remarks are kept in this form, so an e
    // with an acute accent is the single byte E9.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Expects a "Kelvane" message with one OK button whose text names `path`, in a wording the
// program chose itself.
DialogStep AcknowledgeRefusal(const QString &path)
{
    // Captured by value, since the step runs long after this function has returned. A failing
    // QVERIFY leaves only the lambda, which is why the test asks currentTestFailed after each
    // gesture.
    return [=](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kelvane"));
        // The path alone is not enough: there must be some wording in front of it.
        QVERIFY2(box->text().endsWith(path) && box->text().size() > path.size(), qPrintable(box->text()));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    };
}

// Expects the mark popup; picks an item with the right button or clicks beside the popup.
DialogStep PopupByRightButton(const QString &text)
{
    return [=](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu, MarkPopup());
        for (QAction *action : menu->actions())
            if (action->text() == text)
                QTest::mouseClick(menu, Qt::RightButton, {}, menu->actionGeometry(action).center());
    };
}

DialogStep DismissPopupByClickingBeside()
{
    return [](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu, MarkPopup());
        // The point is relative to the menu's top left corner, so it lies outside the menu. An
        // open popup holds the mouse and still receives the click.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(-20, -20));
    };
}

class Monkey {
public:
    Monkey(ShellCase &shell, quint32 seed) : shell(shell), random(seed) {}

    // Must run before Begin, which takes the files written here as the starting state of the disk.
    void MakePool();
    // Takes the shadow from the freshly started shell.
    void Begin();
    // One random gesture and every check after it; empty when all held.
    QString Step();
    QString History() const { return history.join(QLatin1Char('\n')); }

private:
    // `count` must be at least 1; the result runs from 0 to count - 1. The standard fixes the
    // numbers of mt19937 but not how the distribution uses them, so a seed replays only with the
    // same standard library.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <typename T, std::size_t N> const T &PickOf(const T (&items)[N]) { return items[Pick(int(N))]; }
    void Note(const QString &what);

    QString Click();
    QString KeyStroke();
    QString RightClick();
    QString DoubleClick();
    QString OpenFile();
    QString SaveFile();
    QString DropFiles();

    QPoint RandomPoint(int *row);
    void Activate();
    int FirstSelectedRow() const;
    // The steps of loading `file` (or a path no file has), with the shadow moved to the result.
    std::vector<DialogStep> ExpectLoad(const QString &path, const PoolFile *file);
    void ExpectRebuild(int firstSelectedBefore);
    Listing ExpectedRows() const;
    QString Finish(const DialogScript &script);
    // Ctrl and the letter in the active window, with these answers ready.
    QString Shortcut(Qt::Key letter, const std::vector<DialogStep> &steps, const QString &what);
    const PoolFile &AnyPoolFile() { return pool[static_cast<std::size_t>(Pick(int(pool.size())))]; }
    QString Check();

    ShellCase &shell;
    std::mt19937 random;
    std::vector<PoolFile> pool;
    QString poolFolder;
    // Starts as a default ProgramState and is not copied from the shell, so the first Check also
    // shows whether the shell started in that state.
    std::unique_ptr<ProgramState> expected = std::make_unique<ProgramState>();
    // One entry per row, sized anew by ExpectRebuild. They are kept apart because BuildListingRows
    // works from the ProgramState alone, and ExpectedRows lays them over its rows.
    std::vector<std::string> remarks;
    // Ends in a slash. Only a file chosen in the open dialog moves it; saves and drops leave it
    // alone.
    QString lastDirectory;
    // After Begin only a predicted save changes this, so any other write, even to a pool file,
    // shows up in Check.
    DiskImage disk;
    // Set only by a gesture that rebuilds the list, with -1 for no selection. When it is unset,
    // Check accepts whatever row the gesture selected.
    std::optional<int> selectionAfterRebuild;
    QStringList history;
};

void Monkey::MakePool()
{
    poolFolder = shell.Folder() + "pool/";
    // The contents come from the monkey's own generator, so they belong to the seed, and a change
    // of size here shifts every later gesture.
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
    auto loads = [](int start, int end, const QByteArray &bytes) {
        PoolFile file;
        file.start = start;
        file.end = end;
        file.bytes = bytes;
        return file;
    };
    // An empty phrase stands for a refusal whose wording is not fixed. It is recorded in
    // exactWording, because an empty refusal by itself would mean that the file loads.
    auto refused = [](const QString &phrase) {
        PoolFile file;
        file.refusal = phrase;
        file.exactWording = !phrase.isEmpty();
        return file;
    };
    auto raw = [](const QByteArray &bytes) {
        PoolFile file;
        file.raw = true;
        file.bytes = bytes;
        return file;
    };

    const QByteArray a = bytes(48), top = bytes(16), game = bytes(30), gameNoDot = bytes(20);
    // In this group, top.prg ends exactly at 0x10000 and still fits, while over.prg would put its
    // second byte there and is refused. two.prg is an address without data and loads an empty
    // range; one.prg is too short even for the address.
    add("pool/a.prg", Prg(0xC000, a), loads(0xC000, 0xC030, a));
    add("pool/top.prg", Prg(0xFFF0, top), loads(0xFFF0, 0x10000, top));
    add("pool/two.prg", Prg(0x1234, {}), loads(0x1234, 0x1234, {}));
    add("pool/one.prg", "\x01", refused({}));
    add("pool/over.prg", Prg(0xFFFF, "\xEA\xEA"), refused({}));
    add("other/GAME.PRG", Prg(0x0801, game), loads(0x0801, 0x0801 + 30, game));
    // No dot before the ending, yet it is expected to load as a program and not to ask for an
    // address.
    add("other/gameprg", Prg(0x2000, gameNoDot), loads(0x2000, 0x2014, gameNoDot));

    const QByteArray segment = bytes(17), partial = bytes(10), last = bytes(1);
    // The end address in the header is inclusive: 0x2000 to 0x2010 are 17 bytes, so the range ends
    // at 0x2011. Only the first segment is expected in the image; the one at 0x5000 must leave no
    // trace.
    add("pool/b.xex", Le(0xFFFF) + Le(0x2000) + Le(0x2010) + segment + Le(0x5000) + Le(0x5001) + "\x01\x02",
        loads(0x2000, 0x2011, segment));
    // The header promises 256 bytes but ten follow. The range still ends at 0x3100, and the
    // addresses past the ten bytes keep what the image held before.
    add("pool/short.Xex", Le(0xFFFF) + Le(0x3000) + Le(0x30FF) + partial, loads(0x3000, 0x3100, partial));
    // An end one below the start is a length of zero and loads; backwards.xex, whose end lies
    // further below, is refused.
    add("pool/none.xex", Le(0xFFFF) + Le(0x4000) + Le(0x3FFF), loads(0x4000, 0x4000, {}));
    add("pool/topx.XEX", Le(0xFFFF) + Le(0xFFFF) + Le(0xFFFF) + last, loads(0xFFFF, 0x10000, last));
    add("pool/bad.xex", Le(0xC000) + bytes(8), refused("not .xex file:"));
    add("pool/backwards.xex", Le(0xFFFF) + Le(0x5000) + Le(0x4000) + bytes(4), refused({}));

    // None of these endings is known, x.prg2 included, so each asks for its address. whole.rom
    // fills the address space and therefore fits only at address 0.
    for (const auto &[name, size] : {std::pair{"pool/code.bin", 64}, {"pool/data", 3000}, {"pool/x.prg2", 5},
                                     {"pool/whole.rom", AddressSpaceSize}}) {
        const QByteArray contents = bytes(size);
        add(QString::fromLatin1(name), contents, raw(contents));
    }
    // One byte too many for any address, so it is refused before an address is asked for.
    add("pool/big.bin", bytes(AddressSpaceSize + 1), refused({}));

    add("pool/empty.prg", {}, refused("Empty file:"));
    add("pool/empty", {}, refused("Empty file:"));

    PoolFile folder = refused("Error read:");
    folder.path = poolFolder + "folder.prg";
    folder.choosable = false;
    QDir().mkpath(folder.path);
    pool.push_back(folder);
    PoolFile gone = refused("Error read:");
    gone.path = poolFolder + "gone.prg";
    // The name is in the folder but its target is not, so opening it fails; missing.xex below has
    // not even the name.
    QFile::link(poolFolder + "nowhere.prg", gone.path);
    pool.push_back(gone);
    PoolFile missing = refused("Error read:");
    missing.path = poolFolder + "missing.xex";
    pool.push_back(missing);

    // An old listing that only a save meant to replace it may touch, and a folder in the way.
    shell.Write("keep.lst", "C000 NOP\r\n");
    QDir().mkpath(shell.Folder() + "taken.lst");
}

void Monkey::Begin()
{
    lastDirectory = shell.Folder();
    // Read after MakePool has run, so the pool files belong to the expected disk and must stay
    // unchanged.
    disk = ReadDisk(shell.Folder());
}

void Monkey::Note(const QString &what)
{
    history.append(what);
    // Only the last 16 gestures are kept. A gesture is noted before its dialogs are awaited, so
    // the one that fails is in the history too.
    if (history.size() > 16)
        history.removeFirst();
}

void Monkey::Activate()
{
    // Without a window manager nothing gives the activation back when a dialog or the popup
    // closes, and the shortcuts act only in the active window. The popup's parent counts as
    // active to QWindow, so the widget's own view is asked.
    if (QApplication::activeWindow() == MainWindow())
        return;
    MainWindow()->activateWindow();
    // A timeout is only noted and the gesture goes on; if a shortcut then does nothing, the
    // history tells why.
    if (!QTest::qWaitFor([] { return QApplication::activeWindow() == MainWindow(); }, 2000))
        Note(QStringLiteral("the window did not become active"));
}

int Monkey::FirstSelectedRow() const
{
    const QItemSelectionModel &selection = *ListingView()->selectionModel();
    if (!selection.hasSelection())
        return -1;
    const int rows = ListingView()->model()->rowCount();
    // Scanned from the top because the selection's ranges need not be in row order. A row counts
    // only when all its cells are selected.
    for (int row = 0; row < rows; ++row)
        if (selection.isRowSelected(row))
            return row;
    return -1;
}

// Mostly the middle of a cell of a row scrolled into view; otherwise anywhere in the list,
// the blank right of the columns and below the rows included. `row` gets the row hit or -1.
QPoint Monkey::RandomPoint(int *row)
{
    QTableView &view = *ListingView();
    QPoint point;
    const int rows = view.model()->rowCount();
    if (rows > 0 && Chance(75)) {
        const QModelIndex index = view.model()->index(Pick(rows), Pick(ListingColumnCount));
        // Scrolling has to come first: visualRect gives the place of the cell in the view as it
        // stands, which may be outside the viewport.
        view.scrollTo(index);
        point = view.visualRect(index).center();
    } else {
        const QRect area = view.viewport()->rect();
        point = QPoint(area.left() + Pick(area.width()), area.top() + Pick(area.height()));
    }
    *row = view.indexAt(point).row();
    return point;
}

Listing Monkey::ExpectedRows() const
{
    Listing rows;
    // The rows come from the program's own builder, so the comparison tests how the shell keeps
    // and shows them, not whether the disassembly is right.
    BuildListingRows(*expected, rows);
    for (std::size_t row = 0; row < rows.size() && row < remarks.size(); ++row)
        rows[row].remark = remarks[row];
    return rows;
}

void Monkey::ExpectRebuild(int firstSelectedBefore)
{
    Listing rows;
    BuildListingRows(*expected, rows);
    // A rebuild loses all remarks. The selection survives by row number, not by address: row 5
    // stays selected if there are at least six rows, otherwise nothing is. A -1 passes through as
    // -1. Call this only after the shadow's range and marks have changed.
    remarks.assign(rows.size(), std::string());
    selectionAfterRebuild = firstSelectedBefore < static_cast<int>(rows.size()) ? firstSelectedBefore : -1;
}

std::vector<DialogStep> Monkey::ExpectLoad(const QString &path, const PoolFile *file)
{
    // A refusal returns before anything is written to the shadow, so image, range, remarks and
    // selection must all stay as they were.
    auto refuse = [&](const QString &phrase, bool exact) -> std::vector<DialogStep> {
        return {exact ? AcknowledgeMessage(phrase + path) : AcknowledgeRefusal(path)};
    };
    if (file == nullptr)
        return refuse("Error read:", true);
    // Both fields are asked, since a refusal in the program's own words has an empty phrase.
    if (!file->refusal.isEmpty() || !file->exactWording)
        return refuse(file->refusal, file->exactWording);

    std::vector<DialogStep> steps;
    int start = file->start;
    int end = file->end;
    if (file->raw) {
        const AddressAnswer &answer = PickOf(AddressAnswers);
        steps.push_back(AnswerText("Starting Address", "input address($ for hex)", "0000", answer.typed));
        if (!answer.start) {
            steps.push_back(AcknowledgeMessage("Cancelled"));
            return steps;
        }
        start = *answer.start;
        end = start + static_cast<int>(file->bytes.size());
        // A file that does not fit is refused whole, not cut off: 64 bytes at 0xFFF0 would end at
        // 0x10030. This check also keeps the copy below inside the image.
        if (start < 0 || start > 0xFFFF || end > AddressSpaceSize) {
            steps.push_back(AcknowledgeRefusal(path));
            return steps;
        }
    }
    // Only the file's bytes are replaced. The rest of the image, the marks and the selected
    // address outlast a load.
    std::memcpy(expected->addressSpace.data() + start, file->bytes.constData(), static_cast<std::size_t>(file->bytes.size()));
    expected->range = {start, end};
    // The selection is read from the live view, so ExpectLoad must be called before the gesture's
    // events are sent.
    ExpectRebuild(FirstSelectedRow());
    return steps;
}

QString Monkey::Finish(const DialogScript &script)
{
    // Handles what is still queued, so that a dialog raised late is seen before the script is
    // asked whether it is finished.
    QCoreApplication::processEvents();
    return script.Finished() ? QString() : QString::fromUtf8("dialogs: " + script.Report());
}

QString Monkey::Click()
{
    int row;
    const QPoint point = RandomPoint(&row);
    // The empty entry stands twice, which makes half of the clicks plain ones.
    const Qt::KeyboardModifiers modifiers[] = {{}, {}, Qt::ControlModifier, Qt::ShiftModifier};
    const Qt::KeyboardModifiers modifier = PickOf(modifiers);
    Note(QStringLiteral("click at %1,%2 (row %3) modifiers %4").arg(point.x()).arg(point.y()).arg(row).arg(modifier.toInt()));
    DialogScript script({}, PollMilliseconds);
    QTest::mouseClick(ListingView()->viewport(), Qt::LeftButton, modifier, point);
    return Finish(script);
}

QString Monkey::KeyStroke()
{
    const KeyPress &stroke = PickOf(KeyPresses);
    Note(QStringLiteral("key %1 modifiers %2").arg(QKeySequence(stroke.key).toString()).arg(stroke.modifiers.toInt()));
    Activate();
    // An empty script: no key in the table may raise a dialog. The shadow is not moved either, as
    // these keys may change only the selection.
    DialogScript script({}, PollMilliseconds);
    QTest::keyClick(ListingView(), stroke.key, stroke.modifiers);
    return Finish(script);
}

QString Monkey::RightClick()
{
    int row;
    const QPoint point = RandomPoint(&row);
    QWidget *viewport = ListingView()->viewport();
    const QPoint global = viewport->mapToGlobal(point);
    // Some window systems ask for the popup after the release, others on the press, and then
    // the popup, holding the mouse, gets the release.
    const bool askedOnRelease = Chance(50);
    // The press may itself change the selection, so it is sent before the first selected row is
    // read.
    QTest::mousePress(viewport, Qt::RightButton, {}, point);
    if (askedOnRelease)
        QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
    // The popup is for the first selected row when the request comes, wherever the pointer is.
    const int first = FirstSelectedRow();
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("right-click at %1,%2 (row %3, first selected %4)%5")
                       .arg(point.x()).arg(point.y()).arg(row).arg(first)
                       .arg(askedOnRelease ? ", asked on release" : "");
    if (first >= 0) {
        const Listing rows = ExpectedRows();
        // The address column holds bare hex digits, so "C000" is read as "$C000". The popup sets
        // this address even if it is dismissed afterwards.
        expected->selectedAddress = ParseNumber("$" + std::string(rows[static_cast<std::size_t>(first)].adr, AdrTextLength));
        const char *const items[] = {"Mark as code", "Mark as byte", "Mark as word"};
        // 0 picks an item with the right button, 1 and 2 pick one the usual way, 3 clicks beside
        // the popup, and 4 and 5 press Escape.
        const int choice = Pick(6);
        DialogStep step;
        if (choice < 3) {
            const QString item = QString::fromLatin1(items[Pick(3)]);
            what += ", " + item + (choice == 0 ? " by the right button" : "");
            step = choice == 0 ? PopupByRightButton(item) : ChoosePopupItem(item);
            const int address = expected->selectedAddress;
            if (item.endsWith("code")) {
                expected->markMap[static_cast<std::size_t>(address)] = MarkKind::Code;
            } else if (item.endsWith("byte")) {
                expected->markMap[static_cast<std::size_t>(address)] = MarkKind::Byte;
            } else {
                expected->markMap[static_cast<std::size_t>(address)] = MarkKind::Word;
                // A word takes the next address as well, which becomes a byte. At 0xFFFF the next
                // one wraps to 0, so the entry past the last address stays untouched, as Check
                // demands.
                expected->markMap[static_cast<std::size_t>((address + 1) % AddressSpaceSize)] = MarkKind::Byte;
            }
            // A choice clears the address again, whereas a dismissed popup leaves it on the row.
            expected->selectedAddress = -1;
            ExpectRebuild(first);
        } else if (choice == 3) {
            what += ", dismissed by a click beside it";
            step = DismissPopupByClickingBeside();
        } else {
            what += ", dismissed by Escape";
            step = ChoosePopupItem(QString());
        }
        if (!askedOnRelease) {
            // The old step is copied into the new one before the assignment. The popup first gets
            // the release of the press that opened it, at the same point of the screen, and must
            // not take it for a choice.
            step = [global, step](QWidget *popup) {
                QTest::mouseRelease(popup, Qt::RightButton, {}, popup->mapFromGlobal(global));
                step(popup);
            };
        }
        steps.push_back(step);
    }
    Note(what);
    // The script stands ready before the request is sent, because the popup may run its own event
    // loop inside sendEvent.
    DialogScript script(steps, PollMilliseconds);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, global);
    QApplication::sendEvent(viewport, &request);
    // With no selection there is no popup to take the release, so the viewport gets it and no
    // button stays pressed for the next gesture.
    if (!askedOnRelease && first < 0)
        QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
    return Finish(script);
}

QString Monkey::DoubleClick()
{
    int row;
    const QPoint point = RandomPoint(&row);
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("double-click at %1,%2 (row %3)").arg(point.x()).arg(point.y()).arg(row);
    // The first click selects the row under the pointer alone, or nothing beside the rows.
    if (row >= 0) {
        const std::optional<QString> answer = PickOf(RemarkAnswers);
        what += answer ? ", remark \"" + *answer + "\"" : QStringLiteral(", Escape");
        // The dialog must offer the row's present remark, so this step is built before the shadow
        // takes the new one.
        steps.push_back(AnswerText("Remark", "Add Remark", Latin1(remarks[static_cast<std::size_t>(row)]), answer));
        if (answer && !answer->isEmpty())
            remarks[static_cast<std::size_t>(row)] = answer->toLatin1().toStdString();
    }
    Note(what);
    DialogScript script(steps, PollMilliseconds);
    QWidget *viewport = ListingView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    QString failure = Finish(script);
    // Checked here because Check knows nothing of which row was hit; it would accept any selection
    // after a gesture without a rebuild.
    if (failure.isEmpty() && row >= 0 && FirstSelectedRow() != row)
        failure = QStringLiteral("the remark dialog moved the selection to row %1").arg(FirstSelectedRow());
    return failure;
}

QString Monkey::Shortcut(Qt::Key letter, const std::vector<DialogStep> &steps, const QString &what)
{
    Note(what);
    Activate();
    DialogScript script(steps, PollMilliseconds);
    QTest::keyClick(static_cast<QWidget *>(MainWindow()), letter, Qt::ControlModifier);
    return Finish(script);
}

QString Monkey::OpenFile()
{
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("Ctrl+O");
    if (Chance(15)) {
        what += ", cancelled";
        steps.push_back(ChooseFile(OpenTitle, lastDirectory, QString()));
    } else {
        const PoolFile *file = &AnyPoolFile();
        // The open dialog never returns a folder, so another file is drawn; a drop may still bring
        // the folder.
        while (!file->choosable)
            file = &AnyPoolFile();
        what += ", " + file->path;
        steps.push_back(ChooseFile(OpenTitle, lastDirectory, file->path));
        // The folder moves as soon as a file is chosen, even if the file is then refused or its
        // address cancelled. The step above was built with the folder before it.
        lastDirectory = file->path.left(file->path.lastIndexOf('/') + 1);
        for (DialogStep &step : ExpectLoad(file->path, file))
            steps.push_back(step);
    }
    return Shortcut(Qt::Key_O, steps, what);
}

QString Monkey::SaveFile()
{
    std::vector<DialogStep> steps;
    QString what = QStringLiteral("Ctrl+S in ") + lastDirectory;
    if (Chance(15)) {
        what += ", cancelled";
        steps.push_back(ChooseFile(SaveTitle, lastDirectory, QString()));
    } else {
        const QString name = QString::fromLatin1(PickOf(SaveNames));
        const QMessageBox::StandardButton buttons[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                                                       QMessageBox::NoButton};
        const QMessageBox::StandardButton button = PickOf(buttons);
        what += QStringLiteral(", %1, button %2").arg(name).arg(int(button));
        steps.push_back(ChooseFile(SaveTitle, lastDirectory, name));
        steps.push_back(AnswerIncludeBytes(button));
        const QString target = lastDirectory + Latin1(ListingFileName(name.toStdString()));
        // Only Yes and No write. The question about the bytes comes even when the list is empty,
        // but then nothing is written and no message follows.
        const bool writes = (button == QMessageBox::Yes || button == QMessageBox::No) && !ExpectedRows().empty();
        // A folder of that name makes the write fail with a message, and the expected disk stays
        // as it is.
        if (writes && QFileInfo(target).isDir()) {
            steps.push_back(AcknowledgeMessage("Error write:" + target));
        } else if (writes) {
            const std::string text = ListingText(ExpectedRows(), button == QMessageBox::Yes);
            // An existing file is replaced with no further question in the script. The key is
            // relative to the shell's folder, as in ReadDisk.
            disk[QDir(shell.Folder()).relativeFilePath(target)] = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        }
    }
    return Shortcut(Qt::Key_S, steps, what);
}

QString Monkey::DropFiles()
{
    QList<QUrl> urls;
    std::vector<DialogStep> steps;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QString what = QStringLiteral("drop");
    // One in ten each for a web address, a move only and two files; the other seven drop a single
    // file.
    const int kind = Pick(10);
    if (kind == 0) {
        what += " of a web address";
        urls.append(QUrl(QStringLiteral("https://example.org/a.prg")));
    } else if (kind == 1) {
        // A source that offers only to move its file gets nothing from the list.
        what += " offering a move only of " + pool.front().path;
        urls.append(QUrl::fromLocalFile(pool.front().path));
        actions = Qt::MoveAction;
    } else if (kind == 2) {
        const QString first = AnyPoolFile().path;
        const QString second = AnyPoolFile().path;
        what += " of " + first + " and " + second;
        urls = {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)};
        // Two files are refused together, in one message with both paths on lines of their own.
        // That is the text of a path no file has, even if the same file was drawn twice.
        steps = ExpectLoad(first + '\n' + second, nullptr);
    } else {
        const PoolFile &file = AnyPoolFile();
        what += " of " + file.path;
        urls.append(QUrl::fromLocalFile(file.path));
        steps = ExpectLoad(file.path, &file);
    }
    Note(what);

    QWidget *viewport = ListingView()->viewport();
    QMimeData data;
    data.setUrls(urls);
    const QPoint position(Pick(viewport->width()), Pick(viewport->height()));
    DialogScript script(steps, PollMilliseconds);
    QDragEnterEvent enter(position, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    // The drag is welcome only for a local file that may be copied, and the list must then settle
    // on copying although moving and linking are offered too.
    const bool wanted = urls.front().isLocalFile() && (actions & Qt::CopyAction);
    if (enter.isAccepted() != wanted || (wanted && enter.dropAction() != Qt::CopyAction))
        return QStringLiteral("the list took the drag: %1, copy: %2").arg(enter.isAccepted()).arg(enter.dropAction() == Qt::CopyAction);
    // Sent even if the drag was turned down. The list has to ignore such a drop by itself, as no
    // step is expected and the shadow has not moved.
    QDropEvent drop(position, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return Finish(script);
}

QString Monkey::Step()
{
    const int gesture = Pick(100);
    QString failure;
    // Cleared before the gesture, so a prediction from an earlier rebuild is not applied to this
    // one.
    selectionAfterRebuild.reset();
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
    // The comparison is skipped after a failed gesture, so the first cause is reported and not
    // what follows from it.
    return failure.isEmpty() ? Check() : failure;
}

QString Monkey::Check()
{
    // Open dialogs and popups come first, since the state behind one that still waits may be
    // halfway through a change.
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
    // Start may equal end, for an empty load, and end may be 0x10000, one past the last address.
    if (range.RangeStart < 0 || range.RangeStart > range.RangeEnd || range.RangeEnd > AddressSpaceSize)
        return QStringLiteral("range %1..%2").arg(range.RangeStart).arg(range.RangeEnd);
    if (state.selectedAddress < -1 || state.selectedAddress > 0xFFFF)
        return QStringLiteral("selected address %1").arg(state.selectedAddress);
    for (std::size_t entry = 0; entry < state.markMap.size(); ++entry)
        if (static_cast<int>(state.markMap[entry]) > 2)
            return QStringLiteral("mark %1 at %2").arg(int(state.markMap[entry])).arg(entry);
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
    // Starts below address 0, so that a first row at $0000 passes; from there the addresses must
    // rise strictly and stay inside the range.
    int previous = -1;
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const ListingRow &is = shown[row];
        const ListingRow &should = wanted[row];
        const std::string adr = ListingCellText(int(row), ColumnAdr);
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
    // The program's own answer is held against a scan of the selection, since the popup relies on
    // that row.
    if (ListingFirstSelectedRow() != first)
        return QStringLiteral("first selected row %1, the selection says %2").arg(ListingFirstSelectedRow()).arg(first);
    if (selectionAfterRebuild) {
        const int selected = static_cast<int>(view.selectionModel()->selectedRows().size());
        // After a rebuild exactly one row is selected, or none: a selection of several rows
        // shrinks to its first.
        if (first != *selectionAfterRebuild || selected != (first >= 0 ? 1 : 0))
            return QStringLiteral("after the rebuild row %1 of %2 selected, expected %3").arg(first).arg(selected).arg(*selectionAfterRebuild);
    }
    if (LastFolder() != lastDirectory)
        return QStringLiteral("LastDirectory %1, expected %2").arg(LastFolder(), lastDirectory);

    const DiskImage now = ReadDisk(shell.Folder());
    if (now != disk) {
        QStringList changed;
        // Two passes are needed: this one finds new and changed entries, the next those that have
        // gone.
        for (const auto &[path, contents] : now)
            if (!disk.count(path) || disk.at(path) != contents)
                changed.append(path);
        for (const auto &[path, contents] : disk)
            if (!now.count(path))
                changed.append(path + " (gone)");
        return "files on disk changed: " + changed.join(", ");
    }
    return {};
}

quint32 SeedFromEnvironment()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("KELVANE_MONKEY_SEED").toUInt(&given);
    // An unset or unreadable value gives a random seed. 0 is a valid seed, because the flag
    // decides and not the number.
    return given ? seed : std::random_device()();
}

} // namespace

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
    if (!counted)
        gestures = 2000;
    std::printf("monkey: KELVANE_MONKEY_SEED=%u KELVANE_MONKEY_GESTURES=%d\n", seed, gestures);
    // Flushed before the first gesture, so the seed is on record even if the program crashes.
    std::fflush(stdout);

    ShellCase shell;
    Monkey monkey(shell, seed);
    // The pool is written before the shell starts, and Begin comes last, when the window exists
    // and the disk is complete.
    monkey.MakePool();
    shell.Start();
    monkey.Begin();
    QString failure = QTest::currentTestFailed() ? QStringLiteral("start-up") : QString();
    for (int gesture = 0; gesture < gestures && failure.isEmpty(); ++gesture) {
        failure = monkey.Step();
        // A check that fails inside a dialog step marks the test as failed without returning
        // anything to Step, so it is asked for here.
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
