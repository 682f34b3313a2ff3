// The real kelvane.exe, driven from outside as a user would: mouse clicks and key strokes sent
// as input, dialogs found by their titles and answered through their own controls, and what the
// program shows read back from its window. Runs under Wine on an X server of its own.
//   window_tests KELVANE_EXE TELETEXT_FON [gtest options]

#include "FrontEnd.h"
#include "Listing.h"
#include "Win32Dialogs.h"
#include "Win32FrontEnd.h"
#include "WindowDriver.h"
#include "WineDisplay.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both paths are set in main before the cases run, and are absolute so that they do not depend on
// a current folder.
std::wstring ProgramPath;
std::wstring FontPath;

// ---- The program ----------------------------------------------------------------------------------

std::string ThirteenRowPrg()
{
    // Load address $C000, then LDA #$05, STA $D020, ten NOPs and RTS: 1 + 1 + 10 + 1 rows. The
    // NOPs are rows 2 to 11, so row 5 is $C008 and row 6 $C009. The length 7 is given because the
    // first byte is a zero, which would otherwise end the string.
    return std::string("\x00\xC0\xA9\x05\x8D\x20\xD0", 7) + std::string(10, '\xEA') + "\x60";
}

// One program per case, started in a folder of its own, ended when the case ends.
class Kelvane : public ::testing::Test {
protected:
    // The folder is named after the case, so cases do not share files, and what an earlier run
    // left there is removed first.
    void SetUp() override
    {
        wchar_t temporary[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temporary);
        folder = fs::path(temporary) / (L"kelvane-window-" + Wide(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        dir = folder.wstring() + L"\\";
    }

    void TearDown() override
    {
        // The process handle is null when the program was never started. A case that made the
        // program quit leaves an ended process, which needs no WM_CLOSE. The window can be null
        // too, since a failed ASSERT in Launch returns after the process exists but before its
        // window was found.
        if (process.hProcess != nullptr) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT && window != nullptr)
                PostMessageW(window, WM_CLOSE, 0, 0);
            // WM_CLOSE was posted, not sent, so a program that hangs costs ten seconds here and is
            // then killed instead of blocking the run.
            if (WaitForSingleObject(process.hProcess, 10000) == WAIT_TIMEOUT) {
                ADD_FAILURE() << "the program did not end";
                TerminateProcess(process.hProcess, 1);
            }
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        // The overload with an error code does not throw when a file is still in use.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::wstring Write(const std::wstring &name, const std::string &bytes) const
    {
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before the path is handed to the program. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.wstring();
    }

    std::string Read(const std::wstring &name) const
    {
        std::ifstream file(folder / name, std::ios::binary);
        // The marker tells a missing file from an empty one, and lets a caller poll until the file
        // appears.
        return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "<missing>";
    }

    void Launch(const std::vector<std::wstring> &arguments = {})
    {
        std::wstring commandLine = L"\"" + ProgramPath + L"\"";
        for (const std::wstring &argument : arguments)
            commandLine += L" \"" + argument + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        // CreateProcessW may write into the command line, so it gets the string's own buffer and
        // not a constant. The program starts in the case's folder, which is where ChooseFile later
        // expects the file dialogs to open.
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                                   &startup, &process));
        // The condition also stores the handle, so `window` is set as soon as the poll succeeds.
        ASSERT_TRUE(WaitFor([this] { return (window = TopWindow(L"KelvaneWindow", L"Kelvane")) != nullptr; }));
        list = FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_NE(list, nullptr);
        // Answered only once the program waits in its event loop (or in a dialog's).
        DWORD_PTR ignored = 0;
        ASSERT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored), 0);
        Settle();
        Activate();
    }

    // A visible top-level window of the program with this class and title.
    HWND TopWindow(const wchar_t *className, const wchar_t *title) const
    {
        // The callback can capture nothing, as EnumWindows takes a plain function pointer, so the
        // wanted values and the result travel through its LPARAM.
        struct Search {
            DWORD processId;
            const wchar_t *className;
            const wchar_t *title;
            HWND found;
        } search{process.dwProcessId, className, title, nullptr};
        EnumWindows(
            [](HWND candidate, LPARAM parameter) -> BOOL {
                auto &wanted = *reinterpret_cast<Search *>(parameter);
                DWORD owner = 0;
                GetWindowThreadProcessId(candidate, &owner);
                // The process is compared first, so that a dialog or menu of another program on
                // the same desktop is not mistaken for this one's. Returning TRUE goes on to the
                // next window.
                if (owner != wanted.processId || !IsWindowVisible(candidate) || ClassOf(candidate) != wanted.className)
                    return TRUE;
                wchar_t title[256] = {};
                GetWindowTextW(candidate, title, 256);
                // A null title accepts any title, which is how menus and unexpected dialogs are
                // looked for.
                if (wanted.title != nullptr && std::wstring(title) != wanted.title)
                    return TRUE;
                wanted.found = candidate;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    HWND WaitForDialog(const wchar_t *title, int milliseconds = 5000) const
    {
        HWND dialog = nullptr;
        // The dialog is null when the time runs out; the callers assert on it, so the message
        // names what was missing.
        WaitFor([&] { return (dialog = TopWindow(L"#32770", title)) != nullptr; }, milliseconds);
        return dialog;
    }

    // No dialog, box or popup of the program shows up within a while.
    bool NothingOpens() const
    {
        // Success takes the full 700 milliseconds, as only a window that does open ends the poll
        // early.
        return !WaitFor([this] { return TopWindow(L"#32770", nullptr) != nullptr || TopWindow(L"#32768", nullptr) != nullptr; }, 700);
    }

    // The program ends by itself, with exit code 0.
    void ExpectEndedWithZero() const
    {
        ASSERT_EQ(WaitForSingleObject(process.hProcess, 5000), WAIT_OBJECT_0) << "the program did not end";
        // Starting from 1 keeps a failed query from passing as exit code 0.
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u);
    }

    void Activate() const
    {
        // The request is repeated at each poll until the window really is in front. Key strokes go
        // to the foreground window, so this comes before they are sent.
        WaitFor([this] {
            SetForegroundWindow(window);
            return GetForegroundWindow() == window;
        }, 3000);
    }

    // Ctrl and the letter, as the user presses them. Under a loaded machine Wine may take the
    // window's activation back a moment late and drop the keys, so they are pressed once more
    // when `opened` does not show up; a shortcut that does nothing fails both times.
    void PressCtrl(WORD letter, const std::function<bool()> &opened) const
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            Activate();
            SendKeys({VK_CONTROL}, letter);
            // Returning does not tell whether the shortcut worked. The caller's next step, such as
            // ChooseFile or ExpectEndedWithZero, reports the failure.
            if (WaitFor(opened, 5000))
                return;
        }
    }

    void PressCtrlForDialog(WORD letter, const wchar_t *title) const
    {
        PressCtrl(letter, [this, title] { return TopWindow(L"#32770", title) != nullptr; });
    }

    // These two messages carry no pointers, so they need no memory in the program. The search for
    // a selected row starts at -1, before row 0, and gives -1 when nothing is selected.
    int Rows() const { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
    int FirstSelected() const { return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }

    std::wstring Cell(int row, int column) const
    {
        // The block holds the LVITEMW first and room for 512 characters after it. The system does
        // not translate pointers in list view messages, so both the structure and the text buffer
        // must lie in the program's memory. The structure is copied byte for byte, so test and
        // program must agree on its layout and pointer size.
        constexpr std::size_t textOffset = sizeof(LVITEMW);
        RemoteBlock block = Allocate(process.hProcess, textOffset + 512 * sizeof(wchar_t));
        LVITEMW item{};
        item.iSubItem = column;
        item.cchTextMax = 512;
        // This address is valid only in the program; the test must not follow it, and reads the
        // text through Get instead.
        item.pszText = reinterpret_cast<LPWSTR>(static_cast<char *>(block.address) + textOffset);
        Put(block, &item, sizeof(item));
        const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.address));
        // The message returns the length without the closing zero, so exactly that many characters
        // are copied back. An empty cell gives an empty string.
        std::wstring text(static_cast<std::size_t>(length), L'\0');
        Get(block, text.data(), text.size() * sizeof(wchar_t), textOffset);
        Release(block);
        return text;
    }

    // The row's rectangle on the screen, scrolled into view first.
    RECT RowOnScreen(int row) const
    {
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        RemoteBlock block = Allocate(process.hProcess, sizeof(RECT));
        // LVM_GETITEMRECT takes the wanted part of the row in `left` and overwrites it with the
        // result, so the rectangle must be put into the block before the message and fetched after
        // it.
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        Put(block, &rect, sizeof(rect));
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.address));
        Get(block, &rect, sizeof(rect));
        Release(block);
        rect.right = rect.left + 60 + 120 + 160; // the first three columns, away from the blank
        // A RECT is mapped as two points, from the list's client area to the screen. With the
        // width set above, its centre lies 170 pixels into the row, in the second column.
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }

    void ClickRow(int row, Button button = Button::Left, int times = 1, bool control = false) const
    {
        // A double-click must not pair its first click with a click made just before it.
        if (times > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
        // The row's place is worked out after the activation and just before the click, since
        // RowOnScreen may scroll the list.
        Activate();
        Click(Centre(RowOnScreen(row)), button, times, control);
    }

    // The open popup menu, its items all of one height, as a menu of text items draws them.
    HWND WaitForPopup() const
    {
        HWND popup = nullptr;
        WaitFor([&] { return (popup = TopWindow(L"#32768", nullptr)) != nullptr; });
        return popup;
    }

    static POINT PopupItem(HWND popup, int item, int items = 3)
    {
        RECT client{};
        GetClientRect(popup, &client);
        MapWindowPoints(popup, nullptr, reinterpret_cast<POINT *>(&client), 2);
        // Items count from 0. In a popup 60 pixels high with three items, each is 20 high and item
        // 1 is clicked at 20 + 10 = 30 below the top.
        const int height = (client.bottom - client.top) / items;
        return {(client.left + client.right) / 2, client.top + height * item + height / 2};
    }

    // The box's text, its buttons, and whether it shows an icon.
    struct Box {
        std::wstring text;
        // The ids come in the fixed order Describe asks for them (OK, Yes, No, Cancel), not in
        // their order on the screen, so expected lists must use the same order.
        std::vector<int> buttons;
        bool icon = false;
        HWND owner = nullptr;
    };

    static Box Describe(HWND box)
    {
        Box described;
        described.owner = GetWindow(box, GW_OWNER);
        described.text = Text(GetDlgItem(box, 0xFFFF));
        for (const int id : {IDOK, IDYES, IDNO, IDCANCEL})
            if (HWND button = GetDlgItem(box, id); button != nullptr && IsWindowVisible(button))
                described.buttons.push_back(id);
        EnumChildWindows(
            box,
            [](HWND child, LPARAM parameter) -> BOOL {
                // An icon counts only when the control is visible, is of the icon type and has an
                // image set. The type is a number within the style bits, not a flag, so it is
                // masked out before the comparison.
                if (ClassOf(child) == L"Static" && IsWindowVisible(child) &&
                    (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                    SendMessageW(child, STM_GETICON, 0, 0) != 0)
                    *reinterpret_cast<bool *>(parameter) = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&described.icon));
        return described;
    }

    static void Press(HWND dialog, int id)
    {
        // The button is clicked by message and not by the pointer, so its position does not
        // matter. The dialog may still exist when this returns, which is why callers wait for it
        // to go.
        SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    }

    // Expects the message box "Kelvane" over the window with this text, one OK and no icon.
    void AcknowledgeMessage(const std::wstring &text) const
    {
        HWND box = WaitForDialog(L"Kelvane");
        ASSERT_NE(box, nullptr) << "no message box";
        const Box described = Describe(box);
        EXPECT_EQ(described.text, text);
        EXPECT_EQ(described.buttons, std::vector<int>{IDOK});
        EXPECT_FALSE(described.icon);
        EXPECT_EQ(described.owner, window);
        Press(box, IDOK);
        // Until the box is gone, a later search for the title "Kelvane" could find it again.
        ASSERT_TRUE(WaitFor([box] { return !IsWindow(box); }));
    }

    // Expects the text input with this title, prompt and default, the caret after it; answers
    // with `answer`, or cancels when there is none.
    void AnswerText(const wchar_t *title, const std::wstring &prompt, const std::wstring &defaultText,
                    const wchar_t *answer) const
    {
        HWND dialog = WaitForDialog(title);
        ASSERT_NE(dialog, nullptr) << "no dialog";
        HWND edit = GetDlgItem(dialog, TextInputEditId);
        EXPECT_EQ(Text(GetDlgItem(dialog, TextInputPromptId)), prompt);
        EXPECT_EQ(Text(edit), defaultText);
        const DWORD length = static_cast<DWORD>(defaultText.size());
        // EM_GETSEL packs the start into the low word and the end into the high word. Equal halves
        // mean a caret with nothing selected: for "0000" both are 4. It is polled because the
        // dialog can be visible before its caret has been placed.
        EXPECT_TRUE(WaitFor([edit, length] { return SendMessageW(edit, EM_GETSEL, 0, 0) == MAKELONG(length, length); }, 2000))
            << "selection " << LOWORD(SendMessageW(edit, EM_GETSEL, 0, 0)) << ".." << HIWORD(SendMessageW(edit, EM_GETSEL, 0, 0));
        // An empty answer is not a cancel: it empties the field and presses OK. Only a null
        // pointer cancels.
        if (answer != nullptr) {
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answer));
            Press(dialog, IDOK);
        } else {
            Press(dialog, IDCANCEL);
        }
        ASSERT_TRUE(WaitFor([dialog] { return !IsWindow(dialog); }));
    }

    // Expects a file dialog with this title and filter, opening in `folder` with no name; types
    // `name` and accepts, or cancels when `name` is empty.
    void ChooseFile(const wchar_t *title, const std::wstring &filter, const std::wstring &name) const
    {
        HWND dialog = WaitForDialog(title);
        ASSERT_NE(dialog, nullptr) << "no file dialog";
        EXPECT_EQ(Text(GetDlgItem(dialog, cmb1)), filter);
        // The dialog writes its folder to an address in its own process, so the buffer is a remote
        // block here as well.
        RemoteBlock block = Allocate(process.hProcess, MAX_PATH * sizeof(wchar_t));
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(block.address));
        wchar_t shown[MAX_PATH] = {};
        Get(block, shown, sizeof(shown));
        Release(block);
        // `dir` ends in a backslash and the dialog's folder does not, so one is added before
        // comparing.
        EXPECT_EQ(std::wstring(shown) + L"\\", dir);
        HWND nameField = GetDlgItem(dialog, cmb13);
        // The name field may be a plain edit or an extended combo box. In the second case the edit
        // sits two levels down, inside the inner combo box.
        if (ClassOf(nameField) != L"Edit")
            nameField = FindWindowExW(FindWindowExW(nameField, nullptr, L"ComboBox", nullptr), nullptr, L"Edit", nullptr);
        EXPECT_EQ(Text(nameField), L"");
        if (name.empty()) {
            Press(dialog, IDCANCEL);
        } else {
            SendMessageW(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
            Press(dialog, IDOK);
        }
        ASSERT_TRUE(WaitFor([dialog] { return !IsWindow(dialog); }));
    }

    // A drop as Explorer delivers it: a DROPFILES block (what a fixed HDROP points to) in the
    // program's memory, the wide names each ended by a zero and one zero more.
    void Drop(const std::vector<std::wstring> &paths) const
    {
        std::wstring names;
        // For paths a and b the names become a, zero, b, zero, and the line after the loop adds
        // the last zero. The zero is added as a character, because as a string literal it would
        // count as empty.
        for (const std::wstring &path : paths)
            names += path + L'\0';
        names += L'\0';
        DROPFILES header{};
        // The offset of the names from the start of the block; the second Put writes them at that
        // same offset.
        header.pFiles = sizeof(DROPFILES);
        header.fWide = TRUE;
        RemoteBlock block = Allocate(process.hProcess, sizeof(header) + names.size() * sizeof(wchar_t));
        Put(block, &header, sizeof(header));
        Put(block, names.data(), names.size() * sizeof(wchar_t), sizeof(header));
        // Posted, so this returns before the program has read the block, and releasing it here
        // would pull it away too early. A sent message could hold the test until a dialog opened
        // by the drop was answered, which is the caller's next step.
        PostMessageW(list, WM_DROPFILES, reinterpret_cast<WPARAM>(block.address), 0);
    }

    // The fixture owns the process and thread handles, which TearDown closes. They stay null until
    // Launch fills them.
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    HWND list = nullptr;
    fs::path folder;
    std::wstring dir;
};

const wchar_t *const OpenTitle = L"Please choose file to load";
const wchar_t *const SaveTitle = L"Please choose file to save";

TEST_F(Kelvane, FileMenuItemsClickedOpenTheirDialogsAndQuit)
{
    Launch();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);

    // "File" sits at the left of the menu bar, just above the client area.
    POINT file{12, -GetSystemMetrics(SM_CYMENU) / 2};
    ClientToScreen(window, &file);
    const struct {
        const wchar_t *dialog;
        const wchar_t *filter;
    } items[] = {{OpenTitle, L"All files (*.*)"}, {SaveTitle, L"listinf (*.lst)"}};
    // The index serves both as the position in the menu and as the row of the expected title and
    // filter. The empty name cancels each dialog, after which nothing more may open.
    for (int item = 0; item < 2; ++item) {
        Activate();
        Click(file);
        HWND menu = WaitForPopup();
        ASSERT_NE(menu, nullptr) << "the File menu did not open";
        Click(PopupItem(menu, item));
        ChooseFile(items[item].dialog, items[item].filter, L"");
        EXPECT_TRUE(NothingOpens());
    }
    Activate();
    Click(file);
    HWND menu = WaitForPopup();
    ASSERT_NE(menu, nullptr);
    Click(PopupItem(menu, 2));
    ExpectEndedWithZero();
}

TEST_F(Kelvane, CtrlAndTheLetterActLikeTheMenuButNotWithShiftOrAlt)
{
    Launch({Write(L"p.prg", ThirteenRowPrg())});
    // With a row selected, Return and the menu key have something they could act on, so their
    // doing nothing means more.
    ClickRow(3);
    for (const auto &[held, key] : {std::pair{std::initializer_list<WORD>{VK_CONTROL, VK_SHIFT}, WORD('O')},
                                    {{VK_CONTROL, VK_MENU}, WORD('S')},
                                    {{}, WORD('O')},
                                    {{}, WORD(VK_RETURN)},
                                    {{}, WORD(VK_APPS)}}) {
        Activate();
        SendKeys(held, key);
        EXPECT_TRUE(NothingOpens()) << "key " << key;
    }
    // The listing is as loaded, so none of the keys changed its rows.
    EXPECT_EQ(Rows(), 13);

    PressCtrlForDialog('O', OpenTitle);
    ChooseFile(OpenTitle, L"All files (*.*)", L"");
    PressCtrlForDialog('S', SaveTitle);
    ChooseFile(SaveTitle, L"listinf (*.lst)", L"");
    // Quitting opens no dialog, so the end of the process is the sign that the key arrived.
    PressCtrl('Q', [this] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; });
    ExpectEndedWithZero();
}

TEST_F(Kelvane, PopupOpensAtThePointerAndItsCommandsMarkTheFirstSelectedRow)
{
    Launch({Write(L"p.prg", ThirteenRowPrg())});
    ClickRow(5);
    // Ctrl adds row 9 to the selection and keeps row 5, which makes 5 the first selected row while
    // the pointer is on 9.
    ClickRow(9, Button::Left, 1, true);
    EXPECT_EQ(FirstSelected(), 5);

    // Right-click on row 9 of the two: the popup stands a pixel up and left of the pointer, and
    // Escape dismisses it without a mark.
    ClickRow(9, Button::Right);
    HWND popup = WaitForPopup();
    ASSERT_NE(popup, nullptr);
    POINT pointer{};
    GetCursorPos(&pointer);
    RECT placed{};
    GetWindowRect(popup, &placed);
    EXPECT_EQ(placed.left, pointer.x - 1);
    EXPECT_EQ(placed.top, pointer.y - 1);
    SendKeys({}, VK_ESCAPE);
    // Visibility is tested and not existence, which holds whether the menu's window is hidden or
    // destroyed.
    ASSERT_TRUE(WaitFor([popup] { return !IsWindowVisible(popup); }));
    EXPECT_EQ(Cell(5, ColumnCode), L"NOP");

    // The marks build on each other and must stay in this order. Row 5 is at $C008: as a byte it
    // leaves row 6 at $C009, as a word it takes two bytes and row 6 moves to $C00A, and as code it
    // is a one-byte NOP again. The second mark is chosen with the right button, which must work
    // like the left.
    const struct {
        int item;
        Button chooser;
        const wchar_t *code;    // row 5's Code afterwards
        const wchar_t *nextAdr; // row 6's Adr afterwards
    } marks[] = {
        {1, Button::Left, L"DEFB $EA", L"C009"},
        {2, Button::Right, L"DEFW EAEA", L"C00A"},
        {0, Button::Left, L"NOP", L"C009"}, // $C009 stays the byte the word claimed
    };
    for (const auto &mark : marks) {
        ClickRow(5, Button::Right);
        popup = WaitForPopup();
        ASSERT_NE(popup, nullptr);
        Click(PopupItem(popup, mark.item), mark.chooser);
        // The click only queues input, so the cell is polled until the program has acted on it.
        ASSERT_TRUE(WaitFor([&] { return Cell(5, ColumnCode) == mark.code; })) << Cell(5, ColumnCode);
        EXPECT_EQ(Cell(6, ColumnAdr), mark.nextAdr);
        EXPECT_EQ(FirstSelected(), 5);
    }
    EXPECT_EQ(Cell(6, ColumnCode), L"DEFB $EA");
}

TEST_F(Kelvane, DoubleClickEditsTheRemarkWhichCannotBeEmptied)
{
    Launch({Write(L"p.prg", ThirteenRowPrg())});
    ClickRow(3);
    // Each `shown` is the `after` of the edit before, so the dialog must offer the current remark
    // every time. The last two leave the remark alone: one by Cancel, the other by OK on an empty
    // field. \xE9 checks a character outside ASCII.
    const struct {
        const wchar_t *shown;
        const wchar_t *answer; // nullptr: Cancel
        const wchar_t *after;
    } edits[] = {{L"", L"x", L"x"}, {L"x", L"y \xE9", L"y \xE9"}, {L"y \xE9", nullptr, L"y \xE9"}, {L"y \xE9", L"", L"y \xE9"}};
    for (const auto &edit : edits) {
        ClickRow(3, Button::Left, 2);
        AnswerText(L"Remark", L"Add Remark", edit.shown, edit.answer);
        EXPECT_EQ(Cell(3, ColumnRemark), edit.after);
    }
    // The remark belongs to row 3 alone, so its neighbour stays empty.
    EXPECT_EQ(Cell(2, ColumnRemark), L"");
    EXPECT_EQ(FirstSelected(), 3);
}

TEST_F(Kelvane, ARawFileAsksForItsStartingAddressAndACancelIsReported)
{
    const std::wstring raw = Write(L"code.bin", std::string("\xEA\x60", 2));
    Launch({raw});
    AnswerText(L"Starting Address", L"input address($ for hex)", L"0000", L"$1000");
    // The two bytes are NOP and RTS, one row each.
    ASSERT_TRUE(WaitFor([this] { return Rows() == 2; }));
    EXPECT_EQ(Cell(0, ColumnAdr), L"1000");

    // The same file again: the dialog must offer 0000 and not the $1000 typed before, and
    // cancelling must leave the loaded listing at its old address.
    Drop({raw});
    AnswerText(L"Starting Address", L"input address($ for hex)", L"0000", nullptr);
    AcknowledgeMessage(L"Cancelled");
    EXPECT_EQ(Cell(0, ColumnAdr), L"1000");
}

TEST_F(Kelvane, AFailedLoadShowsItsBoxAndChangesNothing)
{
    // This file is never written, so the load from the command line has to fail.
    const std::wstring missing = dir + L"missing.prg";
    Launch({missing});
    AcknowledgeMessage(L"Error read:" + missing);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(Kelvane, DropsLoadOneFileAndJoinSeveralByLineFeeds)
{
    Launch({Write(L"p.prg", ThirteenRowPrg())});
    const std::wstring a = Write(L"x\\a.prg", std::string("\x00\xA0\xEA", 3));
    const std::wstring b = Write(L"x\\b.prg", std::string("\x00\xB0\xEA", 3));
    Drop({a, b});
    // Both files exist and either could load alone. Dropped together, their paths are taken as one
    // name with a line feed in it, which cannot be read, so the 13 rows stay.
    AcknowledgeMessage(L"Error read:" + a + L"\n" + b);
    EXPECT_EQ(Rows(), 13);
    Drop({b});
    ASSERT_TRUE(WaitFor([this] { return Cell(0, ColumnAdr) == L"B000"; }));

    // A drop does not move the open dialog's folder.
    PressCtrlForDialog('O', OpenTitle);
    ChooseFile(OpenTitle, L"All files (*.*)", L"");
}

TEST_F(Kelvane, SaveWritesWhatYesOrNoAskedForAndCancelWritesNothing)
{
    const std::string withBytes = "C000 A9 05     LDA #$05 ; init\r\nC002 60        RTS\r\n";
    const std::string withoutBytes = "C000 LDA #$05 ; init\r\nC002 RTS\r\n";
    // The program lies in a subfolder, so ChooseFile's check shows that the save dialog opens in
    // the folder the program was started in and not in that of the loaded file.
    Launch({Write(L"program\\p.prg", std::string("\x00\xC0\xA9\x05\x60", 5))});
    ClickRow(0);
    ClickRow(0, Button::Left, 2);
    AnswerText(L"Remark", L"Add Remark", L"", L"init");

    const struct {
        const wchar_t *name;
        int button;
        const wchar_t *file;
        // A reference member: the first two entries refer to the strings above, and the braces
        // keep the temporary made from "old" alive as long as the array.
        const std::string &contents; // what the file holds afterwards
    } saves[] = {
        {L"yes", IDYES, L"yes.lst", withBytes},
        {L"no.lst", IDNO, L"no.lst", withoutBytes},
        {L"cancel", IDCANCEL, L"cancel.lst", "old"},
    };
    // The file is there beforehand, so that after a cancel its old contents can be compared, not
    // just its absence.
    Write(L"cancel.lst", "old");
    for (const auto &save : saves) {
        PressCtrlForDialog('S', SaveTitle);
        ChooseFile(SaveTitle, L"listinf (*.lst)", save.name);
        HWND box = WaitForDialog(L"Save listing");
        ASSERT_NE(box, nullptr);
        const Box described = Describe(box);
        EXPECT_EQ(described.text, L"Include bytes?");
        EXPECT_EQ(described.buttons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
        EXPECT_FALSE(described.icon);
        Press(box, save.button);
        ASSERT_TRUE(WaitFor([box] { return !IsWindow(box); }));
        // The file may be written after the box has closed, so its contents are polled. The names
        // also show that "yes" gains the .lst ending while "no.lst" does not gain a second one.
        EXPECT_TRUE(WaitFor([&] { return Read(save.file) == save.contents; })) << Read(save.file);
    }
}

// The first row's address as GDI draws "C000" in the registered teletext face, found in what the
// list shows on the screen: the list draws in that face and no other.
TEST_F(Kelvane, ListIsDrawnInTheTeletextFace)
{
    // FR_PRIVATE registers the font for this test process alone. The reference drawing needs it,
    // and the program gets no help from it.
    ASSERT_GT(AddFontResourceExW(FontPath.c_str(), FR_PRIVATE, nullptr), 0);
    Launch({Write(L"p.prg", ThirteenRowPrg())});
    Settle();
    RECT cell = RowOnScreen(0);
    // Only the first column, 60 pixels wide, is compared, as it holds the address.
    cell.right = cell.left + 60;
    const int width = cell.right - cell.left;
    const int height = cell.bottom - cell.top;

    HDC screen = GetDC(nullptr);
    HDC shown = CreateCompatibleDC(screen);
    HBITMAP shownBits = CreateCompatibleBitmap(screen, width, height);
    SelectObject(shown, shownBits);
    BitBlt(shown, 0, 0, width, height, screen, cell.left, cell.top, SRCCOPY);

    HDC drawn = CreateCompatibleDC(screen);
    HBITMAP drawnBits = CreateCompatibleBitmap(screen, width, height);
    SelectObject(drawn, drawnBits);
    // The height is 14 points in pixels, rounded by adding half of 72: at 96 dots per inch (1344 +
    // 36) / 72 gives 19, where plain division would give 18. The minus sign asks for the height of
    // the characters without the internal leading.
    HFONT font = CreateFontW(-((14 * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"teletext");
    SelectObject(drawn, font);
    SIZE extent{};
    GetTextExtentPoint32W(drawn, L"C000", 4, &extent);
    RECT all{0, 0, width, height};
    // The reference uses the system's window colours, because the comparison below wants every
    // pixel equal, background included.
    FillRect(drawn, &all, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(drawn, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(drawn, GetSysColor(COLOR_WINDOW));
    TextOutW(drawn, 0, 0, L"C000", 4);

    bool found = false;
    // The reference text is tried at each offset where it fits in the cell, so the list's margins
    // need not be known. A single different pixel rejects the offset, and a text larger than the
    // cell is never found.
    for (int y = 0; !found && y + extent.cy <= height; ++y)
        for (int x = 0; !found && x + extent.cx <= width; ++x) {
            bool same = true;
            for (int v = 0; same && v < extent.cy; ++v)
                for (int u = 0; same && u < extent.cx; ++u)
                    same = GetPixel(shown, x + u, y + v) == GetPixel(drawn, u, v);
            found = same;
        }
    EXPECT_TRUE(found) << "the address of row 0 is not drawn in the teletext face";

    // Each device context goes before the bitmap and font selected into it, as GDI objects should
    // not be deleted while still selected.
    DeleteDC(drawn);
    DeleteObject(drawnBits);
    DeleteObject(font);
    DeleteDC(shown);
    DeleteObject(shownBits);
    ReleaseDC(nullptr, screen);
    RemoveFontResourceExW(FontPath.c_str(), FR_PRIVATE, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest has already taken its own options out of the arguments, so only the program's
    // name and the two paths are counted here.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KELVANE_EXE TELETEXT_FON [gtest options]\n", argv[0]);
        return 2;
    }
    ProgramPath = fs::absolute(argv[1]).wstring();
    FontPath = fs::absolute(argv[2]).wstring();
    DrawFramesWithoutAWindowManager();
    return RUN_ALL_TESTS();
}
