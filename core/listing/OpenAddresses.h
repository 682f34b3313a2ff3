#pragma once
// Ranges over memory where the last one to reach an address decides it, as if each were applied
// in turn: they are gone through from the last, and each address is taken once, those already
// taken being skipped, so that many ranges over the same addresses cost no more than the
// addresses.

#include "AddressSpace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Leads from an address to the first at or after it still open (its paths halved as they are
// followed); AddressSpaceSize stands for the end.
struct OpenAddresses {
    std::vector<std::int32_t> next;
};

inline OpenAddresses AllAddressesOpen()
{
    OpenAddresses open;
    open.next.resize(AddressSpaceSize + 1);
    for (std::int32_t address = 0; address <= AddressSpaceSize; ++address)
        open.next[static_cast<std::size_t>(address)] = address;
    return open;
}

inline std::int32_t FirstOpenFrom(OpenAddresses &open, std::int32_t address)
{
    std::vector<std::int32_t> &next = open.next;
    while (next[static_cast<std::size_t>(address)] != address) {
        const std::int32_t further = next[static_cast<std::size_t>(next[static_cast<std::size_t>(address)])];
        next[static_cast<std::size_t>(address)] = further;
        address = further;
    }
    return address;
}

// Calls `take(address)` for each address of `first` to `last` (inclusive) still open, and
// closes it.
template <typename Take> void TakeOpenAddresses(OpenAddresses &open, std::int32_t first, std::int32_t last, Take take)
{
    for (std::int32_t address = FirstOpenFrom(open, first); address <= last; address = FirstOpenFrom(open, address)) {
        take(address);
        open.next[static_cast<std::size_t>(address)] = address + 1;
    }
}
