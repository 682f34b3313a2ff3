/*
 * Turns the marked bytes of the program's range into the rows of a 6502 listing. BuildListingRows
 * walks from RangeStart, lets the mark map decide how each item is read, and writes address, bytes
 * and code into the row's own character arrays. The Put helpers write no terminating zero and
 * return the place after their text, so nested calls write from the innermost outwards. CellText
 * later hands out views cut by the fixed lengths and codeLength.
 */
#include "Listing.h"

#include "OpcodeTable.h"

#include <cstring>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

char *PutHex2(char *out, unsigned value)
{
    out[0] = HexDigits[(value >> 4) & 0xF];
    out[1] = HexDigits[value & 0xF];
    return out + 2;
}

// Only the low 16 bits show, since PutHex2 masks each digit: a branch target of -3 prints as FFFD
// and $10000 as 0000.
char *PutHex4(char *out, unsigned value)
{
    return PutHex2(PutHex2(out, value >> 8), value);
}

char *PutText(char *out, const char *text)
{
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

// Writes the operand of an instruction of `mode` into `out`; b1 and b2 are its operand bytes
// and `next` the address right after the instruction (the base of a branch).
char *PutOperand(char *out, AddressingMode mode, unsigned b1, unsigned b2, unsigned next)
{
    // The low byte comes first in memory: $20 then $D0 make $D020.
    const unsigned word = b1 | (b2 << 8);
    switch (mode) {
    case Implied:
        return out;
    case Accumulator:
        return PutText(out, "A");
    case IndexedIndirectX:
        return PutText(PutHex2(PutText(out, "($"), b1), ",X)");
    case ZeroPage:
        return PutHex2(PutText(out, "$"), b1);
    case Immediate:
        return PutHex2(PutText(out, "#$"), b1);
    case Indirect:
        return PutText(PutHex4(PutText(out, "($"), word), ")");
    case Absolute:
        return PutHex4(PutText(out, "$"), word);
    case Relative: {
        // The operand byte is signed: $FB is 251 - 256 = -5, so with `next` at $0810 the branch
        // goes to $080B.
        const int displacement = b1 >= 128 ? static_cast<int>(b1) - 256 : static_cast<int>(b1);
        return PutHex4(PutText(out, "$"), static_cast<unsigned>(static_cast<int>(next) + displacement));
    }
    case IndirectIndexedY:
        return PutText(PutHex2(PutText(out, "($"), b1), "),Y");
    case ZeroPageX:
        return PutText(PutHex2(PutText(out, "$"), b1), ",X");
    case ZeroPageY:
        return PutText(PutHex2(PutText(out, "$"), b1), ",Y");
    case AbsoluteY:
        return PutText(PutHex4(PutText(out, "$"), word), ",Y");
    case AbsoluteX:
        return PutText(PutHex4(PutText(out, "$"), word), ",X");
    }
    return out;
}

} // namespace

// The views point into the row, so they hold only while it lives and stays in place. An unknown
// column gives an empty view.
std::string_view CellText(const ListingRow &row, int column)
{
    switch (column) {
    case ColumnAdr:
        return {row.adr, AdrTextLength};
    case ColumnByte:
        return {row.byte, ByteTextLength};
    case ColumnCode:
        return {row.code, row.codeLength};
    case ColumnRemark:
        return row.remark;
    default:
        return {};
    }
}

std::string Hex2(int value)
{
    char text[2];
    PutHex2(text, static_cast<unsigned>(value));
    return {text, 2};
}

std::string Hex4(int value)
{
    char text[4];
    PutHex4(text, static_cast<unsigned>(value));
    return {text, 4};
}

void BuildListingRows(const ProgramState &state, Listing &rows)
{
    rows.clear();
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    if (end <= start)
        return;
    // Each item takes at least one byte, so there are never more rows than addresses.
    rows.reserve(static_cast<std::size_t>(end - start));

    const AddressSpace &memory = state.addressSpace;
    auto read = [&memory](std::int32_t address) -> unsigned { return memory[static_cast<std::size_t>(address & 0xFFFF)]; };

    // The walk counts in a wider integer than the 16-bit bus: reads wrap at $FFFF, but the
    // walk stops once the next item would start at or past RangeEnd.
    std::int32_t address = start;
    while (address < end) {
        ListingRow &row = rows.emplace_back();
        PutHex4(row.adr, static_cast<unsigned>(address));
        std::memset(row.byte, ' ', ByteTextLength);
        char *code = row.code;

        // Only the mark at an item's first address counts; marks on its later bytes are stepped
        // over.
        const MarkKind kind = state.markMap[static_cast<std::size_t>(address & 0xFFFF)];
        if (kind == MarkKind::Byte) {
            const unsigned value = read(address);
            PutHex2(row.byte, value);
            code = PutHex2(PutText(code, "DEFB $"), value);
            // The space character would fall away with the trailing blanks, leaving "; ".
            if (value > 32 && value <= 127) {
                code = PutText(code, "; ");
                *code++ = static_cast<char>(value);
            } else if (value == 32) {
                code = PutText(code, ";");
            }
            address += 1;
        } else if (kind == MarkKind::Word) {
            // Bytes 34 12 read as the word 1234, and the byte column shows it in that order too. A
            // word starting at the last address of the range still takes the byte after it.
            const unsigned value = read(address) | (read(address + 1) << 8);
            PutHex4(row.byte, value);
            code = PutHex4(PutText(code, "DEFW "), value);
            address += 2;
        } else {
            // Every mark other than Byte and Word is decoded as an instruction.
            const unsigned opcode = read(address);
            const OpcodeEntry &entry = OpcodeTable[opcode];
            const int operandBytes = OperandBytes(entry.mode);
            const unsigned b1 = operandBytes > 0 ? read(address + 1) : 0;
            const unsigned b2 = operandBytes > 1 ? read(address + 2) : 0;

            char *bytes = PutHex2(row.byte, opcode);
            // The step of one leaves a blank from the memset standing between the bytes, as in "8D
            // 20 D0".
            if (operandBytes > 0)
                bytes = PutHex2(bytes + 1, b1);
            if (operandBytes > 1)
                PutHex2(bytes + 1, b2);

            if (entry.undocumented == Undocumented)
                *code++ = '*';
            code = PutText(code, entry.mnemonic);
            const std::int32_t next = address + 1 + operandBytes;
            if (entry.mode != Implied) {
                *code++ = ' ';
                code = PutOperand(code, entry.mode, b1, b2, static_cast<unsigned>(next));
            }
            address = next;
        }
        // The code text has no terminator, so without this length CellText could not tell where it
        // ends.
        row.codeLength = static_cast<std::uint8_t>(code - row.code);
    }
}
