/*
 * Takes a path to a program in memory, or to a directory text, by way of the format table.
 * ContainerOfPath finds the format; LoadContainerFile then reads the whole image, lists it,
 * settles on one entry, has the format read that entry, and places the bytes in the address space.
 * ContainerDirectoryText shares the first two of those steps and stops at the listing. The program
 * state is written only after the last check has passed, so each earlier return leaves it alone. A
 * choice that does not fit the image comes back as BadRequest with its text, while other failures
 * go through the dialogs.
 */
#include "ContainerLoad.h"

#include "Listing.h"
#include "SystemFiles.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The whole image, or the message that says why not, as the window's loader words it where it
// can: an image is never more than its format's largest, so an endless device ends.
bool ReadImage(const std::string &path, const ContainerFormat &format, std::string &bytes, std::string &problem)
{
    // The format's largest size is the limit handed to the read, and going over it is reported
    // apart from a failed read because the file may be readable and simply not be such an image.
    switch (ReadWholeInput(path, format.largest, bytes)) {
    case InputRead::Failed:
        problem = "Error read:" + path;
        return false;
    case InputRead::TooLarge:
        problem = ContainerWhat(format, path, nullptr) + ": over " + std::to_string(format.largest) +
                  " bytes, more than any image of the kind";
        return false;
    case InputRead::Done:
        break;
    }
    if (bytes.empty()) {
        problem = "Empty file:" + path;
        return false;
    }
    return true;
}

// Gives a view, not a copy: the string must stay alive and unchanged for as long as the image, or
// anything that refers to its bytes, is in use.
ImageBytes AsImage(const std::string &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()};
}

// Each line starts with its own line break, so the result can follow a message's closing colon
// directly, and an empty listing adds nothing.
std::string EntryLines(const ContainerListing &listing, const ContainerFormat &format, bool programsOnly)
{
    std::string lines;
    for (const ContainerEntry &entry : listing.entries)
        if (entry.program || !programsOnly)
            lines += "\n  " + EntryLine(entry, format.banked);
    return lines;
}

// The places of the files of each name, in the directory's order: the drive reads the first
// of a name, and so does --file NAME.
std::map<std::string, std::vector<int>> PlacesByName(const ContainerListing &listing)
{
    // Keyed by the directory's raw bytes rather than the shown name. Each list is filled in the
    // listing's order, so its front is the entry a reader by name comes to first.
    std::map<std::string, std::vector<int>> places;
    for (const ContainerEntry &entry : listing.entries)
        places[entry.name].push_back(entry.index);
    return places;
}

// "2 files are named \"GAME\" (#1, #4)", or nothing for a name of one file.
std::string SameNames(const std::vector<int> &places, const ContainerEntry &entry)
{
    if (places.size() < 2)
        return {};
    // A directory of thousands of one name says its first few places.
    constexpr std::size_t Shown = 8;
    // With ten places the text ends "#7, #8 and 2 more)": the count in front is the full one, only
    // the places are cut short.
    std::string text = std::to_string(places.size()) + " files are named " + QuotedName(entry.shownName) + " (";
    for (std::size_t i = 0; i < places.size() && i < Shown; ++i) {
        text += i == 0 ? "#" : ", #";
        text += std::to_string(places[i]);
    }
    if (places.size() > Shown)
        text += " and " + std::to_string(places.size() - Shown) + " more";
    text += ')';
    return text;
}

// The files an image's reader takes for programs: an Atari disk's binary load files, the
// Commodore's PRG files.
const ContainerEntry *FindBank(const ContainerListing &listing, long long bank)
{
    // Compares the bank number the reader keeps in place[0], not the entry's index, which counts
    // from 1 whatever the banks are numbered.
    const auto found = std::find_if(listing.entries.begin(), listing.entries.end(),
                                    [bank](const ContainerEntry &entry) { return entry.place[0] == bank; });
    return found == listing.entries.end() ? nullptr : &*found;
}

} // namespace

const ContainerFormat *ContainerOfPath(const std::string &path)
{
    // A path that FileKindOf gives another kind is left to its own loader, even if its contents
    // would fit a container.
    if (FileKindOf(path) != FileKind::Raw)
        return nullptr;
    const PathInfo info = QueryPath(path);
    // A pipe's first bytes cannot be read twice: only its name can say.
    if (info.kind != PathKind::Regular)
        return FindContainerFormat(path, -1, {});
    // Only the head is read here, as recognisers work from the size and the first bytes. If that
    // read fails the head is emptied, so no partial bytes are judged; the ending and the size
    // still count.
    std::string head;
    long long reached = 0;
    if (!ReadInputPart(path, 0, static_cast<long long>(ContainerHeadBytes), head, reached))
        head.clear();
    return FindContainerFormat(path, info.size, AsImage(head));
}

// The outcome starts as Failed, so a plain return after a dialog message already reports failure.
// Loaded is set only once the bytes are in the state.
ContainerLoadResult LoadContainerFile(ProgramState &state, const std::string &path, const ContainerFormat &format,
                                      const ContainerRequest &request, const LoaderDialogs &dialogs)
{
    ContainerLoadResult result;
    std::string bytes;
    std::string problem;
    if (!ReadImage(path, format, bytes, problem)) {
        dialogs.showMessage(problem);
        return result;
    }
    const ImageBytes image = AsImage(bytes);
    const std::string whatImage = ContainerWhat(format, path, nullptr);
    const ContainerListing listing = format.list(image);
    if (!listing.ok) {
        dialogs.showMessage(whatImage + ": " + listing.problem);
        return result;
    }
    result.warnings = listing.warnings;
    // Returns a copy of the result, so a caller of the lambda can return it at once. The listing's
    // warnings stay in it, unlike in the later failures, which clear them.
    auto badRequest = [&result](std::string why) {
        result.outcome = ContainerLoad::BadRequest;
        result.problem = std::move(why);
        return result;
    };
    const ContainerEntry *entry = nullptr;
    std::string note;
    if (format.banked) {
        if (request.fileGiven)
            return badRequest("--file: " + whatImage + " holds banks, not files; --bank chooses one:" +
                              EntryLines(listing, format, false));
        // A bank of -1 means none was asked for; 0 is a real choice and must take this branch.
        if (request.bank >= 0) {
            entry = FindBank(listing, request.bank);
            if (entry == nullptr)
                return badRequest("--bank " + std::to_string(request.bank) + ": " + whatImage + " has no such bank; it has:" +
                                  EntryLines(listing, format, false));
        } else {
            // A cartridge starts in its bank 0 on nearly every kind of hardware.
            entry = FindBank(listing, 0);
            // Where no entry is bank 0, the first one listed stands in for it.
            if (entry == nullptr)
                entry = &listing.entries.front();
            if (listing.entries.size() > 1)
                note = "; " + std::to_string(listing.entries.size()) + " banks, --bank chooses another";
        }
    } else {
        // The opposite check to the one for banked formats: each kind of image refuses the other's
        // option instead of ignoring it.
        if (request.bank >= 0)
            return badRequest("--bank is for --platform nes or a CRT cartridge, not " + whatImage);
        if (request.fileGiven) {
            entry = ChooseEntry(listing, request.file);
            if (entry == nullptr)
                return badRequest("--file " + QuotedField(request.file) + ": no file of " + whatImage +
                                  (listing.entries.empty() ? " matches; it holds none" : " matches; it holds:") +
                                  EntryLines(listing, format, false));
        } else {
            const auto programs = std::count_if(listing.entries.begin(), listing.entries.end(),
                                                [](const ContainerEntry &e) { return e.program; });
            // Must come before the count is judged, since an empty listing also has no programs
            // and would otherwise ask the user to choose from nothing.
            if (listing.entries.empty()) {
                dialogs.showMessage(whatImage + ": it holds no file");
                return result;
            }
            // Only a single program is taken without being named. With three programs and two
            // other files the message lists the three; with no program it lists every entry, so
            // that one can still be named.
            if (programs != 1)
                return badRequest(whatImage +
                                  (programs == 0 ? std::string(" holds no ") + listing.programKind + " file"
                                                 : " holds " + std::to_string(programs) + " " + listing.programKind + " files") +
                                  "; --file chooses one of:" + EntryLines(listing, format, programs == 0 ? false : true));
            // The count above is exactly one, so the search cannot run off the end.
            entry = &*std::find_if(listing.entries.begin(), listing.entries.end(), [](const ContainerEntry &e) { return e.program; });
        }
        // Applies however the entry was chosen: if #1 and #4 share a name and "#4" was asked for,
        // the warning says that #4 is read.
        if (const std::string same = SameNames(PlacesByName(listing)[entry->name], *entry); !same.empty())
            result.warnings.push_back(same + "; #" + std::to_string(entry->index) + " is read");
    }

    const std::string what = ContainerWhat(format, path, entry);
    ContainerFile file = format.read(image, *entry);
    const std::string which = format.banked ? entry->shownName + ": " : "file \"" + entry->shownName + "\": ";
    for (const std::string &warning : file.warnings)
        result.warnings.push_back(which + warning);
    // The dialog already tells why nothing was read, so the warnings gathered on the way are
    // dropped.
    if (!file.ok) {
        dialogs.showMessage(what + ": " + file.problem);
        result.warnings.clear();
        return result;
    }
    const std::string place = " (#" + std::to_string(entry->index) + " of " + std::to_string(listing.entries.size()) + "): ";
    result.entries = file.entries;
    result.byteMarks = file.byteMarks;
    result.wordMarks = file.wordMarks;
    if (file.binaryLoad) {
        // A binary load file carries its own addresses in its segments, so this branch never asks
        // for a start and returns before the single-block placement below.
        XexFile xex = ReadXexSegments(file.bytes);
        if (!xex.ok) {
            dialogs.showMessage(what + ": " + xex.problem);
            result.warnings.clear();
            return result;
        }
        // Placed aside first, so that a file of no byte leaves the image as it was.
        const auto image = std::make_unique<AddressSpace>(state.addressSpace);
        // The last argument asks for the first segment alone unless all were requested. The copy
        // starts from the current memory, so bytes that no segment covers keep their values.
        XexPlaced placed = PlaceXexSegments(*image, file.bytes, xex, !request.allSegments);
        if (placed.loaded == 0) {
            dialogs.showMessage(what + ": its segments hold no byte");
            result.warnings.clear();
            return result;
        }
        for (const std::string &warning : xex.warnings)
            result.warnings.push_back(which + warning);
        for (const std::string &warning : placed.warnings)
            result.warnings.push_back(which + warning);
        // From here on nothing can be refused: memory and range are replaced together.
        state.addressSpace = *image;
        state.range = placed.range;
        result.outcome = ContainerLoad::Loaded;
        result.chosen = what;
        const std::size_t count = xex.segments.size();
        result.howRead = what + place + file.detail + ", a binary load file of " + std::to_string(count) +
                         (count == 1 ? " segment" : " segments") +
                         (request.allSegments || count == 1 ? std::string() : ", the first read; --all-segments reads all");
        // Added after the entries the format's reader gave, which were stored before the branch.
        // This has to come before placed is moved into the result.
        result.entries.insert(result.entries.end(), placed.entries.begin(), placed.entries.end());
        result.binaryLoad = true;
        result.xex = std::move(xex);
        result.placed = std::move(placed);
        return result;
    }
    // Held wider than an address so that an answer out of range is still seen as such by the check
    // below instead of being cut to fit.
    long long start = file.loadAddress;
    if (start < 0) {
        const std::string answer = dialogs.askText(StartAddressTitle, StartAddressPrompt, StartAddressDefault);
        if (answer.empty()) {
            dialogs.showMessage("Cancelled");
            result.warnings.clear();
            return result;
        }
        start = ParseNumber(answer);
    }
    const long long size = static_cast<long long>(file.bytes.size());
    // Guards the copy, which does no bounds checking of its own. A program may end exactly at
    // AddressSpaceSize but not beyond it. A start outside $0000 to $FFFF is shown in decimal, as
    // it does not fit four hex digits.
    if (start < 0 || start > 0xFFFF || start + size > AddressSpaceSize) {
        dialogs.showMessage(what + ": does not fit in memory: " + std::to_string(size) + " bytes at " +
                            (start < 0 || start > 0xFFFF ? std::to_string(start) : Dollar4(static_cast<int>(start))));
        result.warnings.clear();
        return result;
    }
    std::copy(file.bytes.begin(), file.bytes.end(), state.addressSpace.begin() + start);
    // RangeEnd is one past the last byte: three bytes at $0801 give a range from $0801 to $0804.
    state.range.RangeStart = static_cast<std::int32_t>(start);
    state.range.RangeEnd = static_cast<std::int32_t>(start + size);
    result.outcome = ContainerLoad::Loaded;
    result.chosen = what;
    // The note is empty except for a cartridge of several banks that was read without --bank.
    result.howRead = what + place + file.detail + ", at " + Dollar4(static_cast<int>(start)) + note;
    result.loadAddressInFile = file.loadAddressInFile;
    result.platform = file.platform;
    result.entries = file.entries;
    return result;
}

bool ContainerDirectoryText(const std::string &path, const ContainerFormat &format, std::string &text,
                            std::vector<std::string> &warnings, std::string &problem)
{
    // The views in the listing step are taken over this string, so it is kept until the function
    // ends.
    std::string bytes;
    if (!ReadImage(path, format, bytes, problem))
        return false;
    const ContainerListing listing = format.list(AsImage(bytes));
    const std::string whatImage = ContainerWhat(format, path, nullptr);
    if (!listing.ok) {
        problem = whatImage + ": " + listing.problem;
        return false;
    }
    warnings = listing.warnings;
    text = whatImage + ": " + listing.title + "\n";
    std::map<std::string, std::vector<int>> places = PlacesByName(listing);
    for (const ContainerEntry &entry : listing.entries) {
        text += EntryLine(entry, format.banked) + "\n";
        const std::vector<int> &named = places[entry.name];
        // Reports a shared name once, at its first entry: for #1 and #4 the warning is made at #1
        // and #4 is passed over. Each entry's name is in the map, so front() has an element to
        // return.
        if (named.front() != entry.index)
            continue;
        if (const std::string same = SameNames(named, entry); !same.empty())
            warnings.push_back(same + "; --file reads the first");
    }
    return true;
}
