#pragma once
// Apple II and BBC Micro disk images built for the tests from the published layouts of DOS
// 3.3, ProDOS and Acorn's DFS: a few bytes that matter in an image of the right size, each
// test spoiling what it tests.

#include "ContainerImages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A DOS 3.3 disk, DOS order: its VTOC at 17/0 leading to one catalog sector at 17/15, which
// holds "HELLO", a B file whose track/sector list is at 18/0 and whose one data sector at
// 18/1 holds $6000, 3 bytes, then LDA #$01, RTS.
struct Dos33Disk {
    Bytes bytes = Bytes(143360, 0);

    Dos33Disk()
    {
        std::uint8_t *vtoc = At(17, 0);
        vtoc[1] = 17;
        vtoc[2] = 15;
        vtoc[3] = 3;
        vtoc[6] = 254;
        vtoc[0x27] = 122;
        vtoc[0x34] = 35;
        vtoc[0x35] = 16;
        vtoc[0x36] = 0x00;
        vtoc[0x37] = 0x01;
        Binary(0, "HELLO", 18, 0x6000, {0xA9, 0x01, 0x60});
    }
    std::uint8_t *At(int track, int sector) { return bytes.data() + (track * 16 + sector) * 256; }
    // A catalog entry: the type byte, the name in high-bit ASCII padded with blanks.
    void Entry(int slot, int listTrack, int listSector, std::uint8_t type, const std::string &name, int sectors)
    {
        std::uint8_t *entry = At(17, 15) + 0x0B + slot * 0x23;
        entry[0] = static_cast<std::uint8_t>(listTrack);
        entry[1] = static_cast<std::uint8_t>(listSector);
        entry[2] = type;
        for (std::size_t i = 0; i < 30; ++i)
            entry[3 + i] = static_cast<std::uint8_t>((i < name.size() ? name[i] : ' ') | 0x80);
        entry[0x21] = static_cast<std::uint8_t>(sectors);
        entry[0x22] = static_cast<std::uint8_t>(sectors >> 8);
    }
    // A B file on `track`: its list at sector 0, its data from sector 1 on.
    void Binary(int slot, const std::string &name, int track, unsigned address, const Bytes &program)
    {
        Bytes data = {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                      static_cast<std::uint8_t>(program.size()), static_cast<std::uint8_t>(program.size() >> 8)};
        data.insert(data.end(), program.begin(), program.end());
        const int sectors = static_cast<int>((data.size() + 255) / 256);
        for (int i = 0; i < sectors; ++i) {
            Pair(track, 0, i, track, 1 + i);
            const std::size_t from = static_cast<std::size_t>(i) * 256;
            std::copy(data.begin() + static_cast<std::ptrdiff_t>(from),
                      data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), from + 256)), At(track, 1 + i));
        }
        Entry(slot, track, 0, 0x04, name, sectors + 1);
    }
    void Pair(int listTrack, int listSector, int pair, int track, int sector)
    {
        At(listTrack, listSector)[0x0C + 2 * pair] = static_cast<std::uint8_t>(track);
        At(listTrack, listSector)[0x0C + 2 * pair + 1] = static_cast<std::uint8_t>(sector);
    }
    void Link(int track, int sector, int nextTrack, int nextSector)
    {
        At(track, sector)[1] = static_cast<std::uint8_t>(nextTrack);
        At(track, sector)[2] = static_cast<std::uint8_t>(nextSector);
    }
};

// A ProDOS volume "TEST" of 280 blocks, built in ProDOS order: its directory at block 2 holds
// "HELLO", a seedling BIN file at block 7 (aux type $6000: LDA #$01, RTS), and "GAMES", a
// subdirectory at block 8 holding "LOADER", a sapling SYS file of 600 bytes (index 9, data
// 10 and 11: LDX #$02, RTS, then NOPs).
struct ProDosVolume {
    Bytes bytes;

    explicit ProDosVolume(int blocks = 280) : bytes(static_cast<std::size_t>(blocks) * 512, 0)
    {
        Header(2, 0xF, "TEST");
        Word(Block(2) + 4 + 0x25, static_cast<unsigned>(blocks));
        Entry(2, 1, 0x1, 0x06, "HELLO", 7, 1, 3, 0x6000);
        const Bytes hello = {0xA9, 0x01, 0x60};
        std::copy(hello.begin(), hello.end(), Block(7));
        Entry(2, 2, 0xD, 0x0F, "GAMES", 8, 1, 512, 0);
        Header(8, 0xE, "GAMES");
        Entry(8, 1, 0x2, 0xFF, "LOADER", 9, 3, 600, 0x2000);
        Index(9, 0, 10);
        Index(9, 1, 11);
        std::fill(Block(10), Block(10) + 512, 0xEA);
        std::fill(Block(11), Block(11) + 512, 0xEA);
        const Bytes loader = {0xA2, 0x02, 0x60};
        std::copy(loader.begin(), loader.end(), Block(10));
    }
    std::uint8_t *Block(int block) { return bytes.data() + static_cast<std::size_t>(block) * 512; }
    static void Word(std::uint8_t *at, unsigned value)
    {
        at[0] = static_cast<std::uint8_t>(value);
        at[1] = static_cast<std::uint8_t>(value >> 8);
    }
    static void Name(std::uint8_t *at, int storage, const std::string &name)
    {
        at[0] = static_cast<std::uint8_t>(storage << 4 | static_cast<int>(name.size()));
        std::copy(name.begin(), name.end(), at + 1);
    }
    void Header(int block, int storage, const std::string &name)
    {
        std::uint8_t *header = Block(block) + 4;
        Name(header, storage, name);
        header[0x1F] = 0x27;
        header[0x20] = 0x0D;
    }
    void Entry(int block, int slot, int storage, std::uint8_t type, const std::string &name, int key, int blocks,
               unsigned eof, unsigned aux)
    {
        std::uint8_t *entry = Block(block) + 4 + slot * 0x27;
        Name(entry, storage, name);
        entry[0x10] = type;
        Word(entry + 0x11, static_cast<unsigned>(key));
        Word(entry + 0x13, static_cast<unsigned>(blocks));
        Word(entry + 0x15, eof & 0xFFFF);
        entry[0x17] = static_cast<std::uint8_t>(eof >> 16);
        Word(entry + 0x1F, aux);
    }
    // The index block's `place`th pointer, its low byte in the first half, its high in the second.
    void Index(int index, int place, int block)
    {
        Block(index)[place] = static_cast<std::uint8_t>(block);
        Block(index)[256 + place] = static_cast<std::uint8_t>(block >> 8);
    }
    void Link(int block, int next) { Word(Block(block) + 2, static_cast<unsigned>(next)); }

    // The same 5.25" volume in DOS order. Each order numbers the physical sectors of a track in
    // its own interleave: DOS 3.3's logical sector n is physical DosPhysical[n], ProDOS's
    // sector n (block n/2, half n%2) physical ProDosPhysical[n].
    Bytes InDosOrder() const
    {
        constexpr int DosPhysical[16] = {0, 13, 11, 9, 7, 5, 3, 1, 14, 12, 10, 8, 6, 4, 2, 15};
        constexpr int ProDosPhysical[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
        Bytes dos(bytes.size(), 0);
        for (std::size_t track = 0; track < 35; ++track)
            for (int prodos = 0; prodos < 16; ++prodos) {
                const int logical = static_cast<int>(std::find(std::begin(DosPhysical), std::end(DosPhysical), ProDosPhysical[prodos]) -
                                                     std::begin(DosPhysical));
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>((track * 16 + static_cast<std::size_t>(prodos)) * 256), 256,
                            dos.begin() + static_cast<std::ptrdiff_t>((track * 16 + static_cast<std::size_t>(logical)) * 256));
            }
        return dos;
    }
};

// An Acorn DFS disk of `sides` sides (40 tracks each, a .dsd's tracks interleaved), its
// catalogue on each side titled "TESTDISK".
struct DfsDisk {
    Bytes bytes;
    int sides;

    explicit DfsDisk(int sidesOfDisk = 1) : bytes(static_cast<std::size_t>(sidesOfDisk) * 400 * 256, 0), sides(sidesOfDisk)
    {
        for (int side = 0; side < sides; ++side) {
            const std::string title = "TESTDISK";
            std::copy(title.begin(), title.end(), At(side, 0));
            At(side, 1)[6] = 0x01; // 400 sectors: $190, its high bits in the low bits here
            At(side, 1)[7] = 0x90;
        }
    }
    std::uint8_t *At(int side, int sector)
    {
        return bytes.data() + static_cast<std::size_t>(((sector / 10) * sides + side) * 10 + sector % 10) * 256;
    }
    // A file at the catalogue's end: its name and directory in sector 0, its addresses, length
    // and start sector (their bits 16 and 17 packed into byte 6) in sector 1, its bytes at `start`.
    void File(int side, char directory, const std::string &name, unsigned load, unsigned exec, const Bytes &data, int start,
              bool locked = false, long long length = -1)
    {
        const std::size_t length18 = length >= 0 ? static_cast<std::size_t>(length) : data.size();
        const int slot = At(side, 1)[5] / 8;
        std::uint8_t *named = At(side, 0) + 8 + slot * 8;
        for (std::size_t i = 0; i < 7; ++i)
            named[i] = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
        named[7] = static_cast<std::uint8_t>(directory | (locked ? 0x80 : 0));
        std::uint8_t *info = At(side, 1) + 8 + slot * 8;
        info[0] = static_cast<std::uint8_t>(load);
        info[1] = static_cast<std::uint8_t>(load >> 8);
        info[2] = static_cast<std::uint8_t>(exec);
        info[3] = static_cast<std::uint8_t>(exec >> 8);
        info[4] = static_cast<std::uint8_t>(length18);
        info[5] = static_cast<std::uint8_t>(length18 >> 8);
        info[6] = static_cast<std::uint8_t>(((exec >> 16) & 3) << 6 | ((length18 >> 16) & 3) << 4 | ((load >> 16) & 3) << 2 |
                                            ((start >> 8) & 3));
        info[7] = static_cast<std::uint8_t>(start);
        At(side, 1)[5] = static_cast<std::uint8_t>((slot + 1) * 8);
        for (std::size_t i = 0; i < data.size(); ++i)
            At(side, start + static_cast<int>(i / 256))[i % 256] = data[i];
    }
};
