#include "ProgramLoader.h"

#include "SystemFiles.h"

#include <algorithm>
#include <array>
#include <memory>

bool NameEndsWith(std::string_view name, std::string_view letters)
{
    const std::string_view tail = name.size() < 3 ? name : name.substr(name.size() - 3);
    if (tail.size() != letters.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != letters[i])
            return false;
    }
    return true;
}

FileKind FileKindOf(std::string_view path)
{
    if (NameEndsWith(path, "prg"))
        return FileKind::Prg;
    if (NameEndsWith(path, "xex"))
        return FileKind::Xex;
    return FileKind::Raw;
}

std::int32_t ParseNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    std::uint32_t value = 0; // unsigned arithmetic wraps modulo 2^32, as the result must
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

bool ParseWholeAddress(std::string_view field, std::int32_t &address)
{
    const char prefix = field.empty() ? ' ' : field[0];
    const std::string_view digits = field.substr(prefix == '$' || prefix == '%' ? 1 : 0);
    const std::string_view allowed = prefix == '$' ? "0123456789ABCDEFabcdef" : prefix == '%' ? "01" : "0123456789";
    const std::size_t widest = prefix == '$' ? 4 : prefix == '%' ? 16 : 5; // as many digits as 65535 has
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos)
        return false;
    const std::size_t leadingZeros = std::min(digits.find_first_not_of('0'), digits.size());
    if (digits.size() - leadingZeros > widest)
        return false;
    const std::int32_t value = ParseNumber(field);
    if (value > 0xFFFF)
        return false;
    address = value;
    return true;
}

std::string QuotedField(std::string_view field)
{
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            constexpr char Digits[] = "0123456789ABCDEF";
            std::string named = "byte $";
            named += Digits[byte >> 4];
            named += Digits[byte & 15];
            return named;
        }
    }
    std::string quoted = "'";
    quoted += field;
    quoted += '\'';
    return quoted;
}

namespace {

// Reads up to `count` bytes, fewer only at the end of the file; -1 on a read error.
long long ReadBytes(InputFile &file, std::uint8_t *into, long long count)
{
    long long got = 0;
    while (got < count) {
        const long long n = ReadInputFile(file, into + got, count - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// A little-endian word; bytes the file no longer holds count as 0. Returns -1 on a read error.
long ReadWord(InputFile &file)
{
    std::uint8_t bytes[2] = {0, 0};
    if (ReadBytes(file, bytes, 2) < 0)
        return -1;
    return bytes[0] | (bytes[1] << 8);
}

} // namespace

bool LoadProgramFile(ProgramState &state, const std::string &path, const LoaderDialogs &dialogs)
{
    InputFile file;
    // Every failure closes the file before the user hears of it; all but a cancel name the path.
    auto report = [&](const std::string &message) {
        CloseInputFile(file);
        dialogs.showMessage(message);
        return false;
    };
    auto fail = [&](const char *phrase) { return report(phrase + path); };

    const FileKind kind = FileKindOf(path);
    const PathInfo info = QueryPath(path);
    const bool sized = info.kind != PathKind::Missing;
    // A folder is no empty file even where it reports size 0 (/proc, /sys); it fails below.
    if (sized && info.size == 0 && info.kind != PathKind::Directory)
        return fail("Empty file:");

    if (!OpenInputFile(path, file))
        return fail("Error read:");
    const long long fileSize = sized ? info.size : file.size;

    // The bytes are read aside first, so a failure part-way leaves the image untouched.
    // On the heap: a whole memory's bytes would take all of a small stack (ulimit -s 64).
    const auto bytes = std::make_unique<AddressSpace>();
    long long start = 0;
    long long end = 0;      // one past the last address of the new range
    long long expected = 0; // bytes that must arrive; an XEX segment may deliver fewer

    if (kind == FileKind::Prg) {
        if (fileSize < 2)
            return fail("not .prg file:");
        const long loadAddress = ReadWord(file);
        if (loadAddress < 0)
            return fail("Error read:");
        start = loadAddress;
        end = start + fileSize - 2;
        if (end > AddressSpaceSize)
            return fail("Does not fit in memory:");
        expected = end - start;
    } else if (kind == FileKind::Xex) {
        const long marker = ReadWord(file);
        if (marker < 0)
            return fail("Error read:");
        if (marker != 0xFFFF)
            return fail("not .xex file:");
        const long first = ReadWord(file);
        const long last = ReadWord(file);
        if (first < 0 || last < 0)
            return fail("Error read:");
        if (last < first - 1)
            return fail("not .xex file:");
        start = first;
        end = last + 1;
    } else {
        if (fileSize > AddressSpaceSize)
            return fail("Does not fit in memory:");
        const std::string answer = dialogs.askText(StartAddressTitle, StartAddressPrompt, StartAddressDefault);
        if (answer.empty())
            return report("Cancelled");
        start = ParseNumber(answer);
        end = start + fileSize;
        if (start < 0 || start > 0xFFFF || end > AddressSpaceSize)
            return fail("Does not fit in memory:");
        expected = fileSize;
    }

    const long long got = ReadBytes(file, bytes->data(), end - start);
    // A PRG or raw file that delivers less than its size said has changed under us.
    if (got < 0 || got < expected)
        return fail("Error read:");
    CloseInputFile(file);

    // Addresses an XEX segment does not reach keep what the image held.
    std::copy_n(bytes->begin(), got, state.addressSpace.begin() + start);
    state.range.RangeStart = static_cast<std::int32_t>(start);
    state.range.RangeEnd = static_cast<std::int32_t>(end);
    return true;
}
