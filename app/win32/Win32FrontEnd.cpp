#include "Win32FrontEnd.h"

#include "GdiDisplayFont.h"
#include "Shell.h"
#include "WideText.h"
#include "Win32Dialogs.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <span>
#include <vector>

namespace {

const wchar_t *const WindowClassName = L"KelvaneWindow";
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr UINT_PTR ListSubclassId = 1;

struct Window {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HWND list = nullptr;
    HMENU markPopup = nullptr;
    HACCEL accelerators = nullptr;
    DisplayFontState displayFont;
    int rowsShown = 0; // what the list was last told; each question to it costs a message
    WNDPROC listProcedure = nullptr;
};
Window TheWindow;

// A question or an order to the list, put to the list's own window procedure straight: a sent
// message would pass through the subclass first, whose look-up of its data costs a round trip
// to Wine's server each time, and a rebuild asks several. The subclass only handles drops.
LRESULT AskList(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return CallWindowProcW(TheWindow.listProcedure, TheWindow.list, message, wParam, lParam);
}

// ---- The list -------------------------------------------------------------------------------

// The list asks for the text of each cell it draws; 65,536 rows cost nothing until they show.
void FillCellText(NMLVDISPINFOW &request)
{
    LVITEMW &item = request.item;
    if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr || item.cchTextMax <= 0)
        return;
    const Listing &rows = ShownRows();
    const std::size_t row = static_cast<std::size_t>(item.iItem);
    std::string_view text = row < rows.size() ? CellText(rows[row], item.iSubItem) : std::string_view();
    text = text.substr(0, static_cast<std::size_t>(item.cchTextMax - 1));
    const std::wstring wide = FromEngineText(text);
    std::copy(wide.begin(), wide.end(), item.pszText);
    item.pszText[wide.size()] = L'\0';
}

std::vector<std::string> DroppedPaths(HDROP drop)
{
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::wstring path(DragQueryFileW(drop, index, nullptr, 0), L'\0');
        DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size() + 1));
        paths.push_back(ToEnginePath(path));
    }
    return paths;
}

LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_DROPFILES) {
        // The drop has ended once this arrives; the source waits on none of our dialogs.
        auto *drop = reinterpret_cast<HDROP>(wParam);
        const std::vector<std::string> paths = DroppedPaths(drop);
        DragFinish(drop);
        DropFiles(paths);
        return 0;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

LRESULT ListNotification(const NMHDR &header)
{
    switch (header.code) {
    case LVN_GETDISPINFOW:
        FillCellText(*reinterpret_cast<NMLVDISPINFOW *>(const_cast<NMHDR *>(&header)));
        return 0;
    case NM_RCLICK: {
        // The list has settled its selection by now; the popup answers the mouse only, so the
        // menu key (a WM_CONTEXTMENU of its own) stays a key stroke.
        POINT pointer = reinterpret_cast<const NMITEMACTIVATE &>(header).ptAction;
        ClientToScreen(TheWindow.list, &pointer);
        OpenMarkPopup({pointer.x, pointer.y});
        return TRUE;
    }
    case NM_DBLCLK:
        EditRemark();
        return 0;
    case LVN_ODFINDITEMW:
        return -1; // typing in the list finds nothing
    default:
        return 0;
    }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Menus and accelerators only; the list's own notifications come as WM_NOTIFY.
        if (lParam == 0 && LOWORD(wParam) >= CommandIdBase)
            RunCommand(LOWORD(wParam) - CommandIdBase);
        return 0;
    case WM_NOTIFY: {
        const auto &header = *reinterpret_cast<const NMHDR *>(lParam);
        if (header.hwndFrom == TheWindow.list)
            return ListNotification(header);
        break;
    }
    case WM_SETFOCUS:
        if (TheWindow.list != nullptr)
            SetFocus(TheWindow.list);
        return 0;
    case WM_CLOSE:
        // The window goes at shutdown, after the font; here the loop is only told to end.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateList(HWND parent)
{
    // Owner data: the list keeps no text of its own and asks for each cell as it draws.
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA |
                                    LVS_NOSORTHEADER,
                                0, 0, ClientWidth, ClientHeight, parent, nullptr, TheWindow.instance, nullptr);
    if (list == nullptr)
        return nullptr;
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                                        LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < ListingColumnCount; ++column) {
        std::wstring title = FromEngineText(ListingColumns[column].title);
        LVCOLUMNW columnInfo{};
        columnInfo.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        columnInfo.fmt = LVCFMT_LEFT;
        columnInfo.cx = ListingColumns[column].width;
        columnInfo.pszText = title.data();
        columnInfo.iSubItem = column;
        ListView_InsertColumn(list, column, &columnInfo);
    }
    DragAcceptFiles(list, TRUE);
    TheWindow.listProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWLP_WNDPROC));
    SetWindowSubclass(list, ListProcedure, ListSubclassId, 0);
    return list;
}

// ---- The window -----------------------------------------------------------------------------

bool MakeWindow()
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = TheWindow.instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClassName;
    // The icon of the resource script, in both its sizes.
    windowClass.hIcon = static_cast<HICON>(LoadImageW(TheWindow.instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(TheWindow.instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (RegisterClassExW(&windowClass) == 0)
        return false;

    const std::wstring title = FromEngineText(WindowTitle);
    TheWindow.window = CreateWindowExW(0, WindowClassName, title.c_str(), WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                       ClientWidth, ClientHeight, nullptr, nullptr, TheWindow.instance, nullptr);
    if (TheWindow.window == nullptr)
        return false;
    TheWindow.list = CreateList(TheWindow.window);
    return TheWindow.list != nullptr;
}

void InstallFont()
{
    InstallDisplayFont(TheWindow.displayFont, TheWindow.list);
}

void RemoveFont()
{
    RemoveDisplayFont(TheWindow.displayFont);
}

void AddItems(HMENU menu, std::span<const MenuItem> items)
{
    for (const MenuItem &item : items)
        AppendMenuW(menu, MF_STRING, CommandIdBase + item.command, FromEngineText(item.text).c_str());
}

void MakeMenus()
{
    TheWindow.markPopup = CreatePopupMenu();
    AddItems(TheWindow.markPopup, MarkPopupItems);

    HMENU fileMenu = CreatePopupMenu();
    AddItems(fileMenu, FileMenuItems);
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu), FromEngineText(FileMenuTitle).c_str());
    SetMenu(TheWindow.window, bar);

    // Ctrl and the letter, and only that: an accelerator without FSHIFT or FALT does not fire
    // while Shift or Alt is held.
    std::vector<ACCEL> keys;
    for (const MenuItem &item : FileMenuItems)
        if (item.key != 0)
            keys.push_back({FVIRTKEY | FCONTROL, static_cast<WORD>(item.key), static_cast<WORD>(CommandIdBase + item.command)});
    TheWindow.accelerators = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void ShowCentred()
{
    HWND window = TheWindow.window;
    RECT frame{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&frame, WindowStyle, TRUE, 0);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The menu bar's height is only known once it is laid out; make up any difference.
    RECT client{};
    GetClientRect(window, &client);
    const int width = frame.right - frame.left + ClientWidth - client.right;
    const int height = frame.bottom - frame.top + ClientHeight - client.bottom;

    // Centred on the work area, but never past its left or top edge.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT &work = monitor.rcWork;
    const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
    const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(TheWindow.list, nullptr, 0, 0, ClientWidth, ClientHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetFocus(TheWindow.list);
}

void RunEventLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Modal dialogs and the popup run loops of their own, so the shortcuts act only here.
        if (TranslateAcceleratorW(TheWindow.window, TheWindow.accelerators, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Quit()
{
    PostQuitMessage(0);
}

void DestroyTheWindow()
{
    if (TheWindow.window != nullptr)
        DestroyWindow(TheWindow.window); // the menu bar and the list go with it
    if (TheWindow.markPopup != nullptr)
        DestroyMenu(TheWindow.markPopup);
    if (TheWindow.accelerators != nullptr)
        DestroyAcceleratorTable(TheWindow.accelerators);
    DeleteDisplayFont(TheWindow.displayFont); // only now that the list using it is gone
    UnregisterClassW(WindowClassName, TheWindow.instance);
    const HINSTANCE instance = TheWindow.instance;
    TheWindow = Window();
    TheWindow.instance = instance;
}

void RowsChanging()
{
    // Nothing to do: the list reads the rows only while it draws, and it draws only after this.
}

void RowsChanged(int rowCount)
{
    // A new count makes the list redraw its scroll bar there and then; with drawing held until
    // the loop is idle it is drawn once, with the rows. The same count only needs the rows.
    if (TheWindow.rowsShown != rowCount) {
        AskList(WM_SETREDRAW, FALSE);
        AskList(LVM_SETITEMCOUNT, static_cast<WPARAM>(rowCount), LVSICF_NOSCROLL);
        PostMessageW(TheWindow.list, WM_SETREDRAW, TRUE, 0);
    } else {
        InvalidateRect(TheWindow.list, nullptr, FALSE);
    }
    TheWindow.rowsShown = rowCount;
}

void CellChanged(int row, int)
{
    ListView_RedrawItems(TheWindow.list, row, row);
}

// The list finds a selected or focused row by walking the rows one by one. When exactly one row
// is selected it is nearly always the selection mark, which the list knows at once.
int SoleSelectedRow()
{
    if (AskList(LVM_GETSELECTEDCOUNT) != 1)
        return -1;
    const int mark = static_cast<int>(AskList(LVM_GETSELECTIONMARK));
    return mark >= 0 && (AskList(LVM_GETITEMSTATE, mark, LVIS_SELECTED) & LVIS_SELECTED) ? mark : -1;
}

int NextSelectedRow(int after)
{
    return static_cast<int>(AskList(LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(LVNI_SELECTED, 0)));
}

void SetRowState(int row, UINT state, UINT mask)
{
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    AskList(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int FirstSelectedRow()
{
    const int sole = SoleSelectedRow();
    return sole >= 0 ? sole : NextSelectedRow(-1);
}

void SelectRow(int row)
{
    // Already the only row selected, and focused: nothing to change but the scrolling.
    constexpr UINT selectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;
    if (row >= 0 && AskList(LVM_GETSELECTEDCOUNT) == 1 &&
        AskList(LVM_GETITEMSTATE, static_cast<WPARAM>(row), selectedAndFocused) == selectedAndFocused) {
        AskList(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        return;
    }
    // Row by row rather than "all items at once", which walks every one of 65,536 rows.
    for (int selected = NextSelectedRow(-1); selected != -1; selected = NextSelectedRow(selected))
        SetRowState(selected, 0, LVIS_SELECTED);
    if (row < 0)
        return;
    SetRowState(row, selectedAndFocused, selectedAndFocused);
    AskList(LVM_SETSELECTIONMARK, 0, row);
    AskList(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// ---- Dialogs and boxes, owned by the window ---------------------------------------------------

std::string ChooseFileToLoad(const FileDialogRequest &request)
{
    return ChooseFile(TheWindow.window, request, false);
}

std::string ChooseFileToSave(const FileDialogRequest &request)
{
    return ChooseFile(TheWindow.window, request, true);
}

std::string AskTextLine(std::string_view title, std::string_view prompt, std::string_view defaultText)
{
    return AskTextLine(TheWindow.instance, TheWindow.window, title, prompt, defaultText);
}

void Message(std::string_view caption, const std::string &text)
{
    ShowMessage(TheWindow.window, caption, text);
}

BoxAnswer YesNoCancel(std::string_view caption, std::string_view text)
{
    return AskYesNoCancel(TheWindow.window, caption, text);
}

int TrackMarkPopup(ScreenPoint topLeft)
{
    // Either button chooses; the choice comes back here rather than as a WM_COMMAND.
    const BOOL chosen = TrackPopupMenu(TheWindow.markPopup,
                                       TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                       topLeft.x, topLeft.y, 0, TheWindow.window, nullptr);
    return chosen != 0 ? static_cast<int>(chosen) - CommandIdBase : NoCommand;
}

} // namespace

FrontEnd Win32FrontEnd(HINSTANCE instance)
{
    TheWindow.instance = instance;
    return {
        .createWindow = MakeWindow,
        .installDisplayFont = InstallFont,
        .removeDisplayFont = RemoveFont,
        .createMenus = MakeMenus,
        .showWindow = ShowCentred,
        .runEventLoop = RunEventLoop,
        .quit = Quit,
        .destroyWindow = DestroyTheWindow,
        .listRowsChanging = RowsChanging,
        .listRowsChanged = RowsChanged,
        .listCellChanged = CellChanged,
        .listFirstSelectedRow = FirstSelectedRow,
        .listSelectRow = SelectRow,
        .chooseFileToLoad = ChooseFileToLoad,
        .chooseFileToSave = ChooseFileToSave,
        .askText = AskTextLine,
        .showMessage = Message,
        .askYesNoCancel = YesNoCancel,
        .trackMarkPopup = TrackMarkPopup,
    };
}

HWND MainWindowHandle()
{
    return TheWindow.window;
}

HWND ListingHandle()
{
    return TheWindow.list;
}

HMENU MarkPopupHandle()
{
    return TheWindow.markPopup;
}

HACCEL AcceleratorTable()
{
    return TheWindow.accelerators;
}
