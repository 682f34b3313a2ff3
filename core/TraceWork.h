#pragma once
// The work state of one trace, shared by the tracer's parts: what it knows of each address, the
// facts of each opcode it acts on, and the passes each part offers the others.

#include "AddressSpace.h"

#include <array>
#include <cstdint>
#include <vector>

namespace trace {

inline std::int32_t WordAt(const AddressSpace &image, std::int32_t address)
{
    return image[static_cast<std::size_t>(address & 0xFFFF)] | image[static_cast<std::size_t>((address + 1) & 0xFFFF)] << 8;
}

// What the tracer knows of each address.
enum Claim : std::uint8_t {
    Free = 0,
    InstructionStart = 1,
    Operand = 2,
    DataByte = 3,
    DataWord = 4, // the low byte of a word; its high byte is DataByte
};

enum Flow : std::uint8_t {
    FlowNext,     // goes on to the next instruction
    FlowBranch,   // both ways
    FlowJump,     // JMP absolute: the target only
    FlowCall,     // JSR: the target, and the next instruction once the routine returns
    FlowReturn,   // RTS, RTI
    FlowIndirect, // JMP (vector)
    FlowStop,     // KIL
};

struct OpcodeFacts {
    std::uint8_t length;
    Flow flow;
    bool unlikely;    // BRK or undocumented: real code seldom has them, data often
    bool immediateLoad; // LDA, LDX, LDY #
    std::uint8_t loadRegister; // 0 A, 1 X, 2 Y for immediate loads
    bool dataAccess;  // an absolute operand that names data
    bool storesAbsolute; // STA, STX, STY to a zero-page or absolute address
    std::uint8_t pathEndLength; // the length of an instruction that ends its path (RTS, RTI, JMP, KIL), else 0
};

// Built from the opcode table, which is constant data and so ready before this.
extern const std::array<OpcodeFacts, 256> FactsTable;

inline const std::array<OpcodeFacts, 256> &Facts()
{
    return FactsTable;
}

constexpr std::size_t BitWords = AddressSpaceSize / 64;
using AddressBits = std::array<std::uint64_t, BitWords>;

// The instructions that the later passes look at, each kind in the order found: those passes
// never walk the rest of the code, which may be the whole range.
struct InstructionLists {
    std::vector<std::int32_t> indirectJumps;  // JMP (vector)
    std::vector<std::int32_t> immediateLoads; // LDA, LDX, LDY #
    std::vector<std::int32_t> dataAccesses;   // an absolute operand that names data
};

// How long the lists were before a speculation, to cut them back to.
struct ListSizes {
    std::size_t calls, indirectJumps, immediateLoads, dataAccesses;
};

// The work state of one trace. Speculative work (a candidate that may turn out to be data) is
// journalled so it can be taken back whole.
struct Tracer {
    const AddressSpace *image = nullptr;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::array<Claim, AddressSpaceSize> claim{};
    AddressBits claimed{}; // the same as bits: any claim but Free
    std::vector<std::int32_t> work;
    std::vector<std::int32_t> calls; // JSR instructions whose next instruction waits for the callee to return
    std::array<bool, AddressSpaceSize> returns{}; // routines known to return
    std::array<std::uint32_t, AddressSpaceSize> seen{}; // generation stamps of one search
    std::uint32_t generation = 0;
    bool speculative = false;
    bool implausible = false;
    std::vector<std::int32_t> journal; // addresses claimed while speculating
    // Addresses where a routine might begin, by a cheap look at the bytes before them; the
    // exact test is made only there.
    AddressBits mayBeBoundary{};
    InstructionLists lists;
    // Every instruction start claimed, as bits by address: the passes over the data ask "known
    // code?" of random addresses.
    AddressBits knownCode{};
    // Fixed once the first paths are followed, since the image does not change and claims only
    // grow: the addresses right after an instruction that ends its path (where AtCodeBoundary
    // can hold), the words in unclaimed bytes that point at such an address (in address
    // order), and the words that point inside the range.
    AddressBits afterPathEnd{};
    std::vector<std::int32_t> storedBoundaryWords;
    AddressBits wordInRange{};
};

inline bool InRange(const Tracer &t, std::int32_t address)
{
    return address >= t.start && address < t.end;
}

inline std::uint8_t ByteAt(const Tracer &t, std::int32_t address)
{
    return (*t.image)[static_cast<std::size_t>(address & 0xFFFF)];
}

inline std::int32_t OperandWord(const Tracer &t, std::int32_t at)
{
    return WordAt(*t.image, at + 1);
}

inline std::int32_t BranchTarget(const Tracer &t, std::int32_t at)
{
    const std::int32_t displacement = static_cast<std::int8_t>(ByteAt(t, at + 1));
    return (at + 2 + displacement) & 0xFFFF;
}

inline void SetBit(AddressBits &bits, std::int32_t address, bool value)
{
    const std::uint64_t bit = std::uint64_t{1} << (address & 63);
    std::uint64_t &word = bits[static_cast<std::size_t>(address) / 64];
    word = value ? word | bit : word & ~bit;
}

inline bool TestBit(const std::uint64_t *bits, std::int32_t address)
{
    return ((bits[static_cast<std::size_t>(address & 0xFFFF) / 64] >> (address & 63)) & 1) != 0;
}

// TraceFlow.cpp: claims and the paths.
void ClaimData(Tracer &t, std::int32_t address, Claim claim);
void ClaimWord(Tracer &t, std::int32_t at);
void SetClaim(Tracer &t, std::int32_t address, Claim claim);
void Doubt(Tracer &t);
void FollowPath(Tracer &t, std::int32_t at);
void FollowAll(Tracer &t);
bool ReachesReturn(Tracer &t, std::int32_t entry);
void FollowReturningCalls(Tracer &t, std::size_t firstCall);

// TraceCandidates.cpp: code reached only through an address, taken where it is plausible.
bool LooksLikeString(const Tracer &t, std::int32_t at);
bool TryCandidate(Tracer &t, std::int32_t target);
bool FreePair(const Tracer &t, std::int32_t at);
void MarkDataReferences(const Tracer &t, std::vector<bool> &referenced);
bool AtCodeBoundary(const Tracer &t, std::int32_t target);
void NoteBoundaries(Tracer &t);
void NoteAfterPathEnds(Tracer &t);
bool Credible(Tracer &t, const std::vector<bool> &referenced, std::int32_t target);

// TraceStoredAddresses.cpp: addresses the program keeps in its data or builds in its code.
bool FollowVectors(Tracer &t);
bool FollowAddressPairs(Tracer &t, const std::vector<bool> &referenced);
void NoteDataWords(Tracer &t);
bool FollowStoredAddresses(Tracer &t, const std::vector<bool> &referenced);
bool FollowRoutineTables(Tracer &t);
void MarkAddressTables(Tracer &t);

} // namespace trace
