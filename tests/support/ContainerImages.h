/*
 * Builds disk, tape and cartridge images in memory as plain byte vectors. The disk starts complete
 * and at its full size, so later calls overwrite bytes in place. The tape starts as a header and
 * empty slots and grows with each file added. The cartridge is made in one call. Nothing here
 * checks tracks, sectors or slots against the image, so callers must stay within it.
 */
#pragma once
// Disk images, tapes and cartridges built for the tests from the formats' published layouts:
// a few bytes that matter in an image of the right size, each test spoiling what it tests.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A 1541 disk of `tracks` tracks: its header at 18/0 leading to one directory block at 18/1,
// which holds "GAME", a PRG of two blocks at 17/0 and 17/10: $C000, then LDA #$01, RTS.
struct Disk {
    Bytes bytes;
    int tracks;

    explicit Disk(int tracksOnDisk = 35, bool errorBytes = false) : tracks(tracksOnDisk)
    {
        // Any count but 35 gets the size of 40 tracks: 683 + 5 * 17 = 768 sectors.
        const int sectors = tracks == 35 ? 683 : 768;
        // With error bytes, one more byte per sector follows all the sector data, not each sector,
        // so the offsets from At hold either way.
        bytes.assign(static_cast<std::size_t>(sectors) * (errorBytes ? 257 : 256), 0);
        if (errorBytes)
            std::fill(bytes.begin() + sectors * 256, bytes.end(), 1);
        At(18, 0)[0] = 18;
        At(18, 0)[1] = 1;
        Name(At(18, 0) + 0x90, "TEST");
        At(18, 1)[1] = 0xFF;
        Entry(0, 0x82, 17, 0, "GAME", 2);
        std::uint8_t *first = At(17, 0);
        first[0] = 17;
        first[1] = 10;
        // Bytes 4 to 255 stay NOPs, 252 of them from $C000 to $C0FB, so the LDA in the last block
        // lands at $C0FC.
        for (int i = 2; i < 256; ++i)
            first[i] = 0xEA;
        first[2] = 0x00;
        first[3] = 0xC0;
        std::uint8_t *last = At(17, 10);
        // Track 0 ends the chain; the second byte is then the index of the last byte used, not a
        // sector.
        last[0] = 0;
        last[1] = 4; // its bytes 2 to 4
        last[2] = 0xA9;
        last[3] = 0x01;
        last[4] = 0x60;
    }
    static int SectorsOn(int track) { return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17; }
    // Sectors lie track by track from track 1, sector 0: 18/0 is 17 * 21 = 357, at byte offset
    // 91392.
    std::size_t Index(int track, int sector) const
    {
        std::size_t index = 0;
        for (int t = 1; t < track; ++t)
            index += static_cast<std::size_t>(SectorsOn(t));
        return index + static_cast<std::size_t>(sector);
    }
    // The pointer goes into the vector, so it is lost if a test resizes the image.
    std::uint8_t *At(int track, int sector) { return bytes.data() + Index(track, sector) * 256; }
    // Pads with $A0 and cuts after 16 characters.
    static void Name(std::uint8_t *field, const std::string &name)
    {
        for (std::size_t i = 0; i < 16; ++i)
            field[i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0xA0;
    }
    // Slots 0 to 7 fit the block. Bytes 0 and 1 are left alone, since in slot 0 they are the
    // block's own link.
    void Entry(int slot, std::uint8_t type, int track, int sector, const std::string &name, int blocks)
    {
        std::uint8_t *entry = At(18, 1) + slot * 32;
        entry[2] = type;
        entry[3] = static_cast<std::uint8_t>(track);
        entry[4] = static_cast<std::uint8_t>(sector);
        Name(entry + 5, name);
        entry[30] = static_cast<std::uint8_t>(blocks);
        entry[31] = static_cast<std::uint8_t>(blocks >> 8);
    }
    void Link(int track, int sector, int nextTrack, int nextSector)
    {
        At(track, sector)[0] = static_cast<std::uint8_t>(nextTrack);
        At(track, sector)[1] = static_cast<std::uint8_t>(nextSector);
    }
};

// A T64 tape: its header, `slots` directory entries and the files' bytes.
struct Tape {
    Bytes bytes = Bytes(64, 0);
    explicit Tape(int slots)
    {
        const std::string signature = "C64 tape image file";
        std::copy(signature.begin(), signature.end(), bytes.begin());
        bytes[0x20] = 0x01;
        bytes[0x21] = 0x01;
        bytes[0x22] = static_cast<std::uint8_t>(slots);
        // Must come before the resize, or the directory slots would be filled with blanks too.
        std::fill(bytes.begin() + 0x28, bytes.end(), 0x20);
        bytes.resize(64 + 32 * static_cast<std::size_t>(slots), 0);
    }
    void Entry(int slot, unsigned start, unsigned end, const Bytes &data, const std::string &name)
    {
        const std::size_t at = 64 + 32 * static_cast<std::size_t>(slot);
        // The data goes at the present end, so files lie in the order of the calls, whatever their
        // slots. With one slot the first starts at 64 + 32 = 96.
        const std::size_t offset = bytes.size();
        bytes[at] = 1;
        bytes[at + 1] = 0x82;
        bytes[at + 2] = static_cast<std::uint8_t>(start);
        bytes[at + 3] = static_cast<std::uint8_t>(start >> 8);
        bytes[at + 4] = static_cast<std::uint8_t>(end);
        bytes[at + 5] = static_cast<std::uint8_t>(end >> 8);
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
        for (std::size_t i = 0; i < 16; ++i)
            bytes[at + 16 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0x20;
        // Counts calls, not slots: filling a slot twice counts two.
        bytes[0x24] = static_cast<std::uint8_t>(bytes[0x24] + 1);
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
};

// A CRT file: the header, then one CHIP packet per (bank, address, size), each filled with
// its bank's number.
inline Bytes Cartridge(unsigned type, std::uint8_t exrom, std::uint8_t game,
                const std::vector<std::array<unsigned, 3>> &chips)
{
    Bytes file(0x40, 0);
    const std::string signature = "C64 CARTRIDGE   ";
    std::copy(signature.begin(), signature.end(), file.begin());
    file[0x13] = 0x40;
    file[0x14] = 0x01;
    file[0x16] = static_cast<std::uint8_t>(type >> 8);
    file[0x17] = static_cast<std::uint8_t>(type);
    file[0x18] = exrom;
    file[0x19] = game;
    const std::string name = "TEST CART";
    std::copy(name.begin(), name.end(), file.begin() + 0x20);
    for (const auto &[bank, address, size] : chips) {
        // The packet's length includes its own 16 bytes: a size of $2000 gives $2010, stored high
        // byte first.
        const unsigned length = size + 16;
        const Bytes head = {'C', 'H', 'I', 'P', 0, static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 8),
                            static_cast<std::uint8_t>(length), 0, 0, static_cast<std::uint8_t>(bank >> 8),
                            static_cast<std::uint8_t>(bank), static_cast<std::uint8_t>(address >> 8),
                            static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(size >> 8),
                            static_cast<std::uint8_t>(size)};
        file.insert(file.end(), head.begin(), head.end());
        // Only the bank's low byte is used, so bank 256 fills like bank 0.
        file.insert(file.end(), size, static_cast<std::uint8_t>(bank));
    }
    return file;
}

