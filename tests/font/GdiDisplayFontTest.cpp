// The display font under GDI, with no Qt: the registration from memory, the request, the
// glyphs GDI draws and the removal, here under Wine.

#include "GdiDisplayFont.h"
#include "GlyphSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The stand-in library that counts the service calls (CountingGdi.cpp), beside this program.
const GdiFontServices Counting = {"kelvane_countinggdi.dll", "AddFontMemResourceEx", "RemoveFontMemResourceEx"};

// Wine's GDI differs from Windows' in two points that the tests name where they meet them.
bool UnderWine()
{
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// The face GDI gives `font`, and its metrics.
std::wstring FaceOf(HFONT font, TEXTMETRICW *metrics = nullptr)
{
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    if (metrics != nullptr)
        ::GetTextMetricsW(dc, metrics);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return face;
}

class GdiDisplayFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held for the whole test, so the counts survive the steps' own load and free.
        counting = ::LoadLibraryA(Counting.library);
        ASSERT_NE(counting, nullptr);
        adds = reinterpret_cast<LONG (*)()>(reinterpret_cast<void (*)()>(::GetProcAddress(counting, "CountedAdds")));
        removes = reinterpret_cast<LONG (*)()>(reinterpret_cast<void (*)()>(::GetProcAddress(counting, "CountedRemoves")));
        addsBefore = adds();
        removesBefore = removes();
    }
    void TearDown() override
    {
        RemoveDisplayFont(state, Counting);
        DeleteDisplayFont(state);
        ::FreeLibrary(counting);
    }
    LONG Adds() const { return adds() - addsBefore; }
    LONG Removes() const { return removes() - removesBefore; }

    DisplayFontState state;
    HMODULE counting = nullptr;
    LONG (*adds)() = nullptr;
    LONG (*removes)() = nullptr;
    LONG addsBefore = 0, removesBefore = 0;
};

TEST(GdiDisplayFontRequest, IsFourteenPointsAsACharacterHeight)
{
    const struct {
        int dpi;
        LONG pixels;
    } cases[] = {{96, 19}, {120, 23}, {144, 28}};
    for (const auto &c : cases) {
        const HFONT font = CreateDisplayFont(c.dpi);
        ASSERT_NE(font, nullptr) << c.dpi << " dpi";
        LOGFONTW request{};
        ASSERT_EQ(::GetObjectW(font, sizeof request, &request), static_cast<int>(sizeof request));
        EXPECT_EQ(request.lfHeight, -c.pixels) << c.dpi << " dpi: a character height, without internal leading";
        EXPECT_EQ(request.lfWidth, 0);
        EXPECT_EQ(request.lfEscapement, 0);
        EXPECT_EQ(request.lfOrientation, 0);
        EXPECT_EQ(request.lfWeight, 400);
        EXPECT_FALSE(request.lfItalic || request.lfUnderline || request.lfStrikeOut);
        EXPECT_EQ(request.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(request.lfOutPrecision, OUT_DEFAULT_PRECIS);
        EXPECT_EQ(request.lfClipPrecision, CLIP_DEFAULT_PRECIS);
        EXPECT_EQ(request.lfQuality, DEFAULT_QUALITY);
        EXPECT_EQ(request.lfPitchAndFamily, DEFAULT_PITCH | FF_DONTCARE);
        EXPECT_EQ(std::wstring(request.lfFaceName), L"teletext");
        ::DeleteObject(font);
    }
    EXPECT_EQ(CreateDisplayFont(0), nullptr) << "no resolution, no font";
}

TEST_F(GdiDisplayFont, RegistersOneFixedPitchFaceAndRemovesItOnce)
{
    InstallDisplayFont(state, nullptr, Counting);
    EXPECT_EQ(Adds(), 1);
    ASSERT_NE(state.handle, nullptr);
    EXPECT_EQ(state.count, 1u);
    ASSERT_NE(state.font, nullptr);

    TEXTMETRICW metrics{};
    EXPECT_EQ(FaceOf(state.font, &metrics), L"teletext");
    // GDI's flag is named the wrong way round: set means variable pitch.
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "fixed pitch";
    EXPECT_EQ(metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE), 0) << "a raster face";

    RemoveDisplayFont(state, Counting);
    RemoveDisplayFont(state, Counting);
    EXPECT_EQ(Removes(), 1);
    EXPECT_EQ(state.handle, nullptr);
    // The face is gone with the registration. (Wine releases the handle but keeps the face.)
    DeleteDisplayFont(state);
    const HFONT after = CreateDisplayFont(96);
    if (!UnderWine()) {
        EXPECT_NE(FaceOf(after), L"teletext");
    }
    ::DeleteObject(after);
}

TEST_F(GdiDisplayFont, GivesTheFontToTheList)
{
    const HWND list = ::CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (list == nullptr)
        GTEST_SKIP() << "no window can be made here (error " << ::GetLastError() << ")";
    InstallDisplayFont(state, list, Counting);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)), state.font);
    ::DestroyWindow(list);
}

TEST_F(GdiDisplayFont, LibraryThatCannotBeOpenedLeavesTheDefaultFont)
{
    InstallDisplayFont(state, nullptr, {"kelvane-no-such-library.dll", Counting.add, Counting.remove});
    EXPECT_EQ(state.handle, nullptr);
    EXPECT_EQ(state.font, nullptr) << "no font object at all";
    RemoveDisplayFont(state, Counting);
    EXPECT_EQ(Adds() + Removes(), 0);
}

TEST_F(GdiDisplayFont, MissingEntryPointStillRequestsTheFaceAndRemovesNothing)
{
    InstallDisplayFont(state, nullptr, {Counting.library, "NoSuchEntryPoint", Counting.remove});
    EXPECT_EQ(state.handle, nullptr);
    ASSERT_NE(state.font, nullptr) << "the face is still requested";
    EXPECT_NE(FaceOf(state.font), L"teletext") << "GDI matched some other face";
    RemoveDisplayFont(state, Counting);
    EXPECT_EQ(Adds() + Removes(), 0);
}

// The characters drawn into a bitmap, black on white, read back as ink or not.
struct Drawing {
    int width = 0, height = 0;
    std::vector<bool> ink;
    bool At(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)]; }
};

Drawing Draw(HFONT font, const std::wstring &text, int cellWidth, int cellHeight)
{
    Drawing drawing;
    drawing.width = cellWidth * static_cast<int>(text.size());
    drawing.height = cellHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = drawing.width;
    info.bmiHeader.biHeight = -drawing.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = ::SelectObject(dc, font);
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, OPAQUE);
    const RECT all{0, 0, drawing.width, drawing.height};
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    ::GdiFlush();
    const auto *pixels = static_cast<const std::uint32_t *>(bits);
    for (int i = 0; i < drawing.width * drawing.height; ++i)
        drawing.ink.push_back((pixels[i] & 0xFF) < 128);
    ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return drawing;
}

// Each character's cell against the glyph source, every source pixel a scale x scale block.
TEST_F(GdiDisplayFont, DrawsTheGlyphSourcePixelForPixelAtTheScaleGdiChose)
{
    GlyphCells cells;
    std::string error;
    ASSERT_TRUE(ReadGlyphSource(KELVANE_FONT_BDF, cells, error)) << error;
    InstallDisplayFont(state, nullptr, Counting);
    ASSERT_NE(state.font, nullptr);
    TEXTMETRICW metrics{};
    ASSERT_EQ(FaceOf(state.font, &metrics), L"teletext");

    // GDI scales a raster face by whole multiples only: 19 pixels asked, the 10-pixel face at
    // some multiple, the same across as down.
    ASSERT_EQ(metrics.tmHeight % GlyphCellHeight, 0) << metrics.tmHeight;
    const int scale = metrics.tmHeight / GlyphCellHeight;
    ASSERT_GE(scale, 1);
    ASSERT_EQ(metrics.tmAveCharWidth, GlyphCellWidth * scale);
    ASSERT_EQ(metrics.tmAscent, GlyphCellAscent * scale);

    // Printable ASCII, the $7F block, and codes from 128 to 255 (one below the top of the
    // printable range in Latin-1, one at its end), which show the substitute glyph.
    std::vector<int> codes;
    for (int code = 32; code <= 127; ++code)
        codes.push_back(code);
    for (int code : {0xA4, 0xE9, 0xFF})
        codes.push_back(code);
    std::wstring text;
    for (int code : codes)
        text += static_cast<wchar_t>(code);

    const Drawing drawing = Draw(state.font, text, GlyphCellWidth * scale, GlyphCellHeight * scale);
    // Whether character i is drawn as its source glyph with each source pixel a block of
    // `drawn` x `drawn`, and nothing else in its cell.
    auto matches = [&](std::size_t i, int drawn) {
        const GlyphCell &cell = cells[static_cast<std::size_t>(codes[i])];
        for (int y = 0; y < GlyphCellHeight * scale; ++y) {
            for (int x = 0; x < GlyphCellWidth * scale; ++x) {
                const bool inside = x < GlyphCellWidth * drawn && y < GlyphCellHeight * drawn;
                const bool ink = inside && (cell[static_cast<std::size_t>(y / drawn)] & (0x80 >> (x / drawn))) != 0;
                if (drawing.At(static_cast<int>(i) * GlyphCellWidth * scale + x, y) != ink)
                    return false;
            }
        }
        return true;
    };
    // Windows draws the face at the multiple it reports. Wine reports the multiple and keeps
    // the character advance, but draws the raster glyphs at their own size; there the glyphs
    // are held to that size.
    const int drawn = UnderWine() ? 1 : scale;
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_TRUE(matches(i, drawn)) << "code " << codes[i] << " is not its source glyph at " << drawn << "x";
    EXPECT_NE(cells[0xE9], cells['?']) << "the substitute is no plain question mark";
}

} // namespace
