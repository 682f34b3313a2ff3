#include "SourceHeader.h"

#include "Listing.h"
#include "Trace.h"

#include <algorithm>

namespace {

// The columns of a header line after its "; ", as the cross-references wrap.
constexpr std::size_t LineWidth = 96 - 2;
constexpr std::string_view Continued = "  ";

// Adds `word` to the last of `lines`, or starts an indented line with it where it would pass
// the width.
void PutWord(std::vector<std::string> &lines, std::string_view word, std::string_view separator)
{
    // `lines` must already hold a line, since the word goes onto the last one.
    std::string &line = lines.back();
    // The separator counts towards the width: at 90 columns a word of 3 still fits (90 + 1 + 3 =
    // 94), one of 4 wraps. A word is not split, so one longer than the width runs past it on a
    // line of its own.
    if (line.size() > Continued.size() && line.size() + separator.size() + word.size() > LineWidth) {
        lines.push_back(std::string(Continued));
        lines.back() += word;
        return;
    }
    line += separator;
    line += word;
}

} // namespace

std::vector<std::string> SourceHeaderLines(const std::string &path, std::string_view kindName, const LoadedRange &range,
                                           const std::vector<std::int32_t> &entries)
{
    std::vector<std::string> lines;
    // The lister refuses a program of no bytes; should an empty range come here all the same, the
    // header claims no byte of it.
    std::string input = "input: " + path + " (" + std::string(kindName) + "), ";
    input += range.RangeEnd > range.RangeStart ? Dollar4(range.RangeStart) + "-" + Dollar4(range.RangeEnd - 1) + " loaded"
                                               : "nothing loaded at " + Dollar4(range.RangeStart);
    lines.push_back(std::move(input));
    if (!entries.empty()) {
        // In address order, each once, as a saved marks file keeps them.
        std::vector<std::int32_t> distinct = entries;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::string line = "entries:";
        for (const std::int32_t entry : distinct) {
            line += " $";
            line += Hex4(entry);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string FileNameOf(std::string_view path)
{
#ifdef _WIN32
    constexpr const char *Separators = "/\\:";
#else
    constexpr const char *Separators = "/";
#endif
    // A path without a separator is the name as a whole, and one that ends in a separator gives an
    // empty name. On Windows the colon counts too, so "C:game.prg" gives "game.prg".
    const std::size_t last = path.find_last_of(Separators);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::vector<TracedEntry> TracedEntries(const ProgramState &state, const std::vector<TracedEntry> &given,
                                       const TraceFindings &findings, const SourceNames &names)
{
    const LoadedRange &range = state.range;
    const auto inRange = [&range](std::int32_t address) { return address >= range.RangeStart && address < range.RangeEnd; };
    std::vector<TracedEntry> entries;
    // An address reached from several origins names them all: "$F800 (NMI, RESET, IRQ)".
    const auto add = [&](std::int32_t address, const std::string &from) {
        if (!inRange(address))
            return;
        const auto known = std::find_if(entries.begin(), entries.end(), [address](const TracedEntry &e) { return e.address == address; });
        // A new address goes to the end, while a known one keeps its first place and only gains
        // the further origin in its text.
        if (known == entries.end())
            entries.push_back({address, from});
        else if (known->from != from) {
            known->from += ", ";
            known->from += from;
        }
    };
    for (const TracedEntry &entry : given)
        add(entry.address, entry.from);
    // As the tracer starts: the SYS address, or the first address where nothing else (the
    // RESET vector neither) says where the program starts.
    const BasicStart basic = FindBasicStart(state);
    if (basic.found)
        add(basic.sysAddress, "SYS");
    else if (given.empty() && !RangeHoldsReset(state))
        add(range.RangeStart, "first address");
    constexpr const char *VectorNames[] = {"NMI", "RESET", "IRQ"};
    // Both bytes of a vector have to be loaded, low byte first: $00 $C0 at $FFFC gives RESET as
    // $C000. The counter is 32 bits wide because a 16-bit one would wrap from $FFFE to 0 and never
    // end the loop.
    for (std::int32_t vector = 0xFFFA, i = 0; vector < 0xFFFF; vector += 2, ++i)
        if (inRange(vector) && inRange(vector + 1))
            add(state.addressSpace[static_cast<std::size_t>(vector)] | state.addressSpace[static_cast<std::size_t>(vector + 1)] << 8,
                VectorNames[i]);
    for (const TraceHandler &handler : findings.handlers) {
        const auto named = std::find_if(names.entries.begin(), names.entries.end(),
                                        [&handler](const SourceName &name) { return name.address == handler.via; });
        // `via` is a ROM routine's address when romCall is set and a vector's otherwise, which
        // decides between "by" and "in". Without a name the address stands in for it, as in "in
        // $0314".
        std::string from = handler.romCall ? "by " : "in ";
        if (named != names.entries.end()) {
            from += named->name;
        } else {
            from += '$';
            from += Hex4(handler.via);
        }
        add(handler.target, from);
    }
    return entries;
}

std::vector<std::uint16_t> SourceEntries(const ProgramState &state, const std::vector<std::int32_t> &given)
{
    // Unlike the traced entries, these are neither checked against the range nor merged, so a SYS
    // address that was also given appears twice.
    std::vector<std::uint16_t> entries;
    for (const std::int32_t entry : given)
        entries.push_back(static_cast<std::uint16_t>(entry));
    const BasicStart basic = FindBasicStart(state);
    if (basic.found)
        entries.push_back(static_cast<std::uint16_t>(basic.sysAddress));
    return entries;
}

std::string OptionText(std::string_view option, std::string_view value)
{
    std::string text(option);
    if (option == "--bytes" || option == "--trace" || option == "--all-segments")
        return text;
    text += ' ';
    if (!value.empty() && value.find_first_of(" '\"") == std::string_view::npos) {
        text += value;
        return text;
    }
    text += '\'';
    for (const char c : value)
        text += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    text += '\'';
    return text;
}

std::vector<std::string> SourceOptionLines(const std::vector<std::string> &options, const std::vector<TracedEntry> &traced)
{
    std::vector<std::string> lines = {"options:"};
    for (const std::string &option : options)
        PutWord(lines, option, " ");
    if (traced.empty())
        return lines;
    lines.push_back(std::string(Continued) + "traced from");
    for (std::size_t i = 0; i < traced.size(); ++i) {
        // The entries of one origin together, the origin after the last: "$C000 $C010 (--entry)".
        std::string word = "$";
        word += Hex4(traced[i].address);
        // Only neighbours are compared, so an origin that comes back later is printed again. $C000
        // and $C010 from --entry, then $080D from SYS, give the words "$C000", "$C010 (--entry),"
        // and "$080D (SYS)". Origin and comma belong to the address's word, so wrapping cannot
        // part them.
        if (i + 1 == traced.size() || traced[i + 1].from != traced[i].from) {
            word += " (";
            word += traced[i].from;
            word += i + 1 == traced.size() ? ")" : "),";
        }
        PutWord(lines, word, " ");
    }
    return lines;
}
