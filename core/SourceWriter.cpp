#include "SourceWriter.h"

#include "AssemblerTables.h"
#include "StatementTemplates.h"
#include "HexText.h"
#include "OpcodeTable.h"
#include "AddressPairs.h"
#include "CrossReferences.h"
#include "NameWidths.h"
#include "SourceData.h"
#include "SourceItems.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

bool ParseSourceFormat(std::string_view text, SourceFormat &format)
{
    for (std::size_t i = 0; i < Assemblers.size(); ++i)
        if (text == Assemblers[i].name) {
            format = static_cast<SourceFormat>(i);
            return true;
        }
    return false;
}

std::string_view SourceFormatName(SourceFormat format)
{
    return TableOf(format).name;
}

const NameRules &NameRulesOf(SourceFormat format)
{
    return TableOf(format).names;
}

namespace {

char *Put(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char *PutWord(char *out, std::uint64_t text, unsigned length)
{
    std::memcpy(out, &text, sizeof text);
    return out + length;
}

// A line taken the quick way has room for a name this long; an item that would write a longer
// one goes the full way, which makes room by the names it writes. So the room made for a block
// of lines does not grow with the longest name.
constexpr std::size_t ShortNameLength = 64;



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
    std::vector<std::uint16_t> covered{}; // per name, the bytes it covers outside the range
    bool crossReferences = false;
    CrossReferences references{};
    std::vector<std::int32_t> referrers{}; // room for the references of one item as it is written
    const std::vector<TraceSplitTable> *splitTables = nullptr;
    const std::vector<TraceWordTable> *wordTables = nullptr;
    const std::vector<TraceCodePointer> *codePointers = nullptr;
    // Per byte of zero page: whether the name before it covers it as a pointer's high byte.
    std::array<PointerCover, 256> pointerCover{};
    // Per address of the range, whether a name with a size before it covers it (see
    // CoverInRange); empty where no name in the range covers more than its own item.
    std::vector<bool> rangeCover{};
    bool endLabel = false; // an address pair builds the range's end, which takes a label
    // The later load of the last pair found, which starts no pair of its own whether or not its
    // value is a place; and the pairs whose value lies inside an item, kept until the references
    // tell whether the program uses that byte.
    std::size_t pairedLoad = 0;
    std::vector<AddressPair> pairsInside{};
    std::size_t longestShortName = 0; // of the names no longer than ShortNameLength
    bool longNames = false;
    bool hasWriteNames = false; // outside the range
    SourceCharset charset = SourceCharset::Ascii;
    bool prgFile = false; // the header says how to build the whole PRG too
    // The byte directive padded to a fixed size, so that it is copied whole with no call for
    // a copy of a length known only at run time.
    char byteDirective[8] = {};
    std::uint8_t byteDirectiveLength = 0;
    char wordDirective[8] = {};
    std::uint8_t wordDirectiveLength = 0;
    // The end of a label line, the suffix and LF, as it lies in memory from the fifth
    // character of "Lhhhh" on; and the line's length.
    std::uint64_t labelLineEnd = 0;
    std::uint8_t labelLineLength = 0;
};

char *PutPadded(char *out, const char (&text)[8], std::uint8_t length)
{
    std::memcpy(out, text, sizeof text);
    return out + length;
}

unsigned Read(const SourcePlan &plan, std::int32_t address)
{
    return plan.state.addressSpace[static_cast<std::size_t>(address & 0xFFFF)];
}

bool InRange(const SourcePlan &plan, std::int32_t address)
{
    return address >= plan.start && address < plan.end;
}

// What the walk reads, copied out of the plan into the walk's own frame: the places are bytes,
// and the compiler must assume that each byte stored might change whatever a pointer reaches,
// the plan's fields included, and would load those again after every store.
struct WalkView {
    const std::uint8_t *image;
    const MarkKind *marks;
    const StepTable *steps;
    const std::uint32_t *itemLengths; // by opcode, a byte for each mark
    std::int32_t end;
};

// The length of the item that each opcode starts under each mark, the mark choosing one of the
// word's bytes: the walk's chain from one item to the next goes through this alone, a look-up
// by the opcode with no arithmetic on the index, while the rest of the step waits on nothing
// that the next item needs.
const std::uint32_t *ItemLengths()
{
    static const std::array<std::uint32_t, 256> lengths = [] {
        std::array<std::uint32_t, 256> all{};
        for (std::size_t opcode = 0; opcode < all.size(); ++opcode)
            all[opcode] = static_cast<std::uint32_t>(1 + OperandBytes(OpcodeTable[opcode].mode)) |
                          1U << (8 * static_cast<unsigned>(MarkKind::Byte)) |
                          2U << (8 * static_cast<unsigned>(MarkKind::Word));
        return all;
    }();
    return lengths.data();
}

// The item at `address` and its length, the item stored field by field: an item put together
// whole and copied out would be written to memory in pieces and read back in one, which the
// processor cannot forward. Written without branches on the bytes, which are as good as
// random to the processor. Only near the end of the range can an item be cut off, and only
// there can its reads run past the top of memory.
template <bool NearTheEnd>
[[gnu::always_inline]] inline std::int32_t PutItemAt(const WalkView &view, std::int32_t address, WalkedItem &item)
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
    std::int32_t length = static_cast<std::int32_t>((view.itemLengths[b0] >> (8 * mark)) & 0xFF);
    Statement statement = step.statement;
    // A branch across the end of memory, which no assembler takes, and an item cut off by the
    // end of the range are written as the bytes the range holds.
    const bool wraps = static_cast<std::uint32_t>(branch & step.branchMask) > 0xFFFF;
    const bool cut = NearTheEnd && address + length > view.end;
    if (wraps || cut) [[unlikely]] {
        statement = Statement::Data;
        operand = NoOperand;
        length = std::min(length, view.end - address);
    }
    item.operand = operand;
    item.address = static_cast<std::uint16_t>(address);
    item.statementTemplate = step.statementTemplate;
    item.length = static_cast<std::uint8_t>(length);
    item.statement = statement;
    return length;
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

// The one walk that follows the chain of item lengths: it finds where items start and what
// their operands are, so the writer, going through the items found, knows which have a label
// before it writes them.
void Walk(SourcePlan &plan, bool wideValues)
{
    PlacesBesideImage(plan, wideValues);
    // Room for an item at every address, left unset: the walk writes each one it finds.
    plan.items.reset(new WalkedItem[static_cast<std::size_t>(plan.end - plan.start) + 1]);
    const WalkView view{plan.state.addressSpace.data(), plan.state.markMap.data(), &plan.steps, ItemLengths(),
                        plan.end};
    std::uint8_t *const places = plan.places;
    WalkedItem *walked = plan.items.get();
    // An item of three bytes at most, starting below the end of the range less two, lies in
    // the range and below the top of memory.
    std::int32_t address = plan.start;
    for (; address < view.end - 2; ++walked) {
        std::memcpy(places + address, &ItemOffsets, sizeof ItemOffsets);
        address += PutItemAt<false>(view, address, *walked);
    }
    for (; address < view.end; ++walked) {
        std::memcpy(places + address, &ItemOffsets, sizeof ItemOffsets);
        address += PutItemAt<true>(view, address, *walked);
    }
    plan.itemCount = static_cast<std::size_t>(walked - plan.items.get());
    walked->statement = Statement::Instruction; // no data after the last item
}

const SourceName &NamedAt(const SourcePlan &plan, std::int32_t address)
{
    return plan.names[plan.nameIndex[static_cast<std::size_t>(address)]];
}

// The longer of the names, for reading and for writing, of an item's operand that has one.
std::size_t OperandNameSize(const SourcePlan &plan, const WalkedItem &item)
{
    const std::int32_t offset = InRange(plan, item.operand) ? item.operandPlace & OffsetMask : 0;
    const SourceName &name = NamedAt(plan, item.operand - offset);
    return std::max(name.name.size(), name.writeName.size());
}

// The names that may stand for an operand: ld65's sizes are no places.
std::vector<SourceName> PlaceableNames(const SourceNames &given, SourceFormat format)
{
    const auto isSize = [](const SourceName &name) { return IsSizeSymbol(name.name); };
    if (std::none_of(given.entries.begin(), given.entries.end(), isSize))
        return ValidSourceNames(given, format);
    SourceNames places;
    for (const SourceName &name : given.entries)
        if (!isSize(name))
            places.entries.push_back(name);
    return ValidSourceNames(places, format);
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

// The name that covers `address` outside the range, or one in the range whose item holds it or
// whose size covers it; nullptr where none does.
const SourceName *CoveringName(const SourcePlan &plan, std::int32_t address)
{
    const std::uint8_t place = plan.places[address];
    if (!InRange(plan, address))
        return (place & NamedItem) ? &NamedAt(plan, address) : nullptr;
    if (place & NamedItem)
        return &NamedAt(plan, address - (place & OffsetMask));
    return !plan.rangeCover.empty() && plan.rangeCover[static_cast<std::size_t>(address - plan.start)]
               ? &NamedAt(plan, address)
               : nullptr;
}

// The name of the program's own files, of a size of two or more, whose bytes end right before
// `value` outside the range (or at its end), where `value` has no name: `buf+16`, the end of a
// buffer, as code builds it to stop a loop.
const SourceName *NameEndingAt(const SourcePlan &plan, std::int32_t value)
{
    if (InRange(plan, value) || value == 0 || (plan.places[value] & NamedItem))
        return nullptr;
    const SourceName *name = CoveringName(plan, value - 1);
    return name != nullptr && !name->onlyWhereUsed && name->size >= 2 && name->address + name->size == value ? name
                                                                                                           : nullptr;
}

void MakePair(WalkedItem *items, const AddressPair &pair, std::int32_t value)
{
    items[pair.low].statement = Statement::LowHalf;
    items[pair.low].operand = value;
    items[pair.high].statement = Statement::HighHalf;
    items[pair.high].operand = value;
}

// Makes the two immediate loads that items[index] starts the halves of an address, where the
// value they build is a place: any address of the range (the start of an item, or inside one,
// written with its offset), its end, a name the program's own files give or a byte it covers, or
// the end of such a name (a machine's register is a number the code often loads as a pair).
void PairAt(SourcePlan &plan, std::size_t index)
{
    WalkedItem *const items = plan.items.get();
    if (index == plan.pairedLoad && index != 0)
        return;
    const AddressPair pair = AddressPairAt(items, index, plan.itemCount, plan.codePointers);
    if (!pair.Found())
        return;
    plan.pairedLoad = std::max(pair.low, pair.high);
    const std::int32_t value = PairValue(items[pair.low], items[pair.high]);
    // Inside an item, as a compiler's constant lands as often as an address: only where an
    // instruction or a word refers to that very byte too (a variable in bytes read as code, an
    // operand the code changes), which the references tell once all are known.
    if (InRange(plan, value) && (plan.places[value] & OffsetMask) != 0 &&
        (plan.rangeCover.empty() || !plan.rangeCover[static_cast<std::size_t>(value - plan.start)])) {
        plan.pairsInside.push_back(pair);
        return;
    }
    if (!InRange(plan, value)) {
        if (pair.highFirstInRegisters)
            return;
        const SourceName *named = CoveringName(plan, value);
        if (named != nullptr && named->onlyWhereUsed)
            return;
        if (named == nullptr && NameEndingAt(plan, value) == nullptr) {
            if (value != plan.end)
                return;
            plan.endLabel = true;
        }
    }
    MakePair(items, pair, value);
}

// The pairs into items whose byte the program refers to as well.
void PairsInsideItems(SourcePlan &plan)
{
    WalkedItem *const items = plan.items.get();
    for (const AddressPair &pair : plan.pairsInside) {
        const std::int32_t value = PairValue(items[pair.low], items[pair.high]);
        const std::uint8_t place = plan.places[value];
        if (!(place & Referenced))
            continue;
        MakePair(items, pair, value);
        items[pair.low].operandPlace = items[pair.high].operandPlace = place;
    }
}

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
    if (from >= to)
        return;
    if (plan.rangeCover.empty())
        plan.rangeCover.assign(static_cast<std::size_t>(plan.end - plan.start), false);
    bool data = false;
    for (std::int32_t at = from; at < to; ++at) {
        if ((plan.places[at] & OffsetMask) == 0)
            data = plan.state.markMap[static_cast<std::size_t>(at)] != MarkKind::Code;
        plan.rangeCover[static_cast<std::size_t>(at - plan.start)] = data;
        if (data)
            plan.nameIndex[static_cast<std::size_t>(at)] = static_cast<std::uint16_t>(i);
    }
}

// The operands that lie in the bytes a name in the range covers refer to that name, and those
// bytes to nothing of their own.
void ReferToCovers(SourcePlan &plan)
{
    const std::vector<bool> &covered = plan.rangeCover;
    for (std::size_t at = 0; at < covered.size(); ++at)
        if (covered[at])
            plan.places[static_cast<std::size_t>(plan.start) + at] &= static_cast<std::uint8_t>(~Referenced);
    for (WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
        if (InRange(plan, item.operand) && covered[static_cast<std::size_t>(item.operand - plan.start)])
            item.operandPlace |= NamedItem;
}

void PlaceNames(SourcePlan &plan, const SourceNames &given, const SourceRemarks &remarks, SourceFormat format)
{
    std::uint8_t *places = plan.places;
    plan.names = PlaceableNames(given, format);
    plan.covered.assign(plan.names.size(), 1);
    plan.nameIndex.reset(new std::uint16_t[AddressSpaceSize]);
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const std::int32_t address = plan.names[i].address;
        plan.nameIndex[static_cast<std::size_t>(address)] = static_cast<std::uint16_t>(i);
        const std::size_t length = std::max(plan.names[i].name.size(), plan.names[i].writeName.size());
        const bool isLong = length > ShortNameLength;
        plan.longNames |= isLong;
        plan.longestShortName = std::max(plan.longestShortName, isLong ? 0 : length);
        if (!InRange(plan, address)) {
            places[address] |= NamedItem;
            plan.hasWriteNames |= !plan.names[i].writeName.empty();
            // The bytes after it that the name covers, up to the next name or the range; names
            // come in address order, so a later name takes its own bytes back.
            if (address < 0x100)
                plan.pointerCover[static_cast<std::size_t>(address)] = PointerCover::None; // its own name
            // A name in zero page covers the byte after it for now, in case the program goes
            // through it as a pointer; the references tell.
            const std::size_t size = CoveredBytes(plan.names[i].address, plan.names[i].size);
            const std::size_t covered = address < 0xFF && size < 2 ? 2 : size;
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
    // What each operand refers to, and its place, in a loop of their own: these are look-ups
    // and stores at random addresses, and here none waits for another, as each would in the
    // walk, waiting for the item before it, or in the writer, for the line before it.
    // A value below $100 used as a jump target or a data word, or as an absolute address
    // (but for a machine's own register there), is no place in zero page: it keeps its number.
    // The operands of instructions that go through zero page as a pointer are gathered on the
    // way, each stored and the count moved on only for them: no branch on the opcodes.
    const std::uint8_t *zeroPageUse = ZeroPageUses();
    std::unique_ptr<std::uint8_t[]> through(new std::uint8_t[plan.itemCount + 1]);
    std::size_t found = 0;
    WalkedItem *const items = plan.items.get();
    MarkAddressTables(plan);
    for (std::size_t index = 0; index < plan.itemCount; ++index) {
        WalkedItem &item = items[index];
        const std::uint8_t use = zeroPageUse[item.statementTemplate];
        // An address built of two immediate loads refers to its place, where it is one.
        if ((use & PairLoadUse) && MayStartAddressPair(item)) [[unlikely]]
            PairAt(plan, index);
        const std::uint8_t place = places[item.operand];
        item.operandPlace = place;
        places[item.operand] = place | Referenced;
        const unsigned small = item.operand < 0x100;
        through[found] = static_cast<std::uint8_t>(item.operand);
        found += (use >> 2) & small;
        if (small & ((use & UseMask) != ZeroPageAddressUse) & ((place & NamedItem) != 0)) [[unlikely]] {
            const bool keep = InRange(plan, item.operand) ||
                              ((use & UseMask) == AbsoluteAddressUse && NamedAt(plan, item.operand).onlyWhereUsed);
            if (!keep) { // nor does it use the name, which is defined only where written
                item.operandPlace = place & static_cast<std::uint8_t>(~NamedItem);
                places[item.operand] = place;
            }
        }
    }
    if (!plan.pairsInside.empty())
        PairsInsideItems(plan);
    if (!plan.rangeCover.empty())
        ReferToCovers(plan);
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
                places[NamedAt(plan, item.operand).address] |= WritesOperand(item.statementTemplate) ? WrittenHere : ReadHere;
    plan.remarkIndex.reset(new std::uint32_t[AddressSpaceSize]);
    for (std::size_t i = 0; i < remarks.size(); ++i)
        if (remarks[i].text.find_first_not_of(' ') != std::string::npos) {
            plan.remarkIndex[remarks[i].address] = static_cast<std::uint32_t>(i);
            places[remarks[i].address] |= HasRemark;
        }
}

std::string_view NameAt(const SourcePlan &plan, std::int32_t address, bool writes = false)
{
    const SourceName &name = NamedAt(plan, address);
    return writes && !name.writeName.empty() ? name.writeName : name.name;
}

char *PutDecimal(char *out, unsigned value)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// An operand that has a name: in the range, the label of its item plus `offset`; outside it, the
// name that covers it, plus how far into the name it lies (`CINV+1`). A byte after a zero-page
// name that the program does not use as a pointer is its number, of `numberLength` characters.
char *PutNamed(const SourcePlan &plan, char *out, std::int32_t label, unsigned offset, bool writes,
               unsigned numberLength)
{
    if (label < 0x100 && plan.pointerCover[static_cast<std::size_t>(label)] == PointerCover::Unsure) {
        *out++ = '$';
        return (numberLength == 3 ? PutHex2(out, static_cast<unsigned>(label)) : PutHex4(out, static_cast<unsigned>(label)));
    }
    const SourceName &name = NamedAt(plan, label);
    // Inside the range a name is a label, which has its one name whatever the instruction does.
    const bool writeName = writes && !name.writeName.empty() && !InRange(plan, label);
    out = Put(out, writeName ? name.writeName : name.name);
    const unsigned past = offset + static_cast<unsigned>(label - name.address);
    if (past != 0) {
        *out++ = '+';
        out = PutDecimal(out, past);
    }
    return out;
}

// What the statements read, copied out of the plan into the writer's own frame, for the
// reason the walk has its own.
struct StatementView {
    const StatementTemplate *templates;
    const DataLine *dataLines;
    const std::uint8_t *image;
    const std::uint8_t *places;
    std::int32_t start;
    std::uint32_t size; // of the range
    std::uint64_t labelLineEnd;
    std::uint32_t labelLineLength;
    bool sizesByLabel;
};

// The references to the bytes that an item of each length covers, in the places of four
// addresses read as one word.
constexpr std::uint32_t ReferencesOfLength[4] = {0, Referenced, Referenced * 0x0101U, Referenced * 0x010101U};

// The writer's own label on a line of its own where the program refers to any byte of the
// item: written always, and kept only where it is wanted.
[[gnu::always_inline]] inline char *PutLabelLine(const StatementView &view, char *out, const WalkedItem &item)
{
    std::uint32_t places = 0;
    std::memcpy(&places, view.places + item.address, sizeof places);
    const std::uint64_t line = 'L' | std::uint64_t{Hex4Text(item.address)} << 8 | view.labelLineEnd;
    std::memcpy(out, &line, sizeof line);
    return out + ((places & ReferencesOfLength[item.length]) != 0 ? view.labelLineLength : 0);
}

// Every statement but data of several bytes: an instruction with a text, a byte, a word, its
// line's end included. Its operand is a label (plus an offset) inside the range, a name where
// there is one, otherwise a number, or a value. These are made alike, with no branch on the
// bytes, which are as good as random to the processor; only a given name is copied apart.
[[gnu::always_inline]] inline char *PutStatement(const StatementView &view, const SourcePlan &plan, char *out,
                                                 const WalkedItem &item)
{
    const StatementTemplate &t = view.templates[item.statementTemplate];
    const std::int32_t operand = item.operand;
    const unsigned place = item.operandPlace;
    // One comparison, and masks rather than choices, so that the compiler makes no branches
    // of them: whether an operand is an address in the range or not is as good as random.
    const unsigned inRange = static_cast<std::uint32_t>(operand - view.start) < view.size;
    const unsigned inRangeMask = 0U - inRange;
    const unsigned offset = place & OffsetMask & inRangeMask;
    const std::int32_t label = operand - static_cast<std::int32_t>(offset);
    const unsigned zeroPage = t.operand == OperandKind::ZeroPageAddress;
    // The assembler picks the shortest encoding it can see; where that is not the one in the
    // image, the size is forced: an absolute operand that it would size as zero page (by the
    // address, or by the label written for it, as the table says), and a zero-page operand
    // written as a label, which the assembler may meet before its definition (names outside
    // the range are constants defined at the top, before any use).
    const std::int32_t sizedBy = view.sizesByLabel ? label : operand;
    const unsigned small = sizedBy < 0x100;
    const unsigned force = t.twoSizes & ((zeroPage & inRange) | (~zeroPage & small));
    std::memcpy(out, t.heads[force], sizeof t.heads[force]);
    out += t.headLengths[force];
    const char *const tail = t.tails[force];
    const unsigned tailLength = t.tailLengths[force];

    if (place & NamedItem) [[unlikely]] {
        out = PutNamed(plan, out, label, offset, WritesOperand(item.statementTemplate), t.numberLength);
    } else {
        // A label, "L" and its four digits, with the offset after it; or a number or a value,
        // "$" and four digits or the last two.
        const std::uint64_t digits = Hex4Text(static_cast<unsigned>(label)) >> (NumberShift(t) & ~inRangeMask);
        const std::uint64_t lead = '$' + (('L' - '$') & inRangeMask);
        const std::uint64_t text = lead | digits << 8 | (std::uint64_t{'+'} | std::uint64_t{'0' + offset} << 8) << 40;
        const unsigned labelLength = 5 + 2 * (offset != 0);
        out = PutWord(out, text, (labelLength & inRangeMask) | (t.numberLength & ~inRangeMask));
    }
    std::memcpy(out, tail, sizeof t.tails[0]);
    return out + tailLength;
}

// The line of an opcode that no text gives, its line's end included.
[[gnu::always_inline]] inline char *PutDataLine(const StatementView &view, char *out, const WalkedItem &item)
{
    const unsigned b0 = view.image[item.address];
    const unsigned b1 = view.image[(item.address + 1U) & 0xFFFF];
    const unsigned b2 = view.image[(item.address + 2U) & 0xFFFF];
    const DataLine &line = view.dataLines[b0];
    std::memcpy(out, line.text, sizeof line.text);
    std::memcpy(out + line.opcodeAt, &HexPairs[b0], 2);
    std::memcpy(out + line.byteAt[0], &HexPairs[b1], 2);
    std::memcpy(out + line.byteAt[1], &HexPairs[b2], 2);
    const std::uint32_t digits = Hex4Text(b1 | b2 << 8) >> line.digitShift;
    std::memcpy(out + line.digitsAt, &digits, sizeof digits);
    out += line.digitsAt + line.digitCount;
    const StatementTemplate &t = view.templates[b0];
    std::memcpy(out, t.tails[0], sizeof t.tails[0]);
    return out + t.tailLengths[0];
}

char *PutBytes(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    *out++ = '\t';
    out = PutPadded(out, plan.byteDirective, plan.byteDirectiveLength);
    for (int i = 0; i < item.length; ++i) {
        out[0] = i == 0 ? ' ' : ',';
        out[1] = '$';
        out = PutHex2(out + 2, Read(plan, item.address + i));
    }
    return out;
}

// Whether data bytes are an instruction that lies whole in the range, written in the comment.
bool HasDataInstruction(const SourcePlan &plan, const WalkedItem &item)
{
    const MarkKind mark = plan.state.markMap[static_cast<std::size_t>(item.address)];
    const std::uint32_t lengths = ItemLengths()[Read(plan, item.address)];
    return mark == MarkKind::Code && item.length == static_cast<int>((lengths >> (8 * static_cast<unsigned>(mark))) & 0xFF);
}

// That instruction's text; the end of it. Every piece is copied at its full size, for a copy
// of a length known only at run time is a call, and the line has room past its end.
char *PutDataInstruction(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const unsigned opcode = Read(plan, item.address);
    const StatementTemplate &t = plan.templates[opcode];
    std::memcpy(out, t.heads[0] + 1, sizeof t.heads[0] - 1);
    out += t.headLengths[0] - 1U;
    if (t.operand != OperandKind::None) {
        const unsigned b1 = Read(plan, item.address + 1);
        unsigned value = b1 | Read(plan, item.address + 2) << 8;
        if (t.operand == OperandKind::Branch)
            value = static_cast<unsigned>(item.address + 2 + static_cast<std::int8_t>(b1)) & 0xFFFF;
        const bool two = t.operand == OperandKind::Value || t.operand == OperandKind::ZeroPageAddress;
        *out++ = '$';
        out = PutHex4(out, two ? b1 << 8 : value) - (two ? 2 : 0);
        std::memcpy(out, t.tails[0], sizeof t.tails[0]);
        out += t.tailLengths[0] - 1U - t.blankAfter;
    }
    return out;
}

// The length of the names an item's lines may hold: its own and its operand's.
std::size_t NamesSize(const SourcePlan &plan, const WalkedItem &item)
{
    std::size_t size = 0;
    if (plan.places[item.address] & NamedItem)
        size += NamedAt(plan, item.address).name.size();
    if (item.operandPlace & NamedItem)
        size += OperandNameSize(plan, item);
    return size;
}

// An immediate load of one half of an address: `lda #<name`, `ldx #>L0812`, and where the
// address lies past the start of its item or name, with the offset in the assembler's brackets,
// since some take `>L0812+3` as `(>L0812)+3`: `lda #<(L0812+3)`, `ldx #>(buf+256)`.
char *PutHalf(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    std::memcpy(out, t.heads[0], sizeof t.heads[0]);
    out += t.headLengths[0];
    *out++ = item.statement == Statement::LowHalf ? plan.table.lowByteOperator : plan.table.highByteOperator;
    const std::int32_t value = item.operand;
    // As PairAt found the place: a name, the end of one, or else a label (the range's end too).
    const SourceName *name = CoveringName(plan, value);
    if (name == nullptr && !InRange(plan, value))
        name = NameEndingAt(plan, value);
    const std::int32_t base = name != nullptr ? name->address
                              : InRange(plan, value) ? value - (item.operandPlace & OffsetMask)
                                                     : value;
    if (base != value)
        *out++ = plan.table.groupOpen;
    if (name != nullptr) {
        out = Put(out, name->name);
    } else {
        *out++ = 'L';
        out = PutHex4(out, static_cast<unsigned>(base));
    }
    if (base != value) {
        *out++ = '+';
        out = PutDecimal(out, static_cast<unsigned>(value - base));
        *out++ = plan.table.groupClose;
    }
    std::memcpy(out, t.tails[0], sizeof t.tails[0]);
    return out + t.tailLengths[0] - 1; // the line's end is the caller's
}

// The label line of a statement of the analysis of data: a reference to it is one to its first
// item, for any later one starts a statement of its own.
char *PutRunLabelLine(const StatementView &view, char *out, const WalkedItem &item)
{
    WalkedItem first = item;
    first.length = item.statement == Statement::Words ? 2 : 1;
    return PutLabelLine(view, out, first);
}

// The operand of one word of a word list, as PutStatement writes the operand of a word mark.
char *PutWordOperand(const SourcePlan &plan, char *out, const WalkedItem &word)
{
    const bool inRange = InRange(plan, word.operand);
    const unsigned offset = inRange ? word.operandPlace & OffsetMask : 0U;
    const std::int32_t label = word.operand - static_cast<std::int32_t>(offset);
    if (word.operandPlace & NamedItem)
        return PutNamed(plan, out, label, offset, false, 5);
    *out++ = inRange ? 'L' : '$';
    out = PutHex4(out, static_cast<unsigned>(label));
    if (offset != 0) {
        *out++ = '+';
        *out++ = static_cast<char>('0' + offset);
    }
    return out;
}

// A string: runs of the characters a literal holds in quotes, every other byte a number, in
// one statement.
char *PutTextStatement(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const SourceCharset spelled = plan.table.literalCharsets[static_cast<std::size_t>(plan.charset)];
    *out++ = '\t';
    out = Put(out, plan.table.textDirectives[static_cast<std::size_t>(plan.charset)]);
    bool quoted = false;
    for (int i = 0; i < item.length; ++i) {
        const std::uint8_t byte = static_cast<std::uint8_t>(Read(plan, item.address + i));
        char c = LiteralCharacter(spelled, byte);
        if (c != '\0' && plan.table.textRefuses.find(c) != std::string_view::npos)
            c = '\0';
        if (c != '\0') {
            if (!quoted) {
                out = Put(out, i == 0 ? " \"" : ",\"");
                quoted = true;
            }
            *out++ = c;
        } else {
            out = Put(out, quoted ? "\",$" : i == 0 ? " $" : ",$");
            quoted = false;
            out = PutHex2(out, byte);
        }
    }
    if (quoted)
        *out++ = '"';
    return out;
}

// An entry of a table of addresses: `.byte <name`, `.byte >(name-1)`, `.word name-1`.
char *PutTableEntry(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const Statement kind = item.statement;
    *out++ = '\t';
    if (kind == Statement::WordLessOne) {
        out = PutPadded(out, plan.wordDirective, plan.wordDirectiveLength);
        *out++ = ' ';
    } else {
        out = PutPadded(out, plan.byteDirective, plan.byteDirectiveLength);
        *out++ = ' ';
        *out++ = kind == Statement::LowOf || kind == Statement::LowOfLessOne ? plan.table.lowByteOperator
                                                                             : plan.table.highByteOperator;
    }
    const bool lessOne = kind == Statement::LowOfLessOne || kind == Statement::HighOfLessOne || kind == Statement::WordLessOne;
    const bool parenthesised = lessOne && kind != Statement::WordLessOne;
    if (parenthesised)
        *out++ = '(';
    out = PutWordOperand(plan, out, item);
    if (lessOne)
        out = Put(out, "-1");
    if (parenthesised)
        *out++ = ')';
    return out;
}

// A statement of the analysis of data: several bytes, a fill, a word list or a string. `words`
// are the items of a word list.
char *PutGroup(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    switch (item.statement) {
    case Statement::Fill:
        *out++ = '\t';
        out = Put(out, plan.table.fillDirective);
        *out++ = ' ';
        out = PutDecimal(out, item.length);
        out = Put(out, ", $");
        return PutHex2(out, Read(plan, item.address));
    case Statement::Words: {
        *out++ = '\t';
        out = PutPadded(out, plan.wordDirective, plan.wordDirectiveLength);
        const WalkedItem *word = &item;
        for (std::size_t i = 0; i < ItemsCovered(item); ++i, ++word) {
            out = i == 0 ? Put(out, " ") : Put(out, plan.table.wordSeparator);
            out = PutWordOperand(plan, out, *word);
        }
        return out;
    }
    case Statement::Text:
        return PutTextStatement(plan, out, item);
    default:
        return PutBytes(plan, out, item);
    }
}

// An item with whatever the quick way leaves out: a name for its label, a statement of data,
// a comment of its bytes, its instruction or a remark.
// "; TEXT" on a line of its own, the characters a comment cannot hold as blanks.
char *PutCommentLine(const SourcePlan &plan, char *out, const std::string &text)
{
    *out++ = ';';
    *out++ = ' ';
    for (char c : text)
        *out++ = plan.table.commentRefuses.find(c) != std::string_view::npos ? ' ' : c;
    *out++ = '\n';
    return out;
}

// The instruction's mnemonic as the assembler spells it, from its statement's template.
std::string_view MnemonicText(const SourcePlan &plan, const WalkedItem &item)
{
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    const std::string_view head(t.heads[0] + 1, t.headLengths[0] - 1U);
    return head.substr(0, head.find(' '));
}

bool IsCode(const WalkedItem &item)
{
    return item.statement == Statement::Instruction || item.statement == Statement::OpcodeData ||
           item.statement == Statement::LowHalf || item.statement == Statement::HighHalf;
}

// Whether a comment of who refers to it goes above the item: an item of code that some
// instruction refers into.
bool HasCrossReferences(const SourcePlan &plan, const WalkedItem &item)
{
    return plan.crossReferences && IsCode(item) &&
           plan.references.last[static_cast<std::size_t>(item.address - plan.start)] >= 0;
}

// The room the comment of who refers to the item takes at most.
std::size_t CrossReferenceRoom(const SourcePlan &plan, const WalkedItem &item)
{
    std::size_t count = 0;
    for (std::int32_t i = plan.references.last[static_cast<std::size_t>(item.address - plan.start)]; i >= 0;
         i = plan.references.previous[static_cast<std::size_t>(i)])
        ++count;
    return 16 * count + 16;
}

// "; jsr from $0816 $0A40, jmp from $09CE" above a label of code: the references by their
// mnemonics in the order they first come, each place by its address, lines wrapped.
char *PutCrossReferenceLines(SourcePlan &plan, char *out, const WalkedItem &item)
{
    constexpr std::ptrdiff_t Wrap = 96;
    std::vector<std::int32_t> &referrers = plan.referrers;
    ReferencesTo(plan.references, item.address, referrers);
    const WalkedItem *const items = plan.items.get();
    char *line = out;
    out = Put(out, ";");
    for (std::size_t i = 0; i < referrers.size(); ++i) {
        if (referrers[i] < 0)
            continue;
        const std::string_view mnemonic = MnemonicText(plan, items[referrers[i]]);
        if (i != 0)
            *out++ = ',';
        if (out - line + static_cast<std::ptrdiff_t>(mnemonic.size()) + 12 > Wrap) {
            *out++ = '\n';
            line = out;
            *out++ = ';';
        }
        *out++ = ' ';
        out = Put(out, mnemonic);
        out = Put(out, " from");
        for (std::size_t j = i; j < referrers.size(); ++j) {
            if (referrers[j] < 0 || MnemonicText(plan, items[referrers[j]]) != mnemonic)
                continue;
            if (out - line + 6 > Wrap) {
                *out++ = '\n';
                line = out;
                *out++ = ';';
            }
            out = Put(out, " $");
            out = PutHex4(out, items[referrers[j]].address);
            referrers[j] = -1;
        }
    }
    *out++ = '\n';
    return out;
}

char *PutItemInFull(const StatementView &view, SourcePlan &plan, char *out, const WalkedItem &item,
                    const std::string *remark, bool includeBytes)
{
    const bool group = item.statement >= Statement::Bytes;
    if (HasCrossReferences(plan, item))
        out = PutCrossReferenceLines(plan, out, item);
    if (view.places[item.address] & NamedItem) {
        out = Put(out, NameAt(plan, item.address));
        out = Put(out, plan.table.labelSuffix);
        *out++ = '\n';
    } else {
        out = group ? PutRunLabelLine(view, out, item) : PutLabelLine(view, out, item);
    }
    const char *lineStart = out;
    bool withInstruction = false;
    if (group) {
        out = PutGroup(plan, out, item);
    } else if (item.statement == Statement::LowHalf || item.statement == Statement::HighHalf) {
        out = PutHalf(plan, out, item);
    } else if (item.statement >= Statement::LowOf && item.statement <= Statement::WordLessOne) {
        out = PutTableEntry(plan, out, item);
    } else if (item.statement == Statement::Instruction) {
        // The comment comes before the line's end, and the blank line after a routine after it.
        out = PutStatement(view, plan, out, item) - 1 - plan.templates[item.statementTemplate].blankAfter;
    } else {
        out = PutBytes(plan, out, item);
        withInstruction = HasDataInstruction(plan, item);
    }
    if (includeBytes || withInstruction || remark != nullptr) {
        // The blanks are written at their most, which the line's room holds.
        std::memset(out, ' ', 40);
        out += CommentPad(out - lineStart);
        *out++ = ';';
        if (includeBytes) {
            *out++ = ' ';
            out = PutHex4(out, item.address);
            // A fill shows its value once.
            const int shown = item.statement == Statement::Fill ? 1 : item.length;
            for (int i = 0; i < shown; ++i) {
                *out++ = ' ';
                out = PutHex2(out, Read(plan, item.address + i));
            }
        }
        if (withInstruction) {
            *out++ = ' ';
            out = PutDataInstruction(plan, out, item);
        }
        if (remark != nullptr) {
            *out++ = ' ';
            for (char c : *remark)
                *out++ = plan.table.commentRefuses.find(c) != std::string_view::npos ? ' ' : c;
        }
    }
    *out++ = '\n';
    if (item.statement == Statement::Instruction && plan.templates[item.statementTemplate].blankAfter)
        *out++ = '\n';
    return out;
}

void PutHeader(const SourcePlan &plan, const std::vector<std::string> &comments, std::string &out)
{
    char hex[4];
    const auto hex4 = [&hex](unsigned value) { return std::string_view(hex, static_cast<std::size_t>(PutHex4(hex, value) - hex)); };
    const auto hex2 = [&hex](unsigned value) { return std::string_view(hex, static_cast<std::size_t>(PutHex2(hex, value) - hex)); };
    out += plan.table.assembleComment;
    out += '\n';
    if (plan.table.linkerConfig) {
        out += "; MEMORY { M: start = $";
        out += hex4(static_cast<unsigned>(plan.start));
        out += ", size = $";
        const std::int32_t size = plan.end - plan.start;
        out += size > 0xFFFF ? "10000" : hex4(static_cast<unsigned>(size));
        out += ", file = %O; } SEGMENTS { CODE: load = M; }\n";
    }
    if (plan.prgFile && plan.table.prgCommand != nullptr) {
        const std::string_view command = plan.table.prgCommand;
        const std::size_t at = command.find("%s");
        if (at == std::string_view::npos) {
            out += command;
        } else {
            char bytes[16];
            std::snprintf(bytes, sizeof bytes, "\\%03o\\%03o", static_cast<unsigned>(plan.start) & 0xFF,
                          static_cast<unsigned>(plan.start) >> 8);
            out += command.substr(0, at);
            out += bytes;
            out += command.substr(at + 2);
        }
        out += '\n';
    }
    if (plan.table.cpuLine != nullptr) {
        out += '\t';
        out += plan.table.cpuLine;
        out += '\n';
    }
    for (const std::string &comment : comments) {
        out += "; ";
        for (char c : comment)
            out += plan.table.commentRefuses.find(c) != std::string_view::npos ? ' ' : c;
        out += '\n';
    }
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const SourceName &name = plan.names[i];
        if (InRange(plan, name.address))
            continue;
        // A name is used where any byte it covers is.
        std::uint8_t place = 0;
        for (std::size_t k = 0; k < plan.covered[i]; ++k)
            place |= plan.places[name.address + k];
        const auto define = [&](const std::string &text, bool used) {
            if (name.onlyWhereUsed && !used)
                return;
            out += text;
            out += " = $";
            // Two digits for zero page: ACME reads leading zeros as a wish for 16 bits.
            out += name.address < 0x100 ? hex2(name.address) : hex4(name.address);
            out += '\n';
        };
        if (name.writeName.empty()) {
            define(name.name, place & Referenced);
        } else {
            define(name.name, place & ReadHere);
            define(name.writeName, place & WrittenHere);
        }
    }
    const char *charsetSetup = plan.table.charsetSetup[static_cast<std::size_t>(plan.charset)];
    if (charsetSetup != nullptr)
        out += charsetSetup;
    if (plan.table.segmentLine != nullptr) {
        out += '\t';
        out += plan.table.segmentLine;
        out += '\n';
    }
    if (plan.table.loadAddressBefore != nullptr) {
        out += plan.table.loadAddressBefore;
        out += hex4(static_cast<unsigned>(plan.start));
        out += plan.table.loadAddressAfter;
    }
    out += '\t';
    out += plan.table.originPrefix;
    out += hex4(static_cast<unsigned>(plan.start));
    out += '\n';
}

// The items, after the header of `used` characters: made once for each of comment lines given
// or not and cross-references wanted or not, so that the usual way (neither) asks nothing of them
// for every item. Returns the characters written in all.
template <bool WithComments, bool WithReferences>
std::size_t WriteItemsOf(SourcePlan &plan, const SourceRemarks &remarks, const SourceOptions &options,
                         const DataView &dataView, std::string &text, std::size_t used)
{
    const SourceRemarks &comments = options.commentLines;
    std::size_t nextComment = 0;
    std::int32_t nextCommentAt = comments.empty() ? AddressSpaceSize : comments.front().address;
    // Kept in locals, as the view is: the compiler must assume that a character written might
    // change the plan.
    const std::int32_t *const references = plan.references.last.data();
    const bool includeBytes = options.includeBytes;
    // Room for a label line and a statement line with a label operand, the comment beside.
    // The buffer's start and size are kept in locals: the compiler must assume that any
    // character written might change the string's own fields.
    // A statement of the analysis of data takes more: a word list of names, a string of numbers.
    const std::size_t lineRoom = (WordsPerStatement + 2) * (plan.longestShortName + 4) + 6 * TextPerStatement + 200;
    char *base = text.data();
    std::size_t size = text.size();
    const StatementView view{plan.templates.data(), DataLinesOf(options.format).data(), plan.state.addressSpace.data(),
                             plan.places, plan.start, static_cast<std::uint32_t>(plan.end - plan.start),
                             plan.labelLineEnd, plan.labelLineLength, plan.table.sizesByLabel};
    const auto makeRoom = [&](std::size_t room) {
        if (size - used < room) [[unlikely]] {
            text.resize(std::max(size * 2, used + room));
            base = text.data();
            size = text.size();
        }
        return base + used;
    };
    // Most items have no name, no remark and no comment: those take the quick way, every
    // statement but data, unless each line shows its bytes.
    const Statement quickBelow = options.includeBytes ? Statement::Instruction : Statement::Data;
    // Room is made for a block of items at a time, so that the quick way asks for none.
    constexpr std::size_t BlockItems = 64;
    WalkedItem *const items = plan.items.get();
    WalkedItem *item = items;
    const WalkedItem *const last = item + plan.itemCount;
    while (item < last) {
        const WalkedItem *const blockEnd = item + std::min<std::size_t>(BlockItems, static_cast<std::size_t>(last - item));
        char *out = makeRoom(BlockItems * lineRoom);
        while (item < blockEnd) {
            if (WithComments && item->address >= nextCommentAt) [[unlikely]] {
                for (; nextComment < comments.size() && comments[nextComment].address <= item->address; ++nextComment) {
                    used = static_cast<std::size_t>(out - base);
                    out = makeRoom(static_cast<std::size_t>(blockEnd - item) * lineRoom + comments[nextComment].text.size() + 4);
                    out = PutCommentLine(plan, out, comments[nextComment].text);
                }
                nextCommentAt = nextComment < comments.size() ? comments[nextComment].address : AddressSpaceSize;
            }
            const std::uint8_t place = view.places[item->address];
            // A byte or a word mark alone, with no mark of its kind after it, is a statement of
            // its own that needs no analysis; the item after the last is no data.
            const Statement statement = item->statement;
            const bool alone = statement < Statement::Byte || item[1].statement != statement;
            // An item that instructions refer into takes the full way, for the comment above it.
            const bool referenced = WithReferences && references[item->address - view.start] >= 0;
            if (!(place & (NamedItem | HasRemark | LongOperand)) && statement < quickBelow && alone && !referenced)
                [[likely]] {
                out = PutLabelLine(view, out, *item);
                if (item->statement != Statement::OpcodeData) {
                    out = PutStatement(view, plan, out, *item);
                } else {
                    out = PutDataLine(view, out, *item);
                }
                ++item;
            } else {
                // Data is made statements as the writer comes to it.
                if (item->statement == Statement::Byte || item->statement == Statement::Word)
                    GroupDataAt(items, static_cast<std::size_t>(item - items), plan.itemCount, dataView);
                if (!(place & (NamedItem | HasRemark | LongOperand)) && !includeBytes &&
                    item->statement >= Statement::Bytes) {
                    out = PutRunLabelLine(view, out, *item);
                    out = PutGroup(plan, out, *item);
                    *out++ = '\n';
                    item += ItemsCovered(*item);
                    continue;
                }
                const std::string *remark = (place & HasRemark) ? &remarks[plan.remarkIndex[item->address]].text : nullptr;
                used = static_cast<std::size_t>(out - base);
                const std::size_t remarkSize = remark != nullptr ? remark->size() : 0;
                const std::size_t referenceRoom = HasCrossReferences(plan, *item) ? CrossReferenceRoom(plan, *item) : 0;
                out = makeRoom(static_cast<std::size_t>(blockEnd - item) * lineRoom + remarkSize + NamesSize(plan, *item) +
                               referenceRoom);
                out = PutItemInFull(view, plan, out, *item, remark, options.includeBytes);
                item += ItemsCovered(*item);
            }
        }
        used = static_cast<std::size_t>(out - base);
    }
    return used;
}

// The label of the range's end, after the last statement, where an address pair builds it.
void PutEndLabel(const SourcePlan &plan, std::string &text)
{
    char label[5] = {'L'};
    PutHex4(label + 1, static_cast<unsigned>(plan.end));
    text.append(label, sizeof label);
    text += plan.table.labelSuffix;
    text += '\n';
}

void WriteSource(SourcePlan &plan, const SourceNames &given, const SourceRemarks &remarks,
                 const SourceOptions &options, std::string &text)
{
    Walk(plan, options.addressWords.has_value());
    plan.splitTables = &options.splitTables;
    plan.wordTables = &options.wordTables;
    plan.codePointers = &options.codePointers;
    if (options.addressWords)
        WordsAsNumbers(plan, *options.addressWords);
    PlaceNames(plan, given, remarks, options.format);
    plan.crossReferences = options.crossReferences;
    // A comment line starts a statement, as a label does.
    for (const SourceRemark &comment : options.commentLines)
        plan.places[comment.address] |= Referenced;
    std::vector<std::uint8_t> hints;
    if (!options.textHints.empty()) {
        hints.assign(AddressSpaceSize, NoHint);
        for (const SourceTextHint &hint : options.textHints)
            std::fill(hints.begin() + hint.first, hints.begin() + hint.last + 1, hint.text ? TextHint : NumbersHint);
    }
    const DataView dataView{plan.state.addressSpace.data(), plan.places, plan.charset, hints.empty() ? nullptr : hints.data()};
    if (plan.crossReferences)
        FindCrossReferences(plan.items.get(), plan.itemCount, plan.start, plan.end, plan.references);
    const bool comments = !options.commentLines.empty();
    const bool crossReferences = plan.crossReferences;
    plan.charset = options.charset;

    text.clear();
    PutHeader(plan, options.headerComments, text);
    std::size_t used = text.size();
    text.resize(std::max(text.capacity(), used + static_cast<std::size_t>(plan.end - plan.start) * 12 + 256));

    used = (comments ? (crossReferences ? WriteItemsOf<true, true> : WriteItemsOf<true, false>)
                     : (crossReferences ? WriteItemsOf<false, true> : WriteItemsOf<false, false>))(
        plan, remarks, options, dataView, text, used);
    text.resize(used);
    if (plan.endLabel)
        PutEndLabel(plan, text);
}

} // namespace

void WriteSourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                     const SourceOptions &options, std::string &text)
{
    const AssemblerTable &table = TableOf(options.format);
    SourcePlan plan{.state = state,
                    .table = table,
                    .templates = TemplatesOf(options.format),
                    .steps = StepsOf(options.format),
                    .start = state.range.RangeStart,
                    .end = state.range.RangeEnd,
                    .charset = options.charset,
                    .prgFile = options.prgFile};
    plan.byteDirectiveLength = PutText(plan.byteDirective, sizeof plan.byteDirective, {table.byteDirective});
    plan.wordDirectiveLength = PutText(plan.wordDirective, sizeof plan.wordDirective, {table.wordDirective});
    char labelLineEnd[8] = {};
    const std::uint8_t labelEndLength = PutText(labelLineEnd + 5, 3, {table.labelSuffix, "\n"});
    std::memcpy(&plan.labelLineEnd, labelLineEnd, sizeof labelLineEnd);
    plan.labelLineLength = static_cast<std::uint8_t>(5 + labelEndLength);
    WriteSource(plan, names, remarks, options, text);
}

std::string SourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                       const SourceOptions &options)
{
    std::string text;
    WriteSourceText(state, names, remarks, options, text);
    return text;
}
