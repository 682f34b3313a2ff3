/*
 * Turns a whole cartridge file into one source text, and label files if asked. Each bank that runs
 * gets its own address space holding it and the banks seen beside it, is marked and traced over
 * that joint range, and is then cut back to its own range to be written. The item starts of all
 * banks must be known before any is written, because a bank names places in its neighbours by
 * them. The names so used flow back through a shared map, and the banks they belong to are written
 * a second time to label them.
 */
#include "BankedLister.h"

#include "AddressWords.h"
#include "LinkerTables.h"
#include "Listing.h"
#include "MarksCorrections.h"
#include "PlatformNames.h"
#include "PlatformSourceNames.h"
#include "SourceHeader.h"
#include "SourceHints.h"
#include "SourceWriter.h"
#include "Trace.h"
#include "TraceVectors.h"
#include "WholeCartridge.h"
#include "WholeSource.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

// One bank of the cartridge on its way to the source.
struct BankWork {
    std::size_t piece = 0;
    std::unique_ptr<ProgramState> state; // the bank with those beside it; its own range once traced
    std::vector<std::size_t> beside;     // the banks beside it, as indexes of the work
    TraceFindings findings;
    // Set only by a trace, so that no trace can be told from a trace that found no such words.
    std::optional<std::vector<std::uint16_t>> addressWords;
    std::string prefix;                  // before its labels: "bank3_"; empty in a ROM of no banks
    std::vector<std::int32_t> starts;    // where its items start, which the banks beside it may name
    // Empty at the first writing; filled from the banks' texts before the second.
    std::vector<std::uint16_t> named;    // its addresses that the banks beside it name
    std::vector<RomPlace> rom;           // where an iNES file's PRG ROM shows in its view
    WholeSourcePiece source;
};

// A name given to the bank beside, by the bank it belongs to and its address.
struct NameBeside {
    std::size_t work = 0;
    std::uint16_t address = 0;
};

LoadedRange RangeOf(const CartridgePiece &piece)
{
    return {piece.address, piece.address + static_cast<std::int32_t>(piece.size)};
}

bool Holds(const CartridgePiece &piece, std::int32_t address)
{
    return address >= piece.address && address < piece.address + static_cast<std::int32_t>(piece.size);
}

// A C64 cartridge at $8000 that says "CBM80" at $8004 starts at the words before it: its cold
// start and its warm start.
constexpr std::uint8_t Cbm80[] = {0xC3, 0xC2, 0xCD, 0x38, 0x30};

bool HasCbm80(const ProgramState &state)
{
    // The signature fills $8004 to $8008, and the end of the range is exclusive, so $8009 is the
    // least end that holds it all.
    return state.range.RangeStart <= 0x8000 && state.range.RangeEnd >= 0x8009 &&
           std::equal(std::begin(Cbm80), std::end(Cbm80), state.addressSpace.begin() + 0x8004);
}

std::int32_t WordAt(const ProgramState &state, std::int32_t address)
{
    // Low byte first: $09 at $8000 and $80 at $8001 give $8009. Nothing is checked here, so the
    // byte after the address must exist too.
    return state.addressSpace[static_cast<std::size_t>(address)] |
           state.addressSpace[static_cast<std::size_t>(address + 1)] << 8;
}

// Marks and traces the bank with the banks beside it, over the range of them all.
void MarkBank(const BankedRequest &request, const std::string &platform, BankWork &work)
{
    ProgramState &state = *work.state;
    if (request.trace) {
        TraceInput input;
        input.entries = request.given->entries;
        const bool cbm80 = HasCbm80(state);
        if (cbm80) {
            input.entries.push_back(WordAt(state, 0x8000));
            input.entries.push_back(WordAt(state, 0x8002));
        }
        AddTraceVectors(input, platform, state);
        AddTraceStops(*request.given, input);
        input.routineTables = LinkerRoutineTables(*request.names);
        work.findings = FindingsOver(TraceProgram(state, input), request.given->findings);
        // Marked after the trace, which marks its range afresh and would undo marks made before
        // it.
        if (cbm80) {
            SetMark(state.markMap, 0x8000, MarkKind::Word);
            SetMark(state.markMap, 0x8002, MarkKind::Word);
        }
        work.addressWords = KnownAddressWords(state, input, work.findings, *request.given, *request.marks);
        // The start words went in as entries, not as vectors, so KnownAddressWords does not take
        // them from the input.
        if (cbm80)
            work.addressWords->insert(work.addressWords->end(), {0x8000, 0x8002});
    } else {
        work.findings = request.given->findings;
    }
    // The user's marks come after the trace so that they override it, and the single marks of the
    // request come last, so they win where both mark an address.
    ApplyMarks(*request.given, state.markMap);
    for (const auto &[kind, address] : *request.marks)
        SetMark(state.markMap, address, kind);
}

// The names of the bank's view: those given, those that a label file gave by ROM offset where
// the view shows it, and the machine's.
SourceNames ViewNames(const BankedRequest &request, const std::string &platform, const BankWork &work)
{
    // A copy, since the labels placed by ROM offset differ from view to view and must not reach
    // the request's own names.
    SourceNames names = *request.names;
    std::vector<LabelComment> comments;
    std::string unplaced; // names of the banks not in view: another view places them
    PlaceRomLabels(*request.labelsRead, work.rom, names, comments, unplaced);
    if (!platform.empty())
        AddPlatformNames(names, platform, work.state.get());
    return names;
}

// The names the bank's source is written with: each name in a bank's range with that bank's
// prefix, and a label for every item start of the banks beside it, as that bank writes it.
SourceNames SourceNamesOf(const BankedRequest &request, const std::string &platform, const WholeCartridge &cartridge,
                          std::vector<BankWork> &works, std::size_t index, std::map<std::string, NameBeside> &beside)
{
    const BankWork &work = works[index];
    // The bank itself stands first, so an address that a neighbour's range also covers counts as
    // the bank's own.
    std::vector<std::size_t> view = {index};
    view.insert(view.end(), work.beside.begin(), work.beside.end());
    SourceNames names;
    // With the prefix bank3_, init at $8000 in bank 3 becomes bank3_init. A name outside every
    // range in view, such as one for RAM, keeps its spelling.
    for (SourceName name : ViewNames(request, platform, work).entries) {
        for (const std::size_t owner : view)
            if (Holds(cartridge.pieces[works[owner].piece], name.address)) {
                // A fixed bank's names are the cartridge's one meaning of their addresses.
                if (!cartridge.pieces[works[owner].piece].fixed)
                    name.name = works[owner].prefix + name.name;
                // Remembers whose address the name is, so that the owner can be made to label it
                // if a bank's text uses it.
                if (owner != index)
                    beside[name.name] = {owner, name.address};
                break;
            }
        names.entries.push_back(std::move(name));
    }
    std::string problem;
    // The prefix goes on these labels for a fixed bank too, unlike the given names above, because
    // PrefixWriterLabels puts it on the labels the writer makes there: an item of bank 7 at $9000
    // is bank7_L9000. A label that AddSourceName turns down is not recorded, and its message is
    // dropped.
    for (const std::size_t other : work.beside)
        for (const std::int32_t start : works[other].starts) {
            const std::string label = works[other].prefix + "L" + Hex4(start);
            if (AddSourceName(names, start, label, problem))
                beside[label] = {other, static_cast<std::uint16_t>(start)};
        }
    return names;
}

SourceCharset CharsetOf(const std::string &platform)
{
    const Platform *machine = FindPlatform(platform);
    if (machine != nullptr && std::string_view(machine->machine).starts_with("Commodore"))
        return SourceCharset::Petscii;
    return platform == "atari" ? SourceCharset::Atascii : SourceCharset::Ascii;
}

void WriteBank(const BankedRequest &request, const std::string &platform, const WholeCartridge &cartridge,
               std::vector<BankWork> &works, std::size_t index, std::map<std::string, NameBeside> &beside)
{
    // Runs twice for a bank whose items others name. What differs the second time is work.named,
    // whose addresses join the entries below and so get labels.
    BankWork &work = works[index];
    const ProgramState &state = *work.state;
    const SourceNames names = SourceNamesOf(request, platform, cartridge, works, index, beside);
    SourceOptions options;
    options.format = request.format;
    options.includeBytes = request.includeBytes;
    options.crossReferences = true;
    options.charset = CharsetOf(platform);
    options.addressWords = AddressWordsOf(state, work.addressWords, *request.given);
    options.textHints = SourceTextHintsOf(state, platform == "c64", false, work.findings, *request.given);
    options.splitTables = work.findings.splitTables;
    options.wordTables = work.findings.wordTables;
    options.codePointers = work.findings.codePointers;
    options.bitSkips = work.findings.bitSkips;
    options.relocatedBlocks = work.findings.relocatedBlocks;
    options.entries = SourceEntries(state, request.given->entries);
    for (const TraceHandler &handler : work.findings.handlers)
        options.entries.push_back(static_cast<std::uint16_t>(handler.target));
    options.entries.insert(options.entries.end(), work.named.begin(), work.named.end());
    options.alignedTables = AlignedAddresses(*request.given);
    WriteSourceText(state, names, {}, options, work.source.text, &work.source.parts);
    // The writer names its own labels by address alone, so L8000 could stand in two banks of one
    // source; the prefix keeps them apart. This must follow the writing, as it works on the
    // finished text.
    PrefixWriterLabels(work.source.text, work.source.parts.items, work.prefix);
}

// The label files of every bank: a format that knows banks gets each bank's names in its one
// file (or in its bank's own file, FCEUX's), the others one file per bank.
std::vector<LabelFileText> BankLabelFiles(const BankedRequest &request, const std::string &platform,
                                          const WholeCartridge &cartridge, const std::vector<BankWork> &works,
                                          std::string &err)
{
    std::vector<LabelFileText> files;
    std::vector<std::string> warnings;
    for (const BankWork &work : works) {
        std::vector<LabelFileArgument> targets = *request.saveLabels;
        const int bank = cartridge.pieces[work.piece].bank;
        // Mesen and FCEUX targets keep their path for every bank, so their texts can meet again in
        // the merge below; another format's game.lbl becomes game.bank3.lbl for bank 3.
        for (LabelFileArgument &target : targets)
            if (target.format != LabelFormat::Mesen && target.format != LabelFormat::Fceux)
                target.path = BankLabelPath(target.path, bank);
        std::string said;
        for (LabelFileText &file : LabelOutputs(targets, ViewNames(request, platform, work), request.comments, work.rom, said)) {
            const auto same = std::find_if(files.begin(), files.end(), [&](const LabelFileText &f) { return f.path == file.path; });
            if (same == files.end()) {
                files.push_back(std::move(file));
                continue;
            }
            // A bank's file written again from another view, or the RAM's: the lines not yet in it.
            std::size_t at = 0;
            while (at < file.text.size()) {
                const std::size_t end = file.text.find('\n', at);
                const std::string line = file.text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
                if (same->text.find(line) == std::string::npos)
                    same->text += line;
                at = end == std::string::npos ? file.text.size() : end + 1;
            }
        }
        for (std::size_t at = 0; at < said.size();) {
            const std::size_t end = said.find('\n', at);
            std::string line = said.substr(at, end - at + 1);
            // Views share names, so one warning can come from several banks; it is passed on once,
            // in the order first said.
            if (std::find(warnings.begin(), warnings.end(), line) == warnings.end())
                warnings.push_back(std::move(line));
            at = end == std::string::npos ? said.size() : end + 1;
        }
    }
    for (const std::string &warning : warnings)
        err += warning;
    return files;
}

} // namespace

std::string BankLabelPath(const std::string &path, int bank)
{
    if (bank < 0)
        return path;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    const std::string bankPart = ".bank" + std::to_string(bank);
    // The bank goes before the extension, if the file name has one. A dot in a folder's name or at
    // the start of the file name begins no extension: out/game.lbl becomes out/game.bank3.lbl,
    // out.d/game becomes out.d/game.bank3 and .labels becomes .labels.bank3.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == (slash == std::string::npos ? 0 : slash + 1))
        return path + bankPart;
    return path.substr(0, dot) + bankPart + path.substr(dot);
}

BankedResult ListWholeCartridge(const BankedRequest &request, std::string &err)
{
    // The exit code is 2 for a request that cannot be met, 1 for a file that could not be read and
    // 0 for success, with the reason in problem. The request's given, names, marks and labelsRead
    // are dereferenced without a test, so they must be set; saveLabels may be null.
    BankedResult result;
    result.exitCode = 2;
    if (!request.crt && request.platform != "nes")
        result.problem = "it is for --platform nes (an iNES file) or a CRT cartridge";
    else if (request.sliced)
        result.problem = "the whole file is read; --offset and --length choose none of it";
    else if (!request.source)
        result.problem = "it writes source: --format ca65, acme, 64tass, dasm or xa";
    else if (request.savesMarks)
        result.problem = "--save-marks keeps marks by address, which every bank holds otherwise";
    if (!result.problem.empty())
        return result;
    result.exitCode = 0;
    // Owns the file's bytes, which the pieces refer to by offset and, further down, by span, so it
    // must outlive the writing of the source.
    WholeCartridge cartridge;
    switch (ReadWholeCartridge(request.path, request.crt, cartridge, result.problem)) {
    case WholeRead::Read:
        break;
    case WholeRead::Failed:
        result.exitCode = 1;
        return result;
    case WholeRead::BadRequest:
        result.exitCode = 2;
        return result;
    }
    const std::string platform = request.platform.empty() ? cartridge.platform : request.platform;
    for (const std::string &warning : cartridge.warnings)
        err += request.path + ": warning: " + warning + "\n";

    std::vector<BankWork> works;
    std::vector<std::size_t> workOfPiece(cartridge.pieces.size(), 0);
    std::size_t prgStart = cartridge.file.size();
    for (std::size_t i = 0; i < cartridge.pieces.size(); ++i)
        if (cartridge.pieces[i].runs) {
            workOfPiece[i] = works.size();
            works.emplace_back().piece = i;
            prgStart = std::min(prgStart, cartridge.pieces[i].offset);
        }
    for (BankWork &work : works) {
        const CartridgePiece &piece = cartridge.pieces[work.piece];
        work.prefix = piece.bank < 0 ? std::string() : "bank" + std::to_string(piece.bank) + "_";
        work.state = std::make_unique<ProgramState>();
        work.state->cpu = request.cpu;
        // Grows to span every piece in view: a bank at $8000 to $BFFF beside one at $C000 to $FFFF
        // gives $8000 to $10000, so the trace can follow a jump from one into the other.
        LoadedRange span = RangeOf(piece);
        std::vector<std::size_t> view = CompanionPieces(cartridge, work.piece);
        view.insert(view.begin(), work.piece);
        for (const std::size_t shown : view) {
            const CartridgePiece &other = cartridge.pieces[shown];
            std::copy_n(cartridge.file.begin() + static_cast<std::ptrdiff_t>(other.offset), other.size,
                        work.state->addressSpace.begin() + other.address);
            span.RangeStart = std::min(span.RangeStart, other.address);
            span.RangeEnd = std::max(span.RangeEnd, RangeOf(other).RangeEnd);
            if (shown != work.piece)
                work.beside.push_back(workOfPiece[shown]);
            // ROM offsets count from the first piece that runs, not from the start of the file:
            // with prgStart at $10, a piece at file offset $4010 gets $4000.
            if (std::string_view(cartridge.kindName) == "iNES")
                work.rom.push_back({other.address, static_cast<std::int32_t>(other.size),
                                    static_cast<std::int64_t>(other.offset - prgStart)});
        }
        work.state->range = span;
        MarkBank(request, platform, work);
    }
    // A fixed bank's code is what any view of it reaches.
    for (BankWork &fixed : works) {
        const CartridgePiece &piece = cartridge.pieces[fixed.piece];
        if (!piece.fixed)
            continue;
        // A routine at $C100 that only bank 2 calls is found as code where bank 2 is in view, so
        // the fixed bank collects the code marks of the other traces. Only code is carried over,
        // and this comes before the rows are built, as the marks decide where items start.
        for (const BankWork &other : works)
            if (&other != &fixed && request.trace)
                for (std::int32_t a = RangeOf(piece).RangeStart; a < RangeOf(piece).RangeEnd; ++a)
                    if (other.state->markMap[static_cast<std::size_t>(a)] == MarkKind::Code)
                        fixed.state->markMap[static_cast<std::size_t>(a)] = MarkKind::Code;
    }
    for (BankWork &work : works) {
        work.state->range = RangeOf(cartridge.pieces[work.piece]);
        Listing rows;
        BuildListingRows(*work.state, rows);
        for (const ListingRow &row : rows)
            work.starts.push_back(RowAddress(row));
    }

    // Written once, and again where the banks beside one named its items, which it then labels.
    std::map<std::string, NameBeside> beside;
    for (std::size_t i = 0; i < works.size(); ++i)
        WriteBank(request, platform, cartridge, works, i, beside);
    std::vector<std::string> definedInBanks;
    std::vector<bool> again(works.size(), false);
    for (const BankWork &work : works)
        for (const std::string &name : DefinedNames(work.source.text, work.source.parts))
            if (const auto found = beside.find(name); found != beside.end()) {
                // Bank 2's text defining bank7_L9000, say, puts $9000 among bank 7's named
                // addresses and has bank 7 written again. A name can land in definedInBanks more
                // than once when several banks use it.
                works[found->second.work].named.push_back(found->second.address);
                again[found->second.work] = true;
                definedInBanks.push_back(name);
            }
    // The names of all banks are collected before this loop, so no bank is written a third time.
    for (std::size_t i = 0; i < works.size(); ++i)
        if (again[i])
            WriteBank(request, platform, cartridge, works, i, beside);

    std::vector<WholeSourcePiece> pieces;
    for (std::size_t i = 0; i < cartridge.pieces.size(); ++i) {
        const CartridgePiece &piece = cartridge.pieces[i];
        // The text is moved out, so the work's source is spent after this; the label files need
        // only its state and ROM places. A piece that does not run goes in with its bytes and no
        // text.
        WholeSourcePiece whole = piece.runs ? std::move(works[workOfPiece[i]].source) : WholeSourcePiece{};
        whole.segment = piece.segment;
        whole.code = piece.runs;
        whole.address = piece.address;
        whole.bytes = std::span<const std::uint8_t>(cartridge.file).subspan(piece.offset, piece.size);
        pieces.push_back(std::move(whole));
    }
    std::vector<std::string> comments = {"input: " + request.path + " (" + cartridge.kindName + "), the whole file of " +
                                         std::to_string(cartridge.file.size()) + " bytes",
                                         cartridge.howRead};
    for (const std::string &warning : cartridge.warnings)
        comments.push_back("warning: " + warning);
    if (const Platform *machine = FindPlatform(platform))
        comments.push_back(std::string("names of the ") + machine->machine +
                           (request.platform.empty() ? std::string(": a ") + cartridge.kindName + " file is its" : std::string()));
    if (request.trace)
        comments.push_back(std::string("each bank traced with the banks beside it, from the 6502's vectors where they show") +
                           (request.crt ? ", a CBM80 bank's starts" : "") + " and the entries given");
    for (std::string &line : SourceOptionLines(request.shaping, {}))
        comments.push_back(std::move(line));
    if (!WriteWholeSource(request.format, request.cpu, comments, pieces, definedInBanks, result.text, result.problem)) {
        result.exitCode = 2;
        return result;
    }
    // Reached only once the source was written, so a failure above leaves no label files in the
    // result.
    if (request.saveLabels != nullptr && !request.saveLabels->empty())
        result.labelFiles = BankLabelFiles(request, platform, cartridge, works, err);
    return result;
}
