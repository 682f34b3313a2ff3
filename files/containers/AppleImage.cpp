#include "AppleImage.h"

#include <algorithm>

namespace {

// Where each of a track's 16 sectors in ProDOS order lies in DOS order: both orders put the
// same sectors of the disk at different places, since the two systems number its physical
// sectors in two different interleaves.
constexpr int DosSectorOfProDosSector[16] = {0, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 15};

constexpr std::size_t SectorBytes = 256;

// The place in the image of the 256 bytes the other order numbers `sector` of `track`.
std::size_t Offset(int track, int sector)
{
    return (static_cast<std::size_t>(track) * 16 + static_cast<std::size_t>(sector)) * SectorBytes;
}

int ProDosSectorOfDosSector(int sector)
{
    const auto *at = std::find(std::begin(DosSectorOfProDosSector), std::end(DosSectorOfProDosSector), sector);
    return static_cast<int>(at - std::begin(DosSectorOfProDosSector));
}

} // namespace

ImageBytes AppleImage::Sector(int track, int sector) const
{
    return image.subspan(Offset(track, dosOrder ? sector : ProDosSectorOfDosSector(sector)), SectorBytes);
}

AppleBlock AppleImage::Block(long long block) const
{
    AppleBlock bytes{};
    if (!dosOrder) {
        const auto first = image.begin() + static_cast<std::ptrdiff_t>(block * AppleBlockBytes);
        std::copy(first, first + AppleBlockBytes, bytes.begin());
        return bytes;
    }
    // A block is two sectors of one track in ProDOS order.
    const int track = static_cast<int>(block / 8);
    for (int half = 0; half < 2; ++half) {
        const int prodosSector = static_cast<int>(block % 8) * 2 + half;
        const ImageBytes sector = image.subspan(Offset(track, DosSectorOfProDosSector[prodosSector]), SectorBytes);
        std::copy(sector.begin(), sector.end(), bytes.begin() + static_cast<std::ptrdiff_t>(half * SectorBytes));
    }
    return bytes;
}

std::string SectorPlace(int track, int sector)
{
    return "track " + std::to_string(track) + " sector " + std::to_string(sector);
}
