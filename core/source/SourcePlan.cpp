#include "SourcePlan.h"

#include "AddressPairs.h"
#include "NameWidths.h"
#include "StatementTemplates.h"

#include <bit>
#include <cstring>
#include <span>

namespace {

// What the walk reads, copied out of the plan into the walk's own frame: the places are bytes,
// and the compiler must assume that each byte stored might change whatever a pointer reaches,
// the plan's fields included, and would load those again after every store.
struct WalkView {
    const std::uint8_t *image;
    const MarkKind *marks;
    const StepTable *steps;
    const ItemLengthTable *itemLengths;
    std::int32_t end;
};

} // namespace

// The length of the item that each opcode starts under each mark: the walk's chain from one
// item to the next goes through this alone, one look-up by the opcode in the table of the mark,
// which the walk finds beside the chain, with no arithmetic on the opcode and none after.
const ItemLengthTable &ItemLengths(Cpu cpu)
{
    static const auto everyTable = EveryOpcodeTable([](const OpcodeMap &opcodes) {
        ItemLengthTable all{};
        for (std::size_t opcode = 0; opcode < 256; ++opcode) {
            all[static_cast<std::size_t>(MarkKind::Code)][opcode] =
                static_cast<std::uint8_t>(1 + OperandBytes(opcodes[opcode].mode));
            all[static_cast<std::size_t>(MarkKind::Byte)][opcode] = 1;
            all[static_cast<std::size_t>(MarkKind::Word)][opcode] = 2;
        }
        return all;
    });
    return everyTable[static_cast<std::size_t>(OpcodeTableIndex(cpu))];
}

namespace {

// The item at `address` and its length, the item stored field by field: an item put together
// whole and copied out would be written to memory in pieces and read back in one, which the
// processor cannot forward. Written without branches on the bytes, which are as good as
// random to the processor. Only near the end of the range can an item be cut off, and only
// there can its reads run past the top of memory.
template <bool NearTheEnd>
[[gnu::always_inline]] inline std::ptrdiff_t PutItemAt(const WalkView &view, std::ptrdiff_t address, WalkedItem &item,
                                                       unsigned &pointerUse)
{
    unsigned b0 = 0;
    unsigned b1 = 0;
    unsigned firstTwo = 0; // the opcode and the byte after it, as a word mark reads them
    unsigned lastTwo = 0;  // the two bytes after the opcode
    if constexpr (NearTheEnd) {
        b0 = view.image[static_cast<std::size_t>(address & 0xFFFF)];
        b1 = view.image[static_cast<std::size_t>((address + 1) & 0xFFFF)];
        const unsigned b2 = view.image[static_cast<std::size_t>((address + 2) & 0xFFFF)];
        firstTwo = b0 | b1 << 8;
        lastTwo = b1 | b2 << 8;
    } else {
        const std::uint8_t *at = view.image + address;
        std::uint16_t word = 0;
        b0 = at[0];
        b1 = at[1];
        std::memcpy(&word, at, sizeof word);
        firstTwo = word;
        std::memcpy(&word, at + 1, sizeof word);
        lastTwo = word;
    }
    const MarkKind markKind = view.marks[static_cast<std::size_t>(address)];
    const auto mark = static_cast<std::size_t>(markKind);
    const StepEntry &step = (*view.steps)[mark][b0];
    const std::int32_t branch = address + 2 + static_cast<std::int8_t>(b1);
    std::int32_t operand = step.operandBase + static_cast<std::int32_t>(lastTwo & step.operandBytesMask) +
                           static_cast<std::int32_t>(firstTwo & step.itemBytesMask) + (branch & step.branchMask);
    std::ptrdiff_t length = (*view.itemLengths)[mark][b0];
    Statement statement = step.statement;
    pointerUse = step.pointerUse;
    // A branch across the end of memory, which no assembler takes, and an item cut off by the
    // end of the range are written as the bytes the range holds.
    const bool wraps = static_cast<std::uint32_t>(branch & step.branchMask) > 0xFFFF;
    const bool cut = NearTheEnd && address + length > view.end;
    if (wraps || cut) [[unlikely]] {
        statement = Statement::Data;
        operand = NoOperand;
        length = std::min<std::ptrdiff_t>(length, view.end - address);
        pointerUse = 0;
    }
    item.operand = operand;
    item.address = static_cast<std::uint16_t>(address);
    item.statementTemplate = step.statementTemplate;
    item.length = static_cast<std::uint8_t>(length);
    item.statement = statement;
    return length;
}

// The targets of BBR and BBS, which the walk's arithmetic, made for the branches of two bytes,
// leaves out: their displacement is the third byte. One across the end of memory is written as
// the bytes, as any branch's is. They are written in full, where their two operands are put in.
void BitBranchTargets(SourcePlan &plan)
{
    for (WalkedItem &item : std::span(plan.items.get(), plan.itemCount)) {
        if (item.statement != Statement::Instruction || plan.templates[item.statementTemplate].operand != OperandKind::BitBranch)
            continue;
        const std::int32_t target = item.address + 3 + static_cast<std::int8_t>(Read(plan, item.address + 2));
        if (static_cast<std::uint32_t>(target) > 0xFFFF) {
            item.statement = Statement::Data;
            item.operand = NoOperand;
            continue;
        }
        item.operand = target;
        plan.places[item.address] |= LongOperand;
    }
}

// Sets the places out, all clear, half a page away from the image in the low twelve bits of
// their addresses. The processor takes a load whose address matches a recent store's in those
// bits as depending on it, and the walk stores the places of each item just before it reads the
// image and the marks at the next; the same offset for both would make each step wait for the
// last.
void PlacesBesideImage(SourcePlan &plan, bool wideValues)
{
    constexpr std::uintptr_t Page = 4096;
    plan.placeRoom.assign((wideValues ? WidePlaceCount : PlaceCount) + Page, 0);
    const auto image = reinterpret_cast<std::uintptr_t>(plan.state.addressSpace.data());
    const auto room = reinterpret_cast<std::uintptr_t>(plan.placeRoom.data());
    plan.places = plan.placeRoom.data() + ((image + Page / 2 - room) & (Page - 1));
}

} // namespace

// The one walk that follows the chain of item lengths: it finds where items start and what
// their operands are, so the writer, going through the items found, knows which have a label
// before it writes them.
void Walk(SourcePlan &plan, bool wideValues)
{
    PlacesBesideImage(plan, wideValues);
    // Room for an item at every address, left unset: the walk writes each one it finds.
    plan.items.reset(new WalkedItem[static_cast<std::size_t>(plan.end - plan.start) + 1]);
    const WalkView view{plan.state.addressSpace.data(), plan.state.markMap.data(), &plan.steps, &ItemLengths(plan.state.cpu),
                        plan.end};
    std::uint8_t *const places = plan.places;
    WalkedItem *walked = plan.items.get();
    // The items the pass over the pointer uses reads, each index stored and the count moved on
    // only for them: no branch on the opcodes, and no work on the chain.
    plan.pointerUses.listed.reset(new std::uint32_t[static_cast<std::size_t>(plan.end - plan.start) + 1]);
    std::uint32_t *const listed = plan.pointerUses.listed.get();
    std::size_t listedCount = 0;
    std::uint32_t index = 0;
    unsigned pointerUse = 0;
    // An item of three bytes at most, starting below the end of the range less two, lies in
    // the range and below the top of memory.
    // The address a word wide, so that the chain does not widen it at every step.
    std::ptrdiff_t address = plan.start;
    for (; address < view.end - 2; ++walked, ++index) {
        std::memcpy(places + address, &ItemOffsets, sizeof ItemOffsets);
        address += PutItemAt<false>(view, address, *walked, pointerUse);
        listed[listedCount] = index;
        listedCount += pointerUse;
    }
    for (; address < view.end; ++walked, ++index) {
        std::memcpy(places + address, &ItemOffsets, sizeof ItemOffsets);
        address += PutItemAt<true>(view, address, *walked, pointerUse);
        listed[listedCount] = index;
        listedCount += pointerUse;
    }
    plan.pointerUses.listedCount = listedCount;
    plan.itemCount = static_cast<std::size_t>(walked - plan.items.get());
    walked->statement = Statement::Instruction; // no data after the last item
    if (plan.state.cpu == Cpu::Rockwell65C02 || plan.state.cpu == Cpu::Wdc65C02)
        BitBranchTargets(plan);
}

// The words not known to hold addresses become values, written as numbers and labelling
// nothing.
void WordsAsNumbers(SourcePlan &plan, const std::vector<std::uint16_t> &addressWords)
{
    std::vector<bool> isAddress(AddressSpaceSize, false);
    for (const std::uint16_t address : addressWords)
        isAddress[address] = true;
    for (WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
        if (item.statement == Statement::Word && !isAddress[item.address])
            item.operand += ValueBase;
}

namespace {

// The item that starts at `address`, or nullptr where none does.
WalkedItem *ItemAt(SourcePlan &plan, std::int32_t address)
{
    WalkedItem *const first = plan.items.get();
    WalkedItem *const last = first + plan.itemCount;
    WalkedItem *const item = std::lower_bound(first, last, address, [](const WalkedItem &i, std::int32_t a) { return i.address < a; });
    return item != last && item->address == address ? item : nullptr;
}

// The entries of the tracer's tables become the addresses they build, where each entry is an
// item of its own of the kind the table needs (byte marks for split tables, word marks).
void MarkAddressTables(SourcePlan &plan)
{
    if (plan.splitTables == nullptr)
        return;
    for (const TraceSplitTable &table : *plan.splitTables)
        for (std::int32_t i = 0; i < table.count; ++i) {
            WalkedItem *low = ItemAt(plan, table.low + i);
            WalkedItem *high = ItemAt(plan, table.high + i);
            if (low == nullptr || high == nullptr || low->statement != Statement::Byte || high->statement != Statement::Byte)
                continue;
            const std::int32_t target = ((low->operand - ValueBase) | (high->operand - ValueBase) << 8) + table.bias;
            if (target > 0xFFFF)
                continue;
            low->statement = table.bias != 0 ? Statement::LowOfLessOne : Statement::LowOf;
            high->statement = table.bias != 0 ? Statement::HighOfLessOne : Statement::HighOf;
            low->operand = high->operand = target;
        }
    for (const TraceWordTable &table : *plan.wordTables)
        for (std::int32_t i = 0; i < table.count && table.bias == 1; ++i) {
            WalkedItem *word = ItemAt(plan, table.start + 2 * i);
            if (word == nullptr || word->statement != Statement::Word || (word->operand & 0xFFFF) == 0xFFFF)
                continue;
            word->statement = Statement::WordLessOne;
            word->operand = (word->operand & 0xFFFF) + 1;
        }
}

// Whether the base of an indexed read lies in code right before a table, at most three bytes
// before, with no name there and past zero page (where no size changes), and the table starts
// an item that takes its label: the table's address goes to `table`. The marks and places are
// passed apart from the plan, whose fields the compiler would load again after every store of a
// place.
[[gnu::always_inline]] inline bool TableAfterBase(const SourcePlan &plan, const MarkKind *marks, const std::uint8_t *places,
                                                  const WalkedItem &item, std::int32_t &table)
{
    const std::int32_t base = item.operand;
    if (base < 0x100 || base > AddressSpaceSize - 4 || item.statement != Statement::Instruction)
        return false;
    // The marks of the base and the three bytes after it at once: code (0) at the base, and
    // the first byte after it that is not.
    std::uint32_t four;
    std::memcpy(&four, marks + base, sizeof four);
    if ((four & 0xFF) != 0 || (four >> 8) == 0 || (places[base] & NamedItem))
        return false;
    table = base + 1 + std::countr_zero(four >> 8) / 8;
    const bool named = (places[table] & NamedItem) != 0;
    return table < plan.end && (places[table] & OffsetMask) == 0 && (!named || NamedAt(plan, table).address == table);
}

// An indexed operand whose base lies in code right before a table, the index reaching into
// the table (`lda calls-2,y`, the first entry at index 2), refers to the table: its item is the
// table's, and the writer puts the difference after its label (`lda L0858-2,y`). Only a read
// (a store into code is the program changing it; ZeroPageUses says which), at most three bytes
// before, in code, with no name there, and past zero page, where no size changes.
void BaseBeforeTable(SourcePlan &plan, WalkedItem &item)
{
    const std::int32_t base = item.operand;
    if (base < 0x100 || base > AddressSpaceSize - 4 || item.statement != Statement::Instruction)
        return;
    // The tracer's tables indexed from one or two say where the code reads them from, though
    // the bytes before them are data (a variable, the other half's last bytes).
    auto moveTo = [&](std::int32_t table) {
        item.operand = table;
        plan.places[item.address] |= LongOperand;
    };
    if (plan.splitTables != nullptr) {
        for (const TraceSplitTable &table : *plan.splitTables)
            if (table.indexFrom > 0 && (base == table.low - table.indexFrom || base == table.high - table.indexFrom))
                return moveTo(base + table.indexFrom);
        for (const TraceWordTable &table : *plan.wordTables)
            if (table.indexFrom > 0 && (base == table.start - 2 * table.indexFrom || base == table.start - 2 * table.indexFrom + 1))
                return moveTo(table.start);
    }
    // The loop that copies code out reads it from a byte or two before, its index counting
    // down to one.
    if (plan.relocatedBlocks != nullptr)
        for (const TraceRelocatedBlock &block : *plan.relocatedBlocks)
            if (base >= block.source - 2 && base < block.source)
                return moveTo(block.source);
    std::int32_t table = 0;
    if (TableAfterBase(plan, plan.state.markMap.data(), plan.places, item, table))
        moveTo(table); // written in full, where the difference is put
}

// How the loop over the operands looks at its indexed ones for a table after their base: not at
// all where the tracer found no tables and copied no code out and the range holds code alone (a
// quarter of random code, each at an unforeseeable turn, and each base's marks a look-up at a
// random address); by the marks alone, in the loop itself, where the range holds data but the
// tracer found nothing; through BaseBeforeTable, which looks at the tracer's findings first,
// where it found some.
enum class TableLook : std::uint8_t { None, Marks, Full };

TableLook TablesAfterBases(const SourcePlan &plan)
{
    const auto any = [](const auto *found) { return found != nullptr && !found->empty(); };
    if (any(plan.splitTables) || any(plan.wordTables) || any(plan.relocatedBlocks))
        return TableLook::Full;
    // Eight marks at a time, with a look at the result after every 256; the last few one by one.
    const MarkKind *const marks = plan.state.markMap.data();
    std::int32_t at = plan.start;
    for (; at + 256 <= plan.end; at += 256) {
        std::uint64_t any = 0;
        for (std::int32_t k = 0; k < 256; k += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, marks + at + k, sizeof eight);
            any |= eight;
        }
        if (any != 0)
            return TableLook::Marks;
    }
    for (; at < plan.end; ++at)
        if (marks[at] != MarkKind::Code)
            return TableLook::Marks;
    return TableLook::None;
}

// The bytes after the item of plan.names[i], a name in the range, from `from` on, that its size
// covers: up to the next name, the range's end (and the end of zero page, for a name there,
// where an assembler would size the name and its offset apart), the items of data among them. A
// reference to one is the name plus an offset, and the byte takes no label of its own for it;
// code keeps its labels, which say who calls it.
void CoverInRange(SourcePlan &plan, std::size_t i, std::int32_t from)
{
    const std::int32_t address = plan.names[i].address;
    std::int32_t to = std::min(plan.end, address + static_cast<std::int32_t>(CoveredBytes(address, plan.names[i].size)));
    if (i + 1 < plan.names.size())
        to = std::min<std::int32_t>(to, plan.names[i + 1].address);
    if (address < 0x100)
        to = std::min(to, 0x100);
    // Until the operands are placed, the bytes are the name's as those of its own item are, so
    // that each operand in them takes the name as it is placed.
    bool data = false;
    for (std::int32_t at = from; at < to; ++at) {
        if ((plan.places[at] & OffsetMask) == 0)
            data = plan.state.markMap[static_cast<std::size_t>(at)] != MarkKind::Code;
        if (!data)
            continue;
        if (plan.rangeCovers.empty() || plan.rangeCovers.back().end != at)
            plan.rangeCovers.push_back({at, at});
        ++plan.rangeCovers.back().end;
        plan.nameIndex[static_cast<std::size_t>(at)] = static_cast<std::uint16_t>(i);
        plan.places[at] |= NamedItem;
    }
}

// Once the operands are placed, the bytes a name covers are no label of their own: nothing
// refers to them but through the name.
void UnlabelCovers(SourcePlan &plan)
{
    for (const AddressRun &run : plan.rangeCovers)
        for (std::int32_t at = run.first; at < run.end; ++at)
            plan.places[at] &= static_cast<std::uint8_t>(~(NamedItem | Referenced));
}

// The addresses that an instruction of the program stores to or changes in place, by address.
std::vector<bool> StoredTo(const SourcePlan &plan)
{
    std::vector<bool> stored(AddressSpaceSize + 2);
    for (const WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
        if (item.statement == Statement::Instruction && WritesOperand(plan.state.cpu, item.statementTemplate) &&
            item.operand < AddressSpaceSize)
            stored[static_cast<std::size_t>(item.operand)] = true;
    return stored;
}

// An operand that the program writes over (a store into the instruction's own operand bytes,
// before the instruction runs) is a placeholder, no place: outside the range it takes no name,
// as the C library's `lda $FFFF,y`, filled in before it runs, is no IRQVEC+1. Code that the
// program reads, or uses as variables once it has run (cc65 lays its BSS over the start-up
// code, whose opcodes it stores to as well), keeps its names: only an operand stored to under
// an opcode that is not is written over. A name that no other operand then takes is no longer
// used.
void UnnamePlaceholders(SourcePlan &plan)
{
    std::uint8_t *const places = plan.places;
    std::vector<bool> unnamed; // by address, made at the first placeholder
    std::vector<bool> stored;  // made at the first item whose operand something refers into
    std::vector<std::int32_t> operands;
    // The item's own bytes after the opcode, referred to at `at` (where it lies, or where a copy
    // of it runs), which nothing refers into but in such code (the places reach past the top of
    // memory, so an item's next two are always there).
    auto unnameIfWrittenOver = [&](WalkedItem &item, std::int32_t at) {
        const std::uint8_t second = item.length > 1 ? Referenced : 0;
        const std::uint8_t third = item.length > 2 ? Referenced : 0;
        if (!((places[at + 1] & second) | (places[at + 2] & third))) [[likely]]
            return;
        if ((item.operandPlace & NamedItem) && !InRange(plan, item.operand) && item.statement == Statement::Instruction) {
            if (stored.empty())
                stored = StoredTo(plan);
            const auto i = static_cast<std::size_t>(at);
            if (stored[i] || !((second && stored[i + 1]) || (third && stored[i + 2])))
                return;
            item.operandPlace &= static_cast<std::uint8_t>(~NamedItem);
            unnamed.resize(AddressSpaceSize);
            if (!unnamed[static_cast<std::size_t>(item.operand)]) {
                unnamed[static_cast<std::size_t>(item.operand)] = true;
                operands.push_back(item.operand);
            }
        }
    };
    for (WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
        unnameIfWrittenOver(item, item.address);
    for (const TraceRelocatedBlock &block : plan.relocated)
        for (std::size_t i = FirstItemFrom(plan.items.get(), plan.itemCount, block.source);
             i < plan.itemCount && plan.items[i].address < block.source + block.length; ++i)
            unnameIfWrittenOver(plan.items[i], plan.items[i].address - block.source + block.run);
    if (operands.empty())
        return;
    // A name is defined only where used: referred to still by an operand that keeps it.
    for (const std::int32_t operand : operands)
        places[operand] &= static_cast<std::uint8_t>(~Referenced);
    for (const WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
        if ((item.operandPlace & NamedItem) && item.operand < AddressSpaceSize && unnamed[static_cast<std::size_t>(item.operand)])
            places[item.operand] |= Referenced;
}

// Out of the loop over the operands, as PairAt is: a count and a pointer of its own there
// would take two of the registers that its every step uses.
[[gnu::noinline]] void NoteCharacterUse(SourcePlan &plan, std::size_t index)
{
    plan.characterUses[plan.characterUseCount++] = static_cast<std::uint32_t>(index);
}

// What each operand refers to, and its place, in a loop of their own: these are look-ups
// and stores at random addresses, and here none waits for another, as each would in the
// walk, waiting for the item before it, or in the writer, for the line before it.
// A value below $100 used as a jump target or a data word, or as an absolute address
// (but for a machine's own register there), is no place in zero page: it keeps its number.
// The operands of instructions that go through zero page as a pointer are gathered on the
// way into `through`, each stored and the count moved on only for them: no branch on the
// opcodes. Returns how many were gathered. Where the range holds all of zero page, neither of
// these rules applies (each is about a name outside the range), and the loop is made without.
template <bool ZeroPageRules, TableLook Look>
std::size_t PlaceOperands(SourcePlan &plan, std::uint8_t *through)
{
    const std::uint8_t *zeroPageUse = ZeroPageUses(plan.state.cpu);
    std::uint8_t *const places = plan.places;
    WalkedItem *const items = plan.items.get();
    std::size_t found = 0;
    // The uses that may reach a local label are gathered as those of pointers are; any other
    // use of an address in the range keeps its label global (LocalLabels.h).
    plan.localUses.reset(new std::uint32_t[plan.itemCount + 1]);
    std::uint32_t *const localUses = plan.localUses.get();
    std::size_t localUseCount = 0;
    // And the immediates that may be characters (CharacterImmediates.h): none where the range
    // holds code alone, as only bytes marked as data make a text.
    constexpr std::uint8_t characterUse = Look == TableLook::None ? 0 : CharacterUse;
    plan.characterUseCount = 0;
    if (Look != TableLook::None)
        plan.characterUses.reset(new std::uint32_t[plan.itemCount + 1]);
    const std::int32_t start = plan.start;
    const auto size = static_cast<std::uint32_t>(plan.end - plan.start);
    const MarkKind *const marks = plan.state.markMap.data();
    for (std::size_t index = 0; index < plan.itemCount; ++index) {
        WalkedItem &item = items[index];
        const std::uint8_t use = zeroPageUse[item.statementTemplate];
        // An address built of two immediate loads refers to its place, where it is one. The
        // immediates that may be characters are few as well, and gathered on the same way.
        if (use & (PairLoadUse | characterUse)) [[unlikely]] {
            if ((use & PairLoadUse) && MayStartAddressPair(item))
                PairAt(plan, index);
            if (use & characterUse)
                NoteCharacterUse(plan, index);
        }
        // A branch that data follows always goes: the data after it is written the full way,
        // which puts the blank line of a routine's end before it; a byte or a word alone is
        // made its statement here, as the writer would, so that it goes that way too.
        if ((use & BranchUse) && static_cast<unsigned>(items[index + 1].statement) - static_cast<unsigned>(Statement::Byte) < 2)
            [[unlikely]] {
            WalkedItem &next = items[index + 1];
            if (items[index + 2].statement != next.statement) // the item after the last is no data
                next.statement = next.statement == Statement::Word ? Statement::Words : Statement::Bytes;
        }
        if (Look == TableLook::Marks && (use & IndexedUse) && InRange(plan, item.operand)) [[unlikely]] {
            std::int32_t table = 0;
            if (TableAfterBase(plan, marks, places, item, table)) {
                item.operand = table;
                places[item.address] |= LongOperand; // written in full, where the difference is put
            }
        }
        if (Look == TableLook::Full && (use & IndexedUse) && InRange(plan, item.operand)) [[unlikely]]
            BaseBeforeTable(plan, item);
        const std::uint8_t place = places[item.operand];
        item.operandPlace = place;
        const unsigned inRange = static_cast<std::uint32_t>(item.operand - start) < size;
        const unsigned reach = ((use & LocalReachUse) != 0) & (item.statement == Statement::Instruction) & inRange;
        places[item.operand] = static_cast<std::uint8_t>(place | Referenced | (NotLocalUse * (inRange & (reach ^ 1U))));
        localUses[localUseCount] = static_cast<std::uint32_t>(index);
        localUseCount += reach;
        if constexpr (ZeroPageRules) {
            const unsigned small = item.operand < 0x100;
            through[found] = static_cast<std::uint8_t>(item.operand);
            found += (use >> 2) & small;
            if (small & ((use & UseMask) != ZeroPageAddressUse) & ((place & NamedItem) != 0)) [[unlikely]] {
                // A block run in zero page is called and jumped to there; a form the user gave
                // writes the name it names.
                const bool keep = InRange(plan, item.operand) || item.statement == Statement::GivenInstruction ||
                                  item.statement == Statement::GivenData ||
                                  ((use & UseMask) == AbsoluteAddressUse && NamedAt(plan, item.operand).onlyWhereUsed) ||
                                  BlockSourceOf(plan, item.operand) >= 0;
                if (!keep) { // nor does it use the name, which is defined only where written
                    item.operandPlace = place & static_cast<std::uint8_t>(~NamedItem);
                    places[item.operand] = place;
                }
            }
        }
    }
    plan.localUseCount = localUseCount;
    return found;
}

} // namespace

void PlaceNames(SourcePlan &plan, const SourceNames &given, std::span<const SourceName> more, const SourceRemarks &remarks)
{
    std::uint8_t *places = plan.places;
    // The names that may stand for an operand: ld65's sizes are no places.
    plan.names = ValidSourceNames(given.entries, more, plan.format, plan.state.cpu, IsSizeSymbol);
    for (SourceName &own : plan.ownNames) {
        const auto at = std::lower_bound(plan.names.begin(), plan.names.end(), own.address,
                                         [](const SourceName &name, std::int32_t a) { return name.address < a; });
        if (at == plan.names.end() || at->address != own.address)
            plan.names.insert(at, std::move(own));
    }
    plan.covered.assign(plan.names.size(), 1);
    plan.nameIndex.reset(new std::uint16_t[AddressSpaceSize]);
    bool namesOutside = false;
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const std::int32_t address = plan.names[i].address;
        plan.nameIndex[static_cast<std::size_t>(address)] = static_cast<std::uint16_t>(i);
        const std::size_t length = std::max(plan.names[i].name.size(), plan.names[i].writeName.size());
        const bool isLong = length > ShortNameLength;
        plan.longNames |= isLong;
        plan.longestShortName = std::max(plan.longestShortName, isLong ? 0 : length);
        if (!InRange(plan, address)) {
            namesOutside = true;
            places[address] |= NamedItem;
            plan.hasWriteNames |= !plan.names[i].writeName.empty();
            // The bytes after it that the name covers, up to the next name or the range; names
            // come in address order, so a later name takes its own bytes back.
            if (address < 0x100)
                plan.pointerCover[static_cast<std::size_t>(address)] = PointerCover::None; // its own name
            // A name in zero page covers the byte after it for now, in case the program goes
            // through it as a pointer; the references tell. A block's label covers its item.
            const std::size_t size = CoveredBytes(plan.names[i].address, plan.names[i].size);
            const std::size_t covered = address < 0xFF && size < 2 && BlockSourceOf(plan, address) < 0 ? 2 : size;
            std::size_t k = 1;
            for (; k < covered && !InRange(plan, address + static_cast<std::int32_t>(k)); ++k) {
                plan.nameIndex[static_cast<std::size_t>(address) + k] = static_cast<std::uint16_t>(i);
                places[static_cast<std::size_t>(address) + k] |= NamedItem;
            }
            plan.covered[i] = static_cast<std::uint16_t>(std::min(k, size));
            // A name of the program's own files, whose size nobody said, covers the byte after it
            // outright where that has no name (cc65's sreg, regsave: `ldy sreg+1`); a machine's
            // name has its size, and covers more only as a pointer.
            if (k > size)
                plan.pointerCover[static_cast<std::size_t>(address) + 1] =
                    plan.names[i].onlyWhereUsed ? PointerCover::Unsure : PointerCover::Pointer;
            else if (address < 0xFF)
                plan.pointerCover[static_cast<std::size_t>(address) + 1] = PointerCover::None;
        } else if ((places[address] & OffsetMask) == 0) {
            // The name is the label of the item starting there, and of every byte in it; a
            // name inside an item labels nothing.
            std::int32_t at = address;
            for (; at < plan.end && (places[at] & OffsetMask) == at - address; ++at)
                places[at] |= NamedItem;
            if (plan.names[i].size > at - address)
                CoverInRange(plan, i, at);
        }
    }
    std::unique_ptr<std::uint8_t[]> through(new std::uint8_t[plan.itemCount + 1]);
    MarkAddressTables(plan);
    PlaceOperandForms(plan);
    const bool zeroPageInRange = plan.start == 0 && plan.end >= 0x100;
    using Placer = std::size_t (*)(SourcePlan &, std::uint8_t *);
    static constexpr Placer Placers[2][3] = {
        {PlaceOperands<true, TableLook::None>, PlaceOperands<true, TableLook::Marks>, PlaceOperands<true, TableLook::Full>},
        {PlaceOperands<false, TableLook::None>, PlaceOperands<false, TableLook::Marks>, PlaceOperands<false, TableLook::Full>}};
    const std::size_t found = Placers[zeroPageInRange][static_cast<std::size_t>(TablesAfterBases(plan))](plan, through.get());
    if (!plan.pairsInside.empty())
        PairsInsideItems(plan);
    if (namesOutside)
        UnnamePlaceholders(plan);
    if (!plan.rangeCovers.empty())
        UnlabelCovers(plan);
    // A zero-page name covers the byte after it where the program goes through it as a
    // pointer; elsewhere that byte is written as its number.
    for (std::size_t i = 0; i < found; ++i)
        if (through[i] < 0xFF && plan.pointerCover[through[i] + 1U] == PointerCover::Unsure)
            plan.pointerCover[through[i] + 1U] = PointerCover::Pointer;
    for (std::size_t i = 0; i < plan.names.size() && plan.names[i].address < 0xFF; ++i)
        if (plan.pointerCover[plan.names[i].address + 1U] == PointerCover::Pointer)
            plan.covered[i] = 2;
    if (plan.longNames)
        for (const WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
            if ((item.operandPlace & NamedItem) && OperandNameSize(plan, item) > ShortNameLength)
                places[item.address] |= LongOperand;
    // Only where a name for writing is given: which of its addresses are read and which written.
    if (plan.hasWriteNames)
        for (const WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
            if ((item.operandPlace & NamedItem) && !InRange(plan, item.operand))
                places[NamedAt(plan, item.operand).address] |=
                    WritesOperand(plan.state.cpu, item.statementTemplate) ? WrittenHere : ReadHere;
    plan.remarkIndex.reset(new std::uint32_t[AddressSpaceSize]);
    for (std::size_t i = 0; i < remarks.size(); ++i)
        if (remarks[i].text.find_first_not_of(' ') != std::string::npos) {
            plan.remarkIndex[remarks[i].address] = static_cast<std::uint32_t>(i);
            places[remarks[i].address] |= HasRemark;
        }
}
