#pragma once
// The Atari's ATR disk image: a header of 16 bytes (the word $0296, the size of the sectors'
// bytes in paragraphs of 16, low word then high byte at 6, the sector size 128 or 256), then
// the sectors from 1; on a disk of 256-byte sectors the first three, which the boot reads,
// are 128 bytes. An Atari DOS 2 disk (2.0s, 2.5) keeps its VTOC at sector 360 and its
// directory in sectors 361-368, eight entries of 16 bytes each (flags, sector count, first
// sector, the name's 8 and 3 characters); a file's sectors end in its file number and the next
// sector (6 and 10 bits) and the count of bytes they hold. A disk with no DOS directory is read
// by its boot sectors: the first's header (flags, sector count, load address, init address) and
// the sectors it loads.

#include "Container.h"

inline constexpr long long AtrLargestImage = 32LL << 20;

// How --file names the boot sectors.
inline constexpr const char *AtrBootName = "#boot";

bool RecogniseAtr(long long size, ImageBytes head);
// The boot sectors as the entry "#boot", numbered 0, then the DOS directory's files, numbered
// from 1 in its order; place[0] the first sector, place[1] the file number (its slot).
ContainerListing ListAtr(ImageBytes image);
ContainerFile ReadAtrFile(ImageBytes image, const ContainerEntry &entry);
