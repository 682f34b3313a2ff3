#pragma once
// ProDOS's file system: blocks of 512 bytes, the volume directory from block 2 on, a chain of
// blocks of 13 entries of 39 bytes each (the first the directory's header), subdirectories
// kept the same way. A file is a seedling (its one block), a sapling (an index block naming up
// to 256 blocks) or a tree (a master index naming index blocks); its aux type is a binary
// (BIN) file's load address, and a system (SYS) file loads at $2000.

#include "AppleImage.h"

// A volume directory's header at block 2 in the image's order.
bool HoldsProDos(const AppleImage &disk);

// Files of subdirectories are named by their path ("GAMES/INVADERS"). place[0] is the key
// block, place[1] the storage type, place[2] the file type; size the end of file.
ContainerListing ListProDos(const AppleImage &disk);
ContainerFile ReadProDosFile(const AppleImage &disk, const ContainerEntry &entry);
