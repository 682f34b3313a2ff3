#include "CrossReferenceLines.h"

#include "StatementPieces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The mnemonics of one assembler's statement templates, each spelling once: the comment groups
// its referrers by these, as the assembler spells them (LDA of every mode is one). Each is kept
// as the comment writes it, " lda from", padded, so that it is copied whole.
struct Mnemonics {
    std::array<std::uint8_t, 258> idOf{}; // by statement template
    std::vector<std::string_view> texts;   // by id
    std::vector<std::array<char, 16>> heads; // by id: " lda from"
    std::vector<std::uint8_t> headLengths;
    std::size_t longest = 0;
};

// The mnemonics of one assembler's templates.
Mnemonics MakeMnemonics(const TemplateTable &templates)
{
    Mnemonics mnemonics;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const StatementTemplate &t = templates[i];
        const std::string_view head(t.heads[0] + 1, t.headLengths[0] - 1U);
        const std::string_view text = head.substr(0, head.find(' '));
        const auto known = std::find(mnemonics.texts.begin(), mnemonics.texts.end(), text);
        mnemonics.idOf[i] = static_cast<std::uint8_t>(known - mnemonics.texts.begin());
        if (known == mnemonics.texts.end()) {
            mnemonics.texts.push_back(text);
            std::array<char, 16> padded{};
            mnemonics.headLengths.push_back(PutText(padded.data(), padded.size(), {" ", text, " from"}));
            mnemonics.heads.push_back(padded);
        }
        mnemonics.longest = std::max(mnemonics.longest, text.size());
    }
    return mnemonics;
}

const Mnemonics &MnemonicsOf(SourceFormat format, Cpu cpu)
{
    const auto &all = OncePerOpcodeTable(
        cpu, [cpu](int) { return EveryFormat([cpu](SourceFormat each) { return MakeMnemonics(TemplatesOf(each, cpu)); }); });
    return all[static_cast<std::size_t>(format)];
}

// The comment's lines as they are written: each wraps before it would pass 96 columns.
struct CommentLines {
    char *out;
    char *line;

    void Wrap(std::ptrdiff_t more)
    {
        if (out - line + more > 96) {
            *out++ = '\n';
            line = out;
            *out++ = ';';
        }
    }
    void Group(const Mnemonics &mnemonics, std::uint8_t id, bool first)
    {
        if (!first)
            *out++ = ',';
        Wrap(static_cast<std::ptrdiff_t>(mnemonics.texts[id].size()) + 12);
        std::memcpy(out, mnemonics.heads[id].data(), 16);
        out += mnemonics.headLengths[id];
    }
    void Place(Referrer referrer)
    {
        Wrap(6);
        out[0] = ' ';
        out[1] = '$';
        out = PutHex4(out + 2, referrer);
    }
};

} // namespace

std::size_t CrossReferenceRoomPerPlace(SourceFormat format, Cpu cpu)
{
    return MnemonicsOf(format, cpu).longest + 14;
}

// "; jsr from $0816 $0A40, jmp from $09CE" above a label of code: the references by their
// mnemonics in the order they first come, each place by its address, lines wrapped.
char *PutCrossReferenceLines(SourcePlan &plan, char *out, const WalkedItem &item)
{
    const Mnemonics &mnemonics = MnemonicsOf(plan.format, plan.state.cpu);
    const std::uint32_t count = ReferenceCount(plan.references, item.address);
    const Referrer *const referrers = FirstReferrer(plan.references, item.address);
    CommentLines lines{out, out};
    *lines.out++ = ';';
    // Most labels have a few referrers: each group gathered by comparing the mnemonics' numbers,
    // the places written marked in a word.
    if (count <= 32) {
        std::uint32_t written = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (written & (1U << i))
                continue;
            const std::uint8_t id = mnemonics.idOf[referrers[i] >> 16];
            lines.Group(mnemonics, id, i == 0);
            for (std::uint32_t j = i; j < count; ++j)
                if (mnemonics.idOf[referrers[j] >> 16] == id) {
                    lines.Place(referrers[j]);
                    written |= 1U << j;
                }
        }
        *lines.out++ = '\n';
        return lines.out;
    }
    // Many: the groups in the order their mnemonics first come, and their sizes; then each
    // group's places, in address order, one group after the other.
    MnemonicGroups &groups = plan.mnemonicGroups;
    const std::uint32_t stamp = ++groups.stamp;
    std::size_t groupCount = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t id = mnemonics.idOf[referrers[i] >> 16];
        if (groups.stamps[id] != stamp) {
            groups.stamps[id] = stamp;
            groups.sizes[id] = 0;
            groups.order[groupCount++] = id;
        }
        ++groups.sizes[id];
    }
    std::uint32_t next = 0;
    for (std::size_t g = 0; g < groupCount; ++g) {
        groups.ends[groups.order[g]] = next;
        next += groups.sizes[groups.order[g]];
    }
    groups.addresses.resize(count);
    std::uint16_t *const addresses = groups.addresses.data();
    for (std::uint32_t i = 0; i < count; ++i)
        addresses[groups.ends[mnemonics.idOf[referrers[i] >> 16]]++] = static_cast<std::uint16_t>(referrers[i]);
    const std::uint16_t *place = addresses;
    for (std::size_t g = 0; g < groupCount; ++g) {
        const std::uint8_t id = groups.order[g];
        lines.Group(mnemonics, id, g == 0);
        for (const std::uint16_t *const end = place + groups.sizes[id]; place < end; ++place)
            lines.Place(*place);
    }
    *lines.out++ = '\n';
    return lines.out;
}
