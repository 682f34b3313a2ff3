/*
 * Carries out the program's commands on one global Shell and reaches the window only through the
 * function pointers in FrontEnd. StartUp must succeed before any command that uses the state,
 * since the state is dereferenced unchecked; ShutDown puts a fresh Shell in its place. Loading and
 * marking change the ProgramState, and BuildListing then derives the rows from it, while a remark
 * is written to its row alone. OpenMarkPopup hands the address to ApplyMark through the state's
 * selectedAddress, not as an argument.
 */
#include "Shell.h"

#include "ListingWriter.h"
#include "ProgramLoader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace {

inline constexpr const char *OpenDialogTitle = "Please choose file to load";
inline constexpr const char *OpenFilterLabel = "All files (*.*)";
inline constexpr const char *OpenFilterPattern = "*.*";
inline constexpr const char *SaveFilterPattern = "*.lst";
inline constexpr const char *RemarkTitle = "Remark";
inline constexpr const char *RemarkPrompt = "Add Remark";

struct Shell {
    FrontEnd frontEnd{};
    std::unique_ptr<ProgramState> state;
    // The list's only store of row texts and remarks; the front end shows them from here.
    Listing rows;
    // Empty when the path last chosen in Open had no separator. Saving reads it but does not
    // change it.
    std::string lastDirectory;
    // This flag and the next tell ShutDown which front-end steps to undo. In a fresh Shell both
    // are false and the function pointers are null, so the flags also guard those calls.
    bool windowAttempted = false;
    bool fontInstalled = false;
};
Shell TheShell;

// The built columns sit in fixed buffers; text written there is cut to the buffer and the
// fixed-width ones are filled with spaces, as the builder leaves them.
void PutFixed(char *buffer, std::size_t size, std::string_view text)
{
    // The two lengths add up to `size`, so the whole buffer is overwritten and nothing of a longer
    // old text remains.
    const std::size_t length = std::min(size, text.size());
    std::memcpy(buffer, text.data(), length);
    std::memset(buffer + length, ' ', size - length);
}

// Changes the row only; ListingSetCellText checks the range first and tells the front end
// afterwards.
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
        // Code is not padded: its length is kept beside it, cut to the capacity so that the copy
        // stays inside the buffer.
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

void ShowMessage(const std::string &message)
{
    TheShell.frontEnd.showMessage(MessageCaption, message);
}

LoaderDialogs WindowDialogs()
{
    return {
        [](std::string_view title, std::string_view prompt, std::string_view defaultText) {
            return TheShell.frontEnd.askText(title, prompt, defaultText);
        },
        ShowMessage,
    };
}

std::string WorkingDirectory()
{
    // With an error code, a failure gives an empty path instead of an exception, and the result is
    // then the separator alone. On Linux "/home" becomes "/home/", while "/" stays as it is.
    std::error_code error;
    const std::u8string current = std::filesystem::current_path(error).u8string();
    std::string directory(current.begin(), current.end());
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (directory.empty() || directory.back() != separator)
        directory += separator;
    return directory;
}

void Open()
{
    // The request refers to lastDirectory rather than copying it, so the folder is replaced only
    // after the dialog has returned.
    const std::string path =
        TheShell.frontEnd.chooseFileToLoad({OpenDialogTitle, OpenFilterLabel, OpenFilterPattern, TheShell.lastDirectory});
    if (path.empty())
        return;
    // Either slash counts. "/a/b.prg" has its last one at position 2, so the first 3 characters,
    // "/a/", are kept. The folder is remembered even if loading then fails.
    const std::size_t lastSeparator = path.find_last_of("\\/");
    TheShell.lastDirectory = path.substr(0, lastSeparator == std::string::npos ? 0 : lastSeparator + 1);
    LoadAndList(path);
}

} // namespace

bool StartUp(const FrontEnd &frontEnd, const std::vector<std::string> &arguments)
{
    TheShell.frontEnd = frontEnd;
    // A failed allocation gives null here instead of an exception, so StartUp can report it as
    // false.
    TheShell.state.reset(new (std::nothrow) ProgramState());
    if (!TheShell.state)
        return false;

    // A window made only in part is taken down as well.
    TheShell.windowAttempted = true;
    if (!frontEnd.createWindow()) {
        ShutDown();
        return false;
    }
    // The font needs the list that createWindow made, and is given before the window is first
    // shown.
    frontEnd.installDisplayFont();
    TheShell.fontInstalled = true;
    frontEnd.createMenus();
    frontEnd.showWindow();

    TheShell.lastDirectory = WorkingDirectory();
    if (arguments.size() > 1)
        LoadAndList(arguments[1]);
    return true;
}

void ShutDown()
{
    if (TheShell.fontInstalled)
        TheShell.frontEnd.removeDisplayFont();
    TheShell.fontInstalled = false;
    TheShell.state.reset();
    if (TheShell.windowAttempted)
        TheShell.frontEnd.destroyWindow();
    // This comes last: destroyWindow is still called through the old Shell, and the rows the list
    // shows outlive the window. The fresh flags make a second ShutDown harmless.
    TheShell = Shell();
}

int RunKelvane(const FrontEnd &frontEnd, const std::vector<std::string> &arguments)
{
    if (StartUp(frontEnd, arguments))
        frontEnd.runEventLoop();
    // Needed after a failed StartUp too; if that has already shut down, the cleared flags keep
    // this call from reaching the front end.
    ShutDown();
    return 0;
}

void RunCommand(int command)
{
    switch (command) {
    case CmdOpen:
        Open();
        break;
    case CmdSave:
        SaveListing();
        break;
    case CmdQuit:
        TheShell.frontEnd.quit();
        break;
    case CmdMarkCode:
        ApplyMark(MarkKind::Code);
        break;
    case CmdMarkByte:
        ApplyMark(MarkKind::Byte);
        break;
    case CmdMarkWord:
        ApplyMark(MarkKind::Word);
        break;
    // NoCommand, from a dismissed popup, ends here and changes nothing.
    default:
        break;
    }
}

void LoadAndList(const std::string &path)
{
    // The list is rebuilt only when the loader reports success; otherwise the shown rows and their
    // remarks stay.
    if (LoadProgramFile(*TheShell.state, path, WindowDialogs()))
        BuildListing();
}

void DropFiles(const std::vector<std::string> &paths)
{
    if (paths.empty())
        return;
    // Paths "a" and "b" become "a\nb"; a single path passes unchanged.
    std::string joined = paths.front();
    for (std::size_t next = 1; next < paths.size(); ++next)
        joined += '\n' + paths[next];
    LoadAndList(joined);
}

void SaveListing()
{
    const std::string name =
        TheShell.frontEnd.chooseFileToSave({SaveDialogTitle, SaveFilterLabel, SaveFilterPattern, TheShell.lastDirectory});
    if (name.empty())
        return;
    // Cancel, or closing the box, saves nothing: a user who backs out expects no file.
    const BoxAnswer answer = TheShell.frontEnd.askYesNoCancel(SaveQuestionTitle, SaveQuestionText);
    if (answer == BoxAnswer::Cancel)
        return;
    // Yes and No both go on to write the listing and differ only in the flag. The rows are passed,
    // not the state, because remarks exist only there.
    SaveListingFile(name, TheShell.rows, answer == BoxAnswer::Yes, ShowMessage);
}

void OpenMarkPopup(ScreenPoint pointer)
{
    // The address is the first selected row's, not the row under the pointer.
    const int row = ListingFirstSelectedRow();
    if (row < 0)
        return;
    std::string address = "$";
    address += ListingCellText(row, ColumnAdr);
    // Must be stored before the popup opens, because the chosen mark command reads it from the
    // state.
    TheShell.state->selectedAddress = ParseNumber(address);
    // The corner lies one unit left of and above the pointer: a click at (100, 50) opens the popup
    // at (99, 49).
    RunCommand(TheShell.frontEnd.trackMarkPopup({pointer.x - 1, pointer.y - 1}));
}

void ApplyMark(MarkKind kind)
{
    ProgramState &state = *TheShell.state;
    if (state.selectedAddress == -1)
        return;
    SetMark(state.markMap, state.selectedAddress, kind);
    // Setting -1 again uses up the address, so another mark command does nothing until
    // OpenMarkPopup has stored a new one.
    state.selectedAddress = -1;
    BuildListing();
}

void EditRemark()
{
    const int row = ListingFirstSelectedRow();
    if (row < 0)
        return;
    // The present remark is offered as the default, so it can be extended instead of typed anew.
    const std::string answer = TheShell.frontEnd.askText(RemarkTitle, RemarkPrompt, ListingCellText(row, ColumnRemark));
    // An empty answer is a cancel too: a remark cannot be emptied again.
    if (answer.empty())
        return;
    ListingSetCellText(row, ColumnRemark, answer);
}

int ListingRowCount()
{
    return static_cast<int>(TheShell.rows.size());
}

std::string ListingCellText(int row, int column)
{
    if (row < 0 || row >= ListingRowCount())
        return {};
    return std::string(CellText(TheShell.rows[static_cast<std::size_t>(row)], column));
}

void ListingSetCellText(int row, int column, std::string_view text)
{
    if (row < 0 || row >= ListingRowCount() || column < 0 || column >= ListingColumnCount)
        return;
    // The store changes before the front end is told, since it fetches the new text from there.
    PutCell(TheShell.rows[static_cast<std::size_t>(row)], column, text);
    TheShell.frontEnd.listCellChanged(row, column);
}

int ListingFirstSelectedRow()
{
    return TheShell.frontEnd.listFirstSelectedRow();
}

void ListingSelectRow(int row)
{
    // The front end gets a valid row or -1, so it need not know the row count.
    TheShell.frontEnd.listSelectRow(row >= 0 && row < ListingRowCount() ? row : -1);
}

void BuildListing()
{
    // Read before listRowsChanging, as a toolkit may drop its selection when its rows are
    // replaced. If row 9 was selected and 5 rows remain, ListingSelectRow turns it into -1.
    const int selectedRow = ListingFirstSelectedRow();
    // The rows are built over the old ones in place, never copied.
    TheShell.frontEnd.listRowsChanging();
    BuildListingRows(*TheShell.state, TheShell.rows);
    TheShell.frontEnd.listRowsChanged(ListingRowCount());
    ListingSelectRow(selectedRow);
}

ProgramState &State()
{
    return *TheShell.state;
}

// Refers to the live store, so a later rebuild or edit shows through it; references to single rows
// may not survive a rebuild.
const Listing &ShownRows()
{
    return TheShell.rows;
}

const std::string &LastDirectory()
{
    return TheShell.lastDirectory;
}
