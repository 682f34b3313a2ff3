#pragma once
// Each opcode's statement laid out once per assembler, so that the source writer's walk over a
// full image makes no per-mode decisions: the statement's text around its operand, the step
// from one item to the next, and the data line of an opcode that no text gives.

#include "AssemblerTables.h"
#include "CpuFamily.h"
#include "SourceItems.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

// What an instruction's operand is made of.
// BitBranch: BBR and BBS, whose zero-page address the writer puts before the target.
enum class OperandKind : std::uint8_t { None, Value, ZeroPageAddress, Address, Branch, BitBranch };

// Each opcode's statement worked out once per assembler, so the walk over a full image makes
// no per-mode decisions: a tab, the mnemonic and the operand's opening, with and without the
// forcing of its size, then the operand, then the closing and the line's end. A byte mark and
// a word mark have a template of their own, the directive for the mnemonic, so that every
// statement but data of several bytes is written by the same few lines.
struct alignas(32) StatementTemplate {
    char heads[2][8]; // as it is, and with the size forced
    char tails[2][4];
    std::uint8_t headLengths[2];
    std::uint8_t tailLengths[2]; // the line's end counted
    std::uint8_t numberLength; // of the operand written as a number: "$12", "$1234" or nothing
    OperandKind operand;
    // Where the assembler could also pick the other size for this text, when the size is
    // forced: ForceInRange for a zero-page operand written as a label, ForceSmall for an
    // absolute one that the assembler would size as zero page; 0 where it could not.
    std::uint8_t forceWhen;
    std::uint8_t blankAfter; // 1 where a routine ends (RTS, RTI, JMP): a blank line follows
};
enum SizeForced : std::uint8_t { ForceInRange = 1, ForceSmall = 2 };
static_assert(sizeof(StatementTemplate) == 32, "a template is copied as one block of 32 bytes");

// Bits that the four digits of an operand lose to become the two of a byte: 16 where it is
// written as "$12", none for "$1234" (numberLength 3 or 5).

constexpr unsigned NumberShift(const StatementTemplate &t)
{
    return (t.numberLength & 2U) << 3;
}
constexpr std::uint16_t ByteTemplate = 256;
constexpr std::uint16_t WordTemplate = 257;
using TemplateTable = std::array<StatementTemplate, 258>;

// Whether the statement of that template writes its operand's address: a store, or a
// read-modify-write, whose lasting effect is the write (an INC of a register that means another
// thing when read still changes the one written). Loads, compares, jumps and data words read.
inline bool WritesOperand(Cpu cpu, std::uint16_t statementTemplate)
{
    static const auto everyTable = EveryOpcodeTable([](const OpcodeMap &opcodes) {
        constexpr std::string_view Writers[] = {"STA", "STX", "STY", "AAX", "AXA", "XAS", "SYA", "SXA", "ASL", "LSR",
                                                "ROL", "ROR", "INC", "DEC", "ASO", "RLA", "SRE", "RRA", "DCP", "ISB",
                                                "STZ", "TRB", "TSB", "RMB", "SMB"};
        std::array<bool, 258> all{};
        for (std::size_t opcode = 0; opcode < 256; ++opcode)
            all[opcode] = std::find(std::begin(Writers), std::end(Writers), std::string_view(opcodes[opcode].mnemonic, 3)) !=
                          std::end(Writers);
        return all;
    });
    return everyTable[static_cast<std::size_t>(OpcodeTableIndex(cpu))][statementTemplate];
}

inline std::uint8_t PutText(char *out, std::size_t capacity, std::initializer_list<std::string_view> pieces)
{
    std::size_t length = 0;
    for (std::string_view piece : pieces) {
        for (char c : piece)
            if (length < capacity)
                out[length++] = c;
    }
    return static_cast<std::uint8_t>(length);
}

// Each of the three marks with each opcode byte: how the item is written and where its
// operand comes from (its length is in ItemLengths), so that a step of the walk is a table look-up and its operand
// is put together by arithmetic: the base, the bytes after the opcode and the item's own
// first bytes, each masked, and the target of a branch.
struct StepEntry {
    std::int32_t operandBase;        // ValueBase for a value and for nothing, 0 for an address
    std::uint16_t operandBytesMask;  // of the bytes after the opcode: 0xFF for zero page or a value, 0xFFFF
    std::uint16_t itemBytesMask;     // of the item's first two bytes: 0xFF for a byte mark, 0xFFFF for a word
    std::uint16_t statementTemplate;
    Statement statement;
    // 1 where the pass over the pointer uses reads the item (PointerUseOf), so that the walk
    // lists those few for it.
    std::uint8_t pointerUse;
    std::int32_t branchMask; // all ones for a branch, whose operand is its target
};
using StepTable = std::array<std::array<StepEntry, 256>, 3>;

// The whole line of an opcode that no text gives, its data and its instruction in the
// comment, laid out once per opcode: the bytes and the operand's digits go in at fixed places.
// A byte the opcode does not have goes past the line's end, where the next line writes over it.
struct alignas(16) DataLine {
    char text[64];
    std::uint8_t opcodeAt;  // of the opcode's digits
    std::uint8_t byteAt[2]; // of the second and the third byte's digits
    std::uint8_t digitsAt;  // of the instruction's operand, two or four digits
    std::uint8_t digitCount;
    std::uint8_t digitShift; // bits that four digits lose to become the two of a byte
};
using DataLineTable = std::array<DataLine, 256>;
constexpr std::uint8_t PastTheLine = 56; // beyond the longest data line, within its 64

// Comments line up at column 40, the leading tab counted as eight: the blanks before the
// comment of a statement `length` characters long.
inline std::ptrdiff_t CommentPad(std::ptrdiff_t length)
{
    const std::ptrdiff_t width = length + 7;
    return width < 40 ? 40 - width : 1;
}

// Each assembler's templates, steps and data lines for each processor, worked out once, at
// their first use.
const TemplateTable &TemplatesOf(SourceFormat format, Cpu cpu);
const StepTable &StepsOf(SourceFormat format, Cpu cpu);
const DataLineTable &DataLinesOf(SourceFormat format, Cpu cpu);
