// Random programs under random directives, every kind of them, some with --trace: the marks file
// a run saves, read alone, gives the same listing and the same source in every format (but for
// the line of the options), and saves the same file again.

#include "Lister.h"
#include "OptionsLine.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

const char *const Formats[] = {"lst", "ca65", "acme", "64tass", "dasm", "xa"};

std::string Hex(std::uint32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An operand directive at `first`: a number or a character, a label of a name given or of the
// word after `first` (an absolute operand's), or a half whose byte is the one after `first` (an
// immediate's) or the one at it (a data byte's); many land where they do not fit, and are left
// out.
std::string RandomOperand(std::mt19937 &random, std::uint32_t start, const std::string &bytes, std::uint32_t first, int names)
{
    static const char *const Numbers[] = {"hex", "decimal", "binary", "char"};
    const auto byteAt = [&](std::uint32_t past) {
        const std::uint32_t i = first - start + past;
        return i < bytes.size() ? static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) : 0U;
    };
    const std::string line = "operand " + Hex(first) + " ";
    const std::uint32_t kind = random() % 8;
    if (kind < 4)
        return line + Numbers[kind] + "\n";
    if (kind == 4 && names > 0 && random() % 4 == 0)
        return line + "label name" + std::to_string(random() % names) + "\n";
    if (kind == 4)
        return line + "label " + Hex((byteAt(1) | byteAt(2) << 8) - 2) + "+2\n";
    const std::uint32_t byte = byteAt(random() % 2);
    const std::uint32_t other = random() % 256;
    const std::uint32_t target = kind % 2 ? (byte | other << 8) : (other | byte << 8);
    const std::uint32_t offset = random() % 3; // none, +1 or -1
    const std::uint32_t given = offset == 0 ? target : offset == 1 ? target - 1 : target + 1;
    return line + (kind % 2 ? "low " : "high ") + Hex(given) + (offset == 0 ? "" : offset == 1 ? "+1" : "-1") + "\n";
}

// What a directive says of its bytes that another may not say too: a file where two contradict
// is refused, so the random directives leave out one that would.
enum Claim { TextClaim, TableClaim, CodeClaim, NotCodeClaim, EntryClaim, NotEntryClaim, RelocatedClaim };

struct Claims {
    struct Span {
        Claim claim;
        std::uint32_t first, last;
    };
    std::vector<Span> spans;
    // Takes the span unless it contradicts one taken: text no table, code and entries no
    // not code, an entry no not entry, a relocated block no other.
    bool Take(Claim claim, std::uint32_t first, std::uint32_t last)
    {
        const auto against = [&](Claim a, Claim b) {
            const auto pair = [&](Claim x, Claim y) { return (a == x && b == y) || (a == y && b == x); };
            return pair(TextClaim, TableClaim) || pair(CodeClaim, NotCodeClaim) || pair(EntryClaim, NotCodeClaim) ||
                   pair(EntryClaim, NotEntryClaim) || pair(RelocatedClaim, RelocatedClaim);
        };
        for (const Span &span : spans)
            if (against(claim, span.claim) && span.first <= last && first <= span.last)
                return false;
        spans.push_back({claim, first, last});
        return true;
    }
};

// A marks file of `count` directives over `start` to `end` (exclusive), of every kind.
std::string RandomDirectives(std::mt19937 &random, std::uint32_t start, std::uint32_t end, int count)
{
    const std::uint32_t size = end - start;
    const auto at = [&](std::uint32_t room = 1) { return start + random() % (size > room ? size - room : 1); };
    const auto span = [&](std::uint32_t longest) { return 1 + random() % longest; };
    const char *const sets[] = {"", "screen ", "petscii ", "ascii ", "apple ", "atascii "};
    const char *const endings[] = {"", " end $00", " zero", " high", " length", " length end $FF"};
    std::string text;
    Claims claims;
    int names = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t first = at(40);
        const std::uint32_t length = std::min<std::uint32_t>(span(32), end - first);
        const std::uint32_t last = first + length - 1;
        const std::string range = Hex(first) + "-" + Hex(last);
        switch (random() % 19) {
        case 0:
            if (claims.Take(CodeClaim, first, last))
                text += "code " + range + "\n";
            break;
        case 1: text += "byte " + range + "\n"; break;
        case 2: text += "word " + range + "\n"; break;
        case 3:
            if (claims.Take(TextClaim, first, last))
                text += std::string("text ") + sets[random() % 6] + range + endings[random() % 6] + "\n";
            break;
        case 4: text += "number " + range + "\n"; break;
        case 5: {
            const std::uint32_t words = std::max<std::uint32_t>(1, length / 2);
            if (claims.Take(TableClaim, first, first + 2 * words - 1))
                text += "table words " + Hex(first) + "-" + Hex(first + 2 * words - 1) + (random() % 2 ? " rts" : "") +
                        (random() % 3 == 0 ? " from 1" : "") + "\n";
            break;
        }
        case 6: {
            const std::uint32_t entries = std::max<std::uint32_t>(1, length / 2);
            if (claims.Take(TableClaim, first, first + 2 * entries - 1))
                text += "table split " + Hex(first) + "-" + Hex(first + entries - 1) + " " + Hex(first + entries) + "-" +
                        Hex(first + 2 * entries - 1) + (random() % 2 ? " rts" : "") + "\n";
            break;
        }
        case 7:
            text += "pointer code " + Hex(first) + (random() % 2 ? " " + Hex(first + 2 + random() % 4) : "") + " to " + Hex(at()) +
                    (random() % 3 == 0 ? " rts" : "") + (random() % 3 == 0 ? " loads-only" : "") + "\n";
            break;
        case 8: text += "pointer data " + Hex(first) + "\n"; break;
        case 9:
            if (first >= start + 3)
                text += "inline " + range + (random() % 2 ? " text" : "") + "\n";
            break;
        case 10: text += "skip " + Hex(first) + (random() % 2 ? " 1" : " 2") + "\n"; break;
        case 11:
            if (claims.Take(RelocatedClaim, first, last))
                text += "relocated " + range + " at " + Hex(0xC000 + random() % 0x1000) + "\n";
            break;
        case 12: {
            const std::uint32_t target = at();
            if (claims.Take(EntryClaim, target, target))
                text += "handler " + Hex(target) + (random() % 2 ? " in $0314" : " by $E45C") + "\n";
            break;
        }
        case 13: text += "label " + Hex(at()) + " name" + std::to_string(names++) + (random() % 3 == 0 ? " 2" : "") + "\n"; break;
        case 14: text += (random() % 2 ? "remark " : "comment ") + Hex(at()) + " a note\n"; break;
        case 15:
            if (claims.Take(NotCodeClaim, first, last))
                text += "not code " + range + "\n";
            break;
        case 16: {
            const std::uint32_t address = at();
            if (claims.Take(NotEntryClaim, address, address))
                text += "not entry " + Hex(address) + "\n";
            break;
        }
        case 17: {
            const std::uint32_t page = (at() + 0xFF) & 0xFF00;
            text += "align " + Hex(page < end ? page : first & 0xFF00) + "\n";
            break;
        }
        default: {
            const std::uint32_t entry = at();
            if (random() % 2 == 0)
                text += "basic " + range + "\n";
            else if (claims.Take(EntryClaim, entry, entry))
                text += "entry " + Hex(entry) + "\n";
            break;
        }
        }
    }
    return text;
}

// The first line where two outputs part, with its number: a whole listing says too much.
std::string FirstDifference(const std::string &a, const std::string &b)
{
    std::size_t line = 1, at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        line += a[at++] == '\n';
    const std::size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    return "line " + std::to_string(line) + ":\n  " + a.substr(start, a.find('\n', start) - start) + "\n  " +
           b.substr(start, b.find('\n', start) - start);
}

// The lister's output under `args` in `format`, but for the line of the options; the marks
// saved to `save` where it is given.
std::string Listed(std::vector<std::string> args, const std::string &save, const char *format, const std::string &program)
{
    if (!save.empty())
        args.insert(args.end(), {"--save-marks", save});
    args.insert(args.end(), {"--format", format, program});
    std::string out, err;
    EXPECT_EQ(RunLister(args, out, err), 0) << err;
    return WithoutOptionsLine(out);
}

} // namespace

using SavedMarks = TempFolderTest;

TEST_F(SavedMarks, ReadAloneGiveTheSameListingAndSourceOnRandomProgramsUnderRandomDirectives)
{
    std::mt19937 random(31);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::uint32_t start = 0x0400 + random() % 0x8000;
        const std::uint32_t size = 16 + random() % 1024;
        std::string bytes;
        for (std::uint32_t i = 0; i < size; ++i) // random bytes, and runs of letters that read as text
            bytes += static_cast<char>(random() % 4 == 0 ? 'A' + random() % 26 : random() % 256);
        const std::string program = dir + "/program.bin";
        std::ofstream(program, std::ios::binary) << bytes;
        const std::string given = dir + "/given.marks";
        const std::string directives = RandomDirectives(random, start, start + size, 1 + static_cast<int>(random() % 40));
        // Operand directives after them, of a generator of their own, so that the rest stay as
        // they were: over the labels of the file too.
        std::string withOperands = directives;
        std::mt19937 operandRandom(round);
        int names = 0;
        for (std::size_t at = directives.find("label $"); at != std::string::npos; at = directives.find("label $", at + 1))
            ++names;
        for (std::uint32_t i = operandRandom() % 8; i > 0; --i)
            withOperands += RandomOperand(operandRandom, start, bytes, start + operandRandom() % size, names);
        std::ofstream(given, std::ios::binary) << withOperands;
        const std::string saved = dir + "/saved.marks";

        std::vector<std::string> options = {"--start", Hex(start)};
        if (round % 3 == 1)
            options.insert(options.end(), {"--platform", round % 2 ? "c64" : "atari"});
        std::vector<std::string> first = options;
        first.insert(first.end(), {"--marks", given});
        if (round % 3 == 0)
            first.push_back("--trace");
        std::vector<std::string> read = options;
        read.insert(read.end(), {"--marks", saved});
        for (const char *format : Formats) {
            SCOPED_TRACE(format);
            const std::string before = Listed(first, saved, format, program);
            const std::string text = ReadAll(saved);
            const std::string after = Listed(read, dir + "/again.marks", format, program);
            EXPECT_TRUE(after == before) << FirstDifference(after, before) << "\n" << withOperands << "\nsaved:\n" << text;
            EXPECT_EQ(ReadAll(dir + "/again.marks"), text) << withOperands;
        }
    }
}

// A text hint over a BIT skip's opcode that is marked code: the source writes the opcode as a
// byte, but the hint says nothing of code, in the source and in the saved file alike, so the
// screen codes' setup lines stand in neither source.
TEST_F(SavedMarks, TextOverASkippingBitOpcodeIsLeftOutInTheSourceAsInTheSavedFile)
{
    const std::string program = dir + "/skips.bin";
    std::ofstream(program, std::ios::binary) << std::string("\xA9\x01"      // C000 lda #$01
                                                            "\x2C\xA9\x02"  // C002 bit $02A9, skips lda #$02
                                                            "\x24\x18"      // C005 bit $18, skips clc
                                                            "\x8D\x20\xD0"  // C007 sta $D020
                                                            "\x60",         // C00A rts
                                                            11);
    const std::string given = dir + "/skips.marks";
    std::ofstream(given, std::ios::binary) << "text screen $C002-$C005\ncode $C000-$C00A\nskip $C002 2\nskip $C005 1\n";
    const std::string saved = dir + "/skips-saved.marks";
    for (const char *format : Formats) {
        SCOPED_TRACE(format);
        const std::vector<std::string> options = {"--start", "$C000", "--platform", "c64", "--marks"};
        std::vector<std::string> first = options, read = options;
        first.push_back(given);
        read.push_back(saved);
        const std::string before = Listed(first, saved, format, program);
        EXPECT_EQ(before.find("scrcode"), std::string::npos) << before;
        const std::string after = Listed(read, "", format, program);
        EXPECT_TRUE(after == before) << FirstDifference(after, before) << "\nsaved:\n" << ReadAll(saved);
    }
}
