#pragma once
// Hexadecimal digits put together in registers and stored at once: the listing builder and the
// source writer write millions of them.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "texts are built in little-endian words");

// Two upper-case digits of each byte value, the first in the low byte, so that a byte is
// written with one look-up and a little-endian store puts them in reading order.
inline constexpr std::array<std::uint16_t, 256> HexPairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::uint16_t, 256> pairs{};
    for (unsigned value = 0; value < 256; ++value)
        pairs[value] = static_cast<std::uint16_t>(static_cast<unsigned char>(digits[value >> 4]) |
                                                  static_cast<unsigned char>(digits[value & 0xF]) << 8);
    return pairs;
}();

// The four digits of the low 16 bits, in reading order once stored.
inline std::uint32_t Hex4Text(unsigned value)
{
    return HexPairs[(value >> 8) & 0xFF] | std::uint32_t{HexPairs[value & 0xFF]} << 16;
}

inline char *PutHex2(char *out, unsigned value)
{
    std::memcpy(out, &HexPairs[value & 0xFF], 2);
    return out + 2;
}

inline char *PutHex4(char *out, unsigned value)
{
    const std::uint32_t text = Hex4Text(value);
    std::memcpy(out, &text, 4);
    return out + 4;
}
