#pragma once
// The work state of one trace, shared by the tracer's parts: what it knows of each address, the
// facts of each opcode it acts on, and the passes each part offers the others.

#include "AddressSpace.h"
#include "Cpu6502.h"
#include "TraceFindings.h"
#include "TraceInput.h"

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
    FlowAlways,   // BRA: the branch's target only
    FlowCall,     // JSR: the target, and the next instruction once the routine returns
    FlowReturn,   // RTS, RTI
    FlowIndirect, // JMP (vector), JMP (table,X)
    FlowStop,     // KIL, STP
    FlowBrk,      // BRK: on past its signature byte where the program has a BRK handler
};

struct OpcodeFacts {
    std::uint8_t length;
    Flow flow;
    AddressingMode mode;
    bool implausible; // KIL, STP, or an undocumented opcode whose effect is unstable: no code has them
    CpuOperation operation; // Unknown for the undocumented ones
    std::uint8_t flagsChanged; // the flags it may change, as bits of P
    std::uint8_t registersChanged; // 1 A, 2 X, 4 Y: the registers it may change
    bool immediateLoad; // LDA, LDX, LDY #
    std::uint8_t loadRegister; // 0 A, 1 X, 2 Y for immediate loads
    bool dataAccess;  // an absolute operand that names data
    bool storesAbsolute; // STA, STX, STY to a zero-page or absolute address
    std::uint8_t pathEndLength; // the length of an instruction that ends its path (RTS, RTI, JMP, BRA, KIL), else 0
};
using FactsMap = std::array<OpcodeFacts, 256>;

// Built from the opcode tables, which are constant data and so ready before this; by
// OpcodeTableIndex.
extern const std::array<FactsMap, OpcodeTableCount> FactsTables;

inline const FactsMap &FactsOf(Cpu cpu)
{
    return FactsTables[static_cast<std::size_t>(OpcodeTableIndex(cpu))];
}

constexpr std::size_t BitWords = AddressSpaceSize / 64;
using AddressBits = std::array<std::uint64_t, BitWords>;

// The instructions that the later passes look at, each kind in the order found: those passes
// never walk the rest of the code, which may be the whole range.
struct InstructionLists {
    std::vector<std::int32_t> indirectJumps;  // JMP (vector)
    std::vector<std::int32_t> immediateLoads; // LDA, LDX, LDY #
    std::vector<std::int32_t> dataAccesses;   // an absolute operand that names data
    std::vector<std::int32_t> zeroPageJumps;  // JMP to zero page, where a Forth's NEXT puts JMP (indirect)
};

// What a path knows of a value in a register or on the stack: a constant (with where it was
// loaded from), or the byte of a table at an index register, and a bound on it where a compare
// of the index checked one.
struct KnownValue {
    std::int16_t constant = -1; // 0 to 255, -1 unknown
    std::int32_t from = -1;     // a constant's immediate operand
    std::int32_t table = -1;    // the value is the byte at table + the index register
    std::uint8_t index = 0;     // 1 X, 2 Y
    std::int16_t limit = -1;    // the value (a table's: its index) is below this; -1 none
    std::int32_t evidence = -1; // the immediate operand a constant follows from, which the code may rewrite
};

struct KnownStore {
    std::int32_t address;
    KnownValue value;
};

// What a path knows as it goes along one straight run of instructions: registers, flags,
// what it pushed and stored. A branch's other way starts knowing nothing.
struct PathState {
    KnownValue reg[3];                      // A, X, Y
    std::int8_t flag[4] = {-1, -1, -1, -1}; // N, V, C, Z (in the order of the branch opcodes): -1 unknown
    std::int32_t flagEvidence[4] = {-1, -1, -1, -1}; // the immediate operand a known flag follows from
    KnownValue stack[4];
    int depth = 0;
    KnownStore stores[8];
    int storeCount = 0;
    std::int8_t compared = -1; // the register a compare of an immediate last looked at
    std::int16_t comparedWith = 0;
};

// Forgets everything, without clearing what the counts say is unused.
inline void ForgetAll(PathState &state)
{
    for (KnownValue &value : state.reg)
        value = KnownValue{};
    for (int i = 0; i < 4; ++i) {
        state.flag[i] = -1;
        state.flagEvidence[i] = -1;
    }
    state.depth = 0;
    state.storeCount = 0;
    state.compared = -1;
}

// Where a path ends in a jump to an address it put together: what it pushed before RTS, or
// stored into the operand of a JMP or JSR, into the vector of a JMP (vector), into a vector
// of the machine.
enum DispatchKind : std::uint8_t {
    DispatchReturn,   // RTS: the address less one
    DispatchOperand,  // JMP or JSR whose operand was stored
    DispatchIndirect, // JMP (vector) whose vector was stored
    DispatchPicked,   // JMP (vector) whose own operand was stored: `vector` names the one picked
    DispatchPickedTable, // ... stored with a value not known: `vector` is the first of a table of them
    DispatchVector,   // a handler stored into the machine's vector `vector`
    DispatchRomCall,  // a handler installed by a call of the machine's ROM
    DispatchInlineTable, // a JSR followed by the words of routines that the routine called jumps to
    DispatchPatch,    // a constant stored into the program's own code at `vector`: an opcode put over another
    DispatchIndexed,  // JMP (table,X) with X not known: `vector` is the table of routines
};

struct Dispatch {
    DispatchKind kind;
    std::int32_t at;
    KnownValue low, high;
    std::int32_t vector = -1;
};

// The bounds on the registers that a path knows where it jumps, branches or calls: the path
// from there starts knowing them (a compare and BCC to the pick from a table, a check before a
// call of the routine that picks). Where more ways bring bounds, the loosest holds.
struct CarriedBounds {
    std::int32_t at;
    std::int16_t limit[3]; // A, X, Y: below this; -1 none
};

// A branch taken one way only because of a constant loaded from `evidence`: if the code turns
// out to write there, the branch goes both ways after all.
struct Decision {
    std::int32_t at, evidence;
};

// Inline data found after a call.
struct InlineFound {
    std::int32_t call, end;
};

// An undocumented opcode in a candidate is plainly not code unless at least this many
// documented instructions come before it on its path: programs that use them use one here and
// there, data has them everywhere.
constexpr int DocumentedBeforeUndocumented = 4;

// Bits of Tracer::pathNote, by instruction start.
constexpr std::uint8_t NoteFlagsCarried = 1; // run while knowing flags from instructions before it
constexpr std::uint8_t NoteDecided = 2;      // a branch taken one way only
constexpr std::uint8_t NoteTaken = 4;        // ... and that way was the branch's target

// How long the lists were before a speculation, to cut them back to.
struct ListSizes {
    std::size_t calls, indirectJumps, immediateLoads, dataAccesses, zeroPageJumps, dispatches, brks, inlineData, decisions, carried;
};

// The memory a routine runs on to find where it returns: a copy of the image, put back after
// each run from the bytes its writes replaced.
struct RunScratch {
    std::vector<std::uint8_t> memory; // empty until the first run
    std::vector<std::pair<std::uint16_t, std::uint8_t>> undo;
};

// The Memory of Cpu6502.h over the scratch, each write kept for UndoRun.
struct RunMemory {
    RunScratch &scratch;
    std::uint8_t Read(std::uint16_t address) const { return scratch.memory[address]; }
    void Write(std::uint16_t address, std::uint8_t value)
    {
        scratch.undo.emplace_back(address, scratch.memory[address]);
        scratch.memory[address] = value;
    }
};

// True where the run so far wrote to `address`.
inline bool Written(const RunScratch &scratch, std::uint16_t address)
{
    for (const auto &[written, old] : scratch.undo)
        if (written == address)
            return true;
    return false;
}

// Puts back the bytes a run's writes replaced.
inline void UndoRun(RunScratch &scratch)
{
    for (auto it = scratch.undo.rbegin(); it != scratch.undo.rend(); ++it)
        scratch.memory[it->first] = it->second;
    scratch.undo.clear();
}

// The work state of one trace. Speculative work (a candidate that may turn out to be data) is
// journalled so it can be taken back whole.
struct Tracer {
    const AddressSpace *image = nullptr;
    Cpu cpu = Cpu::Nmos6502;
    const FactsMap *facts = &FactsOf(Cpu::Nmos6502); // the processor's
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
    // Where the trace began and the candidates it took: routines that something names.
    AddressBits entered{};
    // Fixed once the first paths are followed, since the image does not change and claims only
    // grow: the addresses right after an instruction that ends its path (where AtCodeBoundary
    // can hold), the words in unclaimed bytes that point at such an address (in address
    // order), and the words that point inside the range.
    AddressBits afterPathEnd{};
    std::vector<std::int32_t> storedBoundaryWords;
    AddressBits wordInRange{};
    AddressBits stringStarts{}; // where a C string starts (LooksLikeString); the image is fixed
    // What the paths learnt of known flags (NoteFlagsCarried ...), by instruction start.
    std::array<std::uint8_t, AddressSpaceSize> pathNote{};
    // The machine's vectors (bits at their low bytes), those BRK goes through, and whether
    // the program has a BRK handler; the BRKs that ended a path before one was known.
    AddressBits vectors{};
    AddressBits brkVectors{};
    std::vector<TraceHandlerCall> handlerCalls; // the ROM's routines that install handlers
    bool brkHandler = false;
    std::vector<std::int32_t> brks;
    // The low halves' operands of the immediate pairs through which code was found.
    std::vector<std::int32_t> pairFinds;
    // The words in the data through which code was found (FollowStoredAddresses).
    std::vector<std::int32_t> storedFinds;
    std::vector<Dispatch> dispatches;
    std::size_t dispatchesDone = 0;
    std::vector<Dispatch> openEnded; // tables of no known length, waiting (see FollowDispatches)
    std::vector<InlineFound> inlineData;
    // Instructions a way entered inside another's bytes (FollowOverlap), outside speculation.
    std::vector<std::int32_t> overlaps;
    std::vector<Decision> decisions;
    std::vector<CarriedBounds> carried; // waiting for their paths to be followed
    // The bounds on A at calls (`at` the JSR), for a jump table after the call; and the calls
    // followed by one, whose path goes on at the table's routines.
    std::vector<CarriedBounds> callBounds;
    AddressBits jumpTableCalls{};
    // Runs with known flags that a candidate's path entered: gone along again once the
    // candidate is taken, as a speculation may not change what was known before it.
    std::vector<std::int32_t> pendingRewalks;
    RunScratch scratch;
    // Set while a candidate from a word in the data is followed: such a routine is no
    // interrupt handler, so RTI sinks it.
    bool fromData = false;
    bool candidateStart = false; // the next instruction is the candidate's first
    bool copiedBlock = false;    // TraceInput::copiedBlock
    // Threaded code (TraceThreaded.cpp): the cells of the word lists walked, and the code
    // fields found, each walked once.
    AddressBits threadCells{};
    AddressBits codeFields{};
    TraceFindings *findings = nullptr;
    // TraceInput::notCode and notEntries, as bits.
    AddressBits notCode{};
    AddressBits notEntry{};
};

inline const FactsMap &Facts(const Tracer &t)
{
    return *t.facts;
}

inline bool InRange(const Tracer &t, std::int32_t address)
{
    return address >= t.start && address < t.end;
}

// The memory a run goes over: the scratch, a copy of the image made for the first run.
inline RunMemory ScratchMemory(Tracer &t)
{
    if (t.scratch.memory.empty())
        t.scratch.memory.assign(t.image->begin(), t.image->end());
    return RunMemory{t.scratch};
}

inline std::uint8_t ByteAt(const Tracer &t, std::int32_t address)
{
    return (*t.image)[static_cast<std::size_t>(address & 0xFFFF)];
}

inline std::int32_t OperandWord(const Tracer &t, std::int32_t at)
{
    return WordAt(*t.image, at + 1);
}

// Of BRA and the conditional branches, BBR and BBS among them, whose displacement is their
// last byte, after the zero-page address.
inline std::int32_t BranchTarget(const Tracer &t, std::int32_t at)
{
    const int length = (*t.facts)[ByteAt(t, at)].length;
    const std::int32_t displacement = static_cast<std::int8_t>(ByteAt(t, at + length - 1));
    return (at + length + displacement) & 0xFFFF;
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

// Whether a path may not start at `target`: the user says it is no entry, or no code.
inline bool NoEntry(const Tracer &t, std::int32_t target)
{
    return TestBit(t.notEntry.data(), target) || TestBit(t.notCode.data(), target);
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

void Rewalk(Tracer &t, std::int32_t at);

// TraceCandidates.cpp: code reached only through an address, taken where it is plausible.
void FindStrings(Tracer &t); // once, before any candidate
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
// With `record`, follows nothing and reports the pairs that build an address of known code.
bool FollowAddressPairs(Tracer &t, const std::vector<bool> &referenced, bool record = false);
void NoteDataWords(Tracer &t);
bool FollowStoredAddresses(Tracer &t, const std::vector<bool> &referenced);
bool FollowRoutineTables(Tracer &t);
void MarkAddressTables(Tracer &t);
// Once no more code is to be found: the words through which it was found become words.
void MarkStoredAddresses(Tracer &t);
// The addresses that the code names as data, in no order, some more than once.
std::vector<std::int32_t> NamedPlaces(const Tracer &t);

// TraceDataPointers.cpp: once no more code is to be found, the words in the data that the
// program uses as addresses of its data become words.
void MarkDataPointers(Tracer &t);

// TraceKnown.cpp: what a path knows of registers and flags.
// Updates `state` for the instruction at `at` (a branch: for the way not taken).
void KnowAfter(const Tracer &t, PathState &state, std::int32_t at);
// For a branch at `at`: 1 where it is always taken, 0 never, -1 either way.
int BranchKnown(const Tracer &t, const PathState &state, std::int32_t at);
// Records what an RTS, JMP or JSR at `at`, or a store into one of the machine's vectors,
// jumps to where the path put the address together.
void NoteDispatch(Tracer &t, const PathState &state, std::int32_t at);
bool Knows(const PathState &state);
// Notes the bounds `state` holds for the path that the jump, call or branch (for its way
// taken) at `at` starts at `target`, and gives a path starting at `at` the bounds noted for it.
void CarryBounds(Tracer &t, const PathState &state, std::int32_t at, std::int32_t target);
void TakeBounds(Tracer &t, PathState &state, std::int32_t at);
// Opens the other way of each branch decided by a constant that the code rewrites.
bool RecheckDecisions(Tracer &t);

// TraceDispatch.cpp: the addresses of those jumps, and the tables they come from.
// With `openEnded`, and where nothing else is found, the tables of no known length too.
bool FollowDispatches(Tracer &t, bool openEnded);
void FollowBrksPast(Tracer &t);

// TraceRelocated.cpp: code the program copies out of the range and runs there, traced there.
bool FollowRelocatedBlocks(Tracer &t);

// TraceInline.cpp: routines that read the bytes after their call.
// Where a call of `routine` at `call` comes back to: call + 3, past its inline data, or -1
// where it does not come back.
std::int32_t ReturnPoint(Tracer &t, std::int32_t call, std::int32_t routine);
// The inline data found, into the findings.
void NoteInlineData(Tracer &t);

// TraceThreaded.cpp: indirect-threaded code (a Forth), its word lists, code fields and headers.
bool FollowThreads(Tracer &t);

// TraceSkips.cpp: the BIT opcodes that skip the instruction in their operand, into the findings.
void NoteBitSkips(Tracer &t);

} // namespace trace
