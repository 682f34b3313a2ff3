// Build-time tool: turns the BDF glyph source of the display font into the
// Windows 3.0 font library teletext.fon.
//
//   fongen <teletext.bdf> <teletext.fon>

#include "GlyphSource.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Where the parts of the library sit, from the start of the file.
constexpr std::size_t NeHeaderOffset = 144;
constexpr std::size_t ResourceTableOffset = 208;
constexpr std::size_t ResidentNamesOffset = 272;
constexpr std::size_t EntryTableOffset = 284;
constexpr std::size_t EntryTableSize = 2;
constexpr std::size_t NonResidentNamesOffset = 286;
constexpr std::size_t NonResidentNamesSize = 32;
constexpr std::size_t FontDirOffset = 320;
constexpr std::size_t FontDirSize = 128;
constexpr std::size_t FontOffset = 448;
constexpr std::size_t FontResourceSize = 6848;
constexpr std::size_t FontLibrarySize = FontOffset + FontResourceSize;

// Where the parts of the FONT resource sit, from its start.
constexpr std::size_t FontHeaderSize = 148;
constexpr std::size_t GlyphBitmapSize = 2 * GlyphCellHeight; // two byte-columns
constexpr std::size_t CharTableEntrySize = 6;
constexpr std::size_t BitsOffset = FontHeaderSize + GlyphEntryCount * CharTableEntrySize;
constexpr std::size_t FaceNameOffset = BitsOffset + GlyphEntryCount * GlyphBitmapSize;
constexpr std::size_t FontDataSize = FaceNameOffset + 9;
constexpr std::size_t FontDirCopySize = 113; // header up to the bits pointer

constexpr int AlignShift = 4;
constexpr std::uint16_t FontDirType = 0x8007;
constexpr std::uint16_t FontType = 0x8008;
constexpr std::uint16_t FontDirFlags = 0x0C50; // moveable, pure, preload
constexpr std::uint16_t FontFlags = 0x1C30;    // moveable, pure, discardable

static_assert(BitsOffset == 1690 && FaceNameOffset == 6830 && FontDataSize == 6839);
static_assert(FontDataSize <= FontResourceSize && FontResourceSize % 16 == 0 && FontOffset % 16 == 0);
static_assert(FontLibrarySize == 7296);

// The DOS stub: push cs; pop ds; mov dx,message; mov ah,9; int 21h;
// mov ax,4C01h; int 21h; then the '$'-ended notice.
constexpr std::uint8_t StubCode[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
constexpr char StubNotice[] = "This is not a program!\r\nIt is a Windows font library.\r\n$";
static_assert(64 + sizeof StubCode + sizeof StubNotice - 1 <= NeHeaderOffset);

const std::string FaceName = "teletext";
const std::string ModuleDescription = "FONTRES 100,96,96 : teletext";
const std::string FontDirName = "FONTDIR";

void Put8(std::vector<std::uint8_t> &block, std::size_t offset, unsigned value)
{
    block[offset] = static_cast<std::uint8_t>(value);
}

void Put16(std::vector<std::uint8_t> &block, std::size_t offset, unsigned value)
{
    Put8(block, offset, value & 0xFF);
    Put8(block, offset + 1, (value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t> &block, std::size_t offset, std::uint32_t value)
{
    Put16(block, offset, value & 0xFFFF);
    Put16(block, offset + 2, value >> 16);
}

void PutText(std::vector<std::uint8_t> &block, std::size_t offset, const std::string &text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        Put8(block, offset + i, static_cast<unsigned char>(text[i]));
    }
}

// A name as the NE tables hold it: a length byte, then the characters.
std::size_t PutCountedText(std::vector<std::uint8_t> &block, std::size_t offset, const std::string &text)
{
    Put8(block, offset, static_cast<unsigned>(text.size()));
    PutText(block, offset + 1, text);
    return offset + 1 + text.size();
}

void PutMzHeaderAndStub(std::vector<std::uint8_t> &block)
{
    PutText(block, 0, "MZ");
    Put16(block, 2, NeHeaderOffset % 512); // bytes in the last page of the DOS image
    Put16(block, 4, 1);                    // pages of the DOS image
    Put16(block, 8, 4);                    // header size in paragraphs
    Put16(block, 12, 0xFFFF);              // maximum extra paragraphs
    Put16(block, 16, 0xB8);                // initial SP
    Put16(block, 24, 0x40);                // relocation table offset: marks a new executable
    Put32(block, 60, NeHeaderOffset);
    for (std::size_t i = 0; i < sizeof StubCode; ++i) {
        Put8(block, 64 + i, StubCode[i]);
    }
    PutText(block, 64 + sizeof StubCode, StubNotice);
}

void PutNeHeader(std::vector<std::uint8_t> &block)
{
    const std::size_t ne = NeHeaderOffset;
    PutText(block, ne, "NE");
    Put8(block, ne + 0x02, 5);                                      // linker version
    Put8(block, ne + 0x03, 10);                                     // linker revision
    Put16(block, ne + 0x04, EntryTableOffset - ne);
    Put16(block, ne + 0x06, EntryTableSize);
    Put16(block, ne + 0x0C, 0x8000);                                // library module, no data
    Put16(block, ne + 0x20, NonResidentNamesSize);
    Put16(block, ne + 0x22, ResourceTableOffset - ne);              // segment table: empty
    Put16(block, ne + 0x24, ResourceTableOffset - ne);
    Put16(block, ne + 0x26, ResidentNamesOffset - ne);
    Put16(block, ne + 0x28, EntryTableOffset - ne);                 // module references: none
    Put16(block, ne + 0x2A, EntryTableOffset - ne);                 // imported names: none
    Put32(block, ne + 0x2C, NonResidentNamesOffset);                // counted from the file start
    Put16(block, ne + 0x32, AlignShift);
    Put8(block, ne + 0x36, 2);                                      // target: Windows
    Put16(block, ne + 0x3E, 0x0300);                                // Windows 3.00
}

// One resource type with one resource in it; returns where the next type goes.
std::size_t PutResourceType(std::vector<std::uint8_t> &block, std::size_t offset, std::uint16_t type,
                            std::size_t resourceOffset, std::size_t resourceSize, std::uint16_t flags,
                            std::uint16_t id)
{
    Put16(block, offset, type);
    Put16(block, offset + 2, 1);
    Put16(block, offset + 8, resourceOffset >> AlignShift);
    Put16(block, offset + 10, resourceSize >> AlignShift);
    Put16(block, offset + 12, flags);
    Put16(block, offset + 14, id);
    return offset + 20;
}

void PutResourceTableAndNames(std::vector<std::uint8_t> &block)
{
    std::size_t at = ResourceTableOffset;
    Put16(block, at, AlignShift);
    at += 2;
    // FONTDIR is named: its id is the offset of its name within the table,
    // which follows the two types and the closing zero.
    const std::size_t fontDirNameOffset = 2 + 2 * 20 + 2;
    at = PutResourceType(block, at, FontDirType, FontDirOffset, FontDirSize, FontDirFlags,
                         static_cast<std::uint16_t>(fontDirNameOffset));
    at = PutResourceType(block, at, FontType, FontOffset, FontResourceSize, FontFlags, 0x8001);
    at += 2; // end of the types
    PutCountedText(block, at, FontDirName); // then a zero byte ends the names

    PutCountedText(block, ResidentNamesOffset, FaceName); // ordinal 0, then the closing zero
    PutCountedText(block, NonResidentNamesOffset, ModuleDescription);
}

void PutGlyphBitmap(std::vector<std::uint8_t> &block, std::size_t offset, const GlyphCell &cell)
{
    // Column bytes 0 to 7 come first; the 6-pixel glyphs leave the second
    // byte-column (offset + 10 onwards) zero.
    for (std::size_t row = 0; row < cell.size(); ++row) {
        Put8(block, offset + row, cell[row] & 0xFC);
    }
}

void PutFontHeader(std::vector<std::uint8_t> &block, std::size_t font)
{
    Put16(block, font + 0, 0x0300);
    Put32(block, font + 2, FontDataSize);
    PutText(block, font + 6, FaceName); // notice
    Put16(block, font + 66, 0);         // raster
    Put16(block, font + 68, 10);        // points
    Put16(block, font + 70, 100);       // vertical resolution
    Put16(block, font + 72, 100);       // horizontal resolution
    Put16(block, font + 74, GlyphCellAscent);
    Put16(block, font + 83, 400);
    Put8(block, font + 85, 0); // ANSI
    Put16(block, font + 86, GlyphCellWidth);
    Put16(block, font + 88, GlyphCellHeight);
    Put8(block, font + 90, 0); // fixed pitch, no family
    Put16(block, font + 91, GlyphCellWidth);
    Put16(block, font + 93, GlyphCellWidth);
    Put8(block, font + 95, 0);   // first character
    Put8(block, font + 96, 255); // last character
    Put8(block, font + 97, 0);   // default character
    Put8(block, font + 98, 32);  // break character
    Put16(block, font + 99, 2);  // bytes per glyph row
    Put32(block, font + 105, FaceNameOffset);
    Put32(block, font + 113, BitsOffset);
    Put32(block, font + 118, 1); // fixed pitch
}

void PutFontResource(std::vector<std::uint8_t> &block, const GlyphCells &cells)
{
    PutFontHeader(block, FontOffset);
    for (std::size_t n = 0; n < GlyphEntryCount; ++n) {
        const std::size_t bitmap = BitsOffset + n * GlyphBitmapSize;
        Put16(block, FontOffset + FontHeaderSize + n * CharTableEntrySize, GlyphCellWidth);
        Put32(block, FontOffset + FontHeaderSize + n * CharTableEntrySize + 2, bitmap);
        PutGlyphBitmap(block, FontOffset + bitmap, cells[n]);
    }
    PutText(block, FontOffset + FaceNameOffset, FaceName); // and its zero byte
}

void PutFontDir(std::vector<std::uint8_t> &block)
{
    Put16(block, FontDirOffset, 1);     // fonts
    Put16(block, FontDirOffset + 2, 1); // ordinal of the FONT resource
    for (std::size_t i = 0; i < FontDirCopySize; ++i) {
        block[FontDirOffset + 4 + i] = block[FontOffset + i];
    }
    // An empty device name (one zero byte), then the face name and its zero.
    PutText(block, FontDirOffset + 4 + FontDirCopySize + 1, FaceName);
}

std::vector<std::uint8_t> BuildFontLibrary(const GlyphCells &cells)
{
    std::vector<std::uint8_t> block(FontLibrarySize, 0);
    PutMzHeaderAndStub(block);
    PutNeHeader(block);
    PutResourceTableAndNames(block);
    PutFontResource(block, cells);
    PutFontDir(block);
    return block;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fongen <glyphs.bdf> <font.fon>\n");
        return 2;
    }
    GlyphCells cells;
    std::string error;
    if (!ReadGlyphSource(argv[1], cells, error)) {
        std::fprintf(stderr, "fongen: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> block = BuildFontLibrary(cells);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fongen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
