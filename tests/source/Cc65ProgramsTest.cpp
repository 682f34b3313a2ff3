// Programs built with cc65 and listed as a user would list them: with the label files ld65
// wrote and the platform's names they assemble back to their bytes, and traced they read as
// their C sources say.

#include "Assemble.h"

#include "PlatformSourceNames.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>

namespace {

const std::string Fixtures = FIXTURES;
const std::string ListerPath = LISTER_PATH;

using RoundTrip = SourceFolderTest;

struct Ld65Program {
    std::string program; // a PRG or an XEX of one segment
    std::string labels;  // the VICE label file ld65 wrote
};

// Builds `source` with cl65 for `target`. An Atari program is an XEX of several segments, of
// which the loader reads the first: the program's own (the largest) is kept alone.
Ld65Program BuildWithCc65(const std::string &dir, const std::string &target, const std::string &source)
{
    const std::string base = dir + "/" + target;
    WriteWholeFile(base + ".c", source);
    const std::string output = base + (target == "atari" ? ".xex" : ".prg");
    const std::string command = "cl65 -O -t " + target + " -Ln '" + base + ".lbl' -o '" + output + "' '" + base + ".c' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    if (target == "atari") {
        const std::string xex = ReadWholeFile(output);
        std::string largest;
        std::size_t at = 0;
        while (at + 4 <= xex.size()) {
            if (static_cast<unsigned char>(xex[at]) == 0xFF && static_cast<unsigned char>(xex[at + 1]) == 0xFF)
                at += 2;
            const auto word = [&](std::size_t i) {
                return static_cast<unsigned char>(xex[i]) | static_cast<unsigned char>(xex[i + 1]) << 8;
            };
            const std::size_t first = word(at), last = word(at + 2);
            const std::string segment = xex.substr(at, 4 + last - first + 1);
            if (segment.size() > largest.size())
                largest = segment;
            at += 4 + last - first + 1;
        }
        WriteWholeFile(base + "-main.xex", "\xFF\xFF" + largest);
        return {base + "-main.xex", base + ".lbl"};
    }
    return {output, base + ".lbl"};
}

const char *const CPrograms[] = {
    R"(#include <stdio.h>
#include <string.h>
static const char *const words[] = {"one", "two", "three", "four"};
static unsigned char table[64];
int main(void)
{
    unsigned i, sum = 0;
    for (i = 0; i < 4; ++i) {
        printf("%s %u\n", words[i], (unsigned)strlen(words[i]));
        sum += i * 7;
    }
    for (i = 0; i < sizeof table; ++i)
        table[i] = (unsigned char)(i * i);
    return (sum + table[9]) & 1;
}
)",
    R"(#include <stdlib.h>
static int compare(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
static void (*volatile hook)(void);
static void nothing(void) {}
int main(void)
{
    int values[16];
    unsigned char i;
    hook = nothing;
    for (i = 0; i < 16; ++i)
        values[i] = rand() % 1000;
    qsort(values, 16, sizeof values[0], compare);
    hook();
    return values[0] > values[15];
}
)",
};

// Programs built with cc65, listed by the lister itself with the label files ld65 wrote and
// the platform's names, as a user would.
TEST_F(RoundTrip, Cc65ProgramsWithTheirLabelFiles)
{
    for (const std::string target : {"c64", "atari"}) {
        for (const char *program : CPrograms) {
            const Ld65Program built = BuildWithCc65(dir, target, program);
            auto state = std::make_unique<ProgramState>();
            ASSERT_TRUE(Load(*state, built.program));
            ASSERT_GT(state->range.RangeEnd - state->range.RangeStart, 1000);
            // Untraced, all code; traced, with the data found as data, its strings as text.
            for (int run = 0; run < 2 * 3; ++run) {
                const SourceFormat format = AllFormats[run % 3];
                const std::string trace = run >= 3 ? " --trace" : "";
                const std::string sourceFile = dir + "/listed.src";
                const std::string command = ListerPath + trace + " --format " + std::string(SourceFormatName(format)) +
                                            " --labels '" + built.labels + "' --platform " + target + " -o '" +
                                            sourceFile + "' '" + built.program + "'";
                ASSERT_EQ(std::system(command.c_str()), 0) << command;
                const std::string source = ReadWholeFile(sourceFile);
                // The names of the label file are there, as labels and as constants.
                EXPECT_NE(source.find("_exit"), std::string::npos) << target;
                const Assembled assembled = Assemble(format, source, dir);
                EXPECT_TRUE(assembled.ok) << target << " " << SourceFormatName(format) << ": " << assembled.log;
                EXPECT_EQ(assembled.bytes, RangeBytes(*state)) << target << " " << SourceFormatName(format);
                if (HasFailure())
                    return;
            }
        }
    }
}

// The string literals of a C source, as the characters a PETSCII literal holds: each literal
// cut into its runs of such characters (escapes and the characters PETSCII has no plain one for
// end a run). Runs without a letter are left out: "%4d" alone is no text to any reader.
std::vector<std::string> LiteralRuns(const std::string &withComments)
{
    // The comments out first: a quote in a comment is no literal.
    std::string source;
    for (std::size_t at = 0; at < withComments.size();) {
        if (withComments.compare(at, 2, "/*") == 0) {
            const std::size_t end = withComments.find("*/", at + 2);
            at = end == std::string::npos ? withComments.size() : end + 2;
        } else if (withComments.compare(at, 2, "//") == 0) {
            at = withComments.find('\n', at);
        } else {
            source += withComments[at++];
        }
    }
    std::vector<std::string> runs;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("#include") != std::string::npos)
            continue;
        for (std::size_t at = line.find('"'); at != std::string::npos && at < line.size();) {
            std::string run;
            const auto flush = [&] {
                if (std::any_of(run.begin(), run.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
                    runs.push_back(run);
                run.clear();
            };
            std::size_t i = at + 1;
            for (; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\') {
                    flush();
                    ++i;
                    continue;
                }
                if (LiteralCharacter(SourceCharset::Petscii, static_cast<std::uint8_t>(std::isalpha(static_cast<unsigned char>(line[i]))
                                         ? (std::islower(static_cast<unsigned char>(line[i])) ? line[i] - 0x20 : line[i] + 0x80)
                                         : line[i])) == '\0')
                    flush();
                else
                    run += line[i];
            }
            flush();
            at = i + 1 < line.size() ? line.find('"', i + 1) : std::string::npos;
        }
    }
    return runs;
}

// The quoted parts of every string statement, one after the other.
std::string QuotedText(const std::string &source)
{
    std::string quoted;
    bool inside = false;
    bool statement = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\n')
            inside = statement = false;
        else if (source[i] == ';' && !inside)
            statement = false;
        if (source[i] == '\t' && (i == 0 || source[i - 1] == '\n'))
            statement = true;
        if (statement && source[i] == '"') {
            inside = !inside;
            continue;
        }
        if (inside)
            quoted += source[i];
    }
    return quoted;
}

// cc65 programs traced and listed for the C64 by the lister, read for what their C sources say:
// every string literal is text, every address an immediate pair builds in the program is
// symbolic, every routine called or jumped to names each caller, and no size is an operand.
TEST_F(RoundTrip, Cc65ProgramsReadAsTheirSources)
{
    std::vector<std::string> sources;
    for (const char *sample : {"hello.c", "sieve.c", "ascii.c", "fire.c", "plasma.c", "mandelbrot.c", "gunzip65.c", "nachtm.c"})
        sources.push_back(ReadWholeFile(std::string("/usr/share/cc65/samples/") + sample));
    for (const char *own : {"formats.c", "pointers.c", "switches.c", "loops.c"})
        sources.push_back(ReadWholeFile(Fixtures + "/../trace/programs/" + own));
    sources.insert(sources.end(), std::begin(CPrograms), std::end(CPrograms));
    for (const std::string &c : sources) {
        ASSERT_FALSE(c.empty());
        const Ld65Program built = BuildWithCc65(dir, "c64", c);
        auto state = std::make_unique<ProgramState>();
        ASSERT_TRUE(Load(*state, built.program));
        const std::string sourceFile = dir + "/read.s";
        const std::string command = ListerPath + " --trace --format ca65 --labels '" + built.labels +
                                    "' --platform c64 -o '" + sourceFile + "' '" + built.program + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string source = ReadWholeFile(sourceFile);
        const std::string what = c.substr(0, c.find('\n'));
        std::vector<bool> linkerNamed(AddressSpaceSize, false);
        std::multimap<std::int32_t, std::string> namesAt;
        std::map<std::string, std::int32_t> valueOf;
        {
            std::istringstream labels(ReadWholeFile(built.labels));
            std::string al, address, name;
            while (labels >> al >> address >> name) {
                const auto value = static_cast<std::int32_t>(std::strtol(address.c_str(), nullptr, 16) & 0xFFFF);
                if (name.find("SIZE__") == std::string::npos)
                    linkerNamed[static_cast<std::size_t>(value)] = true;
                namesAt.insert({value, name.substr(1)});
                valueOf.insert({name.substr(1), value});
            }
        }
        // ld65's tables of constructors and destructors: each entry a word of the routine's name.
        std::vector<std::string> wordOperands;
        {
            std::istringstream lines(source);
            std::string line;
            while (std::getline(lines, line))
                if (line.rfind("\t.word ", 0) == 0)
                    for (std::size_t from = 7; from <= line.size();) {
                        const std::size_t comma = std::min(line.find(',', from), line.size());
                        wordOperands.push_back(line.substr(from, comma - from));
                        from = comma + 1;
                    }
        }
        for (const std::string kind : {"CONSTRUCTOR", "DESTRUCTOR"}) {
            const auto table = valueOf.find("__" + kind + "_TABLE__");
            const auto count = valueOf.find("__" + kind + "_COUNT__");
            for (std::int32_t i = 0; table != valueOf.end() && count != valueOf.end() && i < count->second; ++i) {
                const std::size_t at = static_cast<std::size_t>(table->second + 2 * i);
                const std::int32_t routine = state->addressSpace[at] | state->addressSpace[at + 1] << 8;
                std::vector<std::string> names{"L" + Hex4(routine)};
                for (auto [n, end] = namesAt.equal_range(routine); n != end; ++n)
                    names.push_back(n->second);
                EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string &name) {
                    return std::find(wordOperands.begin(), wordOperands.end(), name) != wordOperands.end();
                })) << what << ": the " << kind << " at $" << Hex4(routine) << " is no word of its name";
            }
        }
        const std::string quoted = QuotedText(source);
        for (const std::string &run : LiteralRuns(c))
            EXPECT_NE(quoted.find(run), std::string::npos) << what << ": the literal's \"" << run << "\" is no text";
        std::istringstream lines(source);
        std::string line, previous;
        std::map<std::string, int> calls;     // "jsr name", "jmp name": how many
        std::map<std::string, int> named;     // the same, as the comments above the labels count them
        std::string comment;
        std::pair<std::string, int> lowInX; // the operand of the last `ldx #<`, and the statements since
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.find("SIZE__"), std::string::npos) << what << ": " << line;
            // An immediate pair of numbers may not build an address that ld65 named in the program.
            if (previous.rfind("\tlda #$", 0) == 0 && line.rfind("\tldx #$", 0) == 0) {
                const long value = std::strtol(previous.c_str() + 7, nullptr, 16) | std::strtol(line.c_str() + 7, nullptr, 16) << 8;
                EXPECT_FALSE(value >= state->range.RangeStart && value < state->range.RangeEnd && linkerNamed[static_cast<std::size_t>(value)])
                    << what << ": " << previous << " / " << line;
            }
            // cc65 passes an address in A/X, never its low half in X and the high one in A: such
            // a pair is two constants that the loads after a pair's end were taken for.
            if (line.rfind("\tldx #<", 0) == 0)
                lowInX = {line.substr(7), 0};
            else if (line.rfind("\t", 0) == 0 && !lowInX.first.empty() && ++lowInX.second > 4)
                lowInX = {};
            if (line.rfind("\tlda #>", 0) == 0 && !lowInX.first.empty()) {
                EXPECT_NE(line.substr(7), lowInX.first) << what << ": a pair of X low and A high";
            }
            if (line.rfind("\tjsr ", 0) == 0 || line.rfind("\tjmp ", 0) == 0)
                ++calls[line.substr(1)];
            if (line.rfind(";", 0) == 0 && (line.find(" from $") != std::string::npos || !comment.empty())) {
                comment += line.substr(1); // a wrapped line goes on with the places
            } else if (!line.empty() && line.back() == ':') {
                const std::string label = line.substr(0, line.size() - 1);
                // "jsr from $0816 $0A40, jmp from $09CE": the places after each mnemonic.
                for (const char *how : {"jsr", "jmp"}) {
                    const std::size_t at = comment.find(std::string(how) + " from");
                    if (at == std::string::npos)
                        continue;
                    const std::size_t end = comment.find(',', at);
                    const std::string places = comment.substr(at, end == std::string::npos ? std::string::npos : end - at);
                    named[std::string(how) + " " + label] += static_cast<int>(std::count(places.begin(), places.end(), '$'));
                }
                comment.clear();
            } else if (line.rfind(";", 0) != 0) {
                comment.clear();
            }
            previous = line;
        }
        for (const auto &[call, count] : calls) {
            const std::string target = call.substr(4);
            if (target.find_first_of("$+(") != std::string::npos || source.find("\n" + target + ":\n") == std::string::npos)
                continue; // outside the program, or into an item
            EXPECT_EQ(named[call], count) << what << ": " << call;
        }
        if (HasFailure())
            return;
    }
}

} // namespace
