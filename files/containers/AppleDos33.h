#pragma once
// Apple DOS 3.3's file system on a 5.25" disk: the VTOC at track 17 sector 0 leads to a chain
// of catalog sectors, seven entries each (the first track/sector list's place, the type with
// its locked bit, a 30-character name in high-bit ASCII, the sectors used); each file is a
// chain of track/sector lists naming its data sectors in order. A binary (B) file's first four
// bytes are its load address and its length.

#include "AppleImage.h"

// The VTOC's own numbers say DOS 3.3: 16 sectors of 256 bytes, its catalog on the disk.
bool HoldsDos33(const AppleImage &disk);

// place[0] and place[1] the first track/sector list's track and sector, place[2] the type.
ContainerListing ListDos33(const AppleImage &disk);
ContainerFile ReadDos33File(const AppleImage &disk, const ContainerEntry &entry);
