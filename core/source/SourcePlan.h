#pragma once
// What one run of the source writer works out before it writes: the walk along the chain of item
// lengths, which finds where items start and what their operands are, then where names and
// labels go, what each operand refers to, the address pairs and tables. The writer then only
// spells what the plan holds.

#include "AddressPairs.h"
#include "AssemblerTables.h"
#include "CrossReferences.h"
#include "FixedLayout.h"
#include "OperandHalves.h"
#include "SourceItems.h"
#include "SourceNames.h"
#include "SourceOptions.h"
#include "StatementTemplates.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// A line taken the quick way has room for a name this long; an item that would write a longer
// one goes the full way, which makes room by the names it writes. So the room made for a block
// of lines does not grow with the longest name.
constexpr std::size_t ShortNameLength = 64;

// The addresses from `first` up to `end`.
struct AddressRun {
    std::int32_t first;
    std::int32_t end;
};

// Where the scope of a routine's local labels opens or closes, for an assembler that does not
// end it at the next global label itself (LocalLabels.h).
struct LocalScopeEdge {
    std::int32_t address;
    bool opens;
};

// Whether the name before a byte of zero page covers it: not at all, for now (until the
// references show whether the program goes through that name as a pointer), or as a pointer's.
enum class PointerCover : std::uint8_t { None, Unsure, Pointer };

// Everything one run of the writer works out before it writes: where items start, where labels
// go and which names are used. The index arrays are read only where the places say they were
// written.
struct SourcePlan {
    const ProgramState &state;
    const AssemblerTable &table;
    const TemplateTable &templates;
    const StepTable &steps;
    SourceFormat format;
    std::int32_t start;
    std::int32_t end;
    std::unique_ptr<WalkedItem[]> items{}; // as the walk found them, in order
    std::size_t itemCount = 0;
    // PlaceBit per address and value, in room of its own: see PlacesBesideImage.
    std::vector<std::uint8_t> placeRoom{};
    std::uint8_t *places = nullptr;
    std::unique_ptr<std::uint16_t[]> nameIndex{};
    std::unique_ptr<std::uint32_t[]> remarkIndex{};
    std::vector<SourceName> names{};
    // Names the plan makes besides those given, which a given name at the address overrides:
    // the labels of run addresses (RelocatedBlocks.h).
    std::vector<SourceName> ownNames{};
    std::vector<std::uint16_t> covered{}; // per name, the bytes it covers outside the range
    bool crossReferences = false;
    CrossReferences references{};
    MnemonicGroups mnemonicGroups{}; // room for the references of one item as it is written
    std::size_t referenceRoomPerPlace = 0;
    const std::vector<TraceSplitTable> *splitTables = nullptr;
    const std::vector<TraceWordTable> *wordTables = nullptr;
    const std::vector<TraceCodePointer> *codePointers = nullptr;
    const std::vector<TraceRelocatedBlock> *relocatedBlocks = nullptr;
    const std::vector<SourceOperandForm> *operandForms = nullptr; // as the user gave them
    // Those in force that items of the range take, in address order (SourcePlanForms.cpp).
    std::vector<SourceOperandForm> givenForms{};
    // Those of them written as blocks for their run address (see RelocatedBlocks.h).
    std::vector<TraceRelocatedBlock> relocated{};
    // Per byte of zero page: whether the name before it covers it as a pointer's high byte.
    std::array<PointerCover, 256> pointerCover{};
    // The runs of data in the range, in address order, that a name with a size before them
    // covers (see PlaceNames), nameIndex holding the name for each of their bytes.
    std::vector<AddressRun> rangeCovers{};
    bool endLabel = false; // an address pair builds the range's end, which takes a label
    FixedLayout layout{};  // the addresses the gaps before which must reach
    // The items whose operand may be a local label, branches and JMPs into the range, in
    // order (found with the operands), and how many.
    std::unique_ptr<std::uint32_t[]> localUses{};
    std::size_t localUseCount = 0;
    // The edges of the scopes of local labels, in address order, and the next the writer
    // comes to.
    std::vector<LocalScopeEdge> localScopes{};
    std::size_t nextLocalScope = 0;
    // The items whose immediate may be a character of a text, in order (found with the
    // operands), and how many; and those written as characters (CharacterImmediates.h).
    std::unique_ptr<std::uint32_t[]> characterUses{};
    std::size_t characterUseCount = 0;
    std::vector<std::uint32_t> characterImmediates{};
    // The later load of the last pair found stored, which starts no pair of its own whether or
    // not its value is a place; and the pairs whose value lies inside an item, kept until the references
    // tell whether the program uses that byte.
    std::size_t pairedLoad = 0;
    std::vector<AddressPair> pairsInside{};
    // What the program says of how it uses two loads (AddressPairs.h): the places it goes
    // through as pointers (found at the first pair or zero-page name that asks), the machine's
    // vectors and the ROM's routines that take an address in registers.
    PointerUses pointerUses{};
    std::vector<RoutineTakingAddress> routinesTakingAddress{};
    std::vector<std::uint16_t> vectors{};
    PairEvidence pairEvidence{};
    CodeWrites codeWrites{}; // the bytes of the range that instructions write, where an immediate is stored into code
    std::size_t longestShortName = 0; // of the names no longer than ShortNameLength
    bool longNames = false;
    bool hasWriteNames = false; // outside the range
    SourceCharset charset = SourceCharset::Ascii;
    bool screenText = false; // some data is screen codes: the header sets them up
    // The bytes of hinted strings written as numbers, in address order: those that end them and
    // those that count them.
    std::vector<std::uint16_t> textEnds{};
    const std::uint8_t *textHints = nullptr; // the DataHint of each address, where any is given
    bool prgFile = false; // the header says how to build the whole PRG too
    bool inSegments = false; // the source builds a file of segments (SourceSegments.h), from $0000
    // The byte and word directives and the separator of words, each padded to a fixed size, so
    // that it is copied whole with no call for a copy of a length known only at run time.
    char byteDirective[8] = {};
    std::uint8_t byteDirectiveLength = 0;
    char wordDirective[8] = {};
    std::uint8_t wordDirectiveLength = 0;
    char wordSeparator[4] = {};
    std::uint8_t wordSeparatorLength = 0;
    // The end of a label line, the suffix and LF, as it lies in memory from the fifth
    // character of "Lhhhh" on; and the line's length.
    std::uint64_t labelLineEnd = 0;
    std::uint8_t labelLineLength = 0;
};

inline unsigned Read(const SourcePlan &plan, std::int32_t address)
{
    return plan.state.addressSpace[static_cast<std::size_t>(address & 0xFFFF)];
}

inline bool InRange(const SourcePlan &plan, std::int32_t address)
{
    return address >= plan.start && address < plan.end;
}

// The address in the range at which a run address of a block written for its run address
// lies, or -1 (RelocatedBlocks.h).
inline std::int32_t BlockSourceOf(const SourcePlan &plan, std::int32_t run)
{
    for (const TraceRelocatedBlock &block : plan.relocated)
        if (run >= block.run && run < block.run + block.length)
            return block.source + run - block.run;
    return -1;
}

inline const SourceName &NamedAt(const SourcePlan &plan, std::int32_t address)
{
    return plan.names[plan.nameIndex[static_cast<std::size_t>(address)]];
}

// The longer of the names, for reading and for writing, of an item's operand that has one.
inline std::size_t OperandNameSize(const SourcePlan &plan, const WalkedItem &item)
{
    const std::int32_t offset = InRange(plan, item.operand) ? item.operandPlace & OffsetMask : 0;
    const SourceName &name = NamedAt(plan, item.operand - offset);
    return std::max(name.name.size(), name.writeName.size());
}

inline std::string_view NameAt(const SourcePlan &plan, std::int32_t address, bool writes = false)
{
    const SourceName &name = NamedAt(plan, address);
    return writes && !name.writeName.empty() ? name.writeName : name.name;
}

// The length of the item that each opcode starts under each mark: a table for each mark, by
// the opcode.
using ItemLengthTable = std::array<std::array<std::uint8_t, 256>, 3>;
const ItemLengthTable &ItemLengths(Cpu cpu);

// Finds the items of the range and their operands, and sets out the places; with `wideValues`,
// room for the places of data words that hold 16-bit values.
void Walk(SourcePlan &plan, bool wideValues);

// Makes the data words whose address is not in `addressWords` values.
void WordsAsNumbers(SourcePlan &plan, const std::vector<std::uint16_t> &addressWords);

// The name that covers `address` outside the range, or one in the range whose item holds it or
// whose size covers it; nullptr where none does.
const SourceName *CoveringName(const SourcePlan &plan, std::int32_t address);

// The name of the program's own files, of a size of two or more, whose bytes end right before
// `value` outside the range (or at its end), where `value` has no name: `buf+16`.
const SourceName *NameEndingAt(const SourcePlan &plan, std::int32_t value);

// Makes the two immediate loads that items[index] starts the halves of an address, where their
// value is a place (SourcePlanPairs.cpp); a value inside an item waits for PairsInsideItems,
// which takes those whose byte the program refers to as well, once all references are known.
void PairAt(SourcePlan &plan, std::size_t index);
void PairsInsideItems(SourcePlan &plan);

// Makes each item that a form the user gave speaks for, where the form gives its bytes back, a
// statement of that form (GivenInstruction, GivenData), which no guess then takes: before the
// operands are placed, so that a number refers to nothing and a label to its address.
void PlaceOperandForms(SourcePlan &plan);

// The form of the item at `address`, which PlaceOperandForms made a statement of it.
const SourceOperandForm &GivenFormAt(const SourcePlan &plan, std::int32_t address);

// Places the names given, then the names the program adds (`more`, whose address a given name
// takes first), and the remarks, and notes what every operand refers to: labels, address
// pairs, the tracer's address tables, the zero-page names that cover a pointer.
void PlaceNames(SourcePlan &plan, const SourceNames &given, std::span<const SourceName> more, const SourceRemarks &remarks);
