/*
 * Ties each label format to its command-line name and whether it can be written, in one table that
 * the listing, the name lookup and the argument splitting all read.
 */
#include "LabelFormat.h"

namespace {

// Guess has no row, so no argument can name it and LabelFormatName falls through to "guessed".
constexpr LabelFormatRow Rows[] = {
    {LabelFormat::Vice, "vice", true},     {LabelFormat::Ca65, "ca65", true},      {LabelFormat::Ld65Debug, "ld65", false},
    {LabelFormat::Ld65Map, "ld65-map", false},
    {LabelFormat::Acme, "acme", true},     {LabelFormat::Tass64, "64tass", true},  {LabelFormat::Dasm, "dasm", true},
    {LabelFormat::Xa, "xa", false},        {LabelFormat::Mesen, "mesen", true},    {LabelFormat::Fceux, "fceux", true},
};

} // namespace

std::span<const LabelFormatRow> LabelFormats()
{
    return Rows;
}

const char *LabelFormatName(LabelFormat format)
{
    for (const LabelFormatRow &row : Rows)
        if (row.format == format)
            return row.name;
    return "guessed";
}

LabelFormat SplitLabelArgument(std::string_view argument, bool written, LabelFormat otherwise, std::string &path)
{
    const std::size_t colon = argument.find(':');
    // With `written` true, "xa:out.txt" matches no row, so the whole text stays the path.
    if (colon != std::string_view::npos)
        for (const LabelFormatRow &row : Rows)
            if (argument.substr(0, colon) == row.name && (row.written || !written)) {
                path = argument.substr(colon + 1);
                return row.format;
            }
    path = argument;
    return otherwise;
}
