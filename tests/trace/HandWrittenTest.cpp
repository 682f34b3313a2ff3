// The tracer held against hand-written programs of the idioms such programs are made of
// (tests/trace/programs/*.a, and some of the edit test's, tests/edit/programs/*.a, assembled
// here by ACME): what each really executes on the small
// machine must be listed as instructions, and nothing between its dat_NAME and dat_NAME_end
// labels may be. A naive tracer's figure (branches, JMP and JSR only) stands beside each.

#include "Judge.h"
#include "Listing.h"
#include "Machine.h"
#include "ProgramLoader.h"
#include "Trace.h"
#include "TraceVectors.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long long InstructionLimit = 200000;

struct HandWritten {
    const char *name;
    const char *idiom;
    std::int32_t flatAt;     // a raw image for a machine without a KERNAL loaded here; 0 for a C64 PRG
    long long irqEvery;      // the machine's interrupt requests
    const char *platform = ""; // "atari": the raw image is an Atari's, started where it is loaded
    MachineArea runnable{};    // where the program runs code it copies out of itself, if anywhere
    Cpu cpu = Cpu::Nmos6502;   // the part it is written for
};

// The source of a hand-written program: the tracer's own, or one of the edit test's.
std::string SourceOf(const std::string &name)
{
    const std::string own = std::string(TRACE_PROGRAMS) + "/" + name + ".a";
    return std::filesystem::exists(own) ? own : std::string(EDIT_PROGRAMS) + "/" + name + ".a";
}

// Made again by each test that finds it gone: each test removes it at its end.
std::string Folder()
{
    static const std::string folder = MakeTempFolder("kelvane-hand-");
    std::filesystem::create_directories(folder);
    return folder;
}

// The labels of ACME's symbol list: "\tname\t= $80d\t; unused".
std::map<std::string, std::int32_t> ReadSymbols(const std::string &path)
{
    std::map<std::string, std::int32_t> symbols;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, equals, value;
        if (fields >> name >> equals >> value && equals == "=" && value.size() > 1 && value[0] == '$')
            symbols[name] = static_cast<std::int32_t>(std::stol(value.substr(1), nullptr, 16));
    }
    return symbols;
}

struct Outcome {
    long long executed = 0, listed = 0, naive = 0;
    long long data = 0, dataListed = 0, dataNaive = 0;
    std::string stoppedBy;
};

Outcome Judge(const HandWritten &program)
{
    Outcome outcome;
    const std::string source = SourceOf(program.name);
    const std::string output = Folder() + "/" + program.name + (program.flatAt != 0 ? ".bin" : ".prg");
    const std::string symbolsPath = Folder() + "/" + program.name + ".sym";
    const std::string command = std::string("acme -f ") + (program.flatAt != 0 ? "plain" : "cbm") + " -l '" + symbolsPath + "' -o '" +
                                output + "' '" + source + "' >'" + Folder() + "/" + program.name + ".log' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << program.name;
    const std::map<std::string, std::int32_t> symbols = ReadSymbols(symbolsPath);

    auto state = std::make_unique<ProgramState>();
    if (program.flatAt != 0) {
        std::ifstream in(output, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            state->addressSpace[static_cast<std::size_t>(program.flatAt) + i] = static_cast<std::uint8_t>(bytes[i]);
        state->range = {program.flatAt, program.flatAt + static_cast<std::int32_t>(bytes.size())};
    } else {
        LoaderDialogs dialogs;
        dialogs.askText = [](std::string_view, std::string_view, std::string_view) { return std::string(); };
        dialogs.showMessage = [](const std::string &message) { ADD_FAILURE() << message; };
        if (!LoadProgramFile(*state, output, dialogs))
            return outcome;
    }
    state->cpu = program.cpu;

    // Where the machine starts: the SYS line, or the RESET vector.
    MachineOptions options;
    options.atari = std::string(program.platform) == "atari";
    options.flat = program.flatAt != 0 && !options.atari;
    options.irqEvery = program.irqEvery;
    if (program.runnable.last != 0)
        options.runnable = {program.runnable};
    const std::int32_t entry = options.atari ? program.flatAt : options.flat ? state->addressSpace[0xFFFC] | state->addressSpace[0xFFFD] << 8 : FindBasicStart(*state).sysAddress;
    const MachineRun run = RunMachine(*state, entry, InstructionLimit, options);
    outcome.stoppedBy = run.stoppedBy;
    EXPECT_TRUE(run.stoppedBy == "returned" || run.stoppedBy == "trap") << program.name << ": " << run.stoppedBy;

    // The naive tracer starts where the tracer's automatic entries are: the SYS line and the
    // 6502's vectors in the range.
    std::vector<std::int32_t> naiveEntries = {entry};
    for (std::int32_t vector = 0xFFFA; vector < 0xFFFF; vector += 2)
        if (vector >= state->range.RangeStart && vector + 1 < state->range.RangeEnd)
            naiveEntries.push_back(state->addressSpace[static_cast<std::size_t>(vector)] |
                                   state->addressSpace[static_cast<std::size_t>(vector + 1)] << 8);
    const std::vector<bool> naive = NaiveInstructionBytes(*state, naiveEntries);

    TraceInput input;
    AddTraceVectors(input, program.platform, *state);
    TraceProgram(*state, input);
    const std::vector<bool> listed = InstructionBytes(*state);

    std::vector<std::int32_t> missed, misread;
    for (std::int32_t at = state->range.RangeStart; at < state->range.RangeEnd; ++at)
        if (run.executed[static_cast<std::size_t>(at)]) {
            ++outcome.executed;
            outcome.naive += naive[static_cast<std::size_t>(at)];
            if (listed[static_cast<std::size_t>(at)])
                ++outcome.listed;
            else
                missed.push_back(at);
        }
    for (const auto &[name, start] : symbols) {
        if (name.rfind("dat_", 0) != 0 || (name.size() > 4 && name.substr(name.size() - 4) == "_end"))
            continue;
        const auto end = symbols.find(name + "_end");
        EXPECT_NE(end, symbols.end()) << program.name << ": " << name << " has no end";
        if (end == symbols.end())
            continue;
        for (std::int32_t at = start; at < end->second; ++at) {
            ++outcome.data;
            outcome.dataNaive += naive[static_cast<std::size_t>(at)];
            if (listed[static_cast<std::size_t>(at)]) {
                ++outcome.dataListed;
                misread.push_back(at);
            }
        }
    }
    EXPECT_TRUE(missed.empty()) << program.name << ": executed, not listed as instructions:" << Ranges(missed);
    EXPECT_TRUE(misread.empty()) << program.name << ": data listed as instructions:" << Ranges(misread);
    EXPECT_GT(outcome.data, 0) << program.name;
    return outcome;
}

} // namespace

TEST(TraceOnHandWrittenPrograms, ListsEverythingExecutedAndNoDataAsInstructions)
{
    const HandWritten programs[] = {
        {"raster", "raster interrupt installed through $0314", 0, 60},
        {"brk", "BRK calls through a handler installed at $0316", 0, 0},
        {"flat", "a ROM without KERNAL: $FFFA vectors, IRQ and BRK at $FFFE, a trap", 0xE000, 40},
        {"dispatch", "RTS dispatch: split address-1 tables, a word table", 0, 0},
        {"inline", "text and arguments after JSR", 0, 0},
        {"skips", "CLC/BCC, LDA #0/BEQ, BEQ/BNE, a BIT skip", 0, 0},
        {"selfmod", "a JMP whose operand is copied in, JMP (zp) from split tables, JMP (vector) picked", 0, 0},
        {"monitor", "a monitor: entered by BRK, commands through RTS, inline messages", 0, 0},
        {"vbi", "Atari vertical blank handlers installed through SETVBV", 0x2000, 50, "atari"},
        {"jumptab", "a jump table right after the call, picked by A", 0, 0},
        {"bounds", "table lengths checked on the way to the pick: CMP / BCC to it, a check in the caller", 0, 0},
        {"tokens", "a token loop: statements from words less one by token times two, entered by RTS or by a JMP to a routine's", 0, 0},
        {"chrget", "a routine copied into zero page that steps its own operand, called there", 0, 0, "", {0x0073, 0x0082}},
        // NEXT jumps to W-1 in zero page, where the cold start put JMP (indirect).
        {"forth", "indirect-threaded code: NEXT, code fields, word lists, dictionary headers", 0, 0, "", {0x00FD, 0x00FF}},
        {"cmos", "the W65C02S's own: BRA, BBR/BBS, JMP (table,X) picked by a checked X, LDA (zp)", 0, 0, "", {}, Cpu::Wdc65C02},
    };
    std::string table = "| Program | Idiom | Executed bytes | listed as instructions | naive tracer | Data bytes | listed as instructions | naive tracer | run ended by |\n"
                        "|---|---|---|---|---|---|---|---|---|\n";
    for (const HandWritten &program : programs) {
        const Outcome o = Judge(program);
        table += std::string("| ") + program.name + " | " + program.idiom + " | " + std::to_string(o.executed) + " | " +
                 Percent(o.listed, o.executed) + " | " + Percent(o.naive, o.executed) + " | " + std::to_string(o.data) + " | " +
                 std::to_string(o.dataListed) + " | " + std::to_string(o.dataNaive) + " | " + o.stoppedBy + " |\n";
    }
    std::printf("%s", table.c_str());
    std::filesystem::remove_all(Folder());
}

namespace {

// The tracer's findings on one program, as text: "split lows highs 4 +1", "words verbs 2 +1",
// "pointer 0819/081D irq", "inline 080D-0815 text", by the program's own labels.
// A raw image loaded at `rawAt` for `platform` where that is given; run on `cpu`.
std::string FindingsOf(const char *name, const char *platform = "", std::int32_t rawAt = 0, Cpu cpu = Cpu::Nmos6502)
{
    const std::string source = SourceOf(name);
    const std::string output = Folder() + "/" + name + ".prg";
    const std::string symbolsPath = Folder() + "/" + name + ".sym";
    const std::string command = std::string("acme -f ") + (rawAt != 0 ? "plain" : "cbm") + " -l '" + symbolsPath + "' -o '" + output + "' '" + source + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
    std::map<std::int32_t, std::string> labels;
    for (const auto &[label, value] : ReadSymbols(symbolsPath))
        if (label.rfind("dat_", 0) != 0)
            labels.emplace(value, label);
    auto label = [&](std::int32_t at) {
        const auto found = labels.find(at);
        return found != labels.end() ? found->second : Hex4(at);
    };
    auto state = std::make_unique<ProgramState>();
    LoaderDialogs dialogs;
    dialogs.askText = [](std::string_view, std::string_view, std::string_view) { return std::string(); };
    dialogs.showMessage = [](const std::string &message) { ADD_FAILURE() << message; };
    if (rawAt != 0) {
        std::ifstream in(output, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            state->addressSpace[static_cast<std::size_t>(rawAt) + i] = static_cast<std::uint8_t>(bytes[i]);
        state->range = {rawAt, rawAt + static_cast<std::int32_t>(bytes.size())};
    } else if (!LoadProgramFile(*state, output, dialogs)) {
        return "";
    }
    state->cpu = cpu;
    TraceInput input;
    AddTraceVectors(input, platform, *state);
    const TraceFindings findings = TraceProgram(*state, input);
    std::string text;
    for (const TraceSplitTable &table : findings.splitTables)
        text += "split " + label(table.low) + " " + label(table.high) + " " + std::to_string(table.count) + " +" + std::to_string(table.bias) + "\n";
    for (const TraceWordTable &table : findings.wordTables)
        text += "words " + label(table.start) + " " + std::to_string(table.count) + " +" + std::to_string(table.bias) + "\n";
    for (const TraceCodePointer &pointer : findings.codePointers)
        text += "pointer " + Hex4(pointer.low) + "/" + Hex4(pointer.high) + " " + label(pointer.target) + " +" + std::to_string(pointer.bias) + "\n";
    for (const TraceInlineData &data : findings.inlineData)
        text += "inline " + label(data.call) + " " + Hex4(data.start) + "-" + Hex4(data.end - 1) + (data.text ? " text" : "") + "\n";
    for (const TraceRelocatedBlock &block : findings.relocatedBlocks)
        text += "copy " + label(block.source) + " to " + label(block.run) + " " + std::to_string(block.length) + "\n";
    return text;
}

} // namespace

TEST(TraceOnHandWrittenPrograms, ReportsTheTablesPointersAndInlineDataItFound)
{
    // The operands of LDA #<irq (at $081A) and LDA #>irq (at $081F).
    EXPECT_EQ(FindingsOf("raster"), "pointer 081B/0820 irq +0\n");
    EXPECT_EQ(FindingsOf("brk"), "words calls 2 +0\npointer 080E/0813 brkHandler +0\n");
    EXPECT_EQ(FindingsOf("dispatch"), "split lows highs 4 +1\nwords verbs 2 +1\n");
    EXPECT_EQ(FindingsOf("monitor"), "split lows highs 3 +1\npointer 080E/0813 monitor +0\ninline monitor 081D-0826 text\n"
                                     "inline 083E 0841-0843 text\ninline registers 085F-086E text\n");
    EXPECT_EQ(FindingsOf("inline"), "inline start 0810-0816 text\ninline 0817 081A-081B\ninline 081C 081F-0824 text\n");
    // The handlers end where the code names the vectors; the vector picked is the word at
    // vectors + 2 ($0899); twice an index below 2 picks one of two routines. The vectors the
    // JMPs name as they stand ($0897, and the table's first at $0900) hold code too.
    EXPECT_EQ(FindingsOf("selfmod"), "split pointerLows pointerHighs 2 +0\nwords handlers 3 +0\nwords routines 2 +0\n"
                                     "pointer 0897/0898 first +0\npointer 0899/089A second +0\npointer 0900/0901 light +0\n");
    // Three entries each, from CMP #3 / BCC to the pick and from CPX #3 / BCS before the call.
    // The operands of LDY #<vbi and LDX #>vbi, and of the deferred handler's, but not LDA #6
    // with LDX #>vbi, though $2006 is code; the OS's own handlers put back lie outside.
    EXPECT_EQ(FindingsOf("vbi", "atari", 0x2000), "pointer 2005/2003 vbi +0\npointer 200E/200C deferred +0\n");
    // The words after each call of JUMPS, up to the code right after them, or as many as the
    // CMP #2 / BCS before the call lets A pick (the next word, restart, points at code too).
    EXPECT_EQ(FindingsOf("jumptab"), "words cases 3 +0\nwords halves 2 +0\nwords commands 3 +0\n");
    EXPECT_EQ(FindingsOf("bounds"), "split lows highs 3 +1\nwords voices 3 +1\n");
    // The statements below the CMP #4 on the token less $80, doubled; the functions, pushed
    // before a JMP to the routine that fetches their argument, with no bound, up to the
    // program text that the code names.
    EXPECT_EQ(FindingsOf("tokens"), "words stmts 4 +1\nwords funcs 3 +1\n");
    // The routine copied into zero page by STA zp,X.
    EXPECT_EQ(FindingsOf("chrget"), "copy get to chrget 16\n");
    // The words that JMP (commands,X) goes through, as many as CPX #6 / BCS before it lets X
    // pick; the first of them also as the vector the JMP names as it stands.
    EXPECT_EQ(FindingsOf("cmos", "", 0, Cpu::Wdc65C02), "words commands 3 +0\npointer 085A/085B red +0\n");
    std::filesystem::remove_all(Folder());
}
