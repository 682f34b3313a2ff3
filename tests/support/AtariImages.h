#pragma once
// Atari binary load files and ATR disk images built for the tests from the published layouts:
// a few bytes that matter in an image of the right size, each test spoiling what it tests.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using AtariBytes = std::vector<std::uint8_t>;

// One segment: $FFFF where `marker`, its first and last address, then its bytes.
inline AtariBytes XexSegmentBytes(unsigned first, const AtariBytes &body, bool marker = false)
{
    // Pushed a byte at a time: GCC 12 takes inserting a list for an overflow.
    AtariBytes bytes;
    bytes.reserve(body.size() + 6);
    if (marker) {
        bytes.push_back(0xFF);
        bytes.push_back(0xFF);
    }
    const unsigned last = first + static_cast<unsigned>(body.size()) - 1;
    for (const unsigned word : {first, last}) {
        bytes.push_back(static_cast<std::uint8_t>(word));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    for (const std::uint8_t byte : body)
        bytes.push_back(byte);
    return bytes;
}

inline AtariBytes Joined(std::initializer_list<AtariBytes> parts)
{
    AtariBytes all;
    for (const AtariBytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A program of four segments: code at $2000 (LDA #$01, JSR $2006, RTS, then STA $80, RTS), an
// init routine at $3000 (LDA #$02, RTS), INITAD and RUNAD; the last with $FFFF again before it.
inline AtariBytes FourSegments()
{
    return Joined({XexSegmentBytes(0x2000, {0xA9, 0x01, 0x20, 0x06, 0x20, 0x60, 0x85, 0x80, 0x60}, true),
                   XexSegmentBytes(0x3000, {0xA9, 0x02, 0x60}), XexSegmentBytes(0x02E2, {0x00, 0x30}),
                   XexSegmentBytes(0x02E0, {0x00, 0x20}, true)});
}

// An ATR image of `sectors` sectors of `sectorBytes` (the first three of 128 bytes). With
// `dos`, an Atari DOS 2 disk: the VTOC's DOS code at 360 and "GAME.XEX", file 0, the program
// above in sectors 4 and 5 (ten bytes in the first); without, a boot disk whose two boot
// sectors load at $0700 (LDA #$00, STA $80, CLC, RTS after the header; its init an RTS).
struct AtariDisk {
    AtariBytes bytes;
    std::size_t sectorBytes;
    int sectors;

    explicit AtariDisk(bool dos = true, std::size_t size = 128, int count = 720) : sectorBytes(size), sectors(count)
    {
        const std::size_t data = 3 * 128 + static_cast<std::size_t>(count - 3) * size;
        bytes.assign(16 + data, 0);
        bytes[0] = 0x96;
        bytes[1] = 0x02;
        bytes[2] = static_cast<std::uint8_t>(data / 16);
        bytes[3] = static_cast<std::uint8_t>(data / 16 >> 8);
        bytes[4] = static_cast<std::uint8_t>(size);
        bytes[5] = static_cast<std::uint8_t>(size >> 8);
        bytes[6] = static_cast<std::uint8_t>(data / 16 >> 16);
        const AtariBytes boot = {0x00, 0x02, 0x00, 0x07, 0x0C, 0x07, 0xA9, 0x00, 0x85, 0x80, 0x18, 0x60, 0x60};
        std::copy(boot.begin(), boot.end(), At(1));
        if (!dos)
            return;
        At(360)[0] = 2;
        Entry(0, 0x42, 2, 4, "GAME    XEX");
        const AtariBytes program = FourSegments();
        Chain(0, {4, 5}, program, 10);
    }
    std::size_t OffsetOf(int sector) const
    {
        const auto n = static_cast<std::size_t>(sector - 1);
        return 16 + (sector <= 3 ? n * 128 : 3 * 128 + (n - 3) * sectorBytes);
    }
    std::size_t SizeOf(int sector) const { return sector <= 3 ? 128 : sectorBytes; }
    std::uint8_t *At(int sector) { return bytes.data() + OffsetOf(sector); }
    // A directory entry at `place` (0 to 63): its flags, sector count, first sector and the
    // name's eleven characters, blanks in them.
    void Entry(int place, std::uint8_t flags, unsigned count, unsigned start, const std::string &name)
    {
        std::uint8_t *entry = At(361 + place / 8) + (place % 8) * 16;
        entry[0] = flags;
        entry[1] = static_cast<std::uint8_t>(count);
        entry[2] = static_cast<std::uint8_t>(count >> 8);
        entry[3] = static_cast<std::uint8_t>(start);
        entry[4] = static_cast<std::uint8_t>(start >> 8);
        for (std::size_t i = 0; i < 11; ++i)
            entry[5 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    }
    // The file `number`'s bytes along `chain`, `first` of them in its first sector and as many
    // as fit in each after, each sector's last three bytes its number, link and count.
    void Chain(int number, const std::vector<int> &chain, const AtariBytes &data, std::size_t first)
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const std::size_t room = SizeOf(chain[i]) - 3;
            const std::size_t take = std::min(i == 0 ? first : room, data.size() - at);
            std::uint8_t *sector = At(chain[i]);
            std::copy(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + take), sector);
            at += take;
            const int next = i + 1 < chain.size() ? chain[i + 1] : 0;
            Link(chain[i], number, next, take);
        }
    }
    void Link(int sector, int number, int next, std::size_t count)
    {
        std::uint8_t *bytes = At(sector);
        const std::size_t size = SizeOf(sector);
        bytes[size - 3] = static_cast<std::uint8_t>(number << 2 | (next >> 8 & 3));
        bytes[size - 2] = static_cast<std::uint8_t>(next);
        bytes[size - 1] = static_cast<std::uint8_t>(count);
    }
};
