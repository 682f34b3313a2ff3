// The shell's commands against a scripted front end: every dialog, box and popup is answered
// from a script and every call the shell makes of the window is written down, so each command
// is checked once for all front ends.

#include "ListingWriter.h"
#include "ProgramLoader.h"
#include "Shell.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the scripted window was asked, and what it answers next.
struct Script {
    // Calls in the order the shell makes them, each with its arguments spelled out, so one list
    // comparison checks order, values and the absence of extra calls. The question for the first
    // selected row is the one that isn't noted.
    std::vector<std::string> calls;
    std::deque<std::string> texts; // answers of the file dialogs and the text input, in order
    // When this runs out, the box answers Cancel without failing the test, unlike the texts; an
    // unexpected box still shows up in the calls.
    std::deque<BoxAnswer> boxAnswers;
    // When this runs out, the popup returns NoCommand, as if dismissed.
    std::deque<int> popupChoices;
    // Ordered, so begin() is the lowest selected row: {5, 9} gives 5, and an empty set gives -1.
    std::set<int> selection;
    int rowsShown = 0;
    bool windowCanBeMade = true;
};
// Global because the lambdas of the front end capture nothing and reach their answers and notes
// through it.
Script TheScript;

void Note(const std::string &call)
{
    TheScript.calls.push_back(call);
}

// Notes the call first, so it is on record even with no answer left. That case fails the test and
// returns an empty text, the same answer the cases script for a cancelled dialog.
std::string NextText(const std::string &call)
{
    Note(call);
    if (TheScript.texts.empty()) {
        ADD_FAILURE() << "no answer left for " << call;
        return {};
    }
    std::string answer = TheScript.texts.front();
    TheScript.texts.pop_front();
    return answer;
}

// The directory comes last, so an expected call is simply a fixed beginning with the directory
// added.
std::string Describe(const FileDialogRequest &request)
{
    return std::string(request.title) + "|" + std::string(request.filterLabel) + "|" +
           std::string(request.filterPattern) + "|" + request.directory;
}

// The designated initialisers have to stay in the order in which FrontEnd declares its members.
FrontEnd ScriptedFrontEnd()
{
    return {
        .createWindow = [] { Note("createWindow"); return TheScript.windowCanBeMade; },
        .installDisplayFont = [] { Note("installDisplayFont"); },
        .removeDisplayFont = [] { Note("removeDisplayFont"); },
        .createMenus = [] { Note("createMenus"); },
        .showWindow = [] { Note("showWindow"); },
        .runEventLoop = [] { Note("runEventLoop"); },
        .quit = [] { Note("quit"); },
        .destroyWindow = [] { Note("destroyWindow"); },
        .listRowsChanging = [] { Note("rowsChanging"); },
        .listRowsChanged = [](int rowCount) {
            Note("rowsChanged " + std::to_string(rowCount));
            // Kept apart from the note, so a case can check the final row count after several
            // rebuilds.
            TheScript.rowsShown = rowCount;
        },
        .listCellChanged = [](int row, int column) {
            Note("cellChanged " + std::to_string(row) + " " + std::to_string(column));
        },
        .listFirstSelectedRow = [] { return TheScript.selection.empty() ? -1 : *TheScript.selection.begin(); },
        .listSelectRow = [](int row) {
            Note("selectRow " + std::to_string(row));
            // Selecting replaces the whole selection, so {10, 12} becomes {10} after a call with
            // 10; a negative row leaves nothing selected.
            TheScript.selection.clear();
            if (row >= 0)
                TheScript.selection.insert(row);
        },
        .chooseFileToLoad = [](const FileDialogRequest &request) { return NextText("load " + Describe(request)); },
        .chooseFileToSave = [](const FileDialogRequest &request) { return NextText("save " + Describe(request)); },
        .askText = [](std::string_view title, std::string_view prompt, std::string_view defaultText) {
            return NextText("askText " + std::string(title) + "|" + std::string(prompt) + "|" + std::string(defaultText));
        },
        .showMessage = [](std::string_view caption, const std::string &text) {
            Note("message " + std::string(caption) + "|" + text);
        },
        .askYesNoCancel = [](std::string_view caption, std::string_view text) {
            Note("ask " + std::string(caption) + "|" + std::string(text));
            const BoxAnswer answer = TheScript.boxAnswers.empty() ? BoxAnswer::Cancel : TheScript.boxAnswers.front();
            if (!TheScript.boxAnswers.empty())
                TheScript.boxAnswers.pop_front();
            return answer;
        },
        .trackMarkPopup = [](ScreenPoint topLeft) {
            Note("popup " + std::to_string(topLeft.x) + "," + std::to_string(topLeft.y));
            const int choice = TheScript.popupChoices.empty() ? NoCommand : TheScript.popupChoices.front();
            if (!TheScript.popupChoices.empty())
                TheScript.popupChoices.pop_front();
            return choice;
        },
    };
}

// Differs by platform, so expected paths are built with it instead of a fixed slash.
const std::string Sep(1, static_cast<char>(fs::path::preferred_separator));

// Thirteen rows at $C000: LDA #$05, STA $D020, ten NOPs at C005..C00E, RTS at C00F.
std::string ThirteenRowPrg()
{
    // The explicit length is needed because the first byte is zero, where a plain C string would
    // end. The first two bytes are the load address, low byte first. From row 2 on, each
    // instruction is one byte long, so row n lies at $C003 + n: row 5 is $C008.
    return std::string("\x00\xC0\xA9\x05\x8D\x20\xD0", 7) + std::string(10, '\xEA') + "\x60";
}

// A working folder of its own per case, where the shell starts; the shell is shut down after.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers, calls and selection left by the previous case must not reach this one.
        TheScript = Script();
        // Taken before anything can fail, because TearDown goes back to it even when SetUp stops
        // early.
        previous = fs::current_path();
        // A name of this run's own: the same test of another build or checkout on this machine
        // may run at the same moment in the same temporary folder.
        const std::string made = MakeTempFolder("kelvane-shell-");
        ASSERT_FALSE(made.empty());
        folder = FsPath(made).make_preferred();
        fs::current_path(folder);
        // With the separator at the end, as LastDirectory gives it, so the two compare directly
        // and file names can be appended.
        dir = Utf8(folder) + Sep;
    }

    void TearDown() override
    {
        // Cases that have already shut down pass through here again; a second ShutDown makes no
        // calls.
        ShutDown();
        // The folder has to be left before it is removed, since Windows doesn't delete a process's
        // current directory.
        fs::current_path(previous);
        if (!folder.empty())
            fs::remove_all(folder);
    }

    static std::string Utf8(const fs::path &path)
    {
        // In C++20 u8string holds char8_t, which doesn't convert to std::string, so the bytes are
        // copied one by one.
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    // Makes missing parent folders, replaces an existing file and returns the full path in UTF-8,
    // ready to be passed to the shell.
    std::string Write(const std::string &name, const std::string &bytes) const
    {
        const fs::path path = (folder / fs::u8path(name)).make_preferred();
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is returned. Binary mode keeps Windows from turning line feeds into
        // CR LF.
        std::ofstream(path, std::ios::binary) << bytes;
        return Utf8(path);
    }

    std::string Read(const std::string &name) const
    {
        std::ifstream file(folder / fs::u8path(name), std::ios::binary);
        // Tells a file that isn't there from an empty one, which would read as "".
        if (!file)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    void Start(const std::vector<std::string> &arguments = {})
    {
        // The first entry takes the place of the program's own name; files to load follow it.
        std::vector<std::string> commandLine{"kelvane"};
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE(StartUp(ScriptedFrontEnd(), commandLine));
        // Drops the calls of start-up and of the first load, so a case sees just what its own
        // commands cause.
        TheScript.calls.clear();
    }

    // The calls since the last look, and a fresh page for the next.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        // The swap hands over the list and leaves an empty one behind, so calling this for its
        // effect alone discards what the preparation of a case has noted.
        calls.swap(TheScript.calls);
        return calls;
    }

    fs::path previous;
    fs::path folder;
    std::string dir;
};

// The beginnings of the expected dialog calls, in the form Describe gives; each case adds the
// directory the dialog should open in.
const std::string OpenDialog = "load Please choose file to load|All files (*.*)|*.*|";
const std::string SaveDialog = "save Please choose file to save|listinf (*.lst)|*.lst|";
const std::string AskBytes = "ask Save listing|Include bytes?";
using CallList = std::vector<std::string>;

// Calls StartUp directly, because Start would throw away the calls to be checked. One rowsChanging
// and a first row at C000, not 1000, show that the second file isn't loaded. The directory stays
// the starting folder although the file lies in a subfolder.
TEST_F(ShellTest, StartUpBuildsTheWindowInOrderAndLoadsTheFirstArgumentOnly)
{
    const std::string first = Write("first/p.prg", ThirteenRowPrg());
    const std::string second = Write("second/q.prg", std::string("\x00\x10\xEA", 3));
    ASSERT_TRUE(StartUp(ScriptedFrontEnd(), {"kelvane", first, second}));
    EXPECT_EQ(Calls(), (CallList{"createWindow", "installDisplayFont", "createMenus", "showWindow", "rowsChanging",
                              "rowsChanged 13", "selectRow -1"}));
    EXPECT_EQ(LastDirectory(), dir);
    EXPECT_EQ(ListingCellText(0, ColumnAdr), "C000");
    EXPECT_EQ(State().selectedAddress, -1);

    ShutDown();
    EXPECT_EQ(Calls(), (CallList{"removeDisplayFont", "destroyWindow"}));
    ShutDown();
    EXPECT_EQ(Calls(), CallList{});
}

// The exit code is 0 both times, so the calls tell the runs apart: without a window no font, menu,
// load or event loop follows, and the font is removed only in the run that installed it.
// destroyWindow comes in both.
TEST_F(ShellTest, AWindowThatCannotBeMadeEndsTheProgramWithZeroAndLeavesNothing)
{
    TheScript.windowCanBeMade = false;
    EXPECT_EQ(RunKelvane(ScriptedFrontEnd(), {"kelvane", Write("p.prg", ThirteenRowPrg())}), 0);
    EXPECT_EQ(Calls(), (CallList{"createWindow", "destroyWindow"}));

    TheScript.windowCanBeMade = true;
    EXPECT_EQ(RunKelvane(ScriptedFrontEnd(), {"kelvane"}), 0);
    EXPECT_EQ(Calls(), (CallList{"createWindow", "installDisplayFont", "createMenus", "showWindow", "runEventLoop",
                              "removeDisplayFont", "destroyWindow"}));
}

TEST_F(ShellTest, CommandsOutsideTheSixDoNothingAndQuitLeavesTheLoop)
{
    Start({Write("p.prg", ThirteenRowPrg())});
    // Unknown numbers must not reach the window at all; one noted call would fail the comparison
    // below.
    for (const int command : {-1, 6, 7, 1000})
        RunCommand(command);
    EXPECT_EQ(Calls(), CallList{});
    RunCommand(CmdQuit);
    EXPECT_EQ(Calls(), CallList{"quit"});
}

TEST_F(ShellTest, OpenMovesLastDirectoryToTheChosenFolderEvenWhenTheLoadFails)
{
    Start({Write("p.prg", ThirteenRowPrg())});
    // An empty answer means the dialog was cancelled: no load, no message, and the directory
    // stays.
    TheScript.texts = {""};
    RunCommand(CmdOpen);
    EXPECT_EQ(Calls(), CallList{OpenDialog + dir});
    EXPECT_EQ(LastDirectory(), dir);

    const std::string empty = Write("elsewhere/empty.prg", "");
    TheScript.texts = {empty};
    RunCommand(CmdOpen);
    // The dialog still opens in the old directory; the move comes after the choice and shows in
    // the next check. The thirteen rows of the earlier program survive the failed load.
    EXPECT_EQ(Calls(), (CallList{OpenDialog + dir, "message Kelvane|Empty file:" + empty}));
    EXPECT_EQ(LastDirectory(), dir + "elsewhere" + Sep);
    EXPECT_EQ(ListingRowCount(), 13);

    // Either separator ends the folder, as the Windows dialogs may give both.
    TheScript.texts = {"C:\\games\\missing.prg", "/a/b\\c/missing.prg"};
    // Neither file has to exist, as the folder is cut from the text after the last separator of
    // either kind: "/a/b\\c/missing.prg" gives "/a/b\\c/".
    RunCommand(CmdOpen);
    EXPECT_EQ(LastDirectory(), "C:\\games\\");
    RunCommand(CmdOpen);
    EXPECT_EQ(LastDirectory(), "/a/b\\c/");
}

TEST_F(ShellTest, DropsJoinThePathsByLineFeedsAndLeaveLastDirectory)
{
    Start({Write("p.prg", ThirteenRowPrg())});
    const std::string a = Write("x/a.prg", std::string("\x00\xA0\xEA", 3));
    const std::string b = Write("x/b.prg", std::string("\x00\xB0\xEA", 3));
    DropFiles({a, b});
    // Two dropped files become one name with a line feed inside, which can't be read, so neither
    // is loaded and the old listing stays.
    EXPECT_EQ(Calls(), CallList{"message Kelvane|Error read:" + a + "\n" + b});
    EXPECT_EQ(ListingRowCount(), 13);

    DropFiles({b});
    EXPECT_EQ(ListingCellText(0, ColumnAdr), "B000");
    DropFiles({});
    EXPECT_EQ(ListingCellText(0, ColumnAdr), "B000");
    // One drop loaded a file from x, yet the directory hasn't moved, unlike after the open dialog.
    EXPECT_EQ(LastDirectory(), dir);
}

// A number without a prefix is decimal, so "1000" gives $03E8, while "$1000" is hexadecimal and
// "%101" binary, giving 5. An empty answer cancels the load with a message.
TEST_F(ShellTest, ARawFileAsksForItsStartingAddress)
{
    const struct {
        const char *answer;
        const char *firstAddress; // nullptr: cancelled, the old listing stays
    } cases[] = {{"0000", "0000"}, {"1000", "03E8"}, {"$1000", "1000"}, {"%101", "0005"}, {"", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts from a listed program, so a cancelled load has thirteen rows from C000
        // to keep.
        Start({Write("p.prg", ThirteenRowPrg())});
        TheScript.texts = {c.answer};
        LoadAndList(Write("code.bin", std::string("\xEA\x60", 2)));
        CallList expected{"askText Starting Address|input address($ for hex)|0000"};
        if (c.firstAddress == nullptr)
            expected.push_back("message Kelvane|Cancelled");
        else
            expected.insert(expected.end(), {"rowsChanging", "rowsChanged 2", "selectRow -1"});
        EXPECT_EQ(Calls(), expected);
        EXPECT_EQ(ListingRowCount(), c.firstAddress ? 2 : 13);
        EXPECT_EQ(ListingCellText(0, ColumnAdr), c.firstAddress ? c.firstAddress : "C000");
        ShutDown();
    }
}

TEST_F(ShellTest, SaveAsksForANameThenForTheBytes)
{
    // The byte field is padded to ten characters, so the code starts in the same column after one
    // byte or two. Only a row with a remark gets the semicolon, and lines end in CR LF.
    const std::string withBytes = "C000 A9 05     LDA #$05 ; init\r\nC002 60        RTS\r\n";
    const std::string withoutBytes = "C000 LDA #$05 ; init\r\nC002 RTS\r\n";
    const struct {
        const char *name;
        BoxAnswer answer;
        const char *written; // nullptr: the old file stays
        const std::string &contents;
    } cases[] = {
        {"out", BoxAnswer::Yes, "out.lst", withBytes},
        {"out.lst", BoxAnswer::No, "out.lst", withoutBytes},
        {"OUT.LST", BoxAnswer::No, "OUT.LST", withoutBytes},
        {"out.txt", BoxAnswer::No, "out.txt.lst", withoutBytes},
        {"out", BoxAnswer::Cancel, nullptr, withBytes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Start({Write("program/p.prg", std::string("\x00\xC0\xA9\x05\x60", 5))});
        ListingSetCellText(0, ColumnRemark, "init");
        // An old file under the final name lets the case tell an overwritten file from one left
        // alone by Cancel.
        Write(ListingFileName(c.name), "old");
        TheScript.texts = {dir + c.name};
        TheScript.boxAnswers = {c.answer};
        // Discards the cellChanged noted when the remark was set.
        Calls();
        SaveListing();
        EXPECT_EQ(Calls(), (CallList{SaveDialog + dir, AskBytes}));
        EXPECT_EQ(Read(ListingFileName(c.name)), c.written ? c.contents : "old");
        EXPECT_EQ(LastDirectory(), dir);
        ShutDown();
        fs::remove(folder / ListingFileName(c.name));
    }
}

// With no rows the shell still asks both questions, but then leaves the existing file as it was
// and shows no message.
TEST_F(ShellTest, SaveCancelledAtTheNameAsksNothingAndAnEmptyListWritesNothing)
{
    Start();
    Write("out.lst", "old");
    TheScript.texts = {""};
    SaveListing();
    EXPECT_EQ(Calls(), CallList{SaveDialog + dir});

    TheScript.texts = {dir + "out"};
    TheScript.boxAnswers = {BoxAnswer::Yes};
    SaveListing();
    EXPECT_EQ(Calls(), (CallList{SaveDialog + dir, AskBytes}));
    EXPECT_EQ(Read("out.lst"), "old");
}

TEST_F(ShellTest, SaveReportsAFileThatCannotBeWritten)
{
    Start({Write("p.prg", ThirteenRowPrg())});
    // A folder holding the final name makes the write fail whatever the user's rights are. The
    // message must name the path with the extension added.
    fs::create_directory(folder / "taken.lst");
    TheScript.texts = {dir + "taken"};
    TheScript.boxAnswers = {BoxAnswer::Yes};
    SaveListing();
    EXPECT_EQ(Calls(), (CallList{SaveDialog + dir, AskBytes, "message Kelvane|Error write:" + dir + "taken.lst"}));
    EXPECT_TRUE(fs::is_directory(folder / "taken.lst"));
}

TEST_F(ShellTest, ThePopupTakesTheFirstSelectedRowAndOpensAPixelUpAndLeft)
{
    // With nothing selected the popup doesn't open and no address is picked.
    Start({Write("p.prg", ThirteenRowPrg())});
    OpenMarkPopup({100, 200});
    EXPECT_EQ(Calls(), CallList{});
    EXPECT_EQ(State().selectedAddress, -1);

    TheScript.selection = {5, 9};
    // A rebuild would erase this remark, so finding it later proves that the dismissed popup
    // rebuilt nothing.
    ListingSetCellText(7, ColumnRemark, "kept");
    Calls();
    OpenMarkPopup({100, 200});
    EXPECT_EQ(Calls(), CallList{"popup 99,199"});
    // Dismissed: the address stays picked, but nothing is marked or rebuilt.
    EXPECT_EQ(State().selectedAddress, 0xC008);
    EXPECT_EQ(State().markMap[0xC008], MarkKind::Code);
    EXPECT_EQ(ListingCellText(7, ColumnRemark), "kept");
    EXPECT_EQ(TheScript.selection, (std::set<int>{5, 9}));
}

TEST_F(ShellTest, PopupCommandsWriteTheMarkAndRebuildAtTheSamePosition)
{
    // Row 5 is the NOP at $C008. A word also takes $C009, which is marked as a byte, so the next
    // row starts at $C00A and the list shrinks from thirteen rows to twelve. The other two marks
    // leave $C009 as code.
    const struct {
        Command command;
        MarkKind kind;
        const char *code;    // row 5's Code afterwards
        const char *nextAdr; // row 6's Adr afterwards
        MarkKind nextMark;   // the mark at $C009 afterwards
    } cases[] = {
        {CmdMarkCode, MarkKind::Code, "NOP", "C009", MarkKind::Code},
        {CmdMarkByte, MarkKind::Byte, "DEFB $EA", "C009", MarkKind::Code},
        {CmdMarkWord, MarkKind::Word, "DEFW EAEA", "C00A", MarkKind::Byte},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Start({Write("p.prg", ThirteenRowPrg())});
        TheScript.selection = {5};
        ListingSetCellText(1, ColumnRemark, "gone after the rebuild");
        TheScript.popupChoices = {c.command};
        Calls();
        OpenMarkPopup({10, 10});
        const int rows = c.command == CmdMarkWord ? 12 : 13;
        EXPECT_EQ(Calls(), (CallList{"popup 9,9", "rowsChanging", "rowsChanged " + std::to_string(rows), "selectRow 5"}));
        EXPECT_EQ(State().markMap[0xC008], c.kind);
        EXPECT_EQ(State().markMap[0xC009], c.nextMark);
        // The picked address is used up by the mark, in contrast to a dismissed popup, which
        // leaves it set.
        EXPECT_EQ(State().selectedAddress, -1);
        EXPECT_EQ(ListingCellText(5, ColumnCode), c.code);
        EXPECT_EQ(ListingCellText(6, ColumnAdr), c.nextAdr);
        EXPECT_EQ(ListingCellText(1, ColumnRemark), "");
        ShutDown();
    }
}

TEST_F(ShellTest, AMarkWithNoAddressPickedDoesNothingAndAWordAtTheTopClaimsZero)
{
    // Loaded at $FFFE, so row 1 is the last address, $FFFF.
    Start({Write("top.prg", std::string("\xFE\xFF\xEA\xEA", 4))});
    // No popup has picked an address yet, so there is nothing to mark or rebuild.
    ApplyMark(MarkKind::Byte);
    EXPECT_EQ(Calls(), CallList{});

    TheScript.selection = {1};
    TheScript.popupChoices = {CmdMarkWord};
    OpenMarkPopup({0, 0});
    EXPECT_EQ(State().markMap[0xFFFF], MarkKind::Word);
    // The second byte of a word at $FFFF wraps round to $0000; the entry at 0x10000, which the map
    // also has, must stay untouched.
    EXPECT_EQ(State().markMap[0x0000], MarkKind::Byte);
    EXPECT_EQ(State().markMap[0x10000], MarkKind::Code);
    EXPECT_EQ(ListingCellText(1, ColumnCode), "DEFW 00EA");
}

// The position is kept, not the address: the new programs start at $4000. Of rows 10 and 12 the
// first is selected again in the list of 200; a list of 10 ends at row 9, so nothing is.
TEST_F(ShellTest, ARebuildSelectsTheSamePositionOrNoneWhenTheListIsShorter)
{
    Start({Write("p.prg", ThirteenRowPrg())});
    TheScript.selection = {10, 12};
    LoadAndList(Write("long.prg", std::string("\x00\x40", 2) + std::string(200, '\xEA')));
    EXPECT_EQ(TheScript.selection, std::set<int>{10});
    LoadAndList(Write("short.prg", std::string("\x00\x40", 2) + std::string(10, '\xEA')));
    EXPECT_EQ(TheScript.selection, std::set<int>{});
    EXPECT_EQ(TheScript.rowsShown, 10);
}

TEST_F(ShellTest, ARemarkIsAskedForWithTheOldOneAndAnEmptyAnswerKeepsIt)
{
    Start({Write("p.prg", ThirteenRowPrg())});
    EditRemark();
    EXPECT_EQ(Calls(), CallList{});

    TheScript.selection = {3, 7};
    // Three questions for row 3, the first of the two selected. Each offers the remark stored
    // before, and the empty third answer causes no cellChanged and leaves "y".
    TheScript.texts = {"x", "y", ""};
    EditRemark();
    EditRemark();
    EditRemark();
    EXPECT_EQ(Calls(), (CallList{"askText Remark|Add Remark|", "cellChanged 3 3", "askText Remark|Add Remark|x",
                              "cellChanged 3 3", "askText Remark|Add Remark|y"}));
    EXPECT_EQ(ListingCellText(3, ColumnRemark), "y");
    EXPECT_EQ(ListingCellText(2, ColumnRemark), "");
    EXPECT_EQ(State().markMap[0xC005], MarkKind::Code);

    // A failed load keeps the remark; the next good one erases it.
    LoadAndList(Write("empty.prg", ""));
    EXPECT_EQ(ListingCellText(3, ColumnRemark), "y");
    LoadAndList(Write("again.prg", ThirteenRowPrg()));
    EXPECT_EQ(ListingCellText(3, ColumnRemark), "");
}

TEST_F(ShellTest, CellsOutsideTheListAreEmptyAndCannotBeWritten)
{
    Start({Write("p.prg", ThirteenRowPrg())});
    // One step outside each edge of a list of thirteen rows and four columns: valid rows are 0 to
    // 12, valid columns 0 to 3.
    for (const auto &[row, column] : {std::pair{-1, 0}, {13, 0}, {0, -1}, {0, 4}}) {
        ListingSetCellText(row, column, "x");
        EXPECT_EQ(ListingCellText(row, column), "");
    }
    EXPECT_EQ(Calls(), CallList{});
    // The address column keeps four characters and cuts off the rest.
    ListingSetCellText(0, ColumnAdr, "ABCDEF");
    EXPECT_EQ(ListingCellText(0, ColumnAdr), "ABCD");
    // Row 13 is one past the last, so the window is told -1, which clears the selection.
    ListingSelectRow(13);
    EXPECT_EQ(Calls(), (CallList{"cellChanged 0 0", "selectRow -1"}));
}

} // namespace
