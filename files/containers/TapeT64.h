#pragma once
// The T64 tape archive: a header of 64 bytes (its signature, a version, the directory's slots
// and the slots used, the tape's name), then a directory of 32-byte entries (a kind, the file's
// 1541 type, its start and end address, its offset in the archive, its name), then the files'
// bytes without their load addresses.

#include "Container.h"

inline constexpr long long T64LargestImage = 64LL << 20;

bool RecogniseT64(long long size, ImageBytes head);
ContainerListing ListT64(ImageBytes image);
// place[0] is the file's offset, place[1] its length as the offsets bound it.
ContainerFile ReadT64File(ImageBytes image, const ContainerEntry &entry);
