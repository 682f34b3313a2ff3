#include "Lister.h"

#include "AddressWords.h"
#include "BankedLister.h"
#include "ContainerLoad.h"
#include "AssemblerTables.h"
#include "LinkerTables.h"
#include "ListerHelp.h"
#include "ListerOptions.h"
#include "SourceHeader.h"
#include "GivenOperands.h"
#include "SourceHints.h"
#include "LabelOutputs.h"
#include "Listing.h"
#include "ListingWriter.h"
#include "MarksContradictions.h"
#include "MarksCorrections.h"
#include "MarksFile.h"
#include "PlatformNames.h"
#include "PlatformSourceNames.h"
#include "ProgramFile.h"
#include "ProgramLoader.h"
#include "SourceWriter.h"
#include "SystemFiles.h"
#include "Trace.h"
#include "TraceVectors.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {



// Puts each remark on the row that starts at its address, as the window's remark would be
// written; a remark with no such row is only a warning, and the listing is still made.
void ApplyRemarks(const MarksFile &given, Listing &rows, std::string &err)
{
    // The binary search needs the rows in rising order of address. A remark at $C001, inside a
    // word row at $C000, finds the next row at $C002 instead; the addresses differ and the remark
    // becomes a warning. Of two remarks for one row, the later replaces the earlier.
    for (const MarksRemark &remark : given.remarks) {
        const auto row = std::lower_bound(rows.begin(), rows.end(), remark.address, [](const ListingRow &r, std::int32_t address) {
            return RowAddress(r) < address;
        });
        if (row != rows.end() && RowAddress(*row) == remark.address)
            row->remark = remark.text;
        else
            err += remark.source.file + ":" + std::to_string(remark.source.line) + ": warning: no row starts at $" +
                   Hex4(remark.address) + "; the remark is left out\n";
    }
}

// The remarks that landed on rows, for the source writer's comments.
SourceRemarks SourceRemarksOf(const Listing &rows)
{
    // Taken from the rows and not from the marks files, so a remark that found no row cannot turn
    // up in the source. They come out in row order.
    SourceRemarks remarks;
    for (const ListingRow &row : rows)
        if (!row.remark.empty())
            remarks.push_back({static_cast<std::uint16_t>(RowAddress(row)), row.remark});
    return remarks;
}

// The character set of strings in source: the platform's (PETSCII for the Commodore machines
// and the X16, ATASCII for the Atari 8-bit, the Apple II's text with every high bit set), or
// PETSCII for a PRG loaded where a Commodore machine keeps its BASIC program.
SourceCharset SourceCharsetFor(const std::string &platform, const std::string &path, const ProgramState &state)
{
    if (const Platform *machine = FindPlatform(platform)) {
        if (std::string_view(machine->machine).starts_with("Commodore"))
            return SourceCharset::Petscii;
        if (platform == "apple2")
            return SourceCharset::Apple2;
        if (platform == "x16") // its KERNAL's, as the C64's
            return SourceCharset::Petscii;
        return platform == "atari" ? SourceCharset::Atascii : SourceCharset::Ascii;
    }
    if (platform.empty() && FileKindOf(path) == FileKind::Prg)
        for (const std::int32_t address : BasicLoadAddresses)
            if (state.range.RangeStart == address)
                return SourceCharset::Petscii;
    return SourceCharset::Ascii;
}

// The C64, by the platform or by a PRG's load address at its BASIC start.
bool C64Program(const std::string &platform, const std::string &path, const ProgramState &state)
{
    // A platform other than c64 rules this out even for a PRG at $0801; RunLister uses the answer
    // to decide whether to look for screen text.
    return platform == "c64" || (platform.empty() && FileKindOf(path) == FileKind::Prg && state.range.RangeStart == 0x0801);
}

// The name the output is written under: a listing's gets ".lst" as the window's save gives it.
std::string OutputName(const ListerOptions &options)
{
    return options.source ? *options.outputName : ListingFileName(*options.outputName);
}

// No output may replace an input or another output, whatever names they are given: a user
// would lose the file they came to read. A usage error, found before anything is read.
// An FCEUX target's files are known in full once the program says its banks (`rom`).
bool OutputsClash(const ListerOptions &options, std::span<const RomPlace> rom, std::string &why)
{
    std::vector<std::pair<std::string, std::string>> outputs; // the option, the name written
    if (options.outputName)
        outputs.push_back({"-o", OutputName(options)});
    if (options.saveMarksName)
        outputs.push_back({"--save-marks", *options.saveMarksName});
    for (const LabelFileArgument &target : options.saveLabels)
        for (const std::string &name : LabelFileNames(target.format, target.path, rom))
            outputs.push_back({"--save-labels", name});
    std::vector<std::string> inputs = {options.inputPath};
    inputs.insert(inputs.end(), options.marksFiles.begin(), options.marksFiles.end());
    for (const LabelFileArgument &file : options.labelFiles)
        inputs.push_back(file.path);
    for (const auto &[option, name] : outputs)
        for (const std::string &input : inputs)
            if (PathsReachOneFile(name, input)) {
                why = option + " '" + name + "' would replace the input '" + input + "'";
                return true;
            }
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (PathsReachOneFile(outputs[i].second, outputs[j].second)) {
                why = outputs[i].first + " '" + outputs[i].second + "' and " + outputs[j].first + " '" + outputs[j].second +
                      "' name one file";
                return true;
            }
    return false;
}

// An entry or a mark the command line gives outside the loaded range changes nothing that is
// listed or saved; a typing slip there would pass unseen.
void WarnOutsideTheRange(const ListerOptions &options, const LoadedRange &range, std::string &err)
{
    const auto outside = [&range](std::int32_t address) { return address < range.RangeStart || address >= range.RangeEnd; };
    const std::string loaded = "the loaded range $" + Hex4(range.RangeStart) + "-$" + Hex4(range.RangeEnd - 1);
    const auto warn = [&](const char *option, std::int32_t address, const char *consequence) {
        if (outside(address))
            err += std::string("kelvane-list: warning: ") + option + " $" + Hex4(address) + " lies outside " + loaded + "; " +
                   consequence + "\n";
    };
    for (const std::int32_t entry : options.entries)
        warn("--entry", entry, "nothing is traced from it");
    for (const auto &mark : options.marks)
        warn("--mark", mark.second, "it marks nothing listed");
}

// One file still to be written, with its full text already made, so that nothing on disk is
// touched while later texts could still fail.
struct OutputFile {
    std::string name;
    std::string text;
};

// Writes every output or none: each file is written in full before any replaces its old file,
// and standard output, which cannot be taken back, comes last, while the old files can still
// come back if it fails.
bool WriteTogether(std::vector<OutputFile> &files, const std::string *standardText, const StandardOutput &writeOut,
                   const std::function<void(const std::string &)> &report)
{
    std::vector<PreparedFile> prepared(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!PrepareFile(files[i].name, files[i].text, prepared[i])) {
            for (std::size_t j = 0; j < i; ++j)
                DiscardPreparedFile(prepared[j]);
            report("Error write:" + files[i].name);
            return false;
        }
    // The texts are on the disk now; what they held in memory is not needed again.
    for (OutputFile &file : files)
        std::string().swap(file.text);
    std::size_t failed = 0;
    if (!PlacePreparedFiles(prepared, files.size() > 1 || standardText != nullptr, failed)) {
        report("Error write:" + files[failed].name);
        return false;
    }
    if (standardText != nullptr && !writeOut(*standardText)) {
        FinishPlacedFiles(prepared, false);
        report("Error write:standard output");
        return false;
    }
    FinishPlacedFiles(prepared, true);
    return true;
}

// --bank all: one source of the whole cartridge, its label files for every bank.
int ListAllBanks(ListerOptions &options, MarksFile &given, const SourceNames &names, const LabelFileRead &labelsRead,
                 std::string &err, const StandardOutput &writeOut, const std::function<void(const std::string &)> &report)
{
    given.entries.insert(given.entries.begin(), options.entries.begin(), options.entries.end());
    const ContainerFormat *container = options.file.sliced ? nullptr : ContainerOfPath(options.inputPath);
    BankedResult banked = ListWholeCartridge(
        {.path = options.inputPath, .crt = container != nullptr && container->banked, .platform = options.platform,
         .source = options.source, .sliced = options.file.sliced, .savesMarks = options.saveMarksName.has_value(),
         .format = options.format, .cpu = options.cpu, .includeBytes = options.includeBytes, .trace = options.trace,
         .given = &given, .marks = &options.marks, .names = &names, .labelsRead = &labelsRead,
         .saveLabels = &options.saveLabels, .comments = CommentsInForce(given, labelsRead.comments), .shaping = options.shaping},
        err);
    if (banked.exitCode != 0) {
        err += banked.exitCode == 2 ? "kelvane-list: --bank all: " + banked.problem + "\n" + ListerUsage : banked.problem + "\n";
        return banked.exitCode;
    }
    std::vector<OutputFile> files;
    for (LabelFileText &labels : banked.labelFiles)
        files.push_back({std::move(labels.path), std::move(labels.text)});
    if (options.outputName)
        files.push_back({*options.outputName, std::move(banked.text)});
    return WriteTogether(files, options.outputName ? nullptr : &banked.text, writeOut, report) ? 0 : 1;
}

} // namespace

int RunLister(const std::vector<std::string> &args, std::string &out, std::string &err)
{
    return RunLister(args, out, err, [&out](const std::string &text) {
        out += text;
        return true;
    });
}

int RunLister(const std::vector<std::string> &args, std::string &out, std::string &err, const StandardOutput &writeOut)
{
    ListerOptions options;
    const int parsed = ParseOptions(args, options, out, err);
    if (parsed != 0)
        return parsed < 0 ? 0 : parsed;
    if (options.list) {
        std::string text;
        const int listed = ListContainer(options.inputPath, options.file, text, err);
        if (listed == 2)
            err += ListerUsage;
        if (listed == 0 && !writeOut(text)) {
            err += "Error write:standard output\n";
            return 1;
        }
        return listed;
    }
    std::string clash;
    if (OutputsClash(options, {}, clash)) {
        err += "kelvane-list: " + clash + "\n" + ListerUsage;
        return 2;
    }

    auto report = [&err](const std::string &message) { err += message + "\n"; };
    MarksFile given;
    std::vector<TracedEntry> givenEntries; // each entry given and where from, for the header
    for (const int32_t entry : options.entries)
        givenEntries.push_back({entry, "--entry"});
    const std::size_t optionEntries = givenEntries.size();
    for (const std::string &path : options.marksFiles) {
        std::string error;
        const std::size_t before = given.entries.size();
        if (!ReadMarksFile(path, given, error)) {
            report(error);
            return 1;
        }
        for (std::size_t i = before; i < given.entries.size(); ++i)
            givenEntries.push_back({given.entries[i], FileNameOf(path)});
    }

    // Label files too, so a bad one stops the run before the program is even read. The first
    // name of an address wins: the marks files' own labels come first.
    SourceNames names;
    std::string problem;
    LabelFileRead labelsRead;
    for (const MarksLabel &label : LastLabels(given))
        if (AddSourceName(names, label.address, label.name, problem)) {
            names.entries.back().size = static_cast<std::uint16_t>(std::min(label.size, 0xFFFF));
            AddGivenName(labelsRead.acrossFiles, label.name, label.address,
                         {ClashFile(labelsRead.acrossFiles, label.source.file), static_cast<std::size_t>(label.source.line)});
        }
    if (!ReadLabelArguments(options.labelFiles, names, labelsRead, err))
        return 1;

    if (options.file.bank == AllBanks)
        return ListAllBanks(options, given, names, labelsRead, err, writeOut, report);

    auto state = std::make_unique<ProgramState>();
    LoaderDialogs dialogs;
    dialogs.askText = [&options](std::string_view, std::string_view, std::string_view) { return options.startAnswer; };
    dialogs.showMessage = report;
    options.file.platform = options.platform;
    const ProgramFileRead read = ReadProgramFile(*state, options.inputPath, options.file, dialogs);
    if (read.exitCode == 2) {
        err += "kelvane-list: " + read.problem + "\n" + ListerUsage;
        return 2;
    }
    if (read.exitCode != 0)
        return 1;
    options.platform = read.platform; // the one given, or the one the load address says
    if (OutputsClash(options, read.rom, clash)) {
        err += "kelvane-list: " + clash + "\n" + ListerUsage;
        return 2;
    }
    PlaceRomLabels(labelsRead, read.rom, names, labelsRead.comments, err);
    state->cpu = options.cpu;
    for (const std::string &warning : read.warnings)
        err += options.inputPath + ": warning: " + warning + "\n";
    WarnOutsideTheRange(options, state->range, err);
    // Where the file says the machine starts it (an XEX's RUNAD and INITAD, a boot disk's
    // sectors): entries as given, after the options', and the words that hold them addresses.
    auto fileEntriesAt = givenEntries.begin() + static_cast<std::ptrdiff_t>(optionEntries);
    for (const ProgramEntry &entry : read.entries) {
        options.entries.push_back(entry.address);
        fileEntriesAt = givenEntries.insert(fileEntriesAt, {entry.address, entry.from}) + 1;
    }
    for (const std::int32_t word : read.wordMarks)
        options.marks.insert(options.marks.begin(), {MarkKind::Word, word});
    for (const std::int32_t byte : read.byteMarks)
        options.marks.insert(options.marks.begin(), {MarkKind::Byte, byte});

    // The tracer first, then the files, then the options: each later one corrects the earlier.
    // An entry of an option may yet contradict a file's stop.
    given.entries.insert(given.entries.begin(), options.entries.begin(), options.entries.end());
    for (const std::int32_t entry : options.entries)
        given.claims.push_back({MarksClaimKind::Entry, entry, entry, {"--entry", 0}});
    if (std::string contradiction; !FindContradiction(given, contradiction)) {
        report(contradiction);
        return 1;
    }
    std::optional<std::vector<std::uint16_t>> addressWords;
    TraceFindings traced;
    if (options.trace) {
        TraceInput input;
        input.entries = given.entries;
        AddTraceVectors(input, options.platform, *state);
        AddTraceStops(given, input);
        input.routineTables = LinkerRoutineTables(names);
        traced = TraceProgram(*state, input);
        addressWords = KnownAddressWords(*state, input, traced, given, options.marks);
    }
    // What a marks file says it found wins over the tracer's guesses for its bytes.
    TraceFindings findings = FindingsOver(traced, given.findings);
    ApplyMarks(given, state->markMap);
    for (const auto &[kind, address] : options.marks)
        SetMark(state->markMap, address, kind);
    // The machine's names once the marks are known, which say where it reads its registers.
    if (!options.platform.empty())
        AddPlatformNames(names, options.platform, state.get());

    Listing rows;
    BuildListingRows(*state, rows);
    ApplyRemarks(given, rows, err);
    WarnLabelsInsideItems(given, rows, state->range, err);
    std::vector<SourceOperandForm> operandForms;
    if (std::string error; !GivenOperandForms(given, names, *state, rows, operandForms, err, error)) {
        report(error);
        return 1;
    }

    // What the source is made of beside the marks, and what a saved marks file keeps of it.
    std::vector<MarksBasic> basic = options.trace ? BasicLinesOf(*state) : std::vector<MarksBasic>();
    if (basic.empty())
        basic = given.basic;
    const bool c64 = C64Program(options.platform, options.inputPath, *state);
    std::vector<SourceTextHint> textHints = SourceTextHintsOf(*state, c64, !basic.empty(), findings, given);
    // What a saved file gives back of them before its own text: the BASIC lines', the inline
    // text's and the screen's.
    TraceFindings inlineOnly;
    inlineOnly.inlineData = findings.inlineData;
    std::vector<SourceTextHint> regenerated = SourceTextHintsOf(*state, c64, !basic.empty(), inlineOnly, MarksFile{});
    addressWords = AddressWordsOf(*state, std::move(addressWords), given);
    std::vector<OutputFile> files;
    if (options.saveMarksName)
        files.push_back({*options.saveMarksName, (read.chosen.empty() ? std::string() : "# " + read.chosen + "\n") +
                                                     MarksText(state->markMap, state->range, given,
                                                               {state->addressSpace.data(), findings, textHints, addressWords, basic,
                                                                operandForms, std::move(regenerated)})});
    for (LabelFileText &labels :
         LabelOutputs(options.saveLabels, names, CommentsInForce(given, labelsRead.comments), read.rom, err, read.chosen))
        files.push_back({std::move(labels.path), std::move(labels.text)});
    std::string text;
    if (options.source) {
        SourceOptions sourceOptions;
        sourceOptions.format = options.format;
        sourceOptions.includeBytes = options.includeBytes;
        sourceOptions.headerComments =
            SourceHeaderLines(options.inputPath, read.kindName, state->range, given.entries);
        sourceOptions.headerComments.insert(sourceOptions.headerComments.end(), read.headerComments.begin(),
                                            read.headerComments.end());
        for (const std::string &warning : read.warnings)
            sourceOptions.headerComments.push_back("warning: " + warning);
        const std::vector<TracedEntry> traced = options.trace ? TracedEntries(*state, givenEntries, findings, names)
                                                              : std::vector<TracedEntry>();
        for (std::string &line : SourceOptionLines(options.shaping, traced))
            sourceOptions.headerComments.push_back(std::move(line));
        sourceOptions.prgFile = read.prg;
        sourceOptions.charset = SourceCharsetFor(options.platform, options.inputPath, *state);
        sourceOptions.addressWords = std::move(addressWords);
        sourceOptions.crossReferences = true;
        sourceOptions.splitTables = std::move(findings.splitTables);
        sourceOptions.wordTables = std::move(findings.wordTables);
        sourceOptions.codePointers = std::move(findings.codePointers);
        sourceOptions.bitSkips = std::move(findings.bitSkips);
        sourceOptions.relocatedBlocks = std::move(findings.relocatedBlocks);
        sourceOptions.commentLines = CommentLinesOf(given, rows, err);
        AddLabelCommentLines(labelsRead.comments, rows, sourceOptions.commentLines);
        sourceOptions.entries = SourceEntries(*state, given.entries);
        // Each handler that the header names as traced by a vector or a ROM routine has its
        // label, whether or not the loads of its address are written as its halves.
        for (const TraceHandler &handler : findings.handlers)
            sourceOptions.entries.push_back(static_cast<std::uint16_t>(handler.target));
        sourceOptions.textHints = std::move(textHints);
        sourceOptions.operandForms = std::move(operandForms);
        sourceOptions.alignedTables = AlignedAddresses(given);
        sourceOptions.segments = read.segments;
        text = SourceText(*state, names, SourceRemarksOf(rows), sourceOptions);
    } else if (!options.outputName || !rows.empty()) {
        text = ListingText(rows, options.includeBytes);
    } else {
        err += "kelvane-list: the listing is empty; no file written\n";
    }
    if (options.outputName && (options.source || !rows.empty()))
        files.push_back({OutputName(options), std::move(text)});
    if (!WriteTogether(files, options.outputName ? nullptr : &text, writeOut, report))
        return 1;
    return 0;
}
