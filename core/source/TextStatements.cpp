#include "TextStatements.h"

#include "SourceData.h"
#include "StatementPieces.h"
#include "TextRuns.h"

#include <algorithm>

namespace {

// Whether the byte at `address` ends a string, as the program stops at it.
bool EndsText(const SourcePlan &plan, std::int32_t address)
{
    return !plan.textEnds.empty() &&
           std::binary_search(plan.textEnds.begin(), plan.textEnds.end(), static_cast<std::uint16_t>(address));
}

// A string after its tab: runs of the characters a literal holds in quotes, every other byte a
// number, in one statement, as `spelling` spells it; `literals` is the character set of its
// characters.
char *PutText(const SourcePlan &plan, char *out, std::int32_t from, std::int32_t to, const TextSpelling &spelling,
              SourceCharset literals)
{
    out = Put(out, spelling.directive);
    const unsigned flip = spelling.apart != nullptr ? 0x80 : 0;
    bool quoted = false;
    for (std::int32_t at = from; at < to; ++at) {
        const unsigned byte = Read(plan, at);
        char c = EndsText(plan, at) ? '\0' : TextCharacter(plan.table, literals, static_cast<std::uint8_t>(byte));
        if (c != '\0' && spelling.asComment && plan.table.commentRefuses.find(c) != std::string_view::npos)
            c = '\0';
        if (c != '\0') {
            if (!quoted) {
                out = Put(out, at == from ? " " : ",");
                out = Put(out, spelling.literalOpen);
                quoted = true;
            }
            *out++ = c;
        } else {
            if (quoted)
                out = Put(out, spelling.literalClose);
            out = Put(out, at == from ? " $" : ",$");
            quoted = false;
            out = PutHex2(out, byte ^ flip);
        }
    }
    if (quoted)
        out = Put(out, spelling.literalClose);
    return Put(out, spelling.close);
}

// The statement of a string spelled so, its characters those of `literals`. Where the
// assembler's block flips every byte, the bytes below $80 at its ends stand apart from it, so
// that a zero reads as a zero.
char *PutSpelled(const SourcePlan &plan, char *out, std::int32_t address, std::int32_t end, const TextSpelling &spelling,
                 SourceCharset literals)
{
    if (spelling.asComment) {
        out = PutByteList(plan, out, address, end);
        *out++ = '\t';
        return PutText(plan, out, address, end, spelling, literals);
    }
    if (spelling.apart == nullptr)
        return PutText(plan, out, address, end, spelling, literals);
    std::int32_t from = address;
    std::int32_t to = end;
    while (from < to && Read(plan, from) < 0x80)
        ++from;
    while (to > from && Read(plan, to - 1) < 0x80)
        --to;
    if (from == to)
        return PutByteList(plan, out, address, end);
    if (from != address) {
        out = PutByteList(plan, out, address, from);
        out = Put(out, spelling.apart);
    }
    out = PutText(plan, out, from, to, spelling, literals);
    if (to != end) {
        out = Put(out, spelling.apart);
        out = PutByteList(plan, out, to, end);
    }
    return out;
}

} // namespace

char TextCharacter(const AssemblerTable &table, SourceCharset literals, std::uint8_t byte)
{
    char c = LiteralCharacter(literals, byte);
    if (c == '\0' && literals == SourceCharset::Petscii)
        for (std::size_t i = 0; i + 1 < table.petsciiLiterals.size(); i += 2)
            if (static_cast<std::uint8_t>(table.petsciiLiterals[i]) == byte)
                c = table.petsciiLiterals[i + 1];
    return c != '\0' && table.textRefuses.find(c) == std::string_view::npos ? c : '\0';
}

char *PutTextStatement(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    *out++ = '\t';
    const std::int32_t end = item.address + item.length;
    if (item.statement == Statement::AsciiText)
        return PutText(plan, out, item.address, end, plan.table.asciiBeside, SourceCharset::Ascii);
    // A set given for the text, where it is not the machine's own.
    const std::uint8_t hint = plan.textHints != nullptr ? plan.textHints[item.address] : std::uint8_t{NoHint};
    if (item.statement == Statement::Text && hint >= SetHint && static_cast<SourceCharset>(hint - SetHint) != plan.charset) {
        const auto set = static_cast<SourceCharset>(hint - SetHint);
        return PutSpelled(plan, out, item.address, end, plan.table.setTexts[static_cast<std::size_t>(set)], set);
    }
    const SourceCharset charset = item.statement == Statement::ScreenText ? SourceCharset::Screen : plan.charset;
    return PutSpelled(plan, out, item.address, end, plan.table.texts[static_cast<std::size_t>(charset)],
                      plan.table.literalCharsets[static_cast<std::size_t>(charset)]);
}
