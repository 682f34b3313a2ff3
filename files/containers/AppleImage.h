#pragma once
// The sectors and blocks of an Apple II disk image. A 5.25" disk of 35 tracks of 16 sectors of
// 256 bytes (143,360 bytes) is kept in one of two orders: DOS order, each track's sectors as
// DOS 3.3 numbers them, or ProDOS order, its 512-byte blocks one after another. Bigger images
// (3.5" disks, hard disks) are ProDOS order only.

#include "Container.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr long long AppleFloppyBytes = 35 * 16 * 256;
inline constexpr long long AppleBlockBytes = 512;
inline constexpr long long AppleLargestImage = 65535 * AppleBlockBytes; // a ProDOS volume's most blocks

using AppleBlock = std::array<std::uint8_t, AppleBlockBytes>;

struct AppleImage {
    ImageBytes image;
    bool dosOrder = true;

    long long Blocks() const { return static_cast<long long>(image.size()) / AppleBlockBytes; }
    bool HoldsSector(int track, int sector) const
    {
        return track >= 0 && track < 35 && sector >= 0 && sector < 16 &&
               static_cast<long long>(image.size()) == AppleFloppyBytes;
    }
    // A DOS 3.3 sector: HoldsSector first.
    ImageBytes Sector(int track, int sector) const;
    // A ProDOS block, below Blocks().
    AppleBlock Block(long long block) const;
};

std::string SectorPlace(int track, int sector);
