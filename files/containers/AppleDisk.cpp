/*
 * Finds which file system an Apple II image holds and in which sector order, then passes the work
 * to the DOS 3.3 or ProDOS code. FindFileSystem leaves the image and the order it settled on in an
 * AppleImage, which the chosen reader then uses. Listing and reading each run the same test, so an
 * entry goes back to the file system that listed it.
 */
#include "AppleDisk.h"

#include "AppleDos33.h"
#include "ProDos.h"

namespace {

enum class FileSystem { None, Dos33, ProDos };

// ProDOS's header is the stricter test, so it is looked for first, in both orders where the
// image is a 5.25" disk; a DOS 3.3 disk is read in DOS order.
FileSystem FindFileSystem(ImageBytes image, AppleImage &disk)
{
    disk.image = image;
    const auto size = static_cast<long long>(image.size());
    // Block 2 must exist before it is looked at, so three blocks, 1536 bytes, is the least size.
    if (size % AppleBlockBytes == 0 && size > 2 * AppleBlockBytes) {
        disk.dosOrder = false;
        if (HoldsProDos(disk))
            return FileSystem::ProDos;
    }
    if (size != AppleFloppyBytes)
        return FileSystem::None;
    // `dosOrder` stays true from here on, which the DOS 3.3 test and its readers rely on.
    disk.dosOrder = true;
    if (HoldsProDos(disk))
        return FileSystem::ProDos;
    return HoldsDos33(disk) ? FileSystem::Dos33 : FileSystem::None;
}

} // namespace

bool RecogniseAppleDisk(long long size, ImageBytes)
{
    // Size alone is tested, so a larger ProDOS volume is not recognised here, though ListAppleDisk
    // can list it.
    return size == AppleFloppyBytes;
}

ContainerListing ListAppleDisk(ImageBytes image)
{
    AppleImage disk;
    switch (FindFileSystem(image, disk)) {
    case FileSystem::Dos33:
        return ListDos33(disk);
    case FileSystem::ProDos:
        return ListProDos(disk);
    case FileSystem::None:
        break;
    }
    ContainerListing listing;
    const auto size = static_cast<long long>(image.size());
    // The message names only the tests that an image of this size went through.
    if (size == AppleFloppyBytes)
        listing.problem = "neither a DOS 3.3 VTOC at track 17 sector 0 nor a ProDOS volume directory at block 2, in DOS or "
                          "ProDOS order";
    else if (size % AppleBlockBytes == 0 && size > 2 * AppleBlockBytes)
        listing.problem = "no ProDOS volume directory at block 2";
    else
        listing.problem = "an image of " + std::to_string(size) + " bytes, where a 5.25\" disk has " +
                          std::to_string(AppleFloppyBytes) + " and a ProDOS volume a multiple of 512 from 1536 on";
    return listing;
}

ContainerFile ReadAppleDiskFile(ImageBytes image, const ContainerEntry &entry)
{
    AppleImage disk;
    ContainerFile file;
    switch (FindFileSystem(image, disk)) {
    case FileSystem::Dos33:
        file = ReadDos33File(disk, entry);
        break;
    case FileSystem::ProDos:
        file = ReadProDosFile(disk, entry);
        break;
    case FileSystem::None:
        file.problem = "the image holds no DOS 3.3 or ProDOS disk";
        return file;
    }
    // Set for a failed read too, with the reader's `problem` left in place.
    file.platform = "apple2";
    return file;
}
