// Reads the generated teletext.fon back field by field.

#include "GlyphSource.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Both offsets are multiples of 16 because the resource table stores them in 16-byte units: 448 is
// unit 28 and 320 is unit 20.
constexpr std::size_t FontOffset = 448;
constexpr std::size_t FontDirOffset = 320;

// The file is read once for the whole suite into a static block, which the tests only read.
class FontLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // If the file cannot be opened, block stays empty and the size checks fail.
        std::ifstream in(KELVANE_FONT_FON, std::ios::binary);
        block.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Reads a little-endian number of up to four bytes, starting at its highest byte: 00 03 in the
    // file becomes 0x0300. at() throws if an offset lies past the end.
    static std::uint32_t Read(std::size_t offset, std::size_t size)
    {
        std::uint32_t value = 0;
        for (std::size_t i = size; i-- > 0;) {
            value = (value << 8) | block.at(offset + i);
        }
        return value;
    }

    // Unlike Read(), this has no bounds check, which is why the tests using it first assert the
    // block's size.
    static std::string Text(std::size_t offset, std::size_t size)
    {
        return std::string(block.begin() + static_cast<long>(offset), block.begin() + static_cast<long>(offset + size));
    }

    static std::vector<std::uint8_t> block;
};

std::vector<std::uint8_t> FontLibrary::block;

// One expected number. The offset counts from the file start in the NE and resource tables but
// from FontOffset in the font header test.
struct Field {
    const char *name;
    std::size_t offset;
    std::size_t size;
    std::uint32_t value;
};

TEST_F(FontLibrary, HasTheSizeOfTheLayout)
{
    // The FONT resource comes last: 448 + 6848 = 7296.
    EXPECT_EQ(block.size(), 7296U);
}

TEST_F(FontLibrary, MzHeaderAndStubLeadToTheNeHeader)
{
    ASSERT_EQ(block.size(), 7296U);
    EXPECT_EQ(Text(0, 2), "MZ");
    // A paragraph is 16 bytes, so four of them end at 64.
    EXPECT_EQ(Read(8, 2), 4U) << "header paragraphs: the stub starts at 64";
    EXPECT_EQ(Read(24, 2), 0x40U) << "relocation offset of a new executable";
    // The word pair at 60 points to the NE header, right after the 80-byte stub: 64 + 80 = 144.
    EXPECT_EQ(Read(60, 4), 144U);
    const std::string stub = Text(64, 80);
    EXPECT_NE(stub.find("This is not a program!\r\n"), std::string::npos);
    // The stub's code prints from DS:DX with INT 21h/09 and exits with INT 21h/4C01.
    const std::size_t message = Read(64 + 3, 2);
    // The message address counts from the start of the stub, so 64 is added to get a file offset.
    EXPECT_EQ(Text(64 + message, 22), "This is not a program!");
    EXPECT_NE(stub.find(std::string("\xB8\x01\x4C\xCD\x21", 5)), std::string::npos) << "exit code 1";
    // DOS ends a printed string at the dollar sign; from there to the stub's 80 bytes only zeros
    // may follow.
    const std::size_t end = stub.find('$');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(stub.substr(end + 1), std::string(80 - end - 1, '\0'));
}

TEST_F(FontLibrary, NeHeaderDescribesAFontLibraryWithoutCode)
{
    ASSERT_EQ(block.size(), 7296U);
    constexpr std::size_t ne = 144;
    // Table positions count from the NE header, hence the "- ne"; the non-resident names alone
    // count from the file start. Empty tables share an offset with their neighbour: with no
    // segments, the segment table and the resource table both lie at 208.
    const Field fields[] = {
        {"entry table", ne + 0x04, 2, 284 - ne},
        {"entry table size", ne + 0x06, 2, 2},
        {"flags: library", ne + 0x0C, 2, 0x8000},
        {"automatic data segment", ne + 0x0E, 2, 0},
        {"heap", ne + 0x10, 2, 0},
        {"stack", ne + 0x12, 2, 0},
        {"CS:IP", ne + 0x14, 4, 0},
        {"SS:SP", ne + 0x18, 4, 0},
        {"segments", ne + 0x1C, 2, 0},
        {"module references", ne + 0x1E, 2, 0},
        {"non-resident names size", ne + 0x20, 2, 32},
        {"segment table", ne + 0x22, 2, 208 - ne},
        {"resource table", ne + 0x24, 2, 208 - ne},
        {"resident names", ne + 0x26, 2, 272 - ne},
        {"module reference table", ne + 0x28, 2, 284 - ne},
        {"imported names", ne + 0x2A, 2, 284 - ne},
        {"non-resident names, from the file start", ne + 0x2C, 4, 286},
        {"movable entries", ne + 0x30, 2, 0},
        {"alignment shift", ne + 0x32, 2, 4},
        {"target system: Windows", ne + 0x36, 1, 2},
        {"expected Windows version", ne + 0x3E, 2, 0x0300},
    };
    EXPECT_EQ(Text(ne, 2), "NE");
    for (const Field &field : fields) {
        EXPECT_EQ(Read(field.offset, field.size), field.value) << field.name;
    }
}

TEST_F(FontLibrary, ResourceTableListsFontDirAndFont)
{
    ASSERT_EQ(block.size(), 7296U);
    constexpr std::size_t table = 208;
    // Offsets and lengths are in units of 1 << 4 = 16 bytes. The top bit marks a numeric
    // identifier, so 0x8007 is type 7, 0x8008 is type 8 and 0x8001 is font 1.
    const Field fields[] = {
        {"alignment shift", table, 2, 4},
        {"FONTDIR type", table + 2, 2, 0x8007},
        {"FONTDIR count", table + 4, 2, 1},
        {"FONTDIR offset", table + 10, 2, 320 / 16},
        {"FONTDIR length", table + 12, 2, 128 / 16},
        {"FONT type", table + 22, 2, 0x8008},
        {"FONT count", table + 24, 2, 1},
        {"FONT offset", table + 30, 2, 448 / 16},
        {"FONT length", table + 32, 2, 6848 / 16},
        {"FONT id: integer 1", table + 36, 2, 0x8001},
        {"end of types", table + 42, 2, 0},
    };
    for (const Field &field : fields) {
        EXPECT_EQ(Read(field.offset, field.size), field.value) << field.name;
    }
    // The FONTDIR entry's identifier has no top bit; it is the distance from the table start to a
    // name with a length byte in front.
    const std::size_t name = table + Read(table + 16, 2);
    // The literal is split because F is a hex digit and would otherwise join the \x07 escape.
    EXPECT_EQ(Text(name, 8), "\x07" "FONTDIR");
    EXPECT_EQ(Read(name + 8, 1), 0U) << "end of the resource names";
}

TEST_F(FontLibrary, NameTablesHoldModuleNameAndDescription)
{
    ASSERT_EQ(block.size(), 7296U);
    // A length byte, eight letters, a two-byte ordinal and a zero that ends the table make 12. The
    // explicit length keeps the zeros in the string.
    EXPECT_EQ(Text(272, 12), std::string("\x08" "teletext\0\0\0", 12));
    EXPECT_EQ(Text(284, 2), std::string(2, '\0'));
    // 0x1C is 28, the length of the description; with the length byte, the ordinal and the closing
    // zero that makes 32.
    EXPECT_EQ(Text(286, 32), std::string("\x1C" "FONTRES 100,96,96 : teletext\0\0\0", 32));
    // Two filler bytes bring 318 up to 320, where FONTDIR begins.
    EXPECT_EQ(Text(318, 2), std::string(2, '\0'));
}

TEST_F(FontLibrary, FontHeaderHoldsTheFaceMetrics)
{
    ASSERT_EQ(block.size(), 7296U);
    // The large values follow from the layout: 148 header bytes plus 257 table entries of 6 give
    // the bits offset 1690, 257 bitmaps of 20 bytes more give the face name at 6830, and its nine
    // bytes give the size 6839.
    const Field fields[] = {
        {"version", 0, 2, 0x0300},        {"size", 2, 4, 6839},
        {"type", 66, 2, 0},               {"points", 68, 2, 10},
        {"vertical resolution", 70, 2, 100}, {"horizontal resolution", 72, 2, 100},
        {"ascent", 74, 2, 8},             {"internal leading", 76, 2, 0},
        {"external leading", 78, 2, 0},   {"italic", 80, 1, 0},
        {"underline", 81, 1, 0},          {"strike-out", 82, 1, 0},
        {"weight", 83, 2, 400},           {"character set", 85, 1, 0},
        {"pixel width", 86, 2, 6},        {"pixel height", 88, 2, 10},
        {"pitch and family", 90, 1, 0},   {"average width", 91, 2, 6},
        {"maximum width", 93, 2, 6},      {"first character", 95, 1, 0},
        {"last character", 96, 1, 255},   {"default character", 97, 1, 0},
        {"break character", 98, 1, 32},   {"bytes per row", 99, 2, 2},
        {"device name", 101, 4, 0},       {"face name", 105, 4, 6830},
        {"bits pointer", 109, 4, 0},      {"bits offset", 113, 4, 1690},
        {"reserved", 117, 1, 0},          {"flags: fixed pitch", 118, 4, 1},
        {"A space", 122, 2, 0},           {"B space", 124, 2, 0},
        {"C space", 126, 2, 0},           {"colour pointer", 128, 4, 0},
    };
    for (const Field &field : fields) {
        EXPECT_EQ(Read(FontOffset + field.offset, field.size), field.value) << field.name;
    }
    EXPECT_EQ(Text(FontOffset + 6, 60), std::string("teletext") + std::string(52, '\0'));
    EXPECT_EQ(Text(FontOffset + 132, 16), std::string(16, '\0'));
    EXPECT_EQ(Text(FontOffset + 6830, 9), std::string("teletext\0", 9));
    // Zeros fill the resource from 6839 up to the next multiple of 16, 6848.
    EXPECT_EQ(Text(FontOffset + 6839, 9), std::string(9, '\0'));
}

TEST_F(FontLibrary, FontDirCopiesTheFontHeader)
{
    ASSERT_EQ(block.size(), 7296U);
    EXPECT_EQ(Read(FontDirOffset, 2), 1U) << "fonts";
    EXPECT_EQ(Read(FontDirOffset + 2, 2), 1U) << "ordinal";
    // The copy covers the first 113 bytes and so stops just before the bits offset field.
    EXPECT_EQ(Text(FontDirOffset + 4, 113), Text(FontOffset, 113));
    // An empty device name, the face name with its terminator and one filler byte bring the entry
    // to 128 bytes.
    EXPECT_EQ(Text(FontDirOffset + 117, 11), std::string("\0teletext\0\0", 11));
}

TEST_F(FontLibrary, CharacterTableAndBitmapsMatchTheGlyphSource)
{
    ASSERT_EQ(block.size(), 7296U);
    GlyphCells cells;
    std::string error;
    ASSERT_TRUE(ReadGlyphSource(KELVANE_FONT_BDF, cells, error)) << error;
    // One entry more than the 256 characters; the glyph source supplies a cell for this last one
    // too.
    for (std::size_t n = 0; n < 257; ++n) {
        // Each entry is a two-byte width and a four-byte bitmap offset from the font's start.
        // Entry 65 lies at 148 + 390 = 538 and points to 1690 + 1300 = 2990.
        const std::size_t entry = FontOffset + 148 + 6 * n;
        EXPECT_EQ(Read(entry, 2), 6U) << "width of entry " << n;
        EXPECT_EQ(Read(entry + 2, 4), 1690U + 20U * n) << "offset of entry " << n;
        // Bitmaps are stored by byte-column: ten rows of the first eight pixels, then ten of the
        // next eight. A six-pixel glyph fits in the first column, so the second stays zero.
        const std::size_t bitmap = FontOffset + 1690 + 20 * n;
        for (std::size_t row = 0; row < 10; ++row) {
            EXPECT_EQ(block.at(bitmap + row), cells[n][row]) << "entry " << n << " row " << row;
            EXPECT_EQ(block.at(bitmap + 10 + row), 0U) << "second byte-column of entry " << n;
        }
    }
}

// fontconfig reads the library through FreeType's Windows font driver.
TEST_F(FontLibrary, FontconfigSeesTheFace)
{
#ifdef _WIN32
    GTEST_SKIP() << "fontconfig is the Linux font service; the GDI tests stand for it";
#endif
    const std::string command = std::string("fc-scan --format '%{family}|%{pixelsize}|%{spacing}' '") + KELVANE_FONT_FON + "'";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 256> buffer{};
    std::string output;
    // fgets returns at most 255 characters a call, so the pieces are joined until the output ends.
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    // The status is that of the shell command, so a missing or failing fc-scan fails the test
    // here.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(output, "teletext|10|100") << "family, pixel size, monospaced";
}

} // namespace
