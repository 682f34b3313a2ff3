#pragma once
// Apple II disk images of either file system, DOS 3.3 or ProDOS, in either order: a name
// ending .dsk, .do or .po says only that it is one, since images of every kind go by each of
// them; the file system and the order are found from where its directory lies.

#include "AppleImage.h"

bool RecogniseAppleDisk(long long size, ImageBytes head);
ContainerListing ListAppleDisk(ImageBytes image);
ContainerFile ReadAppleDiskFile(ImageBytes image, const ContainerEntry &entry);
