// The header of the source kelvane-list writes, through the real executable: the options that
// shaped the source and, with --trace, where the tracer started and why.

#include "ListerProcess.h"

#include "../source/Assemble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct SourceHeader : TempFolderTest {
    std::string Write(const std::string &name, const Bytes &bytes)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(FsPath(path), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Write(const std::string &name, const std::string &text)
    {
        return Write(name, Bytes(text.begin(), text.end()));
    }
};

// The options line and the lines that continue it (xa takes no colon in a comment).
std::string OptionLines(const std::string &source)
{
    const std::size_t at = source.find("\n; options");
    if (at == std::string::npos)
        return {};
    std::size_t end = source.find('\n', at + 1);
    while (source.compare(end, 5, "\n;   ") == 0)
        end = source.find('\n', end + 1);
    return source.substr(at + 1, end - at);
}

// A BASIC line 10 SYS 2061, then at $080D: the handler $0819 stored into the C64's IRQ vector,
// RTS, a stray byte, the handler (INC $D020, JMP $EA31), a stray byte and a routine at $0820
// that only an entry reaches.
const Bytes Program = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '2',  '0',  '6',  '1',  0x00, 0x00, 0x00,
                       0xA9, 0x19, 0x8D, 0x14, 0x03, 0xA9, 0x08, 0x8D, 0x15, 0x03, 0x60, 0xFF, 0xEE, 0x20,
                       0xD0, 0x4C, 0x31, 0xEA, 0xFF, 0x60};

// At $FFF0: NOP, then at $FFF1 JMP $FFF1 (RESET), RTI at $FFF4 (NMI and IRQ), five NOPs, the
// vectors.
const Bytes Vectors = {0xEA, 0x4C, 0xF1, 0xFF, 0x40, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xF4, 0xFF, 0xF1, 0xFF, 0xF4, 0xFF};

} // namespace

TEST_F(SourceHeader, NamesTheOptionsInTheirOrderAndWhereTheTracerStarted)
{
    const std::string prg = Write("irq.prg", Program);
    const std::string marks = Write("more.marks", "entry $0820\nentry $080D\n");
    const std::string rom = Write("rom.bin", Vectors);
    Write("my names.lbl", "border = $D020\n");
    struct Case {
        std::vector<std::string> args;
        std::string lines;
    };
    const Case cases[] = {
        // Outputs are no options of the source; the tracer's entries say where each came from,
        // the SYS line, a handler by the vector it is stored into, the entries given by origin.
        {{"--platform", "c64", "--format", "ca65", "--trace", "--save-marks", dir + "/s.marks", "--marks", marks, "-o",
          dir + "/out.s", prg},
         "; options: --platform c64 --format ca65 --trace --marks " + marks +
             "\n;   traced from $0820 (more.marks), $080D (more.marks, SYS), $0819 (in CINV)\n"},
        {{"--format", "acme", "--trace", "--entry", "$0820", "--bytes", prg},
         "; options: --format acme --trace --entry $0820 --bytes\n;   traced from $0820 (--entry), $080D (SYS), $0819 (in CINV)\n"},
        // Without --trace, no entries; a value with a blank or a quote is quoted, an empty one too.
        {{"--format=dasm", "--labels", dir + "/my names.lbl", "--mark", "code:$080D", prg},
         "; options: --format dasm --labels '" + dir + "/my names.lbl' --mark code:$080D\n"},
        // A range that holds the 6502's vectors starts at their targets, each once with every
        // origin, and not at its first address.
        {{"--format", "xa", "--start", "$FFF0", "--trace", rom},
         "; options  --format xa --start $FFF0 --trace\n;   traced from $FFF4 (NMI, IRQ), $FFF1 (RESET)\n"},
        {{"--format", "xa", "--start", "$FFF0", "--entry", "$FFF0", "--trace", rom},
         "; options  --format xa --start $FFF0 --entry $FFF0 --trace\n;   traced from $FFF0 (--entry), $FFF4 (NMI, IRQ), $FFF1 (RESET)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const bool toFile = std::find(c.args.begin(), c.args.end(), "-o") != c.args.end();
        const ListerRun run = Execute(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        const std::string source = toFile ? ReadAll(dir + "/out.s") : run.out;
        // As one line: where it wraps depends on the folder's name (the next test holds that).
        const std::string lines = OptionLines(source);
        std::string joined;
        for (std::size_t at = 0; at < lines.size(); ++at) {
            const bool wrapped = lines.compare(at, 7, "\n;   --") == 0;
            joined += wrapped ? ' ' : lines[at];
            at += wrapped ? 4 : 0;
        }
        EXPECT_EQ(joined, c.lines) << source.substr(0, 600);
        // The lines before it are kept as they were.
        EXPECT_NE(source.find("\n; input"), std::string::npos);
        EXPECT_LT(source.find("\n; input"), source.find("\n; options"));
    }
}

TEST_F(SourceHeader, LongOptionsWrapAtNinetySixColumns)
{
    const std::string prg = Write("irq.prg", Program);
    std::vector<std::string> args = {"--format", "64tass", "--trace"};
    std::string expected = "; options: --format 64tass --trace";
    std::string line = expected;
    for (int address = 0x0801; address < 0x0821; ++address) {
        char entry[8];
        std::snprintf(entry, sizeof entry, "$%04X", static_cast<unsigned>(address));
        args.insert(args.end(), {"--mark", std::string("byte:") + entry});
        const std::string word = std::string(" --mark byte:") + entry;
        if (line.size() + word.size() > 96) {
            expected += "\n;  " + word;
            line = ";  " + word;
        } else {
            expected += word;
            line += word;
        }
    }
    args.push_back(prg);
    const ListerRun run = Execute(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string lines = OptionLines(run.out);
    EXPECT_EQ(lines.substr(0, expected.size()), expected) << lines;
    EXPECT_EQ(lines.substr(expected.size()), "\n;   traced from $080D (SYS), $0819 (in CINV)\n");
    std::size_t start = 0;
    for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 96u) << lines.substr(start, end - start);
}

#ifndef _WIN32
// A name may hold any byte but the slash: line breaks, tabs and what an assembler reads in a
// comment all stay inside it, in every assembler. (Windows takes no such names, nor can it run
// the build machine's assemblers.)
TEST_F(SourceHeader, NamesOfFilesStayInsideTheirComments)
{
    const std::string prg = Write(std::string("p\n\tx.prg"), Program);
    const std::string labels = Write("l\nb\tl:\\*\xFF.lbl", "border = $D020\n");
    const std::string marks = Write("m\n\r:\\*\xFF.marks", "entry $0820\n");
    for (const SourceFormat format : AllFormats) {
        SCOPED_TRACE(std::string(SourceFormatName(format)));
        const ListerRun run = Execute({"--format", std::string(SourceFormatName(format)), "--trace", "--labels", labels,
                                       "--marks", marks, prg});
        ASSERT_EQ(run.code, 0) << run.err;
        const std::string lines = OptionLines(run.out);
        EXPECT_NE(lines.find("traced from $0820 (m"), std::string::npos) << lines;
        const Assembled assembled = Assemble(format, run.out, dir);
        EXPECT_TRUE(assembled.ok) << assembled.log << run.out.substr(0, 800);
        EXPECT_EQ(assembled.bytes, std::string(Program.begin() + 2, Program.end()));
    }
}
#endif
