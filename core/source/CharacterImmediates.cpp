#include "CharacterImmediates.h"

#include "CharacterConstants.h"
#include "PointerPlaces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

namespace {

// What an opcode does that the evidence reads, and with which register (1 A, 2 X, 3 Y).
enum RoleKind : std::uint8_t {
    NoRole,
    LoadFrom,         // lda/ldx/ldy of memory: the byte it loads may be text
    CompareImmediate, // cmp/cpx/cpy #
    LoadImmediate,    // lda/ldx/ldy #
    PutOrCompareTo,   // sta/stx/sty or cmp/cpx/cpy of memory
    Branch,           // leaves every register as it is
};
struct Role {
    RoleKind kind = NoRole;
    std::uint8_t reg = 0;
    bool throughPointer = false; // (zp),y: the operand is the pointer's place
};

constexpr std::array<Role, 256> MakeRoles()
{
    std::array<Role, 256> roles{};
    const auto set = [&roles](std::initializer_list<unsigned> opcodes, RoleKind kind, std::uint8_t reg) {
        for (const unsigned opcode : opcodes)
            roles[opcode] = {kind, reg, false};
    };
    set({0xAD, 0xBD, 0xB9, 0xA5, 0xB5}, LoadFrom, 1);
    set({0xAE, 0xBE, 0xA6, 0xB6}, LoadFrom, 2);
    set({0xAC, 0xBC, 0xA4, 0xB4}, LoadFrom, 3);
    set({0xC9}, CompareImmediate, 1);
    set({0xE0}, CompareImmediate, 2);
    set({0xC0}, CompareImmediate, 3);
    set({0xA9}, LoadImmediate, 1);
    set({0xA2}, LoadImmediate, 2);
    set({0xA0}, LoadImmediate, 3);
    set({0x8D, 0x9D, 0x99, 0x85, 0x95, 0xCD, 0xDD, 0xD9, 0xC5, 0xD5}, PutOrCompareTo, 1);
    set({0x8E, 0x86, 0x96, 0xEC, 0xE4}, PutOrCompareTo, 2);
    set({0x8C, 0x84, 0x94, 0xCC, 0xC4}, PutOrCompareTo, 3);
    set({0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0}, Branch, 0);
    roles[0xB1] = {LoadFrom, 1, true};
    roles[0x91] = {PutOrCompareTo, 1, true};
    roles[0xD1] = {PutOrCompareTo, 1, true};
    return roles;
}
constexpr std::array<Role, 256> Roles = MakeRoles();

// The compares of one loaded byte may follow one another with branches between them (`cmp #'Y'`
// `beq yes` `cmp #'N'` `beq no`), up to this many instructions after the load.
constexpr std::size_t ChainLength = 12;

// An immediate and the byte it goes with: an address, or the zero-page pointer the program goes
// through to it.
struct Evidence {
    std::uint32_t item;
    std::int32_t address;
    bool throughPointer;
};

// A text statement over [first, end) of the runs grouped ahead of the writer.
struct TextSpan {
    std::int32_t first;
    std::int32_t end;
    Statement kind;
};

// Stands for "no text" where a text statement is asked for.
constexpr Statement NoText = Statement::Instruction;

bool IsText(Statement statement)
{
    return statement == Statement::Text || statement == Statement::AsciiText || statement == Statement::ScreenText;
}

// The runs of byte marks grouped ahead of the writer, and the strings among them, in address
// order: each run is grouped once, whichever of its bytes the evidence asks of first.
struct GroupedRuns {
    SourcePlan &plan;
    const DataView &view;
    std::vector<AddressRun> runs{};
    std::vector<TextSpan> texts{};

    // The text statement that the byte at `address` is written in, or NoText.
    Statement TextAt(std::int32_t address)
    {
        if (!InRange(plan, address) || plan.state.markMap[static_cast<std::size_t>(address)] != MarkKind::Byte)
            return NoText;
        const auto afterRun = std::upper_bound(runs.begin(), runs.end(), address,
                                               [](std::int32_t a, const AddressRun &run) { return a < run.first; });
        if (afterRun == runs.begin() || afterRun[-1].end <= address)
            Group(address);
        const auto afterText = std::upper_bound(texts.begin(), texts.end(), address,
                                                [](std::int32_t a, const TextSpan &text) { return a < text.first; });
        return afterText != texts.begin() && afterText[-1].end > address ? afterText[-1].kind : NoText;
    }

    // Groups the run of byte marks that holds `address`, as the writer would: from the first of
    // the items that no statement covers yet before it to the last after it.
    void Group(std::int32_t address)
    {
        WalkedItem *const items = plan.items.get();
        const std::size_t at = FirstItemFrom(items, plan.itemCount, address);
        if (at >= plan.itemCount || items[at].address != address || items[at].statement != Statement::Byte)
            return;
        std::size_t first = at;
        while (first > 0 && items[first - 1].statement == Statement::Byte)
            --first;
        std::size_t end = at + 1;
        while (end < plan.itemCount && items[end].statement == Statement::Byte)
            ++end;
        GroupBytesAt(items, first, plan.itemCount, view);
        const AddressRun run{items[first].address, items[end - 1].address + 1};
        runs.insert(std::upper_bound(runs.begin(), runs.end(), run.first,
                                     [](std::int32_t a, const AddressRun &r) { return a < r.first; }),
                    run);
        auto place = std::upper_bound(texts.begin(), texts.end(), run.first,
                                      [](std::int32_t a, const TextSpan &text) { return a < text.first; });
        for (std::size_t head = first; head < end; head += ItemsCovered(items[head]))
            if (IsText(items[head].statement))
                place = texts.insert(place, {items[head].address, items[head].address + items[head].length,
                                             items[head].statement}) + 1;
    }
};

constexpr std::size_t NoLoad = ~std::size_t{0};

// The load of memory into `reg` whose byte the compare at items[compare] tests, the compares of
// the same register and branches between them: NoLoad where another instruction comes between,
// or a label, where the program may come in with another value.
std::size_t LoadBefore(const SourcePlan &plan, std::size_t compare, std::uint8_t reg)
{
    const WalkedItem *const items = plan.items.get();
    for (std::size_t at = compare; at > 0 && compare - at < ChainLength; --at) {
        const WalkedItem &before = items[at - 1];
        if ((plan.places[items[at].address] & Referenced) || before.statement != Statement::Instruction)
            return NoLoad;
        const Role role = Roles[before.statementTemplate & 0xFF];
        if (role.kind == LoadFrom && role.reg == reg)
            return at - 1;
        if (role.kind != Branch && !(role.kind == CompareImmediate && role.reg == reg))
            return NoLoad;
    }
    return NoLoad;
}

// The zero-page places that some store of a register puts another value into than the low half
// of an address pair loaded right before it.
std::array<bool, 256> StoresOtherThanPairs(const WalkedItem *items, std::size_t count)
{
    std::array<bool, 256> others{};
    for (std::size_t i = 0; i < count; ++i) {
        const WalkedItem &item = items[i];
        if (item.statement != Statement::Instruction || !PlainStore(item.statementTemplate) || item.operand >= 0x100)
            continue;
        const bool pairHalf = i > 0 && items[i - 1].statement == Statement::LowHalf &&
                              Roles[items[i - 1].statementTemplate & 0xFF].reg == StoredRegister(item.statementTemplate);
        others[static_cast<std::size_t>(item.operand)] |= !pairHalf;
    }
    return others;
}

Statement CharacterOfText(Statement text)
{
    return text == Statement::AsciiText    ? Statement::AsciiCharacter
           : text == Statement::ScreenText ? Statement::ScreenCharacter
                                           : Statement::Character;
}

} // namespace

void FindCharacterImmediates(SourcePlan &plan, const DataView &view)
{
    WalkedItem *const items = plan.items.get();
    const std::size_t count = plan.itemCount;
    std::vector<Evidence> evidence;
    // The addresses that the program stores into each zero-page pointer as the low halves of
    // address pairs.
    std::vector<std::pair<std::uint8_t, std::int32_t>> pointerStores;
    for (std::size_t use = 0; use < plan.characterUseCount; ++use) {
        const std::size_t i = plan.characterUses[use];
        const WalkedItem &item = items[i];
        const Role role = Roles[item.statementTemplate & 0xFF];
        const WalkedItem &next = items[i + 1];
        const bool nextInstruction = i + 1 < count && next.statement == Statement::Instruction;
        if (item.statement == Statement::LowHalf) {
            if (nextInstruction && PlainStore(next.statementTemplate) && next.operand < 0x100 &&
                StoredRegister(next.statementTemplate) == role.reg)
                pointerStores.push_back({static_cast<std::uint8_t>(next.operand), item.operand});
        } else if (item.statement != Statement::Instruction) {
            continue;
        } else if (role.kind == CompareImmediate) {
            const std::size_t load = LoadBefore(plan, i, role.reg);
            if (load != NoLoad)
                evidence.push_back({static_cast<std::uint32_t>(i), items[load].operand,
                                    Roles[items[load].statementTemplate & 0xFF].throughPointer});
        } else if (nextInstruction) {
            const Role then = Roles[next.statementTemplate & 0xFF];
            if (then.kind == PutOrCompareTo && then.reg == role.reg)
                evidence.push_back({static_cast<std::uint32_t>(i), next.operand, then.throughPointer});
        }
    }
    if (evidence.empty())
        return;
    GroupedRuns grouped{plan, view};
    // The pointers that the program also stores anything else into, whose text is unknown:
    // looked for only where a pointer is set to a text.
    std::array<bool, 256> otherStores{};
    bool othersFound = false;
    const auto textThrough = [&](std::int32_t pointer) {
        Statement kind = NoText;
        const auto stored = [pointer](const std::pair<std::uint8_t, std::int32_t> &s) { return s.first == pointer; };
        if (pointer >= 0x100 || std::none_of(pointerStores.begin(), pointerStores.end(), stored))
            return kind;
        if (!othersFound)
            otherStores = StoresOtherThanPairs(items, count);
        othersFound = true;
        if (otherStores[static_cast<std::size_t>(pointer)])
            return kind;
        // Every address the program sets the pointer to must be text of one kind.
        for (const auto &[place, address] : pointerStores) {
            if (place != pointer)
                continue;
            const Statement text = grouped.TextAt(address);
            if (!IsText(text) || (kind != NoText && text != kind))
                return NoText;
            kind = text;
        }
        return kind;
    };
    for (const Evidence &e : evidence) {
        const Statement text = e.throughPointer ? textThrough(e.address) : grouped.TextAt(e.address);
        if (!IsText(text))
            continue;
        items[e.item].statement = CharacterOfText(text);
        plan.characterImmediates.push_back(e.item);
    }
}

namespace {

// The constant that the character immediate at `item` is written as, in its text's set.
CharacterConstant ConstantOf(const SourcePlan &plan, const WalkedItem &item)
{
    const SourceCharset set = item.statement == Statement::ScreenCharacter  ? SourceCharset::Screen
                              : item.statement == Statement::AsciiCharacter ? SourceCharset::Ascii
                                                                            : plan.charset;
    return CharacterConstantOf(plan, set, static_cast<std::uint8_t>(item.operand - ValueBase));
}

} // namespace

bool SpellsCharacter(const SourcePlan &plan, const WalkedItem &item)
{
    return ConstantOf(plan, item).open != nullptr;
}

char *PutCharacterImmediate(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    std::memcpy(out, t.heads[0], sizeof t.heads[0]);
    out += t.headLengths[0];
    out = PutCharacterConstant(out, ConstantOf(plan, item));
    std::memcpy(out, t.tails[0], sizeof t.tails[0]);
    return out + t.tailLengths[0] - 1; // the line's end is the caller's
}
