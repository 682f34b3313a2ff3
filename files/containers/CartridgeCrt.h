#pragma once
// The C64 cartridge file: a header (its signature, its length, a version, the hardware type,
// the EXROM and GAME lines at reset, the cartridge's name), then CHIP packets, each one ROM or
// RAM image with its bank and load address ($8000, $A000 or $E000). All numbers big-endian.
// The lister reads one bank at a time: every packet of that bank, each at its address.

#include "Container.h"
#include "WholeCartridge.h"

inline constexpr long long CrtLargestImage = 64LL << 20;

bool RecogniseCrt(long long size, ImageBytes head);
// One entry per bank, in the order of their numbers; place[0] the bank's number.
ContainerListing ListCrt(ImageBytes image);
ContainerFile ReadCrtBank(ImageBytes image, const ContainerEntry &entry);

// The name of a hardware type as the published table of the format has it; null for a type
// the table does not hold.
const char *CrtHardwareName(int type);

// The whole cartridge as pieces: the header, each packet's header as bytes and its image as a
// bank at its load address, any bytes after the last packet. False with `problem` where the
// cartridge cannot be read.
bool CrtWhole(ImageBytes image, WholeCartridge &cartridge, std::string &problem);
