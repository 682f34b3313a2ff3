#pragma once
// Where the cartridge's PRG ROM shows in the 6502's memory: an emulator's debugger names a
// place in a banked ROM by its offset into the ROM (Mesen) or by its bank (FCEUX), since one
// address holds another bank's code at another time.

#include <cstdint>
#include <span>

// A window of `size` addresses from `address` on, showing the ROM from `offset` on.
struct RomPlace {
    std::int32_t address = 0;
    std::int32_t size = 0;
    std::int64_t offset = 0;
};

// The 16 KiB unit that FCEUX calls a bank.
inline constexpr std::int64_t RomBankSize = 0x4000;

// The ROM offset that `address` shows, by the first window that holds it; false outside them.
inline bool RomOffsetAt(std::span<const RomPlace> places, std::int32_t address, std::int64_t &offset)
{
    for (const RomPlace &place : places)
        if (address >= place.address && address < place.address + place.size) {
            offset = place.offset + (address - place.address);
            return true;
        }
    return false;
}

// The address at which the ROM's `offset` shows, by the first window that shows it; false where
// none does (another bank than the one loaded).
inline bool AddressOfRomOffset(std::span<const RomPlace> places, std::int64_t offset, std::int32_t &address)
{
    for (const RomPlace &place : places)
        if (offset >= place.offset && offset < place.offset + place.size) {
            address = place.address + static_cast<std::int32_t>(offset - place.offset);
            return true;
        }
    return false;
}
