/*
 * Keeps the constant table that ties each image format to its recogniser, lister and reader, with
 * the lookups that work on it. A caller gets a row from a path or from contents, has the row's
 * list function fill a ContainerListing, picks an entry by place or pattern, and hands that entry
 * to the same row's read function. The rest turns entries and raw name bytes into text for
 * listings and messages. A chosen entry is a pointer into the listing, so the listing must outlive
 * it.
 */
#include "Container.h"

#include "AtariAtr.h"
#include "AcornDfs.h"
#include "AppleDisk.h"
#include "CartridgeCrt.h"
#include "CbmDisk.h"
#include "TapeT64.h"

#include "Listing.h"
#include "ProgramLoader.h"

#include <algorithm>

namespace {

// Row order matters when contents decide: the three Apple II rows share one recogniser, so the
// "dsk" row is the one found. Endings are three characters long, which is why ".do" and ".po"
// carry their dot.
constexpr ContainerFormat Formats[] = {
    {"D64 image", "d64", false, D64LargestImage, RecogniseD64, ListD64, ReadCbmDiskFile},
    {"D71 image", "d71", false, D71LargestImage, RecogniseD71, ListD71, ReadCbmDiskFile},
    {"D81 image", "d81", false, D81LargestImage, RecogniseD81, ListD81, ReadCbmDiskFile},
    {"T64 tape", "t64", false, T64LargestImage, RecogniseT64, ListT64, ReadT64File},
    {"CRT cartridge", "crt", true, CrtLargestImage, RecogniseCrt, ListCrt, ReadCrtBank},
    {"ATR image", "atr", false, AtrLargestImage, RecogniseAtr, ListAtr, ReadAtrFile},
    // Each Apple II ending holds either file system in either order; found by its contents.
    {"Apple II disk", "dsk", false, AppleLargestImage, RecogniseAppleDisk, ListAppleDisk, ReadAppleDiskFile},
    {"Apple II disk", ".do", false, AppleLargestImage, RecogniseAppleDisk, ListAppleDisk, ReadAppleDiskFile},
    {"Apple II disk", ".po", false, AppleLargestImage, RecogniseAppleDisk, ListAppleDisk, ReadAppleDiskFile},
    {"DFS disk", "ssd", false, SsdLargestImage, RecogniseDfs, ListSsd, ReadDfsFile},
    {"DFS disk", "dsd", false, DsdLargestImage, RecogniseDfs, ListDsd, ReadDfsFile},
};

// A typed character as the drive compares it with a name's byte: a letter of either case
// matches both the unshifted and the shifted PETSCII letter.
bool CharacterMatches(std::uint8_t stored, char typed)
{
    if (stored == static_cast<std::uint8_t>(typed))
        return true;
    // Setting bit $20 folds capitals onto small letters; a character that is still outside a to z
    // had only the exact comparison above.
    const char letter = static_cast<char>(typed | 0x20);
    if (letter < 'a' || letter > 'z')
        return false;
    const int place = letter - 'a';
    // A typed "g" or "G" has place 6 and so matches $47, $67 and $C7.
    return stored == 0x41 + place || stored == 0x61 + place || stored == 0xC1 + place;
}

} // namespace

std::span<const ContainerFormat> ContainerFormats()
{
    return Formats;
}

const ContainerFormat *FindContainerFormat(std::string_view path, long long size, ImageBytes head)
{
    // The ending wins over the contents: a known one gives its row without a look at size or head,
    // so a row's lister can be handed bytes that are no such image.
    for (const ContainerFormat &format : Formats)
        if (NameEndsWith(path, format.extension))
            return &format;
    for (const ContainerFormat &format : Formats)
        if (format.recognise(size, head))
            return &format;
    return nullptr;
}

// The pattern has to cover the whole name: for "GAME", "GAM" fails while "GAM?" and "GA*" match.
// The star is tested before the name's end, so "GAME*" matches too.
bool NameMatches(std::string_view name, std::string_view pattern)
{
    std::size_t at = 0;
    for (const char typed : pattern) {
        if (typed == '*')
            return true; // the drive compares nothing after it
        if (at == name.size())
            return false;
        if (typed != '?' && !CharacterMatches(static_cast<std::uint8_t>(name[at]), typed))
            return false;
        ++at;
    }
    return at == name.size();
}

const ContainerEntry *ChooseEntry(const ContainerListing &listing, std::string_view choice)
{
    // A lone "#", or one followed by anything but digits, is matched as a name instead.
    if (choice.size() > 1 && choice[0] == '#' &&
        std::all_of(choice.begin() + 1, choice.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // At most nine digits reach stoll, so it cannot overflow; a longer number becomes -1,
        // which equals no place counted from 1.
        const long long place = choice.size() > 10 ? -1 : std::stoll(std::string(choice.substr(1)));
        for (const ContainerEntry &entry : listing.entries)
            if (entry.index == place)
                return &entry;
        return nullptr;
    }
    for (const ContainerEntry &entry : listing.entries)
        if (NameMatches(entry.name, choice))
            return &entry;
    return nullptr;
}

std::string EntryLine(const ContainerEntry &entry, bool banked)
{
    // Pads but never cuts, so an overlong name pushes the later columns to the right.
    auto padded = [](std::string text, std::size_t width) {
        if (text.size() < width)
            text.append(width - text.size(), ' ');
        return text;
    };
    std::string place = "#";
    place += std::to_string(entry.index);
    std::string line = padded(place, 4) + " ";
    line += padded(banked ? entry.shownName : QuotedName(entry.shownName), 18) + " ";
    line += padded(entry.type, 5) + " ";
    std::string size = "-";
    // A block count is preferred to a byte size. Without one, 8192 shows as "8 KiB", 8193 as "8193
    // bytes", and an unknown size as "-".
    if (entry.blocks >= 0)
        size = std::to_string(entry.blocks) + " " + entry.unit + (entry.blocks == 1 ? "" : "s");
    else if (entry.size >= 0)
        size = entry.size % 1024 == 0 && entry.size > 0 ? std::to_string(entry.size / 1024) + " KiB"
                                                        : std::to_string(entry.size) + (entry.size == 1 ? " byte" : " bytes");
    line += padded(size, 12) + " ";
    line += entry.loadAddress >= 0 ? Dollar4(entry.loadAddress) : std::string("-");
    if (entry.runAddress >= 0)
        line += " run " + Dollar4(entry.runAddress);
    return line;
}

std::string ContainerWhat(const ContainerFormat &format, const std::string &path, const ContainerEntry *entry)
{
    std::string what = std::string(format.name) + " " + path;
    if (entry != nullptr)
        what += format.banked ? ", " + entry->shownName : ", file " + QuotedName(entry->shownName);
    return what;
}

std::string QuotedName(std::string_view shown)
{
    // Built by appending: GCC 12 warns falsely of overlap where a quote is put before a new string.
    std::string quoted = "\"";
    quoted += shown;
    quoted += '"';
    return quoted;
}

std::string ContainerKindNames(bool withBanked)
{
    std::string names;
    for (const ContainerFormat &format : Formats) {
        if (format.banked && !withBanked)
            continue;
        std::string_view letters = format.extension;
        // The dot belongs to the ending's match, not to the kind's name: ".do" is listed as "DO".
        if (letters.starts_with('.'))
            letters.remove_prefix(1);
        names += names.empty() ? "" : ", ";
        for (const char c : letters)
            names += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return names;
}

std::string ShownAscii(std::string_view name)
{
    std::string shown;
    for (const char c : name) {
        const auto b = static_cast<std::uint8_t>(c);
        // The quote is escaped because QuotedName puts quotes around the result, and the brace
        // because it opens an escape.
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '{')
            shown += c;
        else
            shown += "{$" + Hex2(b) + "}";
    }
    return shown;
}

std::string ShownPetscii(std::string_view name)
{
    // A name with shifted letters was typed in the machine's lower-case set, where the unshifted
    // ones are the small letters; otherwise every letter is a capital, as the screen shows it.
    const bool lowerSet = std::any_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<std::uint8_t>(c);
        return b >= 0xC1 && b <= 0xDA;
    });
    std::string shown;
    for (const char c : name) {
        const auto b = static_cast<std::uint8_t>(c);
        // The bytes $C7 $41 $4D $45 show as "Game", since $C7 selects the lower-case set; $47 $41
        // $4D $45 show as "GAME".
        if (b >= 0x41 && b <= 0x5A)
            shown += static_cast<char>(lowerSet ? b + 0x20 : b);
        else if (b >= 0xC1 && b <= 0xDA)
            shown += static_cast<char>(b - 0x80);
        else if (b >= 0x20 && b < 0x7F && b != '"' && b != '{')
            shown += c;
        else
            shown += "{$" + Hex2(b) + "}";
    }
    return shown;
}
