#pragma once
// The places the program goes through as pointers, gathered for the address pairs
// (AddressPairs.h): two bytes from N are an address where the code goes through N (`(N),y`,
// `(N,x)`, `jmp (N)`), copies N into such a pointer or into an instruction's operand a byte at
// a time (`lda v` `sta p`), or is a vector of the machine's. And the places it reads back as a
// pair into A/X (`lda v` `ldx v+1`, as compiled code loads a pointer kept in a variable), which
// the pairs' analysis judges by what the code then does with them, only where a pair asks.

#include "CpuFamily.h"
#include "SourceItems.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Whether the item is an instruction that the analysis reads: one with a text, the halves of
// pairs found so far included.
inline bool IsInstruction(const WalkedItem &item)
{
    return item.statement == Statement::Instruction || item.statement == Statement::LowHalf ||
           item.statement == Statement::HighHalf;
}

// The index of the first item at `address` or after it.
inline std::size_t FirstItemFrom(const WalkedItem *items, std::size_t count, std::int32_t address)
{
    const auto before = [](const WalkedItem &item, std::int32_t a) { return item.address < a; };
    return static_cast<std::size_t>(std::lower_bound(items, items + count, address, before) - items);
}

// The register an opcode stores (1 A, 2 X, 3 Y), or 0.
int StoredRegister(std::uint16_t opcode);

// What the pass over the pointer uses reads an instruction of the opcode for: 1 it goes through
// its operand as a pointer, 2 it is a plain load from memory (of a place copied, or reloaded as
// a pair); 0 nothing. By the processor's table, where `(zp)` goes through a pointer too.
std::uint8_t PointerUseOf(std::uint16_t opcode, Cpu cpu);

// Stores of a register to one address, not indexed: those that may put a half at N or N+1.
inline bool PlainStore(std::uint16_t opcode)
{
    return opcode == 0x85 || opcode == 0x8D || opcode == 0x86 || opcode == 0x8E || opcode == 0x84 || opcode == 0x8C;
}

// Whether `address` is the operand of an instruction of three bytes: one the program changes.
bool OperandOfInstruction(const WalkedItem *items, std::size_t count, std::int32_t address);

// A place read back as a pair into A/X (`lda v` `ldx v+1`, either first), and the item after
// the two loads, where the code goes on with them. `judged`: not yet, under way (a place whose
// use leads back to itself), found an address, found none.
struct PointerReload {
    enum Judged : std::uint8_t { NotYet, UnderWay, Address, NoAddress };
    std::int32_t place = 0;
    std::uint32_t from = 0;
    Judged judged = NotYet;
};

// A place the program copies into another a byte at a time (`lda v` `sta p`).
struct PointerCopy {
    std::int32_t from = 0;
    std::int32_t to = 0;
};

// What the instructions say of pointers, found once for a run of the writer and shared by the
// zero-page names and the address pairs. `bits`, once found, is one byte per address N and one
// more that takes the marks of nothing (AddressSpaceSize + 1 bytes): the operands of `(N),y`,
// `(N,x)` and `jmp (N)`. The copies wait for MarkCopiedPointers, since the pairs count a copy
// into a vector of the machine's as well and the zero-page names do not; the reloads into A/X
// are in order of their places.
struct PointerUses {
    // The indices of the items that may make a use, in order, as the walk lists them for the
    // pass (their steps say which), and how many.
    std::unique_ptr<std::uint32_t[]> listed;
    std::size_t listedCount = 0;
    std::unique_ptr<std::uint8_t[]> bits;
    std::vector<PointerCopy> copies;
    std::vector<PointerReload> reloads;
};

// Finds the uses among the items listed, where they are not found yet.
void FindPointerUses(const WalkedItem *items, std::size_t count, PointerUses &uses, Cpu cpu);

// Marks, in order, the place each copy comes from where it goes into a pointer (a place of
// `uses.bits`, or one marked by a copy before it) or into an instruction's operand. Each place
// it marks that was not marked before goes to `marked`, where given, so that the marks can be
// taken back.
void MarkCopiedPointers(const WalkedItem *items, std::size_t count, PointerUses &uses, std::vector<std::int32_t> *marked);

inline bool IsPointerPlace(const std::uint8_t *bits, std::int32_t address)
{
    return address >= 0 && address < 0x10000 && bits[address] != 0;
}

inline void MarkPointerPlace(std::uint8_t *bits, std::int32_t address)
{
    if (address >= 0 && address < 0x10000)
        bits[address] = 1;
}
