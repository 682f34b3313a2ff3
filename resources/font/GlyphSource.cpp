/*
 * Parses BDF text line by line into fixed glyph cells, stopping at the first error with its file
 * and line. ENCODING picks the cell, BBX gives the box that places the rows, and ENDCHAR marks the
 * entry as seen and resets the per-glyph state. The checks on DWIDTH, BBX and bitmap rows run only
 * while an entry is selected, so ENCODING has to come before them.
 */
#include "GlyphSource.h"

#include <fstream>
#include <sstream>

namespace {

struct GlyphBox {
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
};

// Puts one BITMAP row of a glyph into its cell. Font editors may store tight
// boxes, so the row is placed by the glyph's own box, not assumed full-cell.
bool PlaceRow(const std::string &hex, const GlyphBox &box, int boxRow, GlyphCell &cell)
{
    const std::size_t digits = static_cast<std::size_t>((box.width + 7) / 8) * 2;
    if (hex.size() < digits) {
        return false;
    }
    unsigned long bits = 0;
    std::istringstream(hex.substr(0, digits)) >> std::hex >> bits;
    // The cell row is not checked here: BoxFitsCell must have accepted the box, and boxRow must be
    // below its height.
    const int cellRow = GlyphCellAscent - (box.yOffset + box.height) + boxRow;
    for (int x = 0; x < box.width; ++x) {
        // The first hex digit holds the leftmost pixels. Width 5 at xOffset 1 with "88" sets x = 0
        // and x = 4, giving 0x40 | 0x04 = 0x44.
        if (((bits >> (digits * 4 - 1 - static_cast<std::size_t>(x))) & 1U) != 0) {
            cell[static_cast<std::size_t>(cellRow)] |= static_cast<std::uint8_t>(0x80U >> (box.xOffset + x));
        }
    }
    return true;
}

bool BoxFitsCell(const GlyphBox &box)
{
    // A box 7 high at yOffset 0 starts at row 1 and ends on row 7, just above the baseline;
    // yOffset -2 with height 10 fills rows 0 to 9.
    const int top = GlyphCellAscent - (box.yOffset + box.height);
    return box.width >= 0 && box.height >= 0 && box.xOffset >= 0 && top >= 0 &&
           box.xOffset + box.width <= GlyphCellWidth && top + box.height <= GlyphCellHeight;
}

} // namespace

bool ReadGlyphSource(const std::string &path, GlyphCells &cells, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // PlaceRow only ORs bits in, so the cells must start blank.
    cells = {};
    std::array<bool, GlyphEntryCount> seen{};
    int entry = -1; // the entry of the glyph being read, -1 to skip it
    GlyphBox box;
    int bitmapRow = -1; // rows read of the current BITMAP, -1 outside one
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        std::istringstream fields(line);
        std::string keyword;
        fields >> keyword;
        if (bitmapRow >= 0 && keyword != "ENDCHAR") {
            // Without a BBX the height is still 0, so the first row fails here.
            if (entry >= 0 && (bitmapRow >= box.height || !PlaceRow(keyword, box, bitmapRow, cells[static_cast<std::size_t>(entry)]))) {
                error = where + "bad bitmap row";
                return false;
            }
            ++bitmapRow;
        } else if (keyword == "ENCODING") {
            int code = -2;
            fields >> code;
            if (code >= 0 && code <= 255) {
                entry = code;
            } else if (code == -1 && !seen[GlyphEntryCount - 1]) {
                entry = GlyphEntryCount - 1;
            } else {
                entry = -1;
            }
            if (entry >= 0 && seen[static_cast<std::size_t>(entry)]) {
                error = where + "code " + std::to_string(code) + " given twice";
                return false;
            }
        } else if (keyword == "DWIDTH") {
            int width = 0;
            fields >> width;
            if (entry >= 0 && width != GlyphCellWidth) {
                error = where + "glyph not 6 pixels wide";
                return false;
            }
        } else if (keyword == "BBX") {
            fields >> box.width >> box.height >> box.xOffset >> box.yOffset;
            if (entry >= 0 && (!fields || !BoxFitsCell(box))) {
                error = where + "glyph box outside the 6 x 10 cell";
                return false;
            }
        } else if (keyword == "BITMAP") {
            bitmapRow = 0;
        } else if (keyword == "ENDCHAR") {
            if (entry >= 0) {
                seen[static_cast<std::size_t>(entry)] = true;
            }
            entry = -1;
            bitmapRow = -1;
            box = {};
        }
    }
    // Entry 256 may be absent and is not checked. A glyph cut off before its ENDCHAR counts as
    // missing.
    for (int code = 0; code <= 255; ++code) {
        if (!seen[static_cast<std::size_t>(code)]) {
            error = path + ": no glyph for code " + std::to_string(code);
            return false;
        }
    }
    return true;
}
