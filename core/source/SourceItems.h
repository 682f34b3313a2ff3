#pragma once
// The items of the source writer's walk, as the walk finds them and as the analysis of data
// groups them, with the places that say, per address, where it lies in its item and what the
// writer must know of it. Shared by the walk, the analysis and the spelling; nothing here knows
// an assembler.

#include "AddressSpace.h"

#include <cstddef>
#include <cstdint>

// How an item is written.
enum class Statement : std::uint8_t {
    Instruction,
    OpcodeData, // an instruction whose opcode no text gives: its bytes as data, the
                // instruction in the comment
    // A byte mark and a word mark as the walk finds them, before the analysis of data makes
    // them part of a statement below.
    Byte,
    Word,
    Data,       // the item's bytes as data: a branch no assembler can reach from here, or an
                // item cut off by the end of the range
    // An immediate load of one half of an address that the code builds from two (see
    // AddressPairs.h): its operand is that address, written `#<name` or `#>name`.
    LowHalf,
    HighHalf,
    // An instruction whose operand has a form the user gave (OperandForms.h), which wins over
    // every guess: its operand is the label or name the form writes, or nothing for a number.
    GivenInstruction,
    // An immediate that the program compares with the bytes of a text or stores into one
    // (CharacterImmediates.h), written as a character of that text where the assembler's
    // constant gives its byte back (`cmp #'A'`): of the machine's set, of plain ASCII beside
    // the Apple II's text, a screen code.
    Character,
    AsciiCharacter,
    ScreenCharacter,
    // A byte of a table of the low or the high bytes of addresses, or a word of a table of
    // addresses less one (RTS dispatch), as the tracer found them: its operand is the address,
    // written `<name`, `>name`, `<(name-1)`, `>(name-1)` or `name-1`.
    LowOf,
    HighOf,
    LowOfLessOne,
    HighOfLessOne,
    WordLessOne,
    GivenData, // a data byte or word whose operand has a form the user gave, as above
    // Runs of data items that the analysis of data made one statement: the first item of the run
    // holds the run's length in bytes, and the writer passes over the items after it.
    Bytes, // one or more byte marks
    Words, // one or more word marks, each with its own operand
    Fill,  // byte marks of one value
    Text,  // byte marks that read as text in the machine's character set
    // Byte marks that read as plain ASCII where the machine's own text is another: the Apple
    // II's, with every high bit set.
    AsciiText,
    // Byte marks that the program evidently copies to screen memory: screen codes.
    ScreenText,
    // A short run of byte marks that holds no text and no fill, and no name or remark: numbers,
    // one statement that starts again under its label wherever the program refers.
    Numbers,
};

constexpr bool IsCharacterImmediate(Statement statement)
{
    return statement >= Statement::Character && statement <= Statement::ScreenCharacter;
}

// Whether the statement writes data: not an instruction, nor bytes that stand for one.
constexpr bool IsDataStatement(Statement statement)
{
    return statement == Statement::Byte || statement == Statement::Word || statement >= Statement::LowOf;
}

// A value is kept where an address would be, above every address, so that an operand of
// either kind is found and written the same way: no range reaches it and no name is given it.
constexpr std::int32_t ValueBase = AddressSpaceSize;
constexpr std::int32_t NoOperand = ValueBase; // the value of nothing, never written
// Room for every address and value, and for the offsets of an item that runs past the top; and
// where a data word that holds no address is a value of 16 bits, room for those.
constexpr std::size_t PlaceCount = AddressSpaceSize + 0x100 + 4;
constexpr std::size_t WidePlaceCount = ValueBase + 0x10000 + 4;

// Per address, where it lies in its item and what the writer must know of that item. The
// offset says how far into its item an address lies, so the item holding an address is found
// without a search.
enum PlaceBit : std::uint8_t {
    OffsetMask = 3,
    NamedItem = 4, // in the range, the item holding this address starts at a name; outside it,
                   // this address has a name
    HasRemark = 8, // remarkIndex holds a remark for the item starting here
    Referenced = 16, // the program refers to this address
    // Outside the range, at an address with a name for writing: an instruction reads it, or
    // writes it.
    ReadHere = 32,
    WrittenHere = 64,
    // In the range, ReadHere's bit: the item starting here has a label only its own routine
    // uses, written in the assembler's local form (LocalLabels.h); and WrittenHere's: something
    // else than a branch or a JMP refers to this address, so that its item's label stays global.
    LocalLabel = 32,
    NotLocalUse = 64,
    LongOperand = 128, // the item starting here refers to a long name: it is written in full
};
// The offsets of the three bytes an item may have, and of one more, which the next item
// writes over; as they lie in memory.
constexpr std::uint32_t ItemOffsets = 0x00020100;

// An item as the walk found it, kept compactly for the writer.
struct WalkedItem {
    std::int32_t operand; // the address it refers to, or ValueBase plus the value it shows
    std::uint16_t address;
    std::uint16_t statementTemplate;
    std::uint16_t length; // the bytes written, at most what the range holds
    Statement statement;
    std::uint8_t operandPlace; // the places of the operand, once the walk has found them all
};

// The items a statement of the analysis covers, from its first: a run of data covers one item
// for each of its bytes, or for each two of its words; every other statement, its own item.
inline std::size_t ItemsCovered(const WalkedItem &item)
{
    switch (item.statement) {
    case Statement::Bytes:
    case Statement::Fill:
    case Statement::Text:
    case Statement::AsciiText:
    case Statement::ScreenText:
    case Statement::Numbers:
        return item.length;
    case Statement::Words:
        return item.length / 2U;
    default:
        return 1;
    }
}
