#include "EditRun.h"

#include "Assemble.h"
#include "ProgramLoader.h"
#include "Trace.h"

#include "../cli/ListerProcess.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::string Hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

std::string Hex2(unsigned value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// What a person sees of each machine: the C64's screen at $0400 with its sprite pointers, and
// its chips and colour RAM; the Atari's colour registers' shadows and its chips; the page the
// ROM without KERNAL writes its message to. The RAM vectors are left out: they hold the
// program's own addresses, which move.
MachineOptions OptionsFor(const EditProgram &program)
{
    MachineOptions options;
    options.flat = program.machine == EditMachine::Flat;
    options.atari = program.machine == EditMachine::Atari;
    options.irqEvery = program.irqEvery;
    options.recordPath = true;
    options.runnable = program.runnable;
    if (program.machine == EditMachine::C64)
        options.watched = {{0x0400, 0x07FF}, {0xD000, 0xDFFF}};
    else if (program.machine == EditMachine::Atari)
        options.watched = {{0x02C0, 0x02C8}, {0xD000, 0xD7FF}};
    else
        options.watched = {{0x0400, 0x07FF}};
    return options;
}

// Where the machine starts the program: the SYS of its BASIC line (a number in its text, which
// the edit leaves alone), its RESET vector (a word of the program, which moves with its label)
// or its first address.
std::int32_t EntryOf(const EditProgram &program, const ProgramState &state)
{
    if (program.machine == EditMachine::C64) {
        const BasicStart basic = FindBasicStart(state);
        return basic.found ? basic.sysAddress : -1;
    }
    if (program.machine == EditMachine::Flat)
        return state.addressSpace[0xFFFC] | state.addressSpace[0xFFFD] << 8;
    return state.range.RangeStart;
}

// "returned", "limit", "trap", "BRK", "opcode JAM": how a run ended, without the addresses,
// which move.
std::string EndOf(const MachineRun &run)
{
    std::string end = run.stoppedBy;
    for (const char *cut : {" at $", " after"})
        if (const std::size_t at = end.find(cut); at != std::string::npos)
            end.resize(at);
    return end;
}

std::string Printable(const std::string &text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : "$" + Hex2(byte);
    }
    return shown;
}

// The last instructions of the original's path before its `at`th, for finding the statement
// that led the edited run astray.
std::string RecentPath(const MachineRun &original, std::size_t at)
{
    std::string text = at > 0 ? ", after" : "";
    for (std::size_t i = at > 8 ? at - 8 : 0; i < at; ++i)
        text += " $" + Hex4(original.path[i]);
    return text;
}

// Where the edited run leaves the path of the original, by the original's addresses: every
// address of the edited build from the nop at `nopAt` to its `end` is one more than the
// original's.
std::string PathParting(const MachineRun &original, const MachineRun &edited, std::int32_t nopAt, std::int32_t end)
{
    std::size_t skip = !edited.path.empty() && edited.path[0] == nopAt ? 1 : 0;
    for (std::size_t i = 0; i < original.path.size(); ++i) {
        if (i + skip >= edited.path.size())
            return "; the edited run ends by " + edited.stoppedBy + " on the original's path, after " + std::to_string(i) +
                   " instructions";
        const std::uint16_t at = edited.path[i + skip];
        const std::uint16_t mapped = at > nopAt && at < end ? static_cast<std::uint16_t>(at - 1) : at;
        if (mapped != original.path[i])
            return "; the edited run goes to $" + Hex4(mapped) + " (as the original's address) where the original goes to $" +
                   Hex4(original.path[i]) + RecentPath(original, i);
    }
    return edited.path.size() > original.path.size() + skip ? "; the edited run goes on" : "; the same path";
}

// The first thing a person would see differently, or empty.
std::string Difference(const MachineRun &original, const MachineRun &edited)
{
    if (original.printed != edited.printed) {
        std::size_t at = 0;
        while (at < original.printed.size() && at < edited.printed.size() && original.printed[at] == edited.printed[at])
            ++at;
        return "printed \"" + Printable(edited.printed.substr(at, 16)) + "\" at character " + std::to_string(at) +
               " where the original printed \"" + Printable(original.printed.substr(at, 16)) + "\"";
    }
    const std::vector<MachineWrite> &a = original.writes, &b = edited.writes;
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        auto shown = [](const std::vector<MachineWrite> &writes, std::size_t at) {
            return at < writes.size() ? "$" + Hex4(writes[at].address) + " = $" + Hex2(writes[at].value) : std::string("nothing");
        };
        if (i >= a.size() || i >= b.size() || !(a[i] == b[i]))
            return "write " + std::to_string(i + 1) + " of " + std::to_string(a.size()) + ": " + shown(b, i) +
                   " where the original wrote " + shown(a, i);
    }
    if (EndOf(original) != EndOf(edited))
        return "ended by " + edited.stoppedBy + " where the original ended by " + original.stoppedBy;
    return {};
}

std::vector<std::string> ListerOptions(const EditProgram &program)
{
    std::vector<std::string> options = {"--trace"};
    if (program.machine == EditMachine::C64)
        options.insert(options.end(), {"--platform", "c64"});
    else if (program.machine == EditMachine::Atari)
        options.insert(options.end(), {"--platform", "atari"});
    if (program.rawAt != 0)
        options.insert(options.end(), {"--start", "$" + Hex4(static_cast<unsigned>(program.rawAt))});
    options.insert(options.end(), program.listerOptions.begin(), program.listerOptions.end());
    return options;
}

std::string FirstLine(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

} // namespace

std::string InsertNopBefore(const std::string &source, const std::string &label)
{
    std::size_t at = 0;
    while (at < source.size()) {
        const std::size_t end = source.find('\n', at);
        const std::size_t length = (end == std::string::npos ? source.size() : end) - at;
        if (source.compare(at, label.size(), label) == 0 &&
            (length == label.size() || std::string(":\t ").find(source[at + label.size()]) != std::string::npos))
            return source.substr(0, at) + "\tnop\n" + source.substr(at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

EditOriginal RunOriginal(const EditProgram &program)
{
    EditOriginal original;
    original.state = std::make_unique<ProgramState>();
    ProgramState &state = *original.state;
    if (program.rawAt != 0) {
        const std::string bytes = ReadWholeFile(program.file);
        std::copy(bytes.begin(), bytes.end(), state.addressSpace.begin() + program.rawAt);
        state.range = {program.rawAt, program.rawAt + static_cast<std::int32_t>(bytes.size())};
    } else {
        LoaderDialogs dialogs;
        dialogs.askText = [](std::string_view, std::string_view, std::string_view) { return std::string(); };
        dialogs.showMessage = [&](const std::string &message) { original.fault = message; };
        if (!LoadProgramFile(state, program.file, dialogs)) {
            original.fault = "the program does not load: " + original.fault;
            return original;
        }
    }
    original.entry = EntryOf(program, state);
    if (original.entry < 0) {
        original.fault = "the program has no entry";
        return original;
    }
    original.run = RunMachine(state, original.entry, program.limit, OptionsFor(program));
    return original;
}

EditOutcome RunEdited(const EditProgram &program, const EditOriginal &original, SourceFormat format, const std::string &dir)
{
    EditOutcome outcome;
    std::vector<std::string> args = ListerOptions(program);
    args.insert(args.end(), {"--format", std::string(SourceFormatName(format)), program.file});
    const ListerRun listed = Execute(args);
    if (listed.code != 0) {
        outcome.fault = "kelvane-list failed: " + FirstLine(listed.err);
        return outcome;
    }
    const bool colon = format == SourceFormat::Ca65 || format == SourceFormat::Xa;
    const std::string label = "L" + Hex4(static_cast<unsigned>(original.entry)) + (colon ? ":" : "");
    outcome.source = InsertNopBefore(listed.out, label);
    // A first address that nothing refers to has no label: its statement follows the origin.
    if (outcome.source.empty() && original.entry == original.state->range.RangeStart) {
        const std::string origin = format == SourceFormat::Ca65   ? "\t.org $"
                                   : format == SourceFormat::Dasm ? "\torg $"
                                                                  : "\t* = $";
        const std::string line = "\n" + origin + Hex4(static_cast<unsigned>(original.entry)) + "\n";
        if (const std::size_t at = listed.out.find(line); at != std::string::npos)
            outcome.source = listed.out.substr(0, at + line.size()) + "\tnop\n" + listed.out.substr(at + line.size());
    }
    if (outcome.source.empty()) {
        outcome.source = listed.out;
        outcome.fault = "no line holds the entry's label " + label;
        return outcome;
    }
    const Assembled assembled = Assemble(format, outcome.source, dir);
    if (!assembled.ok) {
        outcome.fault = "the edited source does not assemble: " + FirstLine(assembled.log);
        return outcome;
    }
    const std::string &bytes = assembled.bytes;
    const std::int32_t origin = original.state->range.RangeStart;
    if (origin + static_cast<std::int32_t>(bytes.size()) > AddressSpaceSize) {
        outcome.fault = "the edited build runs past $FFFF";
        return outcome;
    }
    auto edited = std::make_unique<ProgramState>();
    std::copy(bytes.begin(), bytes.end(), edited->addressSpace.begin() + origin);
    edited->range = {origin, origin + static_cast<std::int32_t>(bytes.size())};
    const std::int32_t entry = EntryOf(program, *edited);
    if (entry < 0) {
        outcome.fault = "the edited build has no entry";
        return outcome;
    }
    // Entered at the nop, the edited build runs one instruction more before the program's own:
    // the interrupts and the limit come that much later, at the same points of the program.
    MachineOptions options = OptionsFor(program);
    options.irqDelay = entry == original.entry ? 1 : 0;
    const MachineRun run = RunMachine(*edited, entry, program.limit + options.irqDelay, options);
    outcome.fault = Difference(original.run, run);
    if (!outcome.fault.empty())
        outcome.fault += PathParting(original.run, run, original.entry, edited->range.RangeEnd);
    return outcome;
}
