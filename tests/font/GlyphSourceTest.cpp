// The rules the display font's glyphs keep, checked on the BDF source, and
// the reader that the font generator relies on.

#include "GlyphSource.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

// Reads the real BDF once for a whole suite and checks the resulting cells, ten row bytes each
// with the leftmost pixel in the top bit, against the shape rules. The reader's own tests go the
// other way: they write small BDF files to the temporary folder, read them back and remove them,
// to see where a glyph's bits land and which input is refused. A failed suite load is kept with
// its message, and SetUp reports it before a fixture test looks at the cells.
constexpr std::uint8_t MatrixRow = 0x7C; // pixel columns 1 to 5

bool IsSubstituted(int code)
{
    return code < 32 || code > 127;
}

int SetPixels(const GlyphCell &cell)
{
    int count = 0;
    for (std::uint8_t row : cell) {
        // The whole byte is counted, so a pixel in the two columns right of the 6-pixel cell
        // counts too; a caller that cares has to mask those itself.
        count += std::popcount(row);
    }
    return count;
}

class GlyphSource : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        read = ReadGlyphSource(KELVANE_FONT_BDF, cells, error);
        readError = error;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running on cells that were not filled.
        ASSERT_TRUE(read) << readError;
    }

    static GlyphCells cells;
    static bool read;
    static std::string readError;
};

GlyphCells GlyphSource::cells;
bool GlyphSource::read = false;
std::string GlyphSource::readError;

TEST_F(GlyphSource, PrintableCharactersStayOnTheMatrixAndOnlyFiveDescend)
{
    const std::string descenders = "gjpqy";
    for (int code = 33; code <= 126; ++code) {
        const GlyphCell &cell = cells[static_cast<std::size_t>(code)];
        const bool descends = descenders.find(static_cast<char>(code)) != std::string::npos;
        EXPECT_EQ(cell[0], 0) << "row 0 of '" << char(code) << "'";
        for (std::size_t row = 1; row < 10; ++row) {
            // The condition covers both alternatives: row 8 of 'g' may use 0x7C, while row 8 of
            // 'A' gets 0, so that any pixel there fails.
            const std::uint8_t allowed = row <= 7 || descends ? MatrixRow : 0;
            EXPECT_EQ(cell[row] & ~allowed, 0) << "'" << char(code) << "' row " << row;
        }
        EXPECT_NE(cell[1] | cell[2] | cell[3] | cell[4] | cell[5] | cell[6] | cell[7], 0) << "'" << char(code) << "' is blank";
        if (descends) {
            EXPECT_NE(cell[8] | cell[9], 0) << "'" << char(code) << "' has no descender";
        }
    }
}

TEST_F(GlyphSource, PrintableCharactersAreAllDifferent)
{
    std::set<GlyphCell> shapes;
    for (int code = 32; code <= 127; ++code) {
        EXPECT_TRUE(shapes.insert(cells[static_cast<std::size_t>(code)]).second) << "code " << code << " repeats a glyph";
    }
}

TEST_F(GlyphSource, SpaceIsBlankAndDeleteIsTheSolidBlock)
{
    EXPECT_EQ(cells[32], GlyphCell{});
    EXPECT_EQ(cells[127], (GlyphCell{0, MatrixRow, MatrixRow, MatrixRow, MatrixRow, MatrixRow, MatrixRow, MatrixRow, 0, 0}));
}

TEST_F(GlyphSource, OtherCodesShareADarkCellWithNineLightPixels)
{
    const GlyphCell &substitute = cells[0];
    // 60 pixels less 9 light ones leaves 51. The mask below is needed as well, since a pixel
    // outside the cell could make up for one missing inside.
    EXPECT_EQ(SetPixels(substitute), 6 * 10 - 9);
    for (std::uint8_t row : substitute) {
        EXPECT_EQ(row & 0x03, 0) << "set beyond the 6-pixel cell";
    }
    for (int code = 0; code <= 255; ++code) {
        if (IsSubstituted(code)) {
            EXPECT_EQ(cells[static_cast<std::size_t>(code)], substitute) << "code " << code;
        }
    }
}

TEST_F(GlyphSource, ClosingEntryIsBlank)
{
    EXPECT_EQ(cells[256], GlyphCell{});
}

// A BDF with codes 0 to 255 full-cell and blank, then one extra glyph.
std::string WriteFixture(const std::string &extraGlyph, bool skipCodeA = false)
{
    std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 6 10 0 -2\nCHARS 257\n";
    for (int code = 0; code <= 255; ++code) {
        // Leaving out 'A' lets the extra glyph take code 65 without being a duplicate, so a case
        // is refused for its own fault.
        if (skipCodeA && code == 'A') {
            continue;
        }
        text += "STARTCHAR c\nENCODING " + std::to_string(code) + "\nDWIDTH 6 0\nBBX 6 10 0 -2\nBITMAP\n";
        for (int row = 0; row < 10; ++row) {
            text += "00\n";
        }
        text += "ENDCHAR\n";
    }
    text += extraGlyph + "ENDFONT\n";
    // A name of its own per fixture: the tests of this file run in parallel processes.
    std::string path = ::testing::TempDir() + "glyphsource-XXXXXX";
    // mkstemp writes the unique name into the string and creates the file. Only the name is
    // wanted, so the descriptor is closed and the stream opens the file again; the caller removes
    // it.
    const int fd = mkstemp(path.data());
    if (fd >= 0)
        close(fd);
    std::ofstream(path) << text;
    return path;
}

TEST(GlyphSourceReader, PlacesATightBoxByItsOffsets)
{
    // A font editor's 2 x 3 box, one pixel right of the origin, bottom row on the baseline.
    const std::string path = WriteFixture("STARTCHAR x\nENCODING -1\nDWIDTH 6 0\nBBX 2 3 1 0\nBITMAP\n80\n40\nC0\nENDCHAR\n");
    GlyphCells cells;
    std::string error;
    ASSERT_TRUE(ReadGlyphSource(path, cells, error)) << error;
    // The cell reaches two rows below the baseline, so the box's bottom row is row 7 and its three
    // rows are 5 to 7. One pixel to the right turns 80, 40, C0 into 40, 20, 60. Encoding -1 lands
    // in entry 256.
    EXPECT_EQ(cells[256], (GlyphCell{0, 0, 0, 0, 0, 0x40, 0x20, 0x60, 0, 0}));
    std::remove(path.c_str());
}

TEST(GlyphSourceReader, RejectsWhatDoesNotFitTheFont)
{
    struct Case {
        const char *what;
        std::string extraGlyph;
        bool skipCodeA;
    };
    // One fault per case. The box of height 3 at offset 6 covers heights 6 to 8, while the cell
    // ends at 7.
    const Case cases[] = {
        {"a missing code", "", true},
        {"a code given twice", "STARTCHAR a\nENCODING 65\nDWIDTH 6 0\nBBX 6 1 0 0\nBITMAP\n00\nENDCHAR\n", false},
        {"a wider glyph", "STARTCHAR a\nENCODING 65\nDWIDTH 7 0\nBBX 6 1 0 0\nBITMAP\n00\nENDCHAR\n", true},
        {"a box beyond the cell", "STARTCHAR a\nENCODING 65\nDWIDTH 6 0\nBBX 6 3 0 6\nBITMAP\n00\n00\n00\nENDCHAR\n", true},
        {"more rows than the box", "STARTCHAR a\nENCODING 65\nDWIDTH 6 0\nBBX 6 1 0 0\nBITMAP\n00\n00\nENDCHAR\n", true},
    };
    for (const Case &c : cases) {
        const std::string path = WriteFixture(c.extraGlyph, c.skipCodeA);
        GlyphCells cells;
        std::string error;
        EXPECT_FALSE(ReadGlyphSource(path, cells, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        std::remove(path.c_str());
    }
    GlyphCells cells;
    std::string error;
    EXPECT_FALSE(ReadGlyphSource(::testing::TempDir() + "no_such_font.bdf", cells, error));
}

} // namespace
