#include "SourceNames.h"

#include "AssemblerTables.h"
#include "OpcodeTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>

namespace {

char LowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The writer's own labels are "L" and four hexadecimal digits; a given name of that form
// could meet one of them, so it is never handed out as a given name.
bool HasLabelForm(std::string_view name)
{
    return name.size() == 5 && (name[0] == 'L' || name[0] == 'l') && IsHexDigit(name[1]) && IsHexDigit(name[2]) &&
           IsHexDigit(name[3]) && IsHexDigit(name[4]);
}

// The documented mnemonics in lower case, gathered once from each opcode table; a bit
// instruction's both with its bit number and without, as the assemblers spell it either way.
const std::vector<std::string> &DocumentedMnemonics(Cpu cpu)
{
    static const auto everyTable = EveryOpcodeTable([](const OpcodeMap &opcodes) {
        std::vector<std::string> names;
        for (const OpcodeEntry &entry : opcodes)
            if (entry.undocumented == Documented) {
                names.push_back(LowerCaseName(entry.mnemonic));
                if (names.back().size() > 3)
                    names.push_back(names.back().substr(0, 3));
            }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    });
    return everyTable[static_cast<std::size_t>(OpcodeTableIndex(cpu))];
}

// A name of at most eight characters as one number, its first character lowest. No name holds
// a NUL, so the zeros after a shorter one tell it apart.
std::uint64_t PackedName(std::string_view lower)
{
    std::uint64_t packed = 0;
    std::memcpy(&packed, lower.data(), lower.size());
    return packed;
}

// The words an assembler reserves and the documented mnemonics, in lower case: those of at
// most eight characters (all of them, in today's tables) packed and sorted, so that asking
// whether a name is one is a search among numbers; any longer one compared as text.
struct ReservedWords {
    std::vector<std::uint64_t> packed;
    std::vector<std::string_view> longer;
    std::size_t longest = 0;
};

ReservedWords MakeReservedWords(const AssemblerTable &table, Cpu cpu)
{
    const NameRules &rules = table.names;
    ReservedWords words;
    const auto add = [&words](std::string_view word) {
        words.longest = std::max(words.longest, word.size());
        if (word.size() <= sizeof(std::uint64_t))
            words.packed.push_back(PackedName(word));
        else
            words.longer.push_back(word);
    };
    for (std::string_view word : rules.reservedWords)
        add(word);
    for (const std::string &mnemonic : DocumentedMnemonics(cpu))
        add(mnemonic);
    if (cpu != Cpu::Nmos6502)
        for (std::string_view word : table.cmosReservedWords)
            add(word);
    std::sort(words.packed.begin(), words.packed.end());
    return words;
}

const ReservedWords &ReservedWordsOf(SourceFormat format, Cpu cpu)
{
    const auto &all = OncePerOpcodeTable(
        cpu, [cpu](int) { return EveryFormat([cpu](SourceFormat each) { return MakeReservedWords(TableOf(each), cpu); }); });
    return all[static_cast<std::size_t>(format)];
}

bool IsReserved(std::string_view lowerName, const ReservedWords &words)
{
    if (lowerName.size() > words.longest)
        return false;
    if (lowerName.size() <= sizeof(std::uint64_t))
        return std::binary_search(words.packed.begin(), words.packed.end(), PackedName(lowerName));
    return std::find(words.longer.begin(), words.longer.end(), lowerName) != words.longer.end();
}

// The name with every character the assembler refuses replaced, a letter put before a
// leading character that it would read as a number or as local, and a reserved word set apart;
// and the same in lower case, as the names are compared. Most names are valid as given: they
// are taken as they are, lowered in the same pass that checks them.
void MakeValidName(std::string_view given, const NameRules &rules, const ReservedWords &words, std::string &name,
                   std::string &lower)
{
    lower.assign(given);
    bool valid = !given.empty();
    for (char &c : lower) {
        valid &= IsNameCharacter(c);
        c = LowerCase(c);
    }
    // The first character as it is written, a refused one as '_'.
    const char first = given.empty() ? '\0' : IsNameCharacter(given[0]) ? given[0] : '_';
    const bool leaderTaken = IsLetter(first) || (first == '_' && std::strchr(rules.localLeaders, '_') == nullptr);
    if (valid && leaderTaken && !IsReserved(lower, words) && !HasLabelForm(given)) {
        name.assign(given);
        return;
    }
    name.clear();
    for (char c : given)
        name += IsNameCharacter(c) ? c : '_';
    if (!leaderTaken)
        name.insert(name.begin(), 'N');
    lower = LowerCaseName(name);
    if (IsReserved(lower, words) || HasLabelForm(name)) {
        name += '_';
        lower += '_';
    }
}

// The names given out so far, compared without regard to case: each in lower case, the next
// number to try after it where it is taken again, and an open table of their numbers (one more
// than the index, 0 where a slot is free) whose size is a power of two, at least twice the
// names it will hold.
struct TakenNames {
    std::vector<std::string> lower;
    std::vector<std::uint32_t> nextNumber; // 0 until the name is asked for again
    std::vector<std::uint32_t> slots;
};

// The number of `lower`, given out now if it was free; `taken` says whether it was not.
std::uint32_t TakeName(TakenNames &names, std::string &&lower, bool &taken)
{
    const std::size_t mask = names.slots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(lower) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = names.slots[slot];
        if (number == 0) {
            names.lower.push_back(std::move(lower));
            names.nextNumber.push_back(0);
            names.slots[slot] = static_cast<std::uint32_t>(names.lower.size());
            taken = false;
            return static_cast<std::uint32_t>(names.lower.size());
        }
        if (names.lower[number - 1] == lower) {
            taken = true;
            return number;
        }
    }
}

// `base` if it is free, case ignored (`lower` is it in lower case), otherwise the first of
// base_2, base_3 ... that is. Each name remembers the number it was last given at, so a name
// asked for many times is not tried again from 2: a number tried and found taken is a name of
// its own, given out once, which keeps the tries in all to the names given.
std::string GiveName(TakenNames &names, std::string &&base, std::string &&lower)
{
    bool taken = false;
    const std::uint32_t number = TakeName(names, std::move(lower), taken);
    if (!taken)
        return std::move(base);
    std::uint32_t n = std::max<std::uint32_t>(2, names.nextNumber[number - 1]);
    const std::string lowerBase = names.lower[number - 1];
    for (;; ++n) {
        std::string suffix(1, '_');
        suffix += std::to_string(n);
        TakeName(names, lowerBase + suffix, taken);
        if (!taken) {
            names.nextNumber[number - 1] = n + 1;
            return std::move(base) + suffix;
        }
    }
}

// ld65 names the values it works out itself __NAME__ (segment starts and sizes, file
// offsets); such a name gives way to any other name of its address, which is the program's own.
// Of ld65's own, __NAME_LAST__ gives way to the rest: it is one past the end of what comes
// before, and the thing that starts there has a name of its own (__MAIN_START__ is where the
// program starts, right after __HEADER_LAST__).
int NameRank(const std::string &name)
{
    if (name.size() <= 4 || name.compare(0, 2, "__") != 0 || name.compare(name.size() - 2, 2, "__") != 0)
        return 0;
    return name.size() > 8 && name.compare(name.size() - 7, 7, "_LAST__") == 0 ? 2 : 1;
}

} // namespace

std::string LowerCaseName(std::string_view name)
{
    std::string lower(name);
    for (char &c : lower)
        c = LowerCase(c);
    return lower;
}

std::string NameTooLong(std::string_view name)
{
    return "a name of " + std::to_string(name.size()) + " characters (" + std::to_string(LongestName) + " at most)";
}

bool AddSourceName(SourceNames &names, std::int32_t address, std::string_view name, std::string &problem,
                   bool onlyWhereUsed)
{
    if (address < 0 || address > 0xFFFF) {
        problem = "address out of range";
        return false;
    }
    if (name.empty()) {
        problem = "empty name";
        return false;
    }
    if (name.size() > LongestName) {
        problem = NameTooLong(name);
        return false;
    }
    for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') {
            problem = "blank or control character in name";
            return false;
        }
    names.entries.push_back({static_cast<std::uint16_t>(address), std::string(name), onlyWhereUsed, 1, {}});
    return true;
}

bool IsValidSourceName(std::string_view name, SourceFormat format, Cpu cpu)
{
    const NameRules &rules = NameRulesOf(format);
    if (name.empty() || std::strchr(rules.localLeaders, name[0]) != nullptr)
        return false;
    if (!IsLetter(name[0]) && name[0] != '_')
        return false;
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter))
        return false;
    return !IsReserved(LowerCaseName(name), ReservedWordsOf(format, cpu));
}

std::vector<SourceName> ValidSourceNames(const SourceNames &names, SourceFormat format, Cpu cpu)
{
    return ValidSourceNames(names.entries, {}, format, cpu);
}

std::vector<SourceName> ValidSourceNames(std::span<const SourceName> names, std::span<const SourceName> more,
                                         SourceFormat format, Cpu cpu, bool (*leaveOut)(std::string_view name))
{
    const NameRules &rules = NameRulesOf(format);
    const ReservedWords &words = ReservedWordsOf(format, cpu);
    const std::size_t all = names.size() + more.size();
    const auto entryAt = [&](std::size_t i) -> const SourceName & { return i < names.size() ? names[i] : more[i - names.size()]; };
    // The program's names before ld65's, each in the order given; the first of an address wins.
    // A name left out takes the rank after the last, and no place in the order.
    constexpr std::uint8_t LeftOut = 3;
    std::vector<std::uint8_t> ranks(all);
    std::array<std::size_t, 4> rankStart{};
    for (std::size_t i = 0; i < all; ++i) {
        const std::string &name = entryAt(i).name;
        ranks[i] = leaveOut != nullptr && leaveOut(name) ? LeftOut : static_cast<std::uint8_t>(NameRank(name));
        if (ranks[i] < LeftOut)
            ++rankStart[ranks[i] + 1U];
    }
    rankStart[2] += rankStart[1];
    rankStart[3] += rankStart[2];
    const std::size_t count = rankStart[3];
    std::vector<const SourceName *> order(count);
    for (std::size_t i = 0; i < all; ++i)
        if (ranks[i] != LeftOut)
            order[rankStart[ranks[i]]++] = &entryAt(i);
    std::vector<bool> named(1 << 16, false);
    std::vector<SourceName> given;
    given.reserve(std::min<std::size_t>(count, 1 << 16));
    TakenNames taken;
    // At most two names are given out per address, one for reading and one for writing: the
    // table needs room for no more.
    taken.lower.reserve(2 * given.capacity());
    taken.nextNumber.reserve(2 * given.capacity());
    taken.slots.assign(std::bit_ceil(4 * given.capacity() + 1), 0);
    std::string name, lower;
    for (const SourceName *entry : order) {
        if (named[entry->address])
            continue;
        named[entry->address] = true;
        SourceName &valid = given.emplace_back();
        valid.address = entry->address;
        valid.onlyWhereUsed = entry->onlyWhereUsed;
        valid.size = entry->size;
        valid.addressIn = entry->addressIn;
        valid.vector = entry->vector;
        // The name for writing where it is another than the name for reading, case ignored.
        const bool writeName = !entry->writeName.empty() && LowerCaseName(entry->writeName) != LowerCaseName(entry->name);
        MakeValidName(entry->name, rules, words, name, lower);
        valid.name = GiveName(taken, std::move(name), std::move(lower));
        if (writeName) {
            MakeValidName(entry->writeName, rules, words, name, lower);
            valid.writeName = GiveName(taken, std::move(name), std::move(lower));
        }
    }
    // In address order; each address is named once. The order is found on numbers, each an
    // address and where its name lies, and each name is then moved once.
    std::vector<std::uint64_t> byAddress(given.size());
    for (std::size_t i = 0; i < given.size(); ++i)
        byAddress[i] = std::uint64_t{given[i].address} << 32 | i;
    std::sort(byAddress.begin(), byAddress.end());
    std::vector<SourceName> ordered;
    ordered.reserve(given.size());
    for (const std::uint64_t key : byAddress)
        ordered.push_back(std::move(given[key & 0xFFFFFFFFU]));
    return ordered;
}
