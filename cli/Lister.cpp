#include "Lister.h"

#include "Listing.h"
#include "ListingWriter.h"
#include "ProgramLoader.h"
#include "Trace.h"

#include <memory>
#include <optional>
#include <utility>

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "0"
#endif

namespace {

constexpr const char *Usage = "usage: kelvane-list [--bytes] [--start ADDR] [--mark KIND:ADDR]... [-o FILE] FILE\n";

constexpr const char *Help =
    "List a 6502 program as Kelvane's File > Save would write it.\n"
    "\n"
    "FILE is read by the last three letters of its name: ...prg is a PRG file (load address,\n"
    "then the program), ...xex an XEX file (first segment only), anything else raw bytes.\n"
    "Numbers are decimal, $hexadecimal or %binary.\n"
    "\n"
    "Options:\n"
    "  --bytes            include the Byte column (the Yes answer to \"Include bytes?\")\n"
    "  --start ADDR       start address of a raw file (default 0000, i.e. 0); an empty ADDR\n"
    "                     is a cancelled answer\n"
    "  --mark KIND:ADDR   mark ADDR as code, byte or word before listing (repeatable, applied\n"
    "                     in order; a word mark also marks the next address as byte)\n"
    "  -o, --output FILE  write the listing to FILE (\".lst\" is appended unless the name ends\n"
    "                     in lst); without it the listing goes to standard output\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "Long options also take their value after \"=\" (--start=$C000); \"--\" ends the options.\n"
    "\n"
    "Examples:\n"
    "  kelvane-list --bytes game.prg\n"
    "  kelvane-list --start '$C000' --mark 'word:$C010' -o rom rom.bin   (writes rom.lst)\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be loaded or the listing not written,\n"
    "2 a bad command line.\n";

struct Options {
    bool includeBytes = false;
    std::string startAnswer = StartAddressDefault;
    std::vector<std::pair<MarkKind, std::int32_t>> marks;
    std::optional<std::string> outputName;
    std::string inputPath;
    bool trace = false;
    std::vector<std::int32_t> entries;
};

bool ParseMark(const std::string &text, std::pair<MarkKind, std::int32_t> &mark)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    const std::string kind = text.substr(0, colon);
    if (kind == "code")
        mark.first = MarkKind::Code;
    else if (kind == "byte")
        mark.first = MarkKind::Byte;
    else if (kind == "word")
        mark.first = MarkKind::Word;
    else
        return false;
    mark.second = ParseNumber(text.substr(colon + 1));
    return mark.second >= 0 && mark.second <= 0xFFFF;
}

// Returns 0 to go on, or the exit code to stop with.
int ParseOptions(const std::vector<std::string> &args, Options &options, std::string &out, std::string &err)
{
    bool haveInput = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (!optionsEnded && arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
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
        auto usageError = [&](const std::string &why) {
            err += "kelvane-list: " + why + "\n" + Usage;
            return 2;
        };

        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (haveInput)
                return usageError("only one FILE may be given");
            options.inputPath = args[i];
            haveInput = true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            out += Usage;
            out += Help;
            return -1;
        } else if (arg == "--version") {
            out += std::string("kelvane-list ") + KELVANE_VERSION + "\n";
            return -1;
        } else if (arg == "--bytes" && !inlineValue) {
            options.includeBytes = true;
        } else if (arg == "--start") {
            if (!value(options.startAnswer))
                return usageError("--start needs an address");
        } else if (arg == "--mark") {
            std::string text;
            std::pair<MarkKind, std::int32_t> mark;
            if (!value(text))
                return usageError("--mark needs KIND:ADDR");
            if (!ParseMark(text, mark))
                return usageError("bad mark '" + text + "': KIND is code, byte or word, ADDR 0 to 65535");
            options.marks.push_back(mark);
        } else if (arg == "--trace" && !inlineValue) {
            options.trace = true;
        } else if (arg == "--entry") {
            std::string text;
            if (!value(text))
                return usageError("--entry needs an address");
            options.entries.push_back(ParseNumber(text));
        } else if (arg == "-o" || arg == "--output") {
            std::string name;
            if (!value(name) || name.empty())
                return usageError(arg + " needs a file name");
            options.outputName = name;
        } else {
            return usageError("unknown option '" + args[i] + "'");
        }
    }
    if (!haveInput) {
        err += std::string("kelvane-list: no FILE given\n") + Usage;
        return 2;
    }
    return 0;
}

} // namespace

int RunLister(const std::vector<std::string> &args, std::string &out, std::string &err)
{
    Options options;
    const int parsed = ParseOptions(args, options, out, err);
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;

    auto state = std::make_unique<ProgramState>();
    for (const auto &[kind, address] : options.marks)
        SetMark(state->markMap, address, kind);

    auto report = [&err](const std::string &message) { err += message + "\n"; };
    LoaderDialogs dialogs;
    dialogs.askText = [&options](std::string_view, std::string_view, std::string_view) { return options.startAnswer; };
    dialogs.showMessage = report;
    if (!LoadProgramFile(*state, options.inputPath, dialogs))
        return 1;
    if (options.trace)
        TraceProgram(*state, options.entries);

    Listing rows;
    BuildListingRows(*state, rows);
    if (!options.outputName) {
        out += ListingText(rows, options.includeBytes);
        return 0;
    }
    if (rows.empty())
        err += "kelvane-list: the listing is empty; no file written\n";
    return SaveListingFile(*options.outputName, rows, options.includeBytes, report) ? 0 : 1;
}
