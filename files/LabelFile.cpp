#include "LabelFile.h"

#include "LabelLines.h"
#include "ProgramLoader.h"
#include "SystemFiles.h"

#include <unordered_map>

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

// The names of one file that do not fit one another: one name at two places (the source numbers
// the second), two names at one place (only the first is used). Each is reported once, with the
// first few cases, so that a file of many local names says so in two lines.
struct NameClashes {
    struct First {
        std::int64_t place;
        std::size_t line;
    };
    std::unordered_map<std::string, First> placeOf;
    std::unordered_map<std::int64_t, std::pair<std::string, std::size_t>> nameAt;
    std::size_t shared = 0, doubled = 0;
    std::string sharedCases, doubledCases;

    void Add(const std::string &name, std::int64_t place, std::size_t line)
    {
        const auto [byName, newName] = placeOf.try_emplace(name, First{place, line});
        if (!newName && byName->second.place != place && byName->second.line != 0) {
            if (++shared <= 3)
                sharedCases += (shared > 1 ? ", " : "") + name + " (" + PlaceText(byName->second.place) + " at line " +
                               std::to_string(byName->second.line) + ", " + PlaceText(place) + " at line " +
                               std::to_string(line) + ")";
            byName->second.line = 0; // reported
        }
        const auto [byPlace, newPlace] = nameAt.try_emplace(place, name, line);
        if (!newPlace && byPlace->second.first != name && !IsLinkerName(name) && !IsLinkerName(byPlace->second.first) &&
            byPlace->second.second != 0) {
            if (++doubled <= 3)
                doubledCases += (doubled > 1 ? ", " : "") + PlaceText(place) + " " + byPlace->second.first + " (line " +
                                std::to_string(byPlace->second.second) + "), not " + name + " (line " +
                                std::to_string(line) + ")";
            byPlace->second.second = 0;
        }
    }

    void Report(std::string_view fileName, std::vector<std::string> &warnings) const
    {
        const auto more = [](std::size_t count) { return count > 3 ? ", ..." : ""; };
        if (shared > 0)
            warnings.push_back(std::string(fileName) + ": warning: " + std::to_string(shared) +
                               (shared == 1 ? " name names" : " names name") +
                               " more than one place, and each place keeps a name of its own: " + sharedCases + more(shared));
        if (doubled > 0)
            warnings.push_back(std::string(fileName) + ": warning: " + std::to_string(doubled) +
                               (doubled == 1 ? " place is" : " places are") + " given more than one name, of which the first is used: " +
                               doubledCases + more(doubled));
    }
};

} // namespace

bool ParseLabelText(std::string_view text, std::string_view fileName, LabelFormat format, SourceNames &names,
                    LabelFileRead &read, std::string &message)
{
    // The names are added in place and taken back on a bad line, so that a file costs its own
    // lines, not those of every file read before it.
    const std::size_t before = names.entries.size();
    const std::size_t commentsBefore = read.comments.size();
    const std::size_t romBefore = read.romLabels.size();
    const int bank = FceuxBankOfFile(fileName);
    NameClashes clashes;
    // Where an FCEUX "\" line goes on: the comment of a read name or of a ROM name, by index.
    enum class Last { None, Comment, Rom } last = Last::None;
    std::size_t lastIndex = 0;
    std::size_t lineNumber = 0;
    // A byte-order mark, as some editors put before UTF-8 text, is no part of the first line.
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    LabelLine line;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view lineText = text.substr(at, end - at);
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.remove_suffix(1);
        ++lineNumber;
        at = end + 1;
        if (format == LabelFormat::Guess) {
            const std::size_t first = lineText.find_first_not_of(" \t");
            if (first == std::string_view::npos || lineText[first] == ';' || lineText[first] == '#')
                continue;
            format = GuessLabelFormat(lineText);
        }
        std::string why;
        bool good = ParseLabelLine(format, lineText, bank, line, why);
        if (good && line.continues) {
            if (last != Last::None)
                (last == Last::Rom ? read.romLabels[lastIndex].comment : read.comments[lastIndex].text) += "\n" + line.comment;
        } else if (good && line.rom) {
            read.romLabels.push_back({line.value, line.name, line.size, line.comment});
            last = Last::Rom;
            lastIndex = read.romLabels.size() - 1;
            if (line.named)
                clashes.Add(line.name, 0x10000 + line.value, lineNumber);
        } else if (good && (line.named || !line.comment.empty())) {
            if (line.named) {
                good = AddSourceName(names, static_cast<std::int32_t>(line.value), line.name, why);
                if (good) {
                    names.entries.back().size = line.size;
                    clashes.Add(line.name, line.value, lineNumber);
                }
            }
            read.comments.push_back({static_cast<std::uint16_t>(line.value), line.comment});
            last = Last::Comment;
            lastIndex = read.comments.size() - 1;
        }
        if (!good) {
            message = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + why;
            names.entries.erase(names.entries.begin() + static_cast<std::ptrdiff_t>(before), names.entries.end());
            read.comments.resize(commentsBefore);
            read.romLabels.resize(romBefore);
            return false;
        }
    }
    // Comments only where there is one.
    std::erase_if(read.comments, [&, i = std::size_t{0}](const LabelComment &comment) mutable {
        return i++ >= commentsBefore && comment.text.empty();
    });
    clashes.Report(fileName, read.warnings);
    return true;
}

bool ParseLabelText(std::string_view text, std::string_view fileName, SourceNames &names, std::string &message)
{
    LabelFileRead read;
    return ParseLabelText(text, fileName, LabelFormat::Guess, names, read, message);
}

// Far more than the names of a 64 KiB program; what is larger is no label file.
constexpr long long LabelFileLimit = 64LL << 20;

bool ReadLabelFile(const std::string &path, LabelFormat format, SourceNames &names, LabelFileRead &read,
                   std::string &message)
{
    // Read to the end rather than by size, so that a pipe (--labels <(...)) works as well.
    std::string text;
    const InputRead result = ReadWholeInput(path, LabelFileLimit, text);
    if (result != InputRead::Done) {
        message = result == InputRead::TooLarge ? path + ": too large for a label file (over 64 MiB)" : "Error read:" + path;
        return false;
    }
    return ParseLabelText(text, path, format, names, read, message);
}

bool ReadLabelFile(const std::string &path, SourceNames &names, std::string &message)
{
    LabelFileRead read;
    return ReadLabelFile(path, LabelFormat::Guess, names, read, message);
}
