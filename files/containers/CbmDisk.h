#pragma once
// Commodore's disk images: the 1541's D64 (35 or 40 tracks), the 1571's D71 (both sides of
// 35 tracks) and the 1581's D81 (80 tracks of 40 sectors), each with or without a byte of
// error code per sector after the sectors. Sectors of 256 bytes; a file is a chain of them,
// each block's first two bytes the track and sector of the next, or 0 and the number of the
// last byte used in the last block.

#include "Container.h"

inline constexpr long long D64LargestImage = 768 * 257;  // 40 tracks with error bytes
inline constexpr long long D71LargestImage = 1366 * 257;
inline constexpr long long D81LargestImage = 3200 * 257;

bool RecogniseD64(long long size, ImageBytes head);
bool RecogniseD71(long long size, ImageBytes head);
bool RecogniseD81(long long size, ImageBytes head);

ContainerListing ListD64(ImageBytes image);
ContainerListing ListD71(ImageBytes image);
ContainerListing ListD81(ImageBytes image);

// A directory's name field as the drive compares it: up to its first $A0, the padding.
std::string CbmName(ImageBytes field);

// place[0] and place[1] are the first track and sector; place[2] the file's kind (2 for PRG).
ContainerFile ReadCbmDiskFile(ImageBytes image, const ContainerEntry &entry);
