#pragma once
// The BBC Micro's disk filing system (DFS): tracks of 10 sectors of 256 bytes, the catalogue
// in sectors 0 and 1 (the disk's title, up to 31 files, each a seven-letter name with its
// directory letter, its load and execution addresses and its length with their high bits
// packed into one byte, and its start sector); a file's bytes run on from its start sector.
// An .ssd image holds one side, a .dsd both, a track of each side in turn; the second side is
// drive 2 to the machine. Images are often cut after their last used sector.

#include "Container.h"

inline constexpr long long SsdLargestImage = 80 * 10 * 256;
inline constexpr long long DsdLargestImage = 2 * SsdLargestImage;

bool RecogniseDfs(long long size, ImageBytes head);
// Names are "NAME" in the directory $ and "D.NAME" in another, and ":2." before them on the
// second side. place[0] the side, place[1] the start sector, place[2] the sides of the image.
ContainerListing ListSsd(ImageBytes image);
ContainerListing ListDsd(ImageBytes image);
ContainerFile ReadDfsFile(ImageBytes image, const ContainerEntry &entry);
