#include "LabelWriter.h"

#include "SourceFormat.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace {

// Hexadecimal of at least `width` digits after `lead`, in upper case unless `lower` (ACME's and
// 64tass's own lists are in lower case). The lead is put first here, not added before the
// digits by the caller: GCC 12 warns falsely of overlapping copies in that ("-Wrestrict").
std::string Hex(std::int64_t value, std::size_t width, bool lower = false, std::string_view lead = {})
{
    const char *digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    char reversed[16];
    std::size_t count = 0;
    do {
        reversed[count++] = digits[value & 15];
        value >>= 4;
    } while ((value != 0 || count < width) && count < sizeof reversed);
    std::string text(lead);
    while (count > 0)
        text += reversed[--count];
    return text;
}

// Whose rules make the names: the assemblers' own; VICE and the emulators, whose names are
// letters, digits and '_' not led by a digit, ca65's.
SourceFormat NameRulesFor(LabelFormat format)
{
    switch (format) {
    case LabelFormat::Acme:
        return SourceFormat::Acme;
    case LabelFormat::Tass64:
        return SourceFormat::Tass64;
    case LabelFormat::Dasm:
        return SourceFormat::Dasm;
    default:
        return SourceFormat::Ca65;
    }
}

// The lines of a comment, each after `lead`, above the line it speaks of.
std::string CommentLines(const std::string &comment, std::string_view lead)
{
    std::string text;
    std::size_t at = 0;
    while (!comment.empty() && at <= comment.size()) {
        std::size_t end = comment.find('\n', at);
        if (end == std::string::npos)
            end = comment.size();
        text.append(lead).append(comment, at, end - at).append("\n");
        at = end + 1;
    }
    return text;
}

struct Place {
    std::uint16_t address = 0;
    const SourceName *name = nullptr; // nullptr for a comment alone
    const std::string *comment = nullptr;
};

// The names in address order, with the comment of each address (and the comments of
// addresses without a name, in their places).
std::vector<Place> Places(const std::vector<SourceName> &valid, const std::map<std::uint16_t, std::string> &comments)
{
    std::vector<Place> places;
    auto comment = comments.begin();
    for (const SourceName &name : valid) {
        for (; comment != comments.end() && comment->first < name.address; ++comment)
            places.push_back({comment->first, nullptr, &comment->second});
        const bool same = comment != comments.end() && comment->first == name.address;
        places.push_back({name.address, &name, same ? &comment->second : nullptr});
        if (same)
            ++comment;
    }
    for (; comment != comments.end(); ++comment)
        places.push_back({comment->first, nullptr, &comment->second});
    return places;
}

// Mesen: the kind of memory of an address and the offset into it.
std::string MesenLine(const Place &place, std::span<const RomPlace> rom)
{
    const std::int32_t address = place.address;
    const std::int32_t size = place.name != nullptr ? place.name->size : 1;
    char type = 'G';
    std::int64_t offset = address, last = address + size - 1;
    std::int64_t romOffset = 0;
    if (address < 0x0800) {
        type = 'R';
        last = std::min<std::int64_t>(last, 0x07FF);
    } else if (address >= 0x6000 && address < 0x8000) {
        type = 'W';
        offset -= 0x6000;
        last = std::min<std::int64_t>(last, 0x7FFF) - 0x6000;
    } else if (address >= 0x8000 && RomOffsetAt(rom, address, romOffset)) {
        type = 'P';
        std::int64_t lastOffset = 0;
        last = RomOffsetAt(rom, static_cast<std::int32_t>(std::min<std::int64_t>(last, 0xFFFF)), lastOffset) && lastOffset > romOffset
                   ? lastOffset
                   : romOffset;
        offset = romOffset;
    } else {
        last = std::min<std::int64_t>(last, 0xFFFF);
    }
    std::string line = Hex(offset, 4, false, std::string(1, type) + ":");
    if (last > offset)
        line += Hex(last, 4, false, "-");
    line += ":" + (place.name != nullptr ? place.name->name : std::string());
    if (place.comment != nullptr) {
        line += ":";
        for (char c : *place.comment)
            line += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return line + "\n";
}

// FCEUX: "$ADDR[/SIZE]#NAME#COMMENT", the comment's further lines each after "\".
std::string FceuxLine(const Place &place)
{
    std::string line = Hex(place.address, 4, false, "$");
    if (place.name != nullptr && place.name->size > 1)
        line += Hex(place.name->size, 1, false, "/");
    line += "#" + (place.name != nullptr ? place.name->name : std::string()) + "#";
    if (place.comment == nullptr)
        return line + "\n";
    const std::size_t end = place.comment->find('\n');
    line += place.comment->substr(0, end) + "\n";
    return end == std::string::npos ? line : line + CommentLines(place.comment->substr(end + 1), "\\");
}

std::string NameLine(LabelFormat format, const Place &place)
{
    const SourceName &name = *place.name;
    switch (format) {
    case LabelFormat::Vice:
        return Hex(name.address, 4, false, "al C:") + " ." + name.name + "\n";
    case LabelFormat::Acme:
        return CommentLines(place.comment ? *place.comment : "", "; ") + "\t" + name.name + "\t= $" + Hex(name.address, 2, true) + "\n";
    case LabelFormat::Tass64:
        return CommentLines(place.comment ? *place.comment : "", "; ") + name.name + "\t\t= $" + Hex(name.address, 2, true) + "\n";
    case LabelFormat::Dasm: {
        std::string line = name.name;
        line.resize(std::max<std::size_t>(line.size() + 1, 25), ' ');
        return line + Hex(name.address, 4, true) + "\n";
    }
    default:
        return CommentLines(place.comment ? *place.comment : "", "; ") + name.name + " = $" + Hex(name.address, 4) + "\n";
    }
}

} // namespace

std::vector<std::string> LabelFileNames(LabelFormat format, const std::string &path, std::span<const RomPlace> rom)
{
    if (format != LabelFormat::Fceux)
        return {path};
    std::vector<std::string> files = {path + ".ram.nl"};
    std::vector<std::int64_t> banks;
    for (const RomPlace &place : rom)
        for (std::int64_t bank = place.offset / RomBankSize; bank * RomBankSize < place.offset + place.size; ++bank)
            if (std::find(banks.begin(), banks.end(), bank) == banks.end())
                banks.push_back(bank);
    std::sort(banks.begin(), banks.end());
    for (const std::int64_t bank : banks)
        files.push_back(path + "." + Hex(bank, 1) + ".nl");
    return files;
}

LabelWriting WriteLabelFiles(const SourceNames &names, const std::vector<LabelComment> &comments, LabelFormat format,
                             const std::string &path, std::span<const RomPlace> rom)
{
    LabelWriting writing;
    // Stella, which reads dasm's symbol file, leads its own functions and pseudo-registers
    // (_bank, _scan) with '_' and asks that a program's labels not start so: such a name gets
    // the 'N' that a name led by no letter gets.
    SourceNames forStella;
    if (format == LabelFormat::Dasm) {
        forStella = names;
        for (SourceName &entry : forStella.entries)
            if (entry.name.starts_with('_'))
                entry.name.insert(0, 1, 'N');
    }
    const std::vector<SourceName> valid = ValidSourceNames(format == LabelFormat::Dasm ? forStella : names, NameRulesFor(format));
    // A name is changed where none given to its address reads so.
    std::vector<std::pair<std::uint16_t, std::string_view>> given;
    given.reserve(names.entries.size());
    for (const SourceName &entry : names.entries)
        given.emplace_back(entry.address, entry.name);
    std::sort(given.begin(), given.end());
    for (const SourceName &name : valid)
        if (!std::binary_search(given.begin(), given.end(), std::pair<std::uint16_t, std::string_view>(name.address, name.name))) {
            const auto first = std::lower_bound(given.begin(), given.end(), std::pair<std::uint16_t, std::string_view>(name.address, {}));
            if (++writing.changed <= 3)
                writing.changedCases += (writing.changed > 1 ? ", " : "") + std::string(first->second) + " as " + name.name;
        }
    std::map<std::uint16_t, std::string> joined;
    for (const LabelComment &comment : comments) {
        std::string &text = joined[comment.address];
        text += (text.empty() ? "" : "\n") + comment.text;
    }
    // Dasm's symbol file, which Stella reads, has no room for comments.
    if (format == LabelFormat::Dasm || format == LabelFormat::Vice)
        joined.clear();
    const std::vector<Place> places = Places(valid, joined);

    const std::vector<std::string> files = LabelFileNames(format, path, rom);
    for (const std::string &file : files)
        writing.files.push_back({file, {}});
    if (format == LabelFormat::Dasm)
        writing.files[0].text = "--- Symbol List (sorted by address)\n";
    for (const Place &place : places) {
        if (format == LabelFormat::Mesen) {
            writing.files[0].text += MesenLine(place, rom);
        } else if (format == LabelFormat::Fceux) {
            std::int64_t offset = 0;
            std::size_t file = 0;
            if (place.address >= 0x8000) {
                if (!RomOffsetAt(rom, place.address, offset)) {
                    writing.leftOut += place.name != nullptr;
                    continue;
                }
                const std::string name = path + "." + Hex(offset / RomBankSize, 1) + ".nl";
                file = static_cast<std::size_t>(std::find(files.begin(), files.end(), name) - files.begin());
            }
            writing.files[file].text += FceuxLine(place);
        } else if (place.name != nullptr) {
            // A comment without a name has no place in the assemblers' lists: it would read as
            // the comment of the name after it.
            writing.files[0].text += NameLine(format, place);
        }
    }
    if (format == LabelFormat::Dasm)
        writing.files[0].text += "--- End of Symbol List.\n";
    return writing;
}
