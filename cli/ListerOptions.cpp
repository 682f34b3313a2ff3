/*
 * Reads the command line into a ListerOptions in one pass from left to right, then settles what
 * depends on the whole line: --list against the output files, a missing input, and the processor
 * against the platform and the source format. ParseOptions stops at the first bad argument, with a
 * message and the usage lines on `err` and code 2. Options that shape the result are also kept as
 * text in `shaping` once their value has passed its check, so their order there is the order
 * given. The processor is resolved after the loop, because --cpu and --platform may come in either
 * order.
 */
#include "ListerOptions.h"

#include "ListerHelp.h"
#include "MarksFile.h"
#include "PlatformNames.h"
#include "PlatformSourceNames.h"

#include <string_view>

#ifndef KELVANE_VERSION
// A build may define the version itself; with this fallback --version prints "kelvane-list 0".
#define KELVANE_VERSION "0"
#endif

// ListerHelp.h must be included above this definition: its extern declaration gives the const
// pointer external linkage, and without it the name would be private to this file.
const char *const ListerUsage = "usage: kelvane-list [--format lst|ca65|acme|64tass|dasm|xa] [--cpu NAME] [--bytes]\n"
                                "                    [--start ADDR] [--trace] [--entry ADDR]... [--marks FILE]...\n"
                                "                    [--mark KIND:ADDR]... [--save-marks FILE] [--save-labels [FORMAT:]FILE]...\n"
                                "                    [--labels [FORMAT:]FILE]... [--platform NAME] [--offset N] [--length N]\n"
                                "                    [--bank N|all] [--file NAME] [--all-segments] [--list] [-o FILE] FILE\n";

namespace {

// Shared by the messages of --mark, --start and --entry, so the three describe an address alike.
constexpr const char *AddressRule = "0 to 65535: decimal, $hexadecimal or %binary";

// KIND:ADDR, the address taken as a marks file takes it; the empty string when it is good,
// otherwise what is wrong.
std::string ParseMark(const std::string &text, std::pair<MarkKind, std::int32_t> &mark)
{
    // Without a colon `find` gives npos and the whole text becomes the kind, so "code" alone
    // passes the kind test and goes on to the address check with an empty address.
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    if (kind == "code")
        mark.first = MarkKind::Code;
    else if (kind == "byte")
        mark.first = MarkKind::Byte;
    else if (kind == "word")
        mark.first = MarkKind::Word;
    else
        return "bad mark " + QuotedField(text) + ": KIND:ADDR with KIND code, byte or word";
    // The test for npos is needed because npos + 1 wraps to 0, and substr(0) would then offer the
    // whole text as the address. For "code:$C000" this takes "$C000".
    const std::string address = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (!ParseWholeAddress(address, mark.second))
        return "bad mark " + QuotedField(text) + ": " + QuotedField(address) + " is no address (" + AddressRule + ")";
    return {};
}

} // namespace

// The assemblers that write source for `cpu`, for a message: "ca65, acme, 64tass and xa".
std::string FormatsWritingFor(Cpu cpu)
{
    // The processor's enum value is the index into each format's `cpuLines`, so the order of that
    // table must follow the enum.
    std::vector<std::string_view> names;
    for (int i = 0; i < SourceFormatCount; ++i)
        if (TableOf(static_cast<SourceFormat>(i)).cpuLines[static_cast<std::size_t>(cpu)].written)
            names.push_back(SourceFormatName(static_cast<SourceFormat>(i)));
    std::string text;
    // The first name gets no separator even when it is also the last, as that test comes first.
    // Three names join as "A, B and C", two as "A and B".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
    return text;
}

// Returns 0 to go on, or the exit code to stop with.
int ParseOptions(const std::vector<std::string> &args, ListerOptions &options, std::string &out, std::string &err)
{
    bool haveInput = false;
    // Set by "--": each later argument is then a file name, even one that starts with a dash.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Only long options are split, at the first '=', so "--file=a=b" is --file with the value
        // "a=b". A short "-o=x" stays whole and ends as an unknown option.
        if (!optionsEnded && arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        // Takes the text after '=' or else consumes the next argument by moving the loop's own
        // index on, even if that argument looks like an option. An empty value after '=' counts as
        // given, so the branches that need some text test for empty themselves.
        auto value = [&](std::string &into) {
            if (inlineValue) {
                into = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        // Returns the exit code so that a branch can report and stop in one statement.
        auto usageError = [&](const std::string &why) {
            err += "kelvane-list: " + why + "\n" + ListerUsage;
            return 2;
        };

        // A lone "-" and an empty argument are taken as the input's name, not as options. A second
        // such argument is an error, not a replacement.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (haveInput)
                return usageError("only one FILE may be given");
            options.inputPath = args[i];
            haveInput = true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            out += ListerUsage;
            out += ListerHelp;
            // Stops here without the checks below, so neither --help nor --version needs a FILE,
            // and the arguments after it are not read.
            return -1;
        } else if (arg == "--version") {
            out += std::string("kelvane-list ") + KELVANE_VERSION + "\n";
            return -1;
        } else if (arg == "--format") {
            std::string text;
            if (!value(text))
                return usageError("--format needs lst, ca65, acme, 64tass, dasm or xa");
            // "lst" is no source format: it only clears `source`, and ParseSourceFormat is not
            // asked about it. The last --format wins, so "--format acme --format lst" gives a
            // listing.
            options.source = text != "lst";
            if (options.source && !ParseSourceFormat(text, options.format))
                return usageError("unknown format '" + text + "': lst, ca65, acme, 64tass, dasm or xa");
            options.shaping.push_back(OptionText(arg, text));
        } else if (arg == "--cpu") {
            std::string name;
            if (!value(name))
                return usageError("--cpu needs " + std::string(CpuNameList()));
            if (!ParseCpu(name, options.cpu))
                return usageError("unknown cpu '" + name + "': " + std::string(CpuNameList()));
            options.cpuGiven = true;
            options.shaping.push_back(OptionText(arg, name));
        } else if (arg == "--labels") {
            std::string name;
            if (!value(name) || name.empty())
                return usageError("--labels needs a file name");
            // The path can be tested only after the argument has been taken apart, since a format
            // prefix may leave nothing behind it. The entry already pushed does no harm then, as
            // the error ends the run.
            options.labelFiles.push_back(LabelFileArgumentOf(name, false));
            if (options.labelFiles.back().path.empty())
                return usageError("--labels needs a file name after " + name);
            options.shaping.push_back(OptionText(arg, name));
        } else if (arg == "--platform") {
            std::string name;
            // A throwaway set of names: adding to it only tests that the platform is known, and
            // the name alone is kept.
            SourceNames probe;
            if (!value(name))
                return usageError("--platform needs " + PlatformNameList());
            if (!AddPlatformNames(probe, name))
                return usageError("unknown platform '" + name + "': " + PlatformNameList());
            options.platform = name;
            options.shaping.push_back(OptionText(arg, name));
        } else if (arg == "--offset" || arg == "--length" || arg == "--bank") {
            std::string text;
            long long count = 0;
            if (!value(text))
                return usageError(arg + " needs a number");
            // Must come before the number is parsed, which would refuse the word. The `continue`
            // also passes over the lines below that store a count.
            if (arg == "--bank" && text == "all") {
                options.file.bank = AllBanks;
                options.shaping.push_back(OptionText(arg, text));
                continue;
            }
            if (!ParseByteCount(text, count) || (arg == "--length" && count == 0))
                return usageError("bad " + arg.substr(2) + " '" + text + "': " +
                                  (arg == "--length" ? "1 or more" : "0 or more") + ", decimal, $hex or %binary" +
                                  (arg == "--bank" ? ", or all" : ""));
            // ParseByteCount refuses values above 0x7FFFFFFF, so the narrowing to int loses
            // nothing.
            if (arg == "--bank")
                options.file.bank = static_cast<int>(count);
            else
                (arg == "--offset" ? options.file.offset : options.file.length) = count;
            // Only --offset and --length make a slice, even "--offset 0". The |= keeps a slice set
            // earlier when a --bank follows it.
            options.file.sliced |= arg != "--bank";
            options.shaping.push_back(OptionText(arg, text));
        } else if (arg == "--bytes" && !inlineValue) {
            options.includeBytes = true;
            options.shaping.push_back(OptionText(arg));
        } else if (arg == "--start") {
            if (!value(options.startAnswer))
                return usageError("--start needs an address");
            // As strict as --entry, but for the empty answer, which is the dialog's cancel.
            std::int32_t start = 0;
            if (!options.startAnswer.empty() && !ParseWholeAddress(options.startAnswer, start))
                return usageError("--start: " + QuotedField(options.startAnswer) + " is no address (" + AddressRule + ")");
            // Set for the empty answer too; ReadProgramFile then leaves out the warning a machine
            // file's loader may give.
            options.file.startGiven = true;
            options.shaping.push_back(OptionText(arg, options.startAnswer));
        } else if (arg == "--mark") {
            std::string text;
            std::pair<MarkKind, std::int32_t> mark;
            if (!value(text))
                return usageError("--mark needs KIND:ADDR");
            const std::string wrong = ParseMark(text, mark);
            if (!wrong.empty())
                return usageError("--mark: " + wrong);
            options.marks.push_back(mark);
            options.shaping.push_back(OptionText(arg, text));
        } else if (arg == "--file") {
            if (!value(options.file.file) || options.file.file.empty())
                return usageError("--file needs a name or #N");
            options.file.fileGiven = true;
            options.shaping.push_back(OptionText(arg, options.file.file));
        } else if (arg == "--all-segments" && !inlineValue) {
            options.file.allSegments = true;
            options.shaping.push_back(OptionText(arg));
        } else if (arg == "--list" && !inlineValue) {
            options.list = true;
        } else if (arg == "--trace" && !inlineValue) {
            options.trace = true;
            options.shaping.push_back(OptionText(arg));
        } else if (arg == "--entry") {
            std::string text;
            if (!value(text))
                return usageError("--entry needs an address");
            std::int32_t entry = 0;
            if (!ParseWholeAddress(text, entry))
                return usageError("--entry: " + QuotedField(text) + " is no address (" + AddressRule + ")");
            options.entries.push_back(entry);
            options.shaping.push_back(OptionText(arg, text));
        } else if (arg == "--marks" || arg == "--save-marks" || arg == "--save-labels") {
            std::string name;
            if (!value(name) || name.empty())
                return usageError(arg + " needs a file name");
            // --marks may be repeated and adds up, while the last --save-marks wins. Only --marks
            // enters `shaping`, as the files to be saved are outputs that do not shape the source.
            if (arg == "--marks") {
                options.marksFiles.push_back(name);
                options.shaping.push_back(OptionText(arg, name));
            } else if (arg == "--save-marks") {
                options.saveMarksName = name;
            } else {
                options.saveLabels.push_back(LabelFileArgumentOf(name, true));
                if (options.saveLabels.back().path.empty())
                    return usageError("--save-labels needs a file name after " + name);
            }
        } else if (arg == "-o" || arg == "--output") {
            std::string name;
            if (!value(name) || name.empty())
                return usageError(arg + " needs a file name");
            options.outputName = name;
        } else {
            // Shows the argument as typed; `arg` may have lost its "=value" by now.
            return usageError("unknown option '" + args[i] + "'");
        }
    }
    // Tested after the loop, so that --list and an output option clash in either order.
    if (options.list && (options.outputName || options.saveMarksName || !options.saveLabels.empty())) {
        err += std::string("kelvane-list: --list writes the directory to standard output and nothing else\n") + ListerUsage;
        return 2;
    }
    if (!haveInput) {
        err += std::string("kelvane-list: no FILE given\n") + ListerUsage;
        return 2;
    }
    // A machine built with a CMOS part implies it. A --cpu given wins, as the user may want the
    // program read as another part's (a subset an assembler has); where it is not the
    // machine's, a warning says so, for the opcodes the two parts differ in are read otherwise.
    const Platform *machine = FindPlatform(options.platform);
    // A platform with the NMOS part changes nothing here: `cpu` keeps its default or what --cpu
    // said, and no warning is given.
    const bool cpuOfMachine = machine != nullptr && machine->cpu != Cpu::Nmos6502;
    if (cpuOfMachine && !options.cpuGiven)
        options.cpu = machine->cpu;
    else if (cpuOfMachine && options.cpu != machine->cpu)
        err += "kelvane-list: warning: the " + std::string(machine->machine) + " runs a " + std::string(CpuName(machine->cpu)) +
               "; the program is read as --cpu " + std::string(CpuName(options.cpu)) + " says\n";
    // Has to follow the choice above, since the platform may just have brought in a processor the
    // format cannot write. A plain listing is not held to this.
    if (options.source && !TableOf(options.format).cpuLines[static_cast<std::size_t>(options.cpu)].written) {
        // Explains a processor the user never typed; with --cpu given the phrase stays empty.
        const std::string implied = cpuOfMachine && !options.cpuGiven ? " (the " + std::string(machine->machine) +
                                                                            "'s, which --platform " + options.platform + " implies)"
                                                                      : std::string();
        err += "kelvane-list: " + std::string(SourceFormatName(options.format)) + " has no " + std::string(CpuName(options.cpu)) +
               implied + "; " + FormatsWritingFor(options.cpu) + " write source for it\n" + ListerUsage;
        return 2;
    }
    return 0;
}

