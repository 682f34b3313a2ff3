#include "SourceNames.h"

#include "OpcodeTable.h"

#include <algorithm>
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

// The documented mnemonics in lower case, gathered once from the opcode table.
const std::vector<std::string> &DocumentedMnemonics()
{
    static const std::vector<std::string> mnemonics = [] {
        std::vector<std::string> names;
        for (const OpcodeEntry &entry : OpcodeTable)
            if (entry.undocumented == Documented)
                names.push_back(LowerCaseName(entry.mnemonic));
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }();
    return mnemonics;
}

// The longest word of the table and of the mnemonics: a longer name is no reserved word,
// which spares most names the search.
std::size_t LongestReservedWord(const NameRules &rules)
{
    std::size_t longest = 3;
    for (std::string_view word : rules.reservedWords)
        longest = std::max(longest, word.size());
    return longest;
}

bool IsReserved(std::string_view lowerName, const NameRules &rules, std::size_t longest)
{
    if (lowerName.size() > longest)
        return false;
    for (std::string_view word : rules.reservedWords)
        if (lowerName == word)
            return true;
    if (lowerName.size() != 3)
        return false;
    const std::vector<std::string> &mnemonics = DocumentedMnemonics();
    return std::binary_search(mnemonics.begin(), mnemonics.end(), lowerName);
}

// The name with every character the assembler refuses replaced, a letter put before a
// leading character that it would read as a number or as local, and a reserved word set apart.
std::string MakeValidName(std::string_view given, const NameRules &rules, std::size_t longest)
{
    std::string name;
    name.reserve(given.size() + 2);
    for (char c : given)
        name += IsNameCharacter(c) ? c : '_';
    if (name.empty() || !IsLetter(name[0])) {
        const bool allowedLeader = !name.empty() && name[0] == '_' && std::strchr(rules.localLeaders, '_') == nullptr;
        if (!allowedLeader)
            name.insert(name.begin(), 'N');
    }
    if ((name.size() <= longest && IsReserved(LowerCaseName(name), rules, longest)) || HasLabelForm(name))
        name += '_';
    return name;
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

// `base` if it is free, case ignored, otherwise the first of base_2, base_3 ... that is. Each
// name remembers the number it was last given at, so a name asked for many times is not
// tried again from 2: a number tried and found taken is a name of its own, given out once,
// which keeps the tries in all to the names given.
std::string GiveName(TakenNames &names, std::string &&base)
{
    bool taken = false;
    const std::uint32_t number = TakeName(names, LowerCaseName(base), taken);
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
    for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') {
            problem = "blank or control character in name";
            return false;
        }
    names.entries.push_back({static_cast<std::uint16_t>(address), std::string(name), onlyWhereUsed, 1, {}});
    return true;
}

bool IsValidSourceName(std::string_view name, SourceFormat format)
{
    const NameRules &rules = NameRulesOf(format);
    if (name.empty() || std::strchr(rules.localLeaders, name[0]) != nullptr)
        return false;
    if (!IsLetter(name[0]) && name[0] != '_')
        return false;
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter))
        return false;
    return !IsReserved(LowerCaseName(name), rules, LongestReservedWord(rules));
}

std::vector<SourceName> ValidSourceNames(const SourceNames &names, SourceFormat format)
{
    const NameRules &rules = NameRulesOf(format);
    const std::size_t longest = LongestReservedWord(rules);
    const std::size_t count = names.entries.size();
    // The program's names before ld65's, each in the order given; the first of an address wins.
    std::vector<const SourceName *> order;
    order.reserve(count);
    for (int rank = 0; rank < 3; ++rank)
        for (const SourceName &entry : names.entries)
            if (NameRank(entry.name) == rank)
                order.push_back(&entry);
    std::vector<bool> named(1 << 16, false);
    std::vector<SourceName> given;
    given.reserve(std::min<std::size_t>(count, 1 << 16));
    TakenNames taken;
    // At most two names are given out per address, one for reading and one for writing: the
    // table needs room for no more.
    taken.lower.reserve(2 * given.capacity());
    taken.nextNumber.reserve(2 * given.capacity());
    taken.slots.assign(std::bit_ceil(4 * given.capacity() + 1), 0);
    for (const SourceName *entry : order) {
        if (named[entry->address])
            continue;
        named[entry->address] = true;
        SourceName valid{entry->address, GiveName(taken, MakeValidName(entry->name, rules, longest)), entry->onlyWhereUsed,
                         entry->size, {}};
        if (!entry->writeName.empty() && LowerCaseName(entry->writeName) != LowerCaseName(entry->name))
            valid.writeName = GiveName(taken, MakeValidName(entry->writeName, rules, longest));
        given.push_back(std::move(valid));
    }
    // In address order; each address is named once.
    std::sort(given.begin(), given.end(), [](const SourceName &a, const SourceName &b) { return a.address < b.address; });
    return given;
}
