#include "FixedLayout.h"

#include "OpcodeTable.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

bool IsInstruction(const WalkedItem &item)
{
    return item.statement == Statement::Instruction || item.statement == Statement::LowHalf ||
           item.statement == Statement::HighHalf;
}

// The register (0 Y, 1 A, 2 X) that an opcode loads with its operand byte, or -1.
int LoadedImmediately(unsigned opcode)
{
    return opcode == 0xA0 ? 0 : opcode == 0xA9 ? 1 : opcode == 0xA2 ? 2 : -1;
}

// The register (0 Y, 1 A, 2 X) that an opcode stores to zero page, not indexed, or -1.
int StoredToZeroPage(unsigned opcode)
{
    return opcode >= 0x84 && opcode <= 0x86 ? static_cast<int>(opcode - 0x84) : -1;
}

// Whether an opcode stores a register and changes none.
bool StoresOnly(unsigned opcode)
{
    const char *mnemonic = OpcodeTable[opcode].mnemonic;
    return mnemonic[0] == 'S' && mnemonic[1] == 'T' && OpcodeTable[opcode].undocumented == Documented;
}

// Whether another path may go on from after the instruction than the one that reached it, or
// it leaves the straight run: a branch, a jump, a call, a return, a BRK.
bool EndsRun(unsigned opcode)
{
    return OpcodeTable[opcode].mode == Relative || opcode == 0x4C || opcode == 0x6C || opcode == 0x20 || opcode == 0x60 ||
           opcode == 0x40 || opcode == 0x00;
}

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
    for (std::size_t i = 0; i < count; ++i) {
        const WalkedItem &item = items[i];
        if (!IsInstruction(item) || (places[item.address] & Referenced)) {
            ++run;
            held[0] = held[1] = held[2] = -1;
            if (!IsInstruction(item))
                continue;
        }
        const std::int32_t at = item.address;
        const unsigned opcode = image[at];
        const unsigned byte = image[(at + 1) & 0xFFFF];
        const std::int32_t word = static_cast<std::int32_t>(byte | image[(at + 2) & 0xFFFF] << 8);
        const AddressingMode mode = OpcodeTable[opcode].mode;
        if (mode == IndirectIndexedY)
            goneThrough[byte] = true;
        if (opcode == 0x6C) {
            if (word < 0xFF)
                goneThrough[static_cast<std::size_t>(word)] = true;
            else if ((word & 0xFF) == 0 && inRange(word) && item.length == 3)
                pageJumps.push_back(at);
        }
        if ((opcode == 0x8D || opcode == 0x8E || opcode == 0x8C) && inRange(word))
            stored.push_back(word);
        if (const int r = LoadedImmediately(opcode); r >= 0) {
            held[r] = static_cast<int>(byte);
        } else if (const int s = StoredToZeroPage(opcode); s >= 0) {
            if (held[s] == 0)
                zeroRun[byte] = run;
            if (byte > 0 && held[s] >= 0) {
                highRun[byte - 1] = run;
                highByte[byte - 1] = static_cast<std::uint8_t>(held[s]);
            }
            for (const unsigned pointer : {byte, byte - 1})
                if (pointer < 0xFF && zeroRun[pointer] == run && highRun[pointer] == run)
                    pointerPages.push_back({static_cast<std::uint8_t>(pointer), highByte[pointer]});
        } else if (!StoresOnly(opcode)) {
            held[0] = held[1] = held[2] = -1;
        }
        if (EndsRun(opcode)) {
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
