// What the Win32 front end builds, read from inside the process where Windows keeps it: the
// window's styles and size, the list's styles and columns, the menus, the accelerators and the
// font object. What the window does is driven from outside by WindowTest.cpp.

#include "Shell.h"
#include "Win32FrontEnd.h"
#include "WineDisplay.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>

namespace {

// Starts the front end inside the test process before each case and shuts it down afterwards, so
// no case sees windows left by another. The cases take the live handles from the front end's
// accessors and ask Windows about them, comparing the answers with fixed expectations. A failed
// start in SetUp keeps the case body from running, while TearDown still runs.
class Win32FrontEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartUp(::Win32FrontEnd(GetModuleHandleW(nullptr)), {"kelvane"})); }
    void TearDown() override { ShutDown(); }
};

// The text stays empty when the menu has no item at this position, so a missing item fails the
// comparison.
std::wstring MenuText(HMENU menu, UINT position)
{
    wchar_t text[100] = {};
    GetMenuStringW(menu, position, text, 100, MF_BYPOSITION);
    return text;
}

TEST_F(Win32FrontEnd, WindowIsFixedCentredAndTitled)
{
    HWND window = MainWindowHandle();
    wchar_t title[50] = {};
    GetWindowTextW(window, title, 50);
    EXPECT_EQ(std::wstring(title), L"Kelvane");

    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // WS_CAPTION is made of more than one bit, so the masked style is compared with the whole
    // value; a test for nonzero would accept a part of it.
    for (const LONG_PTR wanted : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX})
        EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);

    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    RECT list{};
    GetWindowRect(ListingHandle(), &list);
    // A RECT is laid out as two points, which lets one call turn both corners from screen into
    // client coordinates.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&list), 2);
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.right, 640);
    EXPECT_EQ(list.bottom, 480);

    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT &work = monitor.rcWork;
    // The sum of two edges is twice the centre, which avoids halving odd sums. A difference of 2
    // is therefore one pixel: a frame from 100 to 742 gives 842 against 840 for a work area 840
    // wide.
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 2);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 2);

    // The icon of the resource script, in both its sizes.
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0u);
}

TEST_F(Win32FrontEnd, ListIsAnOwnerDataReportWithFourColumns)
{
    HWND list = ListingHandle();
    const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
    // The view kind is a number in a two-bit field, not a flag, so the field is masked out and
    // compared as a whole.
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    for (const LONG_PTR wanted : {LVS_SHOWSELALWAYS, LVS_OWNERDATA, LVS_NOSORTHEADER})
        EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(style & (LVS_SINGLESEL | LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_NOCOLUMNHEADER), 0);
    const LONG_PTR extended = GetWindowLongPtrW(list, GWL_EXSTYLE);
    EXPECT_EQ(extended & (WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES), WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES);

    // These styles are kept by the list control itself, apart from the window's extended style
    // read above.
    const DWORD listStyle = static_cast<DWORD>(ListView_GetExtendedListViewStyle(list));
    constexpr DWORD wantedStyle = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    EXPECT_EQ(listStyle & wantedStyle, wantedStyle);
    EXPECT_EQ(listStyle & (LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP), 0u);

    const wchar_t *titles[] = {L"Adr", L"Byte", L"Code", L"Remark"};
    const int widths[] = {60, 120, 160, 200};
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(list)), 4);
    for (int column = 0; column < 4; ++column) {
        wchar_t text[20] = {};
        LVCOLUMNW columnInfo{};
        // Only the parts named in the mask are filled in; the title is copied to the buffer behind
        // pszText.
        columnInfo.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        columnInfo.pszText = text;
        columnInfo.cchTextMax = 20;
        ASSERT_TRUE(ListView_GetColumn(list, column, &columnInfo));
        EXPECT_EQ(std::wstring(text), titles[column]);
        EXPECT_EQ(columnInfo.cx, widths[column]);
        EXPECT_EQ(columnInfo.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    }
    EXPECT_EQ(ListView_GetItemCount(list), 0);
}

TEST_F(Win32FrontEnd, MenusAndAcceleratorsCarryTheCommandNumbers)
{
    HMENU bar = GetMenu(MainWindowHandle());
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(MenuText(bar, 0), L"File");
    HMENU file = GetSubMenu(bar, 0);
    const struct {
        const wchar_t *text;
        Command command;
    } fileItems[] = {{L"Open\tCtrl+O", CmdOpen}, {L"Save\tCtrl+S", CmdSave}, {L"Quit\tCtrl+Q", CmdQuit}};
    ASSERT_EQ(GetMenuItemCount(file), 3);
    for (UINT item = 0; item < 3; ++item) {
        EXPECT_EQ(MenuText(file, item), fileItems[item].text);
        EXPECT_EQ(GetMenuItemID(file, static_cast<int>(item)), UINT(CommandIdBase + fileItems[item].command));
    }

    HMENU popup = MarkPopupHandle();
    const wchar_t *popupTexts[] = {L"Mark as code", L"Mark as byte", L"Mark as word"};
    ASSERT_EQ(GetMenuItemCount(popup), 3);
    for (UINT item = 0; item < 3; ++item) {
        EXPECT_EQ(MenuText(popup, item), popupTexts[item]);
        // Adding the position to CmdMarkCode works only while the three mark commands are
        // consecutive and in menu order.
        EXPECT_EQ(GetMenuItemID(popup, static_cast<int>(item)), UINT(CommandIdBase + CmdMarkCode + item));
    }

    // There is room for more than the three expected entries, so an extra accelerator raises the
    // returned count and fails the check.
    ACCEL keys[8] = {};
    ASSERT_EQ(CopyAcceleratorTableW(AcceleratorTable(), keys, 8), 3);
    const char letters[] = {'O', 'S', 'Q'};
    for (int key = 0; key < 3; ++key) {
        EXPECT_EQ(keys[key].fVirt, BYTE(FVIRTKEY | FCONTROL));
        EXPECT_EQ(keys[key].key, WORD(letters[key]));
        // The index stands for the command here, so the table must hold open, save and quit in
        // that order, as commands 0, 1 and 2.
        EXPECT_EQ(keys[key].cmd, WORD(CommandIdBase + key));
    }
}

TEST_F(Win32FrontEnd, ListGetsTheTeletextFaceAtFourteenPoints)
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(ListingHandle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW request{};
    ASSERT_NE(GetObjectW(font, sizeof(request), &request), 0);
    EXPECT_EQ(std::wstring(request.lfFaceName), L"teletext");
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    // Adding half of 72 rounds to the nearest pixel: at 96 dpi, (1344 + 36) / 72 gives 19. The
    // minus sign asks GDI for character height instead of cell height.
    EXPECT_EQ(request.lfHeight, -((14 * dpi + 36) / 72));
    EXPECT_EQ(request.lfWeight, FW_NORMAL);

    // GDI resolves the request to the registered raster face itself, with fixed pitch.
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    // The screen context gets its earlier font back before its release. The list still uses the
    // selected font, so it is not deleted here.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(std::wstring(face), L"teletext");
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0); // the bit set means variable pitch
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    DrawFramesWithoutAWindowManager();
    return RUN_ALL_TESTS();
}
