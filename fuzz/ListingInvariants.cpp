/*
 * Works out a second time what the listing builder and the text writer should have produced, and
 * stops at the first difference. CheckListingRows walks the state from RangeStart. At each address
 * ExpectedItem decodes one item, whose texts are compared with the row and whose length moves the
 * walk on. CheckListingText never looks at the state: it joins the cells of the rows it is given
 * and compares the result with the writer's text. Its fixed column positions rely on the cell
 * widths that CheckListingRows checks.
 */
#include "ListingInvariants.h"

#include "FuzzCheck.h"
#include "ListingWriter.h"
#include "CpuFamily.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The pattern must hold exactly one conversion that takes an unsigned value.
std::string Format(const char *format, unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string TrimRight(std::string text)
{
    // The test for empty comes first, because back() on an empty string is undefined.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string PadTo9(std::string text)
{
    // Checked before the resize, which would silently cut a longer text. Three bytes such as "4C
    // 00 10" take eight characters, so one space is added.
    FUZZ_CHECK(text.size() <= 9, "byte text fits nine characters");
    text.resize(9, ' ');
    return text;
}

// Operand bytes by mode, written out again so the check does not lean on the engine.
int ExpectedOperandBytes(unsigned mode)
{
    switch (mode) {
    case Implied:
    case Accumulator:
        return 0;
    case Indirect:
    case Absolute:
    case AbsoluteY:
    case AbsoluteX:
    case AbsoluteIndexedIndirect:
    case ZeroPageRelative:
        return 2;
    default:
        return 1;
    }
}

// What one row should show. The length is 1 to 3 bytes, never 0, so the walk over the range always
// moves forward.
struct Item {
    int length;
    std::string byteText; // filled to nine
    std::string codeText; // trailing spaces removed
};

Item ExpectedItem(const ProgramState &state, std::int32_t address)
{
    // The mask wraps reads at the top of memory: the operand of an instruction at $FFFF comes from
    // $0000.
    auto read = [&](std::int32_t at) -> unsigned { return state.addressSpace[static_cast<std::size_t>(at & 0xFFFF)]; };
    const auto kind = static_cast<unsigned>(state.markMap[static_cast<std::size_t>(address & 0xFFFF)]);
    FUZZ_CHECK(kind <= 2, "the mark map holds only Code, Byte and Word");
    if (kind == 1) {
        const unsigned b = read(address);
        std::string code = Format("DEFB $%02X", b);
        // Byte $41 gives "DEFB $41; A". For $20 the character is itself a blank, so trimming
        // leaves "DEFB $20;".
        if (b >= 32 && b <= 127) {
            code += "; ";
            code += static_cast<char>(b);
        }
        return {1, PadTo9(Format("%02X", b)), TrimRight(code)};
    }
    if (kind == 2) {
        // Low byte first: $34 then $12 in memory gives $1234, and both texts show that value, not
        // the memory order.
        const unsigned w = read(address) | (read(address + 1) << 8);
        return {2, PadTo9(Format("%04X", w)), Format("DEFW %04X", w)};
    }
    const unsigned opcode = read(address);
    const OpcodeEntry &entry = OpcodesOf(state.cpu)[opcode];
    FUZZ_CHECK(static_cast<int>(entry.mode) < AddressingModeCount, "addressing mode 0..15");
    const int operands = ExpectedOperandBytes(entry.mode);
    FUZZ_CHECK(OperandBytes(entry.mode) == operands, "OperandBytes agrees with the mode table");
    const unsigned b1 = read(address + 1);
    const unsigned b2 = read(address + 2);
    const unsigned word = b1 | (b2 << 8);

    std::string bytes = Format("%02X", opcode);
    if (operands > 0)
        bytes += Format(" %02X", b1);
    if (operands > 1)
        bytes += Format(" %02X", b2);

    std::string operand;
    switch (entry.mode) {
    case Implied: break;
    case Accumulator: operand = "A"; break;
    case IndexedIndirectX: operand = Format("($%02X,X)", b1); break;
    case ZeroPage: operand = Format("$%02X", b1); break;
    case Immediate: operand = Format("#$%02X", b1); break;
    case Indirect: operand = Format("($%04X)", word); break;
    case Absolute: operand = Format("$%04X", word); break;
    case Relative: {
        // The offset is signed and counts from the next instruction. At $1000, offset $FE is -2,
        // so the target is $1000 + 2 - 2 = $1000. The mask below keeps a target past $FFFF to four
        // digits.
        const int d = b1 >= 128 ? static_cast<int>(b1) - 256 : static_cast<int>(b1);
        operand = Format("$%04X", static_cast<unsigned>(address + 2 + d) & 0xFFFF);
        break;
    }
    case IndirectIndexedY: operand = Format("($%02X),Y", b1); break;
    case ZeroPageX: operand = Format("$%02X,X", b1); break;
    case ZeroPageY: operand = Format("$%02X,Y", b1); break;
    case AbsoluteY: operand = Format("$%04X,Y", word); break;
    case AbsoluteX: operand = Format("$%04X,X", word); break;
    case ZeroPageIndirect: operand = Format("($%02X)", b1); break;
    case AbsoluteIndexedIndirect: operand = Format("($%04X,X)", word); break;
    case ZeroPageRelative: {
        // Here the offset is the second operand byte and the instruction is three bytes long: at
        // $1000, operands $12 $05 give "$12,$1008".
        const int d = b2 >= 128 ? static_cast<int>(b2) - 256 : static_cast<int>(b2);
        operand = Format("$%02X,", b1) + Format("$%04X", static_cast<unsigned>(address + 3 + d) & 0xFFFF);
        break;
    }
    }
    std::string code = entry.undocumented == Undocumented ? "*" : "";
    code += entry.mnemonic;
    code += ' ';
    code += operand;
    // An empty operand leaves a blank after the mnemonic, which the trim removes.
    return {1 + operands, PadTo9(bytes), TrimRight(code)};
}

} // namespace

void CheckListingRows(const ProgramState &state, const Listing &rows)
{
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    // Covers a reversed range as well as an empty one.
    if (end <= start) {
        FUZZ_CHECK(rows.empty(), "an empty range lists nothing");
        return;
    }
    FUZZ_CHECK(!rows.empty(), "a non-empty range lists at least one item");
    FUZZ_CHECK(rows.size() <= static_cast<std::size_t>(end - start), "no more rows than addresses");

    std::int64_t address = start; // wider than the bus, so a wrap cannot hide a repeat
    for (const ListingRow &row : rows) {
        FUZZ_CHECK(address < end, "every row starts inside the range (the walk ends)");
        FUZZ_CHECK(address >= 0 && address <= 0xFFFF, "row address is a 6502 address");

        const std::string_view adr = CellText(row, ColumnAdr);
        FUZZ_CHECK(adr.size() == 4, "Adr is four characters");
        for (char c : adr)
            FUZZ_CHECK(IsUpperHex(c), "Adr is upper-case hexadecimal");
        // The expected address is the sum of the lengths before it, so a skipped, repeated or
        // misplaced row fails here.
        FUZZ_CHECK(adr == Format("%04X", static_cast<unsigned>(address)), "rows ascend item by item from RangeStart");

        const Item item = ExpectedItem(state, static_cast<std::int32_t>(address));
        const std::string_view byteText = CellText(row, ColumnByte);
        FUZZ_CHECK(byteText.size() == 9, "Byte is nine characters");
        FUZZ_CHECK(byteText == item.byteText, "Byte text matches the item's bytes");

        const std::string_view code = CellText(row, ColumnCode);
        FUZZ_CHECK(row.codeLength <= CodeTextCapacity, "Code fits its buffer");
        FUZZ_CHECK(!code.empty() && code.back() != ' ', "Code has no trailing blank");
        FUZZ_CHECK(code == item.codeText, "Code text as the independent decoder builds it");
        FUZZ_CHECK(CellText(row, ColumnRemark).empty(), "a rebuild leaves every remark empty");
        FUZZ_CHECK(CellText(row, 4).empty() && CellText(row, -1).empty(), "no fifth column");

        address += item.length;
    }
    // Catches a listing that stops early. The address may pass the end: a three-byte instruction
    // at $1000 in the range $1000-$1001 leaves it at $1003.
    FUZZ_CHECK(address >= end, "the walk lists every item that starts inside the range");
}

void CheckListingText(const Listing &rows, bool includeBytes)
{
    const std::string text = ListingText(rows, includeBytes);
    std::size_t at = 0;
    for (const ListingRow &row : rows) {
        static std::string line; // reused: no allocation per row
        line.assign(CellText(row, ColumnAdr));
        if (includeBytes) {
            line += ' ';
            line += CellText(row, ColumnByte);
        }
        line += ' ';
        line += CellText(row, ColumnCode);
        // An empty or all-space remark adds nothing, but a tab counts as text. A remark that is
        // written keeps its own spaces.
        if (row.remark.find_first_not_of(' ') != std::string::npos) {
            line += " ; ";
            line += row.remark;
        }
        line += "\r\n";
        // Each earlier line matched in full, so the offset cannot lie past the end of the text,
        // where compare would throw.
        FUZZ_CHECK(text.compare(at, line.size(), line) == 0, "one CR LF line per row, pieces in order");
        // Adr, blank, nine byte characters and blank make 4 + 1 + 9 + 1 = 15; without the bytes it
        // is 4 + 1 = 5.
        FUZZ_CHECK(line.compare(includeBytes ? 15 : 5, CellText(row, ColumnCode).size(), CellText(row, ColumnCode)) == 0,
                   "Code starts at the 16th (bytes) or 6th column");
        at += line.size();
    }
    // The loop only proves how the text begins; with no rows, this requires it to be empty.
    FUZZ_CHECK(at == text.size(), "nothing after the last line");
}
