#include "WholeSource.h"

#include "AssemblerTables.h"
#include "HexText.h"

#include <algorithm>
#include <cstdio>

namespace {

// How each assembler puts a piece at its place in the file and a piece of code at its run
// address, by the order of the formats.
struct WholeSpelling {
    const char *command;     // the first line: the command that builds the file
    const char *start;       // the line that starts the file at offset 0; nullptr for none
    const char *segmentOpen; // before a segment's name, on the line that opens it; nullptr for none
    const char *segmentClose;
    const char *codeOpen;    // followed by the run address's four digits and `codeOpenEnd`
    const char *codeOpenEnd;
    const char *codeClose;   // the line after a piece of code; nullptr for none
    std::size_t largest;     // the most bytes its output holds
};

constexpr WholeSpelling Spellings[] = {
    {"; ca65 -o OUT.o FILE && ld65 -C CFG -o OUT OUT.o, with CFG the one line below", nullptr, ".segment \"", "\"",
     ".org $", "", nullptr, ~std::size_t{0}},
    // ACME keeps one image of 64 KiB, whose real addresses are the file's offsets.
    {"; acme -f plain -o OUT FILE", "* = $0000", nullptr, nullptr, "!pseudopc $", " {", "}", 0x10000},
    // -X takes the output up to 16 MiB.
    {"; 64tass -X --nostart -o OUT FILE", "* = $0000", nullptr, nullptr, ".logical $", "", ".here", 16U << 20},
    {"; dasm FILE -f3 -oOUT", "org $0", nullptr, nullptr, "rorg $", "", "rend", ~std::size_t{0}},
    {"; xa -o OUT FILE", "* = $0000", nullptr, nullptr, "* = $", "", nullptr, ~std::size_t{0}},
};

bool NameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool UpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// "L" and four digits, the writer's own label.
bool WriterLabel(std::string_view token)
{
    return token.size() == 5 && token[0] == 'L' && std::all_of(token.begin() + 1, token.end(), UpperHex);
}

std::string Hex(std::size_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "$%04zX", value);
    return text;
}

void PutLine(std::string &out, std::string_view line)
{
    out += '\t';
    out += line;
    out += '\n';
}

// The lines of `text` from `from` to `to`, each once into `lines`, in their order.
void TakeLines(const std::string &text, std::size_t from, std::size_t to, std::vector<std::string> &lines)
{
    while (from < to) {
        const std::size_t end = std::min(text.find('\n', from), to);
        std::string line = text.substr(from, end - from);
        if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
        from = end + 1;
    }
}

std::string NameOfDefinition(std::string_view line)
{
    const std::size_t at = line.find(" = $");
    return at == std::string_view::npos ? std::string() : std::string(line.substr(0, at));
}

void PutBytes(const AssemblerTable &table, std::span<const std::uint8_t> bytes, std::string &out)
{
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        out += '\t';
        out += table.byteDirective;
        for (std::size_t i = at; i < std::min(at + 16, bytes.size()); ++i) {
            char hex[2];
            PutHex2(hex, bytes[i]);
            out += i == at ? " $" : ",$";
            out.append(hex, 2);
        }
        out += '\n';
    }
}

// ld65's configuration on one line: an area for each piece, in the file's order, filled to its
// size so that each piece keeps its place in the file when an edit shortens one before it.
std::string LinkerLine(std::span<const WholeSourcePiece> pieces)
{
    std::string memory = "; MEMORY {";
    std::string segments = " SEGMENTS {";
    for (const WholeSourcePiece &piece : pieces) {
        memory += " " + piece.segment + ": start = " + Hex(piece.code ? static_cast<std::size_t>(piece.address) : 0) +
                  ", size = " + Hex(piece.bytes.size()) + ", fill = yes, file = %O;";
        segments += " " + piece.segment + ": load = " + piece.segment + ";";
    }
    return memory + " }" + segments + " }\n";
}

} // namespace

void PrefixWriterLabels(std::string &text, std::size_t from, std::string_view prefix)
{
    std::string out = text.substr(0, from);
    out.reserve(text.size() + text.size() / 8);
    std::size_t at = from;
    while (at < text.size()) {
        const char c = text[at];
        if (c == ';') { // the rest of the line is a comment
            const std::size_t end = std::min(text.find('\n', at), text.size());
            out.append(text, at, end - at);
            at = end;
        } else if (c == '"') {
            const std::size_t close = text.find_first_of("\"\n", at + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close + (text[close] == '"');
            out.append(text, at, end - at);
            at = end;
        } else if (c == '\'') { // a character, closed or not
            const std::size_t end = std::min(text.size(), at + 2 + (at + 2 < text.size() && text[at + 2] == '\''));
            out.append(text, at, end - at);
            at = end;
        } else if (NameCharacter(c)) {
            std::size_t end = at;
            while (end < text.size() && NameCharacter(text[end]))
                ++end;
            const std::string_view token(text.data() + at, end - at);
            // 64tass's local labels lead with "_", which a name may hold.
            const std::size_t lead = token.size() == 6 && token[0] == '_' ? 1 : 0;
            if (WriterLabel(token.substr(lead))) {
                out += token.substr(0, lead);
                out += prefix;
                out += token.substr(lead);
            } else {
                out += token;
            }
            at = end;
        } else {
            out += c;
            ++at;
        }
    }
    text = std::move(out);
}

std::vector<std::string> DefinedNames(const std::string &text, const SourceParts &parts)
{
    std::vector<std::string> lines;
    TakeLines(text, parts.names, parts.setup, lines);
    std::vector<std::string> names;
    for (const std::string &line : lines)
        if (std::string name = NameOfDefinition(line); !name.empty())
            names.push_back(std::move(name));
    return names;
}

bool WriteWholeSource(SourceFormat format, Cpu cpu, const std::vector<std::string> &comments,
                      std::span<const WholeSourcePiece> pieces, const std::vector<std::string> &definedInPieces,
                      std::string &out, std::string &problem)
{
    const AssemblerTable &table = TableOf(format);
    const WholeSpelling &spelling = Spellings[static_cast<std::size_t>(format)];
    std::size_t total = 0;
    for (const WholeSourcePiece &piece : pieces)
        total += piece.bytes.size();
    if (total > spelling.largest) {
        problem = std::string(table.name) + " writes at most " + std::to_string(spelling.largest / 1024) +
                  " KiB in one output, and the file holds " + std::to_string(total) + " bytes; ca65, 64tass, dasm and xa write it";
        return false;
    }
    // A piece whose strings need an option of the command (xa's -O) says it on its first line,
    // up to the comma before its PRG's command.
    std::string command = spelling.command;
    for (const WholeSourcePiece &piece : pieces)
        if (piece.code && piece.text.rfind(table.assembleComment, 0) != 0) {
            command = piece.text.substr(0, piece.text.find(','));
            break;
        }
    out = command + "\n";
    if (table.linkerConfig)
        out += LinkerLine(pieces);
    if (const char *line = table.cpuLines[static_cast<std::size_t>(cpu)].line)
        PutLine(out, line);
    for (const std::string &comment : comments) {
        out += "; ";
        for (const char c : comment)
            out += table.commentRefuses.find(c) != std::string_view::npos ? ' ' : c;
        out += '\n';
    }
    std::vector<std::string> definitions;
    std::vector<std::string> setup;
    for (const WholeSourcePiece &piece : pieces)
        if (piece.code) {
            TakeLines(piece.text, piece.parts.names, piece.parts.setup, definitions);
            TakeLines(piece.text, piece.parts.setup, piece.parts.origin, setup);
        }
    for (const std::string &line : definitions)
        if (std::find(definedInPieces.begin(), definedInPieces.end(), NameOfDefinition(line)) == definedInPieces.end())
            out += line + "\n";
    for (const std::string &line : setup)
        out += line + "\n";
    if (spelling.start != nullptr)
        PutLine(out, spelling.start);
    for (const WholeSourcePiece &piece : pieces) {
        if (spelling.segmentOpen != nullptr)
            PutLine(out, std::string(spelling.segmentOpen) + piece.segment + spelling.segmentClose);
        if (!piece.code) {
            PutBytes(table, piece.bytes, out);
            continue;
        }
        char hex[4];
        PutHex4(hex, static_cast<unsigned>(piece.address));
        PutLine(out, std::string(spelling.codeOpen) + std::string(hex, 4) + spelling.codeOpenEnd);
        out.append(piece.text, piece.parts.items);
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        if (spelling.codeClose != nullptr)
            PutLine(out, spelling.codeClose);
    }
    return true;
}
