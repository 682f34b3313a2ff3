#pragma once
// What a window offers the shell: the few things a toolkit does for it, and the constant tables
// that every front end builds its window from. A front end fills a FrontEnd with its own
// functions and translates its events into the shell's commands; all behaviour stays in the shell.

#include <string>
#include <string_view>

// One number space for the File menu, the shortcuts and the mark popup.
enum Command : int { CmdOpen = 0, CmdSave = 1, CmdQuit = 2, CmdMarkCode = 3, CmdMarkByte = 4, CmdMarkWord = 5 };
constexpr int NoCommand = -1;

inline constexpr const char *WindowTitle = "Kelvane";
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 480;

struct ListColumn {
    const char *title;
    int width;
};
constexpr ListColumn ListingColumns[] = {
    {"Adr", 60},
    {"Byte", 120},
    {"Code", 160},
    {"Remark", 200},
};

inline constexpr const char *FileMenuTitle = "File";
// The shortcut of an item is Ctrl and `key`, without Shift or Alt; 0 for none. The text after
// the tab is the shortcut's own label, shown right-aligned by the menu.
struct MenuItem {
    const char *text;
    Command command;
    char key;
};
constexpr MenuItem FileMenuItems[] = {
    {"Open\tCtrl+O", CmdOpen, 'O'},
    {"Save\tCtrl+S", CmdSave, 'S'},
    {"Quit\tCtrl+Q", CmdQuit, 'Q'},
};
constexpr MenuItem MarkPopupItems[] = {
    {"Mark as code", CmdMarkCode, 0},
    {"Mark as byte", CmdMarkByte, 0},
    {"Mark as word", CmdMarkWord, 0},
};

// A file dialog: its title, the folder it opens in, and its one filter as label and pattern.
struct FileDialogRequest {
    std::string_view title;
    std::string_view filterLabel;
    std::string_view filterPattern;
    const std::string &directory;
};

enum class BoxAnswer { Yes, No, Cancel };

// A point on the screen, in the toolkit's own coordinates.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Texts cross in the engine's 8-bit form: dialog answers and remarks as Latin-1, paths (and
// messages, which end in a path) in the file system's encoding. Every dialog, box and popup is
// modal over the main window and returns only once it is answered.
struct FrontEnd {
    // The main window with its list (four columns, drops accepted); false when it cannot be made.
    bool (*createWindow)();
    // Registers the display font for this process and gives it to the list; silent on failure.
    void (*installDisplayFont)();
    // Ends the registration; called once, and only after installDisplayFont.
    void (*removeDisplayFont)();
    // The mark popup, the File menu and its shortcuts, from the tables above.
    void (*createMenus)();
    // Shows the window, centred on the screen but never past its left or top edge.
    void (*showWindow)();
    void (*runEventLoop)();
    // Leaves the event loop once the current command has returned.
    void (*quit)();
    // Destroys the window and what the toolkit holds for it; safe when it was never made.
    void (*destroyWindow)();

    // The shell has replaced its rows: the list shows `rowCount` of them, read through the shell.
    // Called around the change, so a toolkit that must know beforehand is told.
    void (*listRowsChanging)();
    void (*listRowsChanged)(int rowCount);
    // One cell of an existing row has new text.
    void (*listCellChanged)(int row, int column);
    // The lowest selected row, or -1.
    int (*listFirstSelectedRow)();
    // Clears the selection, then selects, focuses and scrolls to `row`; -1 leaves none selected.
    void (*listSelectRow)(int row);

    // The chosen path, or empty when the user cancelled.
    std::string (*chooseFileToLoad)(const FileDialogRequest &request);
    std::string (*chooseFileToSave)(const FileDialogRequest &request);
    // The confirmed text, or empty when the user cancelled; the caret stands after the default.
    std::string (*askText)(std::string_view title, std::string_view prompt, std::string_view defaultText);
    // A box with one OK button and no icon.
    void (*showMessage)(std::string_view caption, const std::string &text);
    // A box with Yes, No and Cancel and no icon; closing it is Cancel.
    BoxAnswer (*askYesNoCancel)(std::string_view caption, std::string_view text);
    // Shows the mark popup with its top-left corner at `topLeft`; the chosen command, or
    // NoCommand when it was dismissed.
    int (*trackMarkPopup)(ScreenPoint topLeft);
};
