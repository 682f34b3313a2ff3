#include "LabelFile.h"

#include "LabelLines.h"
#include "ProgramLoader.h"
#include "SystemFiles.h"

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
    clashes.files.emplace_back(fileName);
    // The names of this file in order, for the clashes across files once the file is good.
    struct Named {
        bool rom;
        std::size_t index;
        std::size_t line;
    };
    std::vector<Named> named;
    // Where an FCEUX "\" line goes on: the comment of a read name or of a ROM name, by index.
    enum class Last { None, Comment, Rom } last = Last::None;
    std::size_t lastIndex = 0;
    std::size_t lineNumber = 0;
    // A byte-order mark, as some editors put before UTF-8 text, is no part of the first line.
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    LabelLine line;
    // ld65's map names places only in its lists of exports, two to a line.
    bool inExports = false;
    std::vector<LabelLine> mapLines;
    // Keeps what one line says; false with `why` for a name that cannot be taken.
    const auto take = [&](const LabelLine &said, std::string &why) {
        if (said.continues) {
            if (last != Last::None)
                (last == Last::Rom ? read.romLabels[lastIndex].comment : read.comments[lastIndex].text) += "\n" + said.comment;
        } else if (said.rom) {
            read.romLabels.push_back({said.value, said.name, said.size, said.comment});
            last = Last::Rom;
            lastIndex = read.romLabels.size() - 1;
            if (said.named) {
                AddGivenName(clashes, said.name, 0x10000 + said.value, {0, lineNumber});
                named.push_back({true, read.romLabels.size() - 1, lineNumber});
            }
        } else if (said.named || !said.comment.empty()) {
            if (said.named) {
                if (!AddSourceName(names, static_cast<std::int32_t>(said.value), said.name, why))
                    return false;
                names.entries.back().size = said.size;
                AddGivenName(clashes, said.name, said.value, {0, lineNumber});
                named.push_back({false, names.entries.size() - 1, lineNumber});
            }
            read.comments.push_back({static_cast<std::uint16_t>(said.value), said.comment});
            last = Last::Comment;
            lastIndex = read.comments.size() - 1;
        }
        return true;
    };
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
        bool good = true;
        if (format == LabelFormat::Ld65Map) {
            good = ParseLd65MapLine(lineText, inExports, mapLines, why);
            for (const LabelLine &each : mapLines)
                good = good && take(each, why);
        } else {
            good = ParseLabelLine(format, lineText, bank, line, why) && take(line, why);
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
    ReportNameClashes(clashes, std::string(fileName) + ": warning: ", read.warnings);
    const std::size_t file = ClashFile(read.acrossFiles, fileName);
    for (const Named &given : named) {
        const std::int64_t place = given.rom ? 0x10000 + read.romLabels[given.index].offset : names.entries[given.index].address;
        AddGivenName(read.acrossFiles, given.rom ? read.romLabels[given.index].name : names.entries[given.index].name, place,
                     {file, given.line});
    }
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
