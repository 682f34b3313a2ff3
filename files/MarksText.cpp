/*
 * Translates between the words of a text directive and the fields of a MarksRange or a hint.
 * ReadTextSet handles the word before the range and ReadTextEnding those after it; TextDirectiveOf
 * goes the other way when marks are saved, using the same SetNames table.
 */
#include "MarksText.h"

#include "ProgramLoader.h"
#include "SourceData.h"

#include <algorithm>
#include <iterator>

namespace {

struct SetName {
    const char *word;
    SourceCharset set;
};

// The sets a text directive may give; screen codes are the set's own hint (ScreenHint).
constexpr SetName SetNames[] = {
    {"screen", SourceCharset::Screen},   {"petscii", SourceCharset::Petscii}, {"ascii", SourceCharset::Ascii},
    {"apple", SourceCharset::Apple2},    {"atascii", SourceCharset::Atascii},
};

} // namespace

// Without a match `range` is untouched, so the caller can take the same field as the address.
bool ReadTextSet(std::string_view field, MarksRange &range)
{
    const auto name = std::find_if(std::begin(SetNames), std::end(SetNames), [&](const SetName &n) { return field == n.word; });
    if (name == std::end(SetNames))
        return false;
    if (name->set == SourceCharset::Screen)
        range.screen = true;
    else
        range.set = static_cast<std::int8_t>(name->set);
    return true;
}

std::string ReadTextEnding(MarksFields &fields, MarksRange &range)
{
    for (std::string_view field = NextMarksField(fields); !field.empty(); field = NextMarksField(fields)) {
        if (field == "length") {
            range.counted = true;
            continue;
        }
        // A negative end means none was given yet. `length` is handled above this test, so it may
        // stand before or after the end.
        if (range.end >= 0)
            return "unexpected " + QuotedField(field) + " after the text's end (end BYTE, zero or high, once)";
        if (field == "zero") {
            range.end = 0;
        } else if (field == "high") {
            range.end = 0x80;
            range.flipped = true;
        } else if (field == "end") {
            const std::string_view byte = NextMarksField(fields);
            if (!ParseWholeAddress(byte, range.end) || range.end > 0xFF) {
                // The parse may have stored a number above 255, such as 300, so the field goes
                // back to meaning no end.
                range.end = -1;
                return "end needs the byte that ends the text (0 to 255) after it";
            }
        } else {
            return "unexpected " + QuotedField(field) + " after the address (length, end BYTE, zero or high may follow)";
        }
    }
    return {};
}

std::string TextDirectiveOf(std::uint8_t hint)
{
    if (hint == NumbersHint)
        return "number";
    if (hint == ScreenHint)
        return "text screen";
    // A hint that matches no set here falls through to plain `text`.
    for (const SetName &name : SetNames)
        if (hint == SetHint + static_cast<int>(name.set))
            return std::string("text ") + name.word;
    return "text";
}
