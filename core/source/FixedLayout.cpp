#include "FixedLayout.h"

#include "OpcodeTable.h"
#include "SourceData.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

bool IsInstruction(const WalkedItem &item)
{
    return item.statement == Statement::Instruction || item.statement == Statement::LowHalf ||
           item.statement == Statement::HighHalf || item.statement == Statement::GivenInstruction;
}

// What an opcode does that the analysis follows, in one table, as it asks of every instruction.
enum Role : std::uint8_t {
    KeepsRegisters = 1, // a store, which changes no register
    EndsRun = 2,        // a branch, a jump, a call, a return, a BRK: the straight run ends
    LoadsImmediate = 4, // LDY, LDA, LDX #: the register in RegisterMask
    StoresZeroPage = 8, // STY, STA, STX zero page, not indexed: the register in RegisterMask
    StoresAbsolute = 16,
    GoesThrough = 32,   // (zp),Y
    JumpsThrough = 64,  // JMP (ind)
};
constexpr unsigned RegisterShift = 7; // the register (0 Y, 1 A, 2 X) above the roles

std::array<std::uint16_t, 256> MakeRoles()
{
    std::array<std::uint16_t, 256> roles{};
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const OpcodeEntry &entry = OpcodeTable[opcode];
        unsigned role = 0;
        if (entry.mnemonic[0] == 'S' && entry.mnemonic[1] == 'T' && entry.undocumented == Documented)
            role |= KeepsRegisters;
        if (entry.mode == Relative || opcode == 0x4C || opcode == 0x6C || opcode == 0x20 || opcode == 0x60 ||
            opcode == 0x40 || opcode == 0x00)
            role |= EndsRun;
        if (opcode == 0xA0 || opcode == 0xA9 || opcode == 0xA2)
            role |= LoadsImmediate | (opcode == 0xA0 ? 0U : opcode == 0xA9 ? 1U : 2U) << RegisterShift;
        if (opcode >= 0x84 && opcode <= 0x86)
            role |= StoresZeroPage | (opcode - 0x84) << RegisterShift;
        if (opcode == 0x8C || opcode == 0x8D || opcode == 0x8E)
            role |= StoresAbsolute;
        if (entry.mode == IndirectIndexedY)
            role |= GoesThrough;
        if (opcode == 0x6C)
            role |= JumpsThrough;
        roles[opcode] = static_cast<std::uint16_t>(role);
    }
    return roles;
}

// The shortest gap: the analysis of data writes no shorter run as a fill.
constexpr auto GapAtLeast = static_cast<std::int32_t>(FillAtLeast);

struct PointerPage {
    std::uint8_t pointer; // the zero-page pointer's low byte
    std::uint8_t page;    // the high byte stored beside a low byte of zero
};

} // namespace

FixedLayout FindFixedLayout(const WalkedItem *items, std::size_t count, const std::uint8_t *image,
                            const std::uint8_t *places, std::int32_t start, std::int32_t end)
{
    FixedLayout layout;
    layout.vectorsAtTop = end == AddressSpaceSize && start <= 0xFFFA;
    const auto inRange = [&](std::int32_t address) { return address >= start && address < end; };
    // Only a page after a run of one value can follow a gap: where none does, as in most
    // images, the code needs no look.
    bool afterRun = false;
    for (std::int32_t page = (start + GapAtLeast + 0xFF) & ~0xFF; page < end && !afterRun; page += 0x100)
        afterRun = std::all_of(image + page - GapAtLeast, image + page, [&](std::uint8_t b) { return b == image[page - 1]; });
    if (!afterRun)
        return layout;
    // A JMP (table) on a page's first byte, and the addresses that the code stores to plainly.
    std::vector<std::int32_t> pageJumps, stored;
    // Per zero-page pointer: the straight run that stored zero to its low byte, and the one
    // that stored an immediate to its high byte, with that byte; and whether the code goes
    // through it (`lda (p),y`, `jmp (p)`).
    std::array<std::uint32_t, 256> zeroRun{}, highRun{};
    std::array<std::uint8_t, 256> highByte{};
    std::bitset<256> goneThrough;
    std::vector<PointerPage> pointerPages;
    std::uint32_t run = 1;
    // What each register holds from an immediate load in this run, or -1.
    int held[3] = {-1, -1, -1};
    static const std::array<std::uint16_t, 256> roles = MakeRoles();
    for (std::size_t i = 0; i < count; ++i) {
        const WalkedItem &item = items[i];
        if (!IsInstruction(item) || (places[item.address] & Referenced)) {
            ++run;
            held[0] = held[1] = held[2] = -1;
            if (!IsInstruction(item))
                continue;
        }
        const std::int32_t at = item.address;
        const unsigned role = roles[image[at]];
        const unsigned byte = image[(at + 1) & 0xFFFF];
        const unsigned r = role >> RegisterShift;
        if (role & LoadsImmediate) {
            held[r] = static_cast<int>(byte);
            continue;
        }
        if (!(role & KeepsRegisters))
            held[0] = held[1] = held[2] = -1;
        if ((role & ~KeepsRegisters) == 0) [[likely]]
            continue;
        const std::int32_t word = static_cast<std::int32_t>(byte | image[(at + 2) & 0xFFFF] << 8);
        if (role & GoesThrough)
            goneThrough[byte] = true;
        if (role & JumpsThrough) {
            if (word < 0xFF)
                goneThrough[static_cast<std::size_t>(word)] = true;
            else if ((word & 0xFF) == 0 && inRange(word) && item.length == 3)
                pageJumps.push_back(at);
        }
        if ((role & StoresAbsolute) && inRange(word))
            stored.push_back(word);
        if (role & StoresZeroPage) {
            if (held[r] == 0)
                zeroRun[byte] = run;
            if (byte > 0 && held[r] >= 0) {
                highRun[byte - 1] = run;
                highByte[byte - 1] = static_cast<std::uint8_t>(held[r]);
            }
            for (const unsigned pointer : {byte, byte - 1})
                if (pointer < 0xFF && zeroRun[pointer] == run && highRun[pointer] == run)
                    pointerPages.push_back({static_cast<std::uint8_t>(pointer), highByte[pointer]});
        }
        if (role & EndsRun) {
            ++run;
            held[0] = held[1] = held[2] = -1;
        }
    }
    // The code picks the entry of a JMP (table) by the low byte it stores, the page left as
    // it is: the table starts that page.
    std::sort(stored.begin(), stored.end());
    const auto isStored = [&](std::int32_t address) { return std::binary_search(stored.begin(), stored.end(), address); };
    for (const std::int32_t jump : pageJumps)
        if (isStored(jump + 1) && !isStored(jump + 2))
            layout.alignedPages[static_cast<std::size_t>(image[jump + 2])] = true;
    // A pointer set to a page's first byte, the low byte zero, and gone through: what it reads
    // starts the page (`ldy #0` `sty p` `lda #>table` `sta p+1` `lda (p),y`).
    for (const PointerPage &pointer : pointerPages)
        if (goneThrough[pointer.pointer] && inRange(pointer.page << 8))
            layout.alignedPages[pointer.page] = true;
    return layout;
}
