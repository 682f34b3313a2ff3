#pragma once
// The Atari's binary load file (XEX, and a DOS 2 disk's binary files): segments, each its first
// and last address and its bytes, the word $FFFF before the first and, at will, before any
// other. DOS loads them in turn; where a segment sets INITAD ($02E2) it calls there before
// going on, and once all are in it starts the program at RUNAD ($02E0).

#include "AddressSpace.h"
#include "Container.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct XexSegment {
    std::int32_t first = 0;
    std::int32_t last = 0; // inclusive, as its header says
    bool marker = false;   // $FFFF before its addresses
    std::size_t offset = 0; // of its first byte in the file
    std::int32_t held = 0;  // the bytes the file holds of it: fewer where the file ends early
};

struct XexFile {
    bool ok = false;
    std::string problem; // for !ok
    std::vector<XexSegment> segments;
    std::vector<std::string> warnings;
};

// The segments of `file`, with a warning for each one the file cuts short and for bytes after
// the last that make no header; fails where the file does not start with $FFFF or a segment
// ends before its start.
XexFile ReadXexSegments(ImageBytes file);

struct XexPlaced {
    LoadedRange range{};                  // the lowest to the highest address loaded
    // Where DOS goes into the program: "INITAD" for each address a segment sets there, in the
    // file's order, then "RUNAD" for the one it holds at the end.
    std::vector<ContainerEntryPoint> entries;
    std::vector<std::int32_t> vectorWords; // $02E0 and $02E2, where segments set them whole
    std::vector<std::string> warnings;     // segments that overlap
    bool overlaps = false;
    std::size_t loaded = 0; // the segments placed, those that hold a byte
};

// Every segment's bytes into `image`, in the file's order (a later one over an earlier), or the
// first segment's alone where `firstOnly`, as the window reads an XEX.
XexPlaced PlaceXexSegments(AddressSpace &image, ImageBytes file, const XexFile &xex, bool firstOnly);

// "the XEX segment $2000-$200F holds $0002 of its $0010 bytes; $2000-$2001 is listed": the
// warning for a segment the file cuts short.
std::string CutSegmentWarning(std::int32_t first, std::int32_t last, std::int32_t held);
