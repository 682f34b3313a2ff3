/*
 * Turns the list of hints into one table indexed by address, plus sorted lists of the addresses
 * where a text ends or is counted. The hints are walked from last to first, and an address taken
 * by one is closed to those before it.
 */
#include "TextHints.h"

#include "OpenAddresses.h"

#include <algorithm>

TextHintsInForce ResolveTextHints(const std::vector<SourceTextHint> &given, const MarkMap &marks, std::int32_t start,
                                  std::int32_t end)
{
    TextHintsInForce resolved;
    if (given.empty())
        return resolved;
    resolved.hints.assign(AddressSpaceSize, NoHint);
    // A later hint wins; from the last, each address once, however many hints cover it.
    OpenAddresses open = AllAddressesOpen();
    bool inForce = false;
    for (auto hint = given.rbegin(); hint != given.rend(); ++hint) {
        std::uint8_t kind = !hint->text ? NumbersHint : hint->screen ? ScreenHint : TextHint;
        // A set number of 0 or more replaces the plain text kind only; numbers and screen codes
        // ignore it.
        if (kind == TextHint && hint->set >= 0)
            kind = static_cast<std::uint8_t>(SetHint + hint->set);
        TakeOpenAddresses(open, hint->first, hint->last, [&](std::int32_t address) {
            if (address < start || address >= end || marks[static_cast<std::size_t>(address)] != MarkKind::Byte)
                return;
            resolved.hints[static_cast<std::size_t>(address)] = kind;
            inForce = true;
            resolved.screen |= kind == ScreenHint;
            if (kind == NumbersHint)
                return;
            // The end counts only if this hint won its last address: with text at $1000-$100F and
            // a later numbers hint on $100F, no end is recorded.
            if (hint->ended && address == hint->last) {
                resolved.ends.push_back(static_cast<std::uint16_t>(address));
                if (hint->flipped)
                    resolved.flipped.push_back(static_cast<std::uint16_t>(address));
            }
            if (hint->counted && address == hint->first)
                resolved.lengths.push_back(static_cast<std::uint16_t>(address));
        });
    }
    // Drops the table filled with NoHint, since an empty one means no hint is in force.
    if (!inForce)
        return {};
    // Addresses were gathered hint by hint from the back, so they are not yet in order.
    std::sort(resolved.ends.begin(), resolved.ends.end());
    std::sort(resolved.flipped.begin(), resolved.flipped.end());
    std::sort(resolved.lengths.begin(), resolved.lengths.end());
    return resolved;
}
