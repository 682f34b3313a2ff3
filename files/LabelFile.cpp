#include "LabelFile.h"

#include "ProgramLoader.h"
#include "SystemFiles.h"

#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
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
// beyond 16 bits.
bool ReadDigits(std::string_view text, int base, std::int32_t &value)
{
    if (text.empty())
        return false;
    std::int64_t result = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        if (digit >= base)
            return false;
        result = result * base + digit;
        if (result > 0xFFFF)
            return false;
    }
    value = static_cast<std::int32_t>(result);
    return true;
}

// "$D020", "%1010" or "53280", as the assemblers write constants.
bool ReadValue(std::string_view text, std::int32_t &value)
{
    if (!text.empty() && text[0] == '$')
        return ReadDigits(text.substr(1), 16, value);
    if (!text.empty() && text[0] == '%')
        return ReadDigits(text.substr(1), 2, value);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ReadDigits(text.substr(2), 16, value);
    return ReadDigits(text, 10, value);
}

// One line into `names`; false with `why` for a line that is neither a label nor a comment.
bool ParseLine(std::string_view line, SourceNames &names, std::string &why)
{
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0][0] == '#')
        return true;
    std::int32_t address = 0;
    std::string_view name;
    if (words[0] == "al") {
        // VICE: "al C:0801 .name"; ld65 writes the address in six digits without the "C:".
        if (words.size() != 3) {
            why = "expected \"al ADDRESS .NAME\"";
            return false;
        }
        std::string_view digits = words[1];
        if (digits.size() > 2 && digits[1] == ':')
            digits = digits.substr(2);
        if (!ReadDigits(digits, 16, address)) {
            why = "bad address " + QuotedField(words[1]);
            return false;
        }
        name = words[2];
        if (name.size() > 1 && name[0] == '.')
            name = name.substr(1);
    } else if (words.size() == 3 && (words[1] == "=" || words[1] == ":=")) {
        if (!ReadValue(words[2], address)) {
            why = "bad value " + QuotedField(words[2]) + " (0 to $FFFF)";
            return false;
        }
        name = words[0];
    } else {
        why = "expected \"al ADDRESS .NAME\" or \"NAME = VALUE\"";
        return false;
    }
    return AddSourceName(names, address, name, why);
}

} // namespace

bool ParseLabelText(std::string_view text, std::string_view fileName, SourceNames &names, std::string &message)
{
    // The names are added in place and taken back on a bad line, so that a file costs its own
    // lines, not those of every file read before it.
    const std::size_t before = names.entries.size();
    std::size_t lineNumber = 0;
    // A byte-order mark, as some editors put before UTF-8 text, is no part of the first line.
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++lineNumber;
        std::string why;
        if (!ParseLine(line, names, why)) {
            message = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + why;
            names.entries.erase(names.entries.begin() + static_cast<std::ptrdiff_t>(before), names.entries.end());
            return false;
        }
        at = end + 1;
    }
    return true;
}

// Far more than the names of a 64 KiB program; what is larger is no label file.
constexpr long long LabelFileLimit = 64LL << 20;

bool ReadLabelFile(const std::string &path, SourceNames &names, std::string &message)
{
    // Read to the end rather than by size, so that a pipe (--labels <(...)) works as well.
    std::string text;
    const InputRead read = ReadWholeInput(path, LabelFileLimit, text);
    if (read != InputRead::Done) {
        message = read == InputRead::TooLarge ? path + ": too large for a label file (over 64 MiB)" : "Error read:" + path;
        return false;
    }
    return ParseLabelText(text, path, names, message);
}
