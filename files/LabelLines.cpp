#include "LabelLines.h"

#include "ProgramLoader.h"
#include "RomPlaces.h"

#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits a line into blank-separated words, up to a comment.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size() || line[at] == ';')
            break;
        std::size_t end = at;
        while (end < line.size() && !IsBlank(line[end]) && line[end] != ';')
            ++end;
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Splits at every `separator`, each field trimmed of blanks.
std::vector<std::string_view> Fields(std::string_view line, char separator, std::size_t most)
{
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < most) {
        const std::size_t at = line.find(separator);
        if (at == std::string_view::npos)
            break;
        fields.push_back(Trimmed(line.substr(0, at)));
        line.remove_prefix(at + 1);
    }
    fields.push_back(Trimmed(line));
    return fields;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// The whole of `text` as a number in `base`; false for an empty or foreign digit or a value
// beyond `most`.
bool ReadDigits(std::string_view text, int base, std::int64_t most, std::int64_t &value)
{
    if (text.empty())
        return false;
    std::int64_t result = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        if (digit >= base)
            return false;
        result = result * base + digit;
        if (result > most)
            return false;
    }
    value = result;
    return true;
}

// "$D020", "%1010", "0xD020" or "53280", as the assemblers write constants.
bool ReadValue(std::string_view text, std::int64_t most, std::int64_t &value)
{
    if (!text.empty() && text[0] == '$')
        return ReadDigits(text.substr(1), 16, most, value);
    if (!text.empty() && text[0] == '%')
        return ReadDigits(text.substr(1), 2, most, value);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ReadDigits(text.substr(2), 16, most, value);
    return ReadDigits(text, 10, most, value);
}

// A value that the assemblers' lists may hold beside addresses: a number of another size, a
// string, a float, a list. Such a constant names no address, so it is passed over.
bool ReadAddressOrSkip(std::string_view text, LabelLine &out)
{
    std::int64_t value = 0;
    if (!ReadValue(text, 0xFFFF, value))
        return true;
    out.named = true;
    out.value = value;
    return true;
}

void TakeName(std::string_view name, LabelLine &out)
{
    out.name.assign(name);
    for (char &c : out.name)
        if (IsBlank(c))
            c = '_';
}

// VICE: "al C:0801 .name"; ld65 writes the address in six digits without the "C:".
bool ParseVice(const std::vector<std::string_view> &words, LabelLine &out, std::string &why)
{
    if (words.size() != 3) {
        why = "expected \"al ADDRESS .NAME\"";
        return false;
    }
    std::string_view digits = words[1];
    if (digits.size() > 2 && digits[1] == ':')
        digits = digits.substr(2);
    if (!ReadDigits(digits, 16, 0xFFFF, out.value)) {
        why = "bad address " + QuotedField(words[1]);
        return false;
    }
    std::string_view name = words[2];
    if (name.size() > 1 && name[0] == '.')
        name = name.substr(1);
    TakeName(name, out);
    out.named = true;
    return true;
}

// "NAME = VALUE" or "NAME := VALUE", the value a number of 16 bits.
bool ParseAssignment(const std::vector<std::string_view> &words, LabelLine &out, std::string &why)
{
    if (!ReadValue(words[2], 0xFFFF, out.value)) {
        why = "bad value " + QuotedField(words[2]) + " (0 to $FFFF)";
        return false;
    }
    TakeName(words[0], out);
    out.named = true;
    return true;
}

bool IsAssignment(const std::vector<std::string_view> &words)
{
    return words.size() == 3 && (words[1] == "=" || words[1] == ":=");
}

// ld65's debug file: "sym id=0,name="msg",...,size=3,...,val=0xC010,...". The other lines
// (files, lines, segments, spans, scopes) name no address; an import has no value.
bool ParseLd65Debug(std::string_view line, LabelLine &out, std::string &why)
{
    if (line.substr(0, 4) != "sym\t" && line.substr(0, 4) != "sym ")
        return true;
    std::string_view name, val, size;
    for (std::string_view field : Fields(line.substr(4), ',', std::string_view::npos)) {
        if (field.substr(0, 5) == "name=")
            name = field.substr(5);
        else if (field.substr(0, 4) == "val=")
            val = field.substr(4);
        else if (field.substr(0, 5) == "size=")
            size = field.substr(5);
    }
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') {
        why = "bad name field " + QuotedField(name.empty() ? line.substr(4) : name);
        return false;
    }
    if (val.empty())
        return true;
    std::int64_t value = 0, bytes = 1;
    if (!ReadValue(val, 0xFFFFFFFF, value)) {
        why = "bad val field " + QuotedField(val);
        return false;
    }
    if (!size.empty() && !ReadValue(size, 0xFFFFFFFF, bytes)) {
        why = "bad size field " + QuotedField(size);
        return false;
    }
    if (value > 0xFFFF)
        return true;
    TakeName(name.substr(1, name.size() - 2), out);
    out.named = true;
    out.value = value;
    out.size = static_cast<std::uint16_t>(bytes < 1 ? 1 : bytes > 0xFFFF ? 0xFFFF : bytes);
    return true;
}

// dasm: "--- Symbol List ..." and "--- End ...", then "NAME  HEX  FLAGS", a string's
// symbol with its text after.
bool ParseDasm(std::string_view line, LabelLine &out, std::string &why)
{
    if (line.substr(0, 3) == "---")
        return true;
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 2) {
        why = "expected \"NAME HEXADECIMAL\"";
        return false;
    }
    // dasm writes a value of 64 bits in as many digits as it needs; one over 16 bits is a
    // constant, no address.
    std::string_view digits = words[1];
    for (char c : digits)
        if (DigitValue(c) >= 16) {
            why = "bad value " + QuotedField(words[1]);
            return false;
        }
    while (digits.size() > 1 && digits[0] == '0')
        digits.remove_prefix(1);
    // A string's symbol has its text after the flags, and its value is the text's bytes.
    const bool text = line.find('"') != std::string_view::npos;
    if (!text && digits.size() <= 4 && ReadDigits(digits, 16, 0xFFFF, out.value)) {
        TakeName(words[0], out);
        out.named = true;
    }
    return true;
}

// xa: "NAME, 0xC000, LEVEL, 0x0000", LEVEL the depth of the block that holds a local name.
bool ParseXa(std::string_view line, LabelLine &out, std::string &why)
{
    const std::vector<std::string_view> fields = Fields(line, ',', std::string_view::npos);
    if (fields.size() != 4 || fields[0].empty()) {
        why = "expected \"NAME, 0xADDRESS, LEVEL, 0xFLAGS\"";
        return false;
    }
    if (!ReadValue(fields[1], 0xFFFFFFFF, out.value)) {
        why = "bad address " + QuotedField(fields[1]);
        return false;
    }
    out.named = out.value <= 0xFFFF;
    TakeName(fields[0], out);
    return true;
}

// Mesen: "TYPE:OFFSET[-LAST]:NAME[:COMMENT]", the comment's line breaks written "\n". The
// types are offsets into the kinds of memory: P the PRG ROM, R the internal RAM ($0000 on),
// W and S the work and save RAM ($6000 on), G a register (an address of the 6502).
bool ParseMesen(std::string_view line, LabelLine &out, std::string &why)
{
    const std::vector<std::string_view> fields = Fields(line, ':', 4);
    if (fields.size() < 3) {
        why = "expected \"TYPE:ADDRESS:NAME[:COMMENT]\"";
        return false;
    }
    const std::string_view type = fields[0];
    if (type.size() != 1 || std::string_view("PRSWG").find(type[0]) == std::string_view::npos) {
        why = "bad memory type " + QuotedField(type) + " (P, R, S, W or G)";
        return false;
    }
    const std::string_view range = fields[1];
    const std::size_t dash = range.find('-');
    std::int64_t first = 0, last = 0;
    const std::int64_t most = type[0] == 'P' ? 0x7FFFFFFF : type[0] == 'R' ? 0x7FF : type[0] == 'G' ? 0xFFFF : 0x1FFF;
    if (!ReadDigits(range.substr(0, dash), 16, most, first) ||
        (dash != std::string_view::npos && (!ReadDigits(range.substr(dash + 1), 16, most, last) || last < first))) {
        why = "bad address " + QuotedField(range);
        return false;
    }
    out.rom = type[0] == 'P';
    out.value = type[0] == 'S' || type[0] == 'W' ? 0x6000 + first : first;
    out.size = static_cast<std::uint16_t>(dash == std::string_view::npos ? 1 : std::min<std::int64_t>(last - first + 1, 0xFFFF));
    TakeName(fields[2], out);
    out.named = !out.name.empty();
    if (fields.size() == 4)
        for (std::size_t at = 0; at < fields[3].size(); ++at) {
            if (fields[3][at] == '\\' && at + 1 < fields[3].size() && fields[3][at + 1] == 'n') {
                out.comment += '\n';
                ++at;
            } else {
                out.comment += fields[3][at];
            }
        }
    return true;
}

// FCEUX: "$ADDR[/SIZE]#NAME#COMMENT" (SIZE in hexadecimal), a line after it starting "\"
// more of its comment. In a bank's file an address from $8000 on is in that bank.
bool ParseFceux(std::string_view line, int bank, LabelLine &out, std::string &why)
{
    if (line[0] == '\\') {
        out.continues = true;
        out.comment = line.substr(1);
        return true;
    }
    const std::vector<std::string_view> fields = Fields(line, '#', 3);
    if (fields.size() != 3 || fields[0].empty() || fields[0][0] != '$') {
        why = "expected \"$ADDRESS#NAME#COMMENT\"";
        return false;
    }
    const std::size_t slash = fields[0].find('/');
    std::int64_t address = 0, size = 1;
    if (!ReadDigits(fields[0].substr(1, slash == std::string_view::npos ? slash : slash - 1), 16, 0xFFFF, address)) {
        why = "bad address " + QuotedField(fields[0]);
        return false;
    }
    if (slash != std::string_view::npos && (!ReadDigits(fields[0].substr(slash + 1), 16, 0xFFFF, size) || size == 0)) {
        why = "bad size " + QuotedField(fields[0].substr(slash + 1));
        return false;
    }
    out.rom = bank >= 0 && address >= 0x8000;
    out.value = out.rom ? bank * RomBankSize + (address & (RomBankSize - 1)) : address;
    out.size = static_cast<std::uint16_t>(size);
    TakeName(fields[1], out);
    out.named = !out.name.empty();
    out.comment = fields[2];
    return true;
}

bool StartsName(std::string_view text)
{
    return !text.empty() && !IsBlank(text[0]) && text[0] != ';' && text[0] != '#';
}

} // namespace

LabelFormat GuessLabelFormat(std::string_view line)
{
    if (line == "Modules list:" || line == "Segment list:" || line.substr(0, 13) == "Exports list ")
        return LabelFormat::Ld65Map;
    if (line.substr(0, 8) == "version\t" || line.substr(0, 8) == "version ")
        return LabelFormat::Ld65Debug;
    if (line.substr(0, 3) == "---")
        return LabelFormat::Dasm;
    if (line.size() > 1 && line[0] == '$' && line.find('#') != std::string_view::npos)
        return LabelFormat::Fceux;
    if (line.size() > 2 && line[1] == ':' && std::string_view("PRSWG").find(line[0]) != std::string_view::npos &&
        line.find(':', 2) != std::string_view::npos)
        return LabelFormat::Mesen;
    const std::vector<std::string_view> fields = Fields(line, ',', std::string_view::npos);
    if (fields.size() == 4 && fields[1].substr(0, 2) == "0x")
        return LabelFormat::Xa;
    // The layouts the assemblers write, whose lists hold constants of any kind beside addresses.
    const std::size_t equals = line.find("\t= ");
    if (equals != std::string_view::npos && line[0] == '\t' && StartsName(line.substr(1)))
        return LabelFormat::Acme;
    if (equals != std::string_view::npos && StartsName(line) && line.substr(equals - 1, 1) == "\t")
        return LabelFormat::Tass64;
    return LabelFormat::Guess;
}

int FceuxBankOfFile(std::string_view fileName)
{
    if (fileName.size() < 5 || fileName.substr(fileName.size() - 3) != ".nl")
        return -1;
    fileName.remove_suffix(3);
    const std::size_t dot = fileName.rfind('.');
    std::int64_t bank = 0;
    if (dot == std::string_view::npos || !ReadDigits(fileName.substr(dot + 1), 16, 0xFFFF, bank))
        return -1;
    return static_cast<int>(bank);
}

bool ParseLabelLine(LabelFormat format, std::string_view line, int fceuxBank, LabelLine &out, std::string &why)
{
    out = LabelLine();
    if (Trimmed(line).empty())
        return true;
    switch (format) {
    case LabelFormat::Mesen:
        return ParseMesen(line, out, why);
    case LabelFormat::Fceux:
        return ParseFceux(line, fceuxBank, out, why);
    case LabelFormat::Ld65Debug:
        return ParseLd65Debug(line, out, why);
    case LabelFormat::Xa:
        return ParseXa(line, out, why);
    case LabelFormat::Dasm:
        return ParseDasm(line, out, why);
    default:
        break;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0][0] == '#')
        return true;
    switch (format) {
    case LabelFormat::Vice:
        if (words[0] == "al")
            return ParseVice(words, out, why);
        why = "expected \"al ADDRESS .NAME\"";
        return false;
    case LabelFormat::Ca65:
        if (IsAssignment(words))
            return ParseAssignment(words, out, why);
        why = "expected \"NAME = VALUE\"";
        return false;
    case LabelFormat::Acme:
    case LabelFormat::Tass64:
        if (words.size() >= 3 && words[1] == "=") {
            if (words.size() == 3)
                ReadAddressOrSkip(words[2], out);
            if (out.named)
                TakeName(words[0], out);
            return true;
        }
        why = "expected \"NAME = VALUE\"";
        return false;
    default:
        break;
    }
    if (words[0] == "al")
        return ParseVice(words, out, why);
    if (IsAssignment(words))
        return ParseAssignment(words, out, why);
    why = "expected \"al ADDRESS .NAME\" or \"NAME = VALUE\"";
    return false;
}

bool ParseLd65MapLine(std::string_view line, bool &inExports, std::vector<LabelLine> &out, std::string &why)
{
    out.clear();
    // A heading stands at the left and ends in a colon ("Exports list by value:"); so do the
    // lines of the modules and imports lists that name a module, which are in no exports list.
    if (!line.empty() && !IsBlank(line[0]) && line.back() == ':') {
        inExports = line.substr(0, 13) == "Exports list ";
        return true;
    }
    if (!inExports || line.find_first_not_of('-') == std::string_view::npos)
        return true;
    const std::vector<std::string_view> words = Words(line);
    if (words.size() % 3 != 0) {
        why = "expected \"NAME VALUE FLAGS\"";
        return false;
    }
    for (std::size_t at = 0; at < words.size(); at += 3) {
        LabelLine name;
        // ld65 writes the value in six digits, an export of a constant over 16 bits too.
        if (!ReadDigits(words[at + 1], 16, 0xFFFFFFFF, name.value)) {
            why = "bad value " + QuotedField(words[at + 1]);
            return false;
        }
        if (words[at + 2].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos) {
            why = "bad flags " + QuotedField(words[at + 2]);
            return false;
        }
        if (name.value > 0xFFFF)
            continue;
        TakeName(words[at], name);
        name.named = true;
        out.push_back(std::move(name));
    }
    return true;
}
