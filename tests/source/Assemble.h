#pragma once
// Runs the real assemblers over written source, in a fresh folder, by the commands the source
// itself names at its top.

#include "Lister.h"
#include "Listing.h"
#include "ProgramLoader.h"
#include "SourceWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

inline constexpr SourceFormat AllFormats[] = {SourceFormat::Ca65, SourceFormat::Acme, SourceFormat::Tass64,
                                             SourceFormat::Dasm, SourceFormat::Xa};
inline constexpr SourceCharset AllCharsets[] = {SourceCharset::Ascii, SourceCharset::Petscii, SourceCharset::Atascii,
                                               SourceCharset::Apple2};

// The longest range whose source each assembler holds. xa keeps its whole input, read once,
// in a room of fixed size (some 200 KB): source of a full 64 KiB image of random code, some
// 31,000 statements, is more than it holds ("Out of memory error"); 40 KiB, some 22,000, it
// takes. The others take the full image.
inline std::int32_t LargestRange(SourceFormat format)
{
    return format == SourceFormat::Xa ? 0xA000 : 0x10000;
}

inline std::string ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct Assembled {
    bool ok = false;
    std::string bytes;
    std::string log; // the assembler's messages, for the failure report
};

// Assembles `source` in `dir` and returns the bytes it gives.
inline Assembled Assemble(SourceFormat format, const std::string &source, const std::string &dir)
{
    const std::string out = dir + "/out.bin";
    const std::string log = dir + "/log.txt";
    std::remove(out.c_str());
    std::string command;
    if (format == SourceFormat::Ca65) {
        // The ld65 config is the second line of the source, after "; ".
        const std::size_t first = source.find('\n');
        const std::size_t second = source.find('\n', first + 1);
        WriteWholeFile(dir + "/src.cfg", source.substr(first + 3, second - first - 3) + "\n");
        WriteWholeFile(dir + "/src.s", source);
        command = "ca65 -o '" + dir + "/src.o' '" + dir + "/src.s' && ld65 -C '" + dir + "/src.cfg' -o '" + out + "' '" +
                  dir + "/src.o'";
    } else if (format == SourceFormat::Acme) {
        WriteWholeFile(dir + "/src.a", source);
        command = "acme -f plain -o '" + out + "' '" + dir + "/src.a'";
    } else if (format == SourceFormat::Tass64) {
        WriteWholeFile(dir + "/src.t", source);
        // -X where the first line asks for it: an output past 64 KiB (a whole cartridge).
        const bool wide = source.rfind("; 64tass -X ", 0) == 0;
        command = std::string("64tass -q ") + (wide ? "-X " : "") + "--nostart -o '" + out + "' '" + dir + "/src.t'";
    } else if (format == SourceFormat::Dasm) {
        WriteWholeFile(dir + "/src.asm", source);
        command = "dasm '" + dir + "/src.asm' -f3 '-o" + out + "'";
    } else {
        // xa writes its warnings (a label it could not size) and still succeeds: the bytes
        // compared show those. The first line asks for -O and a character set where the source
        // holds the Apple II's text or screen codes.
        WriteWholeFile(dir + "/src.xa", source);
        std::string charset;
        if (source.rfind("; xa -O ", 0) == 0)
            charset = "-O " + source.substr(8, source.find(' ', 8) - 8) + " ";
        command = "xa " + charset + "-o '" + out + "' '" + dir + "/src.xa'";
    }
    Assembled result;
    const int status = std::system(("(" + command + ") >'" + log + "' 2>&1").c_str());
    result.log = ReadWholeFile(log);
    // An empty program gives no output file at all with some of the assemblers.
    result.bytes = ReadWholeFile(out);
    result.ok = status == 0;
    return result;
}

inline std::string RangeBytes(const ProgramState &state)
{
    std::string bytes;
    for (std::int32_t a = state.range.RangeStart; a < state.range.RangeEnd; ++a)
        bytes += static_cast<char>(state.addressSpace[static_cast<std::size_t>(a)]);
    return bytes;
}

// Writes the source of the loaded range under `options`, assembles it and checks the bytes.
inline void ExpectRoundTripUnder(const ProgramState &state, const SourceNames &names, const SourceOptions &options,
                                 const std::string &dir, const std::string &what, const SourceRemarks &remarks = {})
{
    const SourceFormat format = options.format;
    const std::string source = SourceText(state, names, remarks, options);
    const Assembled assembled = Assemble(format, source, dir);
    const std::string expected = RangeBytes(state);
    EXPECT_TRUE(assembled.ok) << what << " (" << SourceFormatName(format) << "): " << assembled.log;
    if (assembled.bytes == expected)
        return;
    std::size_t at = 0;
    while (at < expected.size() && at < assembled.bytes.size() && expected[at] == assembled.bytes[at])
        ++at;
    ADD_FAILURE() << what << " (" << SourceFormatName(format) << "): " << assembled.bytes.size() << " bytes for "
                  << expected.size() << ", first difference at offset " << at << "\n"
                  << assembled.log << "\nsource kept in " << dir << ".failed.src";
    WriteWholeFile(dir + ".failed.src", source);
}

// The same in `format`, with the bytes as a comment on each line where asked.
inline void ExpectRoundTrip(const ProgramState &state, const SourceNames &names, SourceFormat format,
                            const std::string &dir, const std::string &what, bool includeBytes = false,
                            const SourceRemarks &remarks = {}, SourceCharset charset = SourceCharset::Ascii)
{
    SourceOptions options;
    options.format = format;
    options.includeBytes = includeBytes;
    // The comments of who refers to each label come with the bytes comment: both are comments
    // that must leave the statements alone.
    options.crossReferences = includeBytes;
    options.charset = charset;
    ExpectRoundTripUnder(state, names, options, dir, what, remarks);
}

// The seed of a random test: KELVANE_SEED replays a run, otherwise the clock; printed either way.
inline unsigned TestSeed(const char *what)
{
    const char *given = std::getenv("KELVANE_SEED");
    const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                           : static_cast<unsigned>(std::random_device{}());
    std::printf("%s: seed %u (replay with KELVANE_SEED=%u)\n", what, seed, seed);
    return seed;
}

// A full image of random bytes under 2000 random marks, its range not yet set.
inline std::unique_ptr<ProgramState> FullImageUnderRandomMarks(std::mt19937 &random)
{
    auto state = std::make_unique<ProgramState>();
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 2000; ++i)
        SetMark(state->markMap, static_cast<std::int32_t>(random() % 65536), static_cast<MarkKind>(random() % 3));
    return state;
}

// A state of random bytes, with a range of up to 3000 of them that now and then starts in zero
// page or ends at the top of memory (as the round says), under random marks over a quarter of
// its addresses: the image of the random round trips.
inline std::unique_ptr<ProgramState> RandomImageUnderRandomMarks(std::mt19937 &random, int round)
{
    auto state = std::make_unique<ProgramState>();
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    const std::int32_t length = 1 + static_cast<std::int32_t>(random() % 3000);
    std::int32_t start = static_cast<std::int32_t>(random() % (65536 - length + 1));
    if (round % 4 == 1)
        start = static_cast<std::int32_t>(random() % 0x100);
    if (round % 4 == 2)
        start = 65536 - length;
    state->range = {start, start + length};
    for (int i = length / 4; i > 0; --i)
        SetMark(state->markMap, start + static_cast<std::int32_t>(random() % static_cast<unsigned>(length)),
                static_cast<MarkKind>(random() % 3));
    return state;
}

inline std::unique_ptr<ProgramState> ProgramAt(std::int32_t start, const std::vector<std::uint8_t> &bytes)
{
    auto state = std::make_unique<ProgramState>();
    std::copy(bytes.begin(), bytes.end(), state->addressSpace.begin() + start);
    state->range = {start, start + static_cast<std::int32_t>(bytes.size())};
    return state;
}

// The program that ACME makes of `source`, its statements after an origin of `start`, in a
// fresh state, the bytes from its label `data` on (where it has one) marked as bytes; nullptr,
// with the failure reported, where ACME refuses it.
inline std::unique_ptr<ProgramState> ProgramFromAcme(std::int32_t start, const std::string &source, const std::string &dir)
{
    char origin[16];
    std::snprintf(origin, sizeof origin, "\t* = $%04X\n", static_cast<unsigned>(start));
    WriteWholeFile(dir + "/fixture.a", origin + source);
    const std::string command = "acme -f plain -l '" + dir + "/fixture.sym' -o '" + dir + "/fixture.bin' '" + dir +
                                "/fixture.a' >'" + dir + "/fixture.log' 2>&1";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "acme refuses the fixture: " << ReadWholeFile(dir + "/fixture.log");
        return nullptr;
    }
    const std::string bytes = ReadWholeFile(dir + "/fixture.bin");
    auto state = ProgramAt(start, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const std::string symbols = ReadWholeFile(dir + "/fixture.sym");
    if (const std::size_t at = symbols.find("\tdata\t= $"); at != std::string::npos)
        for (auto a = static_cast<std::int32_t>(std::strtol(symbols.c_str() + at + 9, nullptr, 16));
             a < state->range.RangeEnd; ++a)
            SetMark(state->markMap, a, MarkKind::Byte);
    return state;
}

// The statements of ca65 source after ".org".
// Loads a program file as the lister does, a raw file at `start`; a message fails the test.
inline bool Load(ProgramState &state, const std::string &path, const std::string &start = StartAddressDefault)
{
    LoaderDialogs dialogs;
    dialogs.askText = [start](std::string_view, std::string_view, std::string_view) { return start; };
    dialogs.showMessage = [](const std::string &message) { ADD_FAILURE() << message; };
    return LoadProgramFile(state, path, dialogs);
}

inline std::string Body(const std::string &text)
{
    const std::size_t org = text.find(".org $");
    return text.substr(text.find('\n', org) + 1);
}

using SourceFolderTest = TempFolderTest;

// A fresh folder, and the lister run in this process with its output and its messages kept.
class ListerFolderTest : public SourceFolderTest {
protected:
    int List(std::vector<std::string> args)
    {
        out.clear();
        err.clear();
        return RunLister(args, out, err);
    }
    std::string out, err;
};
