#include "NameClashes.h"

#include <algorithm>

namespace {

// "$C000", or "PRG ROM $1F000" for a place in the cartridge's ROM.
std::string PlaceText(std::int64_t place)
{
    const bool rom = place >= 0x10000;
    std::int64_t value = rom ? place - 0x10000 : place;
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[value & 15]);
        value >>= 4;
    } while (value != 0 || digits.size() < 4);
    std::string text = rom ? "PRG ROM $" : "$";
    return text += digits;
}

// ld65's own values (__CODE_RUN__, __BSS_SIZE__) give way to the program's names by design.
bool IsLinkerName(std::string_view name)
{
    return name.size() > 4 && name.substr(0, 2) == "__" && name.substr(name.size() - 2) == "__";
}

// "line 3" within a file, "game.dbg:3" across files (the file alone where no line is known).
std::string WhereGiven(const NameClashes &clashes, NameOrigin origin)
{
    const std::string line = std::to_string(origin.line);
    if (!clashes.acrossFiles)
        return "line " + line;
    return origin.line > 0 ? clashes.files[origin.file] + ":" + line : clashes.files[origin.file];
}

// Whether two names are compared at all: across files, those of one file have had their own
// report; a place in the PRG ROM and an address are the same only once the bank is loaded.
bool Compared(const NameClashes &clashes, std::int64_t place, NameOrigin origin, std::int64_t otherPlace,
              NameOrigin other)
{
    return (!clashes.acrossFiles || origin.file != other.file) && (place >= 0x10000) == (otherPlace >= 0x10000);
}

} // namespace

std::size_t ClashFile(NameClashes &clashes, std::string_view file)
{
    const auto found = std::find(clashes.files.begin(), clashes.files.end(), file);
    if (found != clashes.files.end())
        return static_cast<std::size_t>(found - clashes.files.begin());
    clashes.files.emplace_back(file);
    return clashes.files.size() - 1;
}

void AddGivenName(NameClashes &clashes, const std::string &name, std::int64_t place, NameOrigin origin)
{
    const auto [named, fresh] = clashes.byName.try_emplace(name, NameClashes::ByName{{place, origin}, false});
    NameClashes::ByName &entry = named->second;
    if (!fresh) {
        // The same name at the same place again (ld65 lists an export twice) is no clash. Asked
        // of the place's first name, not of every place the name had, so that a name given to
        // many places costs no more than one given to two; where the place had another name
        // first, both clashes are reported already.
        const auto seen = clashes.byPlace.find(place);
        if (entry.first.place == place || (seen != clashes.byPlace.end() && *seen->second.name == name))
            return;
        if (!entry.reported && Compared(clashes, place, origin, entry.first.place, entry.first.origin)) {
            entry.reported = true;
            if (++clashes.shared <= 3)
                clashes.sharedCases += (clashes.shared > 1 ? ", " : "") + name + " (" + PlaceText(entry.first.place) + " at " +
                                       WhereGiven(clashes, entry.first.origin) + ", " + PlaceText(place) + " at " +
                                       WhereGiven(clashes, origin) + ")";
        }
    }
    const auto [at, freshPlace] = clashes.byPlace.try_emplace(place, NameClashes::ByPlace{&named->first, origin, false});
    NameClashes::ByPlace &first = at->second;
    if (!freshPlace && *first.name != name && !first.reported && !IsLinkerName(name) && !IsLinkerName(*first.name) &&
        Compared(clashes, place, origin, place, first.origin)) {
        first.reported = true;
        if (++clashes.doubled <= 3)
            clashes.doubledCases += (clashes.doubled > 1 ? ", " : "") + PlaceText(place) + " " + *first.name + " (" +
                                    WhereGiven(clashes, first.origin) + "), not " + name + " (" + WhereGiven(clashes, origin) + ")";
    }
}

void ReportNameClashes(const NameClashes &clashes, std::string_view lead, std::vector<std::string> &warnings)
{
    const auto more = [](std::size_t count) { return count > 3 ? ", ..." : ""; };
    const char *across = clashes.acrossFiles ? " across the files read" : "";
    if (clashes.shared > 0)
        warnings.push_back(std::string(lead) + std::to_string(clashes.shared) +
                           (clashes.shared == 1 ? " name names" : " names name") + " more than one place" + across +
                           ", and each place keeps a name of its own: " + clashes.sharedCases + more(clashes.shared));
    if (clashes.doubled > 0)
        warnings.push_back(std::string(lead) + std::to_string(clashes.doubled) +
                           (clashes.doubled == 1 ? " place is" : " places are") + " given more than one name" + across +
                           ", of which the first is used: " + clashes.doubledCases + more(clashes.doubled));
}
