/*
 * Turns listing rows into text lines and saves them as one file. LineLength works out a row's size
 * first, and PutLine then writes through a raw pointer into a buffer grown to fit, so the two must
 * agree byte for byte. Appending one row and building the whole text both use this pair, so a row
 * gives the same line either way.
 */
#include "ListingWriter.h"

#include "ProgramLoader.h"
#include "SystemFiles.h"

#include <cstring>

std::string ListingFileName(std::string_view chosenName)
{
    std::string name(chosenName);
    if (!NameEndsWith(name, "lst"))
        name += ".lst";
    return name;
}

namespace {

bool HasRemark(const ListingRow &row)
{
    // Only the space counts as blank here; a tab is text.
    return row.remark.find_first_not_of(' ') != std::string::npos;
}

std::size_t LineLength(const ListingRow &row, bool includeBytes)
{
    // The lone 1s are the blanks before the bytes and the code, 3 is " ; " and 2 is CR LF; a
    // remark of 5 characters thus adds 8.
    return AdrTextLength + (includeBytes ? 1 + ByteTextLength : 0) + 1 + row.codeLength +
           (HasRemark(row) ? 3 + row.remark.size() : 0) + 2;
}

// Writes one line at `out`, which must have CodeTextCapacity bytes to spare after the line:
// the fixed-width pieces are copied whole, so the compiler needs no length-dependent copies.
char *PutLine(char *out, const ListingRow &row, bool includeBytes)
{
    std::memcpy(out, row.adr, AdrTextLength);
    out += AdrTextLength;
    if (includeBytes) {
        *out++ = ' ';
        std::memcpy(out, row.byte, ByteTextLength);
        out += ByteTextLength;
    }
    *out++ = ' ';
    // The pointer moves on by codeLength only, so later writes cover the surplus, or the caller's
    // final resize cuts it off.
    std::memcpy(out, row.code, CodeTextCapacity);
    out += row.codeLength;
    if (HasRemark(row)) {
        std::memcpy(out, " ; ", 3);
        std::memcpy(out + 3, row.remark.data(), row.remark.size());
        out += 3 + row.remark.size();
    }
    std::memcpy(out, "\r\n", 2);
    return out + 2;
}

} // namespace

void AppendListingLine(std::string &out, const ListingRow &row, bool includeBytes)
{
    const std::size_t at = out.size();
    const std::size_t length = LineLength(row, includeBytes);
    out.resize(at + length + CodeTextCapacity);
    PutLine(out.data() + at, row, includeBytes);
    out.resize(at + length);
}

std::string ListingText(const Listing &rows, bool includeBytes)
{
    std::size_t size = 0;
    for (const ListingRow &row : rows)
        size += LineLength(row, includeBytes);
    // One spare capacity serves all rows, because each row's surplus falls where the next line
    // goes and only the last can reach past the total.
    std::string text(size + CodeTextCapacity, '\0');
    char *out = text.data();
    for (const ListingRow &row : rows)
        out = PutLine(out, row, includeBytes);
    text.resize(size);
    return text;
}

bool SaveListingFile(std::string_view chosenName, const Listing &rows, bool includeBytes,
                     const std::function<void(const std::string &message)> &showMessage)
{
    const std::string name = ListingFileName(chosenName);
    if (rows.empty())
        return true;
    if (!ReplaceFileWith(name, ListingText(rows, includeBytes))) {
        showMessage("Error write:" + name);
        return false;
    }
    return true;
}
