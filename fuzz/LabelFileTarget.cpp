// Fuzz target for the label-file readers and writers and the names the source writer makes of
// what they read.
//
// Input: the text of a label file. It is read by every format named (an FCEUX bank's file too),
// each refusing it at a line within the text and adding nothing, or taking names without blanks
// or control characters; every format written of what was taken reads back without a bad line.
// It is read by the format found over names already given, then:
//   - a refused text gives "f.lbl:LINE: why" with LINE within the text, and the names stay as
//     they were;
//   - an accepted text gives names without blanks or control characters, and for every
//     assembler one name per named address, each valid for that assembler, none shared (case
//     ignored, as 64tass matches names), in address order;
//   - the first name of an address stays as given, and the source of a small program under
//     those names is written without a crash.
// A long input (LongInput.h: megabytes of lines, many names alike but for case, names of the
// longest length taken; one name of megabytes, refused at its line) is also read and written
// in time and memory in proportion to its size.

#include "FuzzCheck.h"
#include "LabelFile.h"
#include "LabelWriter.h"
#include "LongInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// The line of "FILE:LINE: why" lies within the text.
bool LineWithin(const std::string &message, std::size_t fileLength, const std::string &text)
{
    const long line = std::strtol(message.c_str() + fileLength + 1, nullptr, 10);
    return line >= 1 && line <= static_cast<long>(std::count(text.begin(), text.end(), '\n') + 1);
}

// Every format named reads `text` or refuses it cleanly; what any takes, every writer writes
// in a form its own reader takes back.
void ReadByEveryFormat(const std::string &text)
{
    const std::vector<RomPlace> rom = {{0x8000, 0x4000, 0x4000}, {0xC000, 0x4000, 0xC000}};
    for (const LabelFormatRow &row : LabelFormats())
        for (const char *file : {"f.lbl", "f.nes.1.nl"}) {
            if (row.format != LabelFormat::Fceux && file[2] == 'n')
                continue;
            SourceNames names;
            LabelFileRead read;
            std::string message;
            if (!ParseLabelText(text, file, row.format, names, read, message)) {
                FUZZ_CHECK(message.rfind(std::string(file) + ":", 0) == 0, "the message names the file");
                FUZZ_CHECK(LineWithin(message, std::strlen(file), text), "the line number lies within the text");
                FUZZ_CHECK(names.entries.empty() && read.comments.empty() && read.romLabels.empty(), "a refused file adds nothing");
                continue;
            }
            for (const SourceName &entry : names.entries)
                for (char c : entry.name)
                    FUZZ_CHECK(static_cast<unsigned char>(c) > ' ' && c != '\x7F', "no blank or control character");
            if (names.entries.empty() || text.size() > 4096)
                continue;
            for (const LabelFormatRow &written : LabelFormats()) {
                if (!written.written)
                    continue;
                for (const LabelFileText &out : WriteLabelFiles(names, read.comments, written.format, "w.nes", rom).files) {
                    SourceNames back;
                    LabelFileRead backRead;
                    FUZZ_CHECK(ParseLabelText(out.text, out.path, written.format, back, backRead, message),
                               "a written label file reads back");
                }
            }
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    bool isLong = false;
    const std::string text = ExpandedInput(data, size, isLong);
    const LongInputBudget budget{text.size()};
    ReadByEveryFormat(text);
    SourceNames names;
    std::string problem;
    FUZZ_CHECK(AddSourceName(names, 0x0801, "given", problem), "a plain name is taken");
    std::string message;
    if (!ParseLabelText(text, "f.lbl", names, message)) {
        FUZZ_CHECK(message.rfind("f.lbl:", 0) == 0, "the message names the file");
        FUZZ_CHECK(LineWithin(message, 5, text), "the line number lies within the text");
        FUZZ_CHECK(names.entries.size() == 1, "a refused file adds nothing");
        if (isLong)
            budget.Check();
        return 0;
    }
    for (const SourceName &entry : names.entries) {
        FUZZ_CHECK(!entry.name.empty(), "no empty name");
        FUZZ_CHECK(entry.name.size() <= LongestName, "no name over the longest length");
        for (char c : entry.name)
            FUZZ_CHECK(static_cast<unsigned char>(c) > ' ' && c != '\x7F', "no blank or control character");
    }

    static auto state = [] {
        auto program = std::make_unique<ProgramState>();
        for (int a = 0; a < 0x300; ++a)
            program->addressSpace[static_cast<std::size_t>(0x0800 + a)] = static_cast<std::uint8_t>(a * 37 + 11);
        program->range = {0x0800, 0x0B00};
        return program;
    }();
    for (SourceFormat format : {SourceFormat::Ca65, SourceFormat::Acme, SourceFormat::Tass64, SourceFormat::Dasm,
                                SourceFormat::Xa}) {
        const std::vector<SourceName> valid = ValidSourceNames(names, format);
        std::set<std::uint16_t> addresses;
        std::set<std::string> seen;
        for (const SourceName &entry : names.entries)
            addresses.insert(entry.address);
        FUZZ_CHECK(valid.size() == addresses.size(), "one name per named address");
        for (std::size_t i = 0; i < valid.size(); ++i) {
            FUZZ_CHECK(IsValidSourceName(valid[i].name, format), "every name valid for the assembler");
            FUZZ_CHECK(seen.insert(Lower(valid[i].name)).second, "no name shared");
            FUZZ_CHECK(i == 0 || valid[i - 1].address < valid[i].address, "in address order");
        }
        const auto first = std::find_if(valid.begin(), valid.end(), [](const SourceName &n) { return n.address == 0x0801; });
        FUZZ_CHECK(first != valid.end() && first->name == "given", "the first name of an address stays");
        SourceOptions options;
        options.format = format;
        FUZZ_CHECK(!SourceText(*state, names, {}, options).empty(), "source is written");
    }
    if (isLong) {
        // The names in a program of their own, every one of them used.
        auto whole = std::make_unique<ProgramState>();
        whole->range = {0, AddressSpaceSize};
        FUZZ_CHECK(!SourceText(*whole, names, {}, SourceOptions{}).empty(), "source of the full image is written");
        budget.Check();
    }
    return 0;
}
