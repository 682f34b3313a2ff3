#include "Listing.h"

#include "CpuFamily.h"
#include "HexText.h"

#include <array>
#include <cstring>

namespace {

// The first eight characters of an instruction's Byte text, "HH HH HH", kept for 1, 2 or 3
// bytes and blank beyond.
constexpr std::uint64_t Blanks = 0x2020202020202020ull;
constexpr std::uint64_t KeepBytes[4] = {0, 0xFFFFull, 0xFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull};

char *PutText(char *out, const char *text)
{
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

// The Code text of an instruction is a fixed head (star, mnemonic, blank and the operand's
// opening), the operand in hexadecimal and a fixed tail. Working these out once per opcode
// keeps the walk over a full image free of per-mode decisions.
struct CodeTemplate {
    char head[8];
    char tail[4];
    std::uint8_t headLength;
    std::uint8_t tailLength;
    std::uint8_t operandBytes;
    std::uint8_t hexDigits; // 0, 2 or 4
    bool relative;
    bool zeroPageBranch; // BBR, BBS: the zero-page address, then the target after a comma
};

struct OperandForm {
    const char *head;
    const char *tail;
    std::uint8_t hexDigits;
};

// The operand text of each mode, by AddressingMode number.
constexpr OperandForm OperandForms[AddressingModeCount] = {
    {"", "", 0},     // Implied
    {"($", ",X)", 2}, // IndexedIndirectX
    {"$", "", 2},    // ZeroPage
    {"#$", "", 2},   // Immediate
    {"A", "", 0},    // Accumulator
    {"($", ")", 4},  // Indirect
    {"$", "", 4},    // Absolute
    {"$", "", 4},    // Relative: the branch target
    {"($", "),Y", 2}, // IndirectIndexedY
    {"$", ",X", 2},  // ZeroPageX
    {"$", ",Y", 2},  // ZeroPageY
    {"$", ",Y", 4},  // AbsoluteY
    {"$", ",X", 4},  // AbsoluteX
    {"($", ")", 2},  // ZeroPageIndirect
    {"($", ",X)", 4}, // AbsoluteIndexedIndirect
    {"$", "", 0},    // ZeroPageRelative: its two numbers are put in apart
};

std::array<CodeTemplate, 256> MakeCodeTemplates(const OpcodeMap &opcodes)
{
    std::array<CodeTemplate, 256> templates{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const OpcodeEntry &entry = opcodes[static_cast<std::size_t>(opcode)];
        const OperandForm &form = OperandForms[entry.mode];
        CodeTemplate &t = templates[static_cast<std::size_t>(opcode)];
        char *head = t.head;
        if (entry.undocumented == Undocumented)
            *head++ = '*';
        head = PutText(head, entry.mnemonic);
        // An implied instruction has no operand, so no blank either: trailing blanks fall away.
        if (entry.mode != Implied)
            head = PutText(PutText(head, " "), form.head);
        t.headLength = static_cast<std::uint8_t>(head - t.head);
        t.tailLength = static_cast<std::uint8_t>(PutText(t.tail, form.tail) - t.tail);
        t.operandBytes = static_cast<std::uint8_t>(OperandBytes(entry.mode));
        t.hexDigits = form.hexDigits;
        t.relative = entry.mode == Relative;
        t.zeroPageBranch = entry.mode == ZeroPageRelative;
    }
    return templates;
}

} // namespace

std::int32_t RowAddress(const ListingRow &row)
{
    std::int32_t address = 0;
    for (const char digit : row.adr)
        address = address * 16 + (digit <= '9' ? digit - '0' : digit - 'A' + 10);
    return address;
}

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

std::string Dollar4(int value)
{
    char text[5] = {'$'};
    PutHex4(text + 1, static_cast<unsigned>(value));
    return {text, 5};
}

std::string Dollar2(int value)
{
    char text[3] = {'$'};
    PutHex2(text + 1, static_cast<unsigned>(value));
    return {text, 3};
}

void BuildListingRows(const ProgramState &state, Listing &rows)
{
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    if (end <= start) {
        rows.clear();
        return;
    }
    rows.reserve(static_cast<std::size_t>(end - start));

    const AddressSpace &memory = state.addressSpace;
    auto read = [&memory](std::int32_t address) -> unsigned { return memory[static_cast<std::size_t>(address & 0xFFFF)]; };

    // The walk counts in a wider integer than the 16-bit bus: reads wrap at $FFFF, but the
    // walk stops once the next item would start at or past RangeEnd.
    static const auto everyTable = EveryOpcodeTable(MakeCodeTemplates);
    const std::array<CodeTemplate, 256> &templates = everyTable[static_cast<std::size_t>(OpcodeTableIndex(state.cpu))];
    // Rows of the previous listing are written over in place rather than destroyed and made
    // again; only their remarks need emptying.
    std::size_t count = 0;
    std::int32_t address = start;
    while (address < end) {
        if (count == rows.size())
            rows.emplace_back();
        ListingRow &row = rows[count++];
        row.remark.clear();
        PutHex4(row.adr, static_cast<unsigned>(address));
        char *code = row.code;

        const MarkKind kind = state.markMap[static_cast<std::size_t>(address & 0xFFFF)];
        if (kind == MarkKind::Byte) {
            const unsigned value = read(address);
            std::memset(row.byte, ' ', ByteTextLength);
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
            const unsigned value = read(address) | (read(address + 1) << 8);
            std::memset(row.byte, ' ', ByteTextLength);
            PutHex4(row.byte, value);
            code = PutHex4(PutText(code, "DEFW "), value);
            address += 2;
        } else {
            const unsigned opcode = read(address);
            const unsigned b1 = read(address + 1);
            const unsigned b2 = read(address + 2);
            const CodeTemplate &t = templates[opcode];
            const int length = 1 + t.operandBytes;

            // Built in registers: all three bytes, then blanked past the instruction's end.
            const std::uint64_t allBytes = HexPairs[opcode] | (Blanks & 0xFF0000ull) | std::uint64_t{HexPairs[b1]} << 24 |
                                           (Blanks & 0xFF0000000000ull) | std::uint64_t{HexPairs[b2]} << 48;
            const std::uint64_t byteText = (allBytes & KeepBytes[length]) | (Blanks & ~KeepBytes[length]);
            std::memcpy(row.byte, &byteText, 8);
            row.byte[8] = ' ';

            const std::int32_t next = address + length;
            unsigned value = t.operandBytes == 2 ? (b1 | (b2 << 8)) : b1;
            if (t.relative)
                value = static_cast<unsigned>(next + (b1 >= 128 ? static_cast<int>(b1) - 256 : static_cast<int>(b1))) & 0xFFFF;
            // Four digits in reading order; a two-digit operand drops the leading pair.
            const std::uint64_t digits = std::uint64_t{Hex4Text(value)} >> (8 * (4 - t.hexDigits));
            std::memcpy(code, t.head, sizeof t.head);
            code += t.headLength;
            const auto digitText = static_cast<std::uint32_t>(digits);
            std::memcpy(code, &digitText, 4);
            code += t.hexDigits;
            std::memcpy(code, t.tail, sizeof t.tail);
            code += t.tailLength;
            if (t.zeroPageBranch) [[unlikely]] {
                const auto target = static_cast<unsigned>(next + static_cast<std::int8_t>(b2)) & 0xFFFF;
                code = PutHex4(PutText(PutHex2(code, b1), ",$"), target);
            }
            address = next;
        }
        row.codeLength = static_cast<std::uint8_t>(code - row.code);
    }
    rows.resize(count);
}
