#include "CrossReferenceLines.h"

#include "SourceStatements.h"

#include <string_view>
#include <vector>

namespace {

// The instruction's mnemonic as the assembler spells it, from its statement's template.
std::string_view MnemonicText(const SourcePlan &plan, const WalkedItem &item)
{
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    const std::string_view head(t.heads[0] + 1, t.headLengths[0] - 1U);
    return head.substr(0, head.find(' '));
}

} // namespace

// The room the comment of who refers to the item takes at most.
std::size_t CrossReferenceRoom(const SourcePlan &plan, const WalkedItem &item)
{
    std::size_t count = 0;
    for (std::int32_t i = plan.references.last[static_cast<std::size_t>(item.address - plan.start)]; i >= 0;
         i = plan.references.previous[static_cast<std::size_t>(i)])
        ++count;
    return 16 * count + 16;
}

// "; jsr from $0816 $0A40, jmp from $09CE" above a label of code: the references by their
// mnemonics in the order they first come, each place by its address, lines wrapped.
char *PutCrossReferenceLines(SourcePlan &plan, char *out, const WalkedItem &item)
{
    constexpr std::ptrdiff_t Wrap = 96;
    std::vector<std::int32_t> &referrers = plan.referrers;
    ReferencesTo(plan.references, item.address, referrers);
    const WalkedItem *const items = plan.items.get();
    char *line = out;
    out = Put(out, ";");
    for (std::size_t i = 0; i < referrers.size(); ++i) {
        if (referrers[i] < 0)
            continue;
        const std::string_view mnemonic = MnemonicText(plan, items[referrers[i]]);
        if (i != 0)
            *out++ = ',';
        if (out - line + static_cast<std::ptrdiff_t>(mnemonic.size()) + 12 > Wrap) {
            *out++ = '\n';
            line = out;
            *out++ = ';';
        }
        *out++ = ' ';
        out = Put(out, mnemonic);
        out = Put(out, " from");
        for (std::size_t j = i; j < referrers.size(); ++j) {
            if (referrers[j] < 0 || MnemonicText(plan, items[referrers[j]]) != mnemonic)
                continue;
            if (out - line + 6 > Wrap) {
                *out++ = '\n';
                line = out;
                *out++ = ';';
            }
            out = Put(out, " $");
            out = PutHex4(out, items[referrers[j]].address);
            referrers[j] = -1;
        }
    }
    *out++ = '\n';
    return out;
}
