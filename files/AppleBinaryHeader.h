#pragma once
// The header of an Apple II DOS 3.3 binary (B) file: its load address and its length, the
// first four bytes of the file. A bare file copied off a disk and a file read from a disk's
// sectors are judged by the same rule.

#include <cstdint>
#include <span>

enum class AppleBinaryFit : std::uint8_t {
    None,  // fewer than five bytes, or a length of 0: no header of a program
    Fits,  // the bytes after the header hold the length, with less than a sector over
    Short, // the length is more than the bytes after the header
    Long,  // a sector or more follows the length
};

struct AppleBinaryHeader {
    unsigned address = 0;
    unsigned length = 0;
    AppleBinaryFit fit = AppleBinaryFit::None;
};

AppleBinaryHeader ReadAppleBinaryHeader(std::span<const std::uint8_t> file);
