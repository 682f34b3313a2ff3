#include "AppleBinaryHeader.h"

AppleBinaryHeader ReadAppleBinaryHeader(std::span<const std::uint8_t> file)
{
    AppleBinaryHeader header;
    if (file.size() < 5)
        return header;
    header.address = file[0] | static_cast<unsigned>(file[1]) << 8;
    header.length = file[2] | static_cast<unsigned>(file[3]) << 8;
    const std::size_t after = file.size() - 4;
    // A file keeps the rest of its last sector, so less than a sector of 256 bytes may follow.
    if (header.length == 0)
        header.fit = AppleBinaryFit::None;
    else if (header.length > after)
        header.fit = AppleBinaryFit::Short;
    else
        header.fit = after - header.length < 256 ? AppleBinaryFit::Fits : AppleBinaryFit::Long;
    return header;
}
