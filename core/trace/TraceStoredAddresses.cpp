// Addresses of code that the program keeps in its data (vectors, pointers, tables of routines)
// or builds in its code (pairs of immediate loads).

#include "TraceWork.h"

#include <algorithm>
#include <bit>

namespace trace {

// JMP (vector) through a vector inside the range that the code does not write: its word is a
// target, and the vector a word.
bool FollowVectors(Tracer &t)
{
    bool found = false;
    // By index: a candidate taken adds its own indirect jumps, which are looked at in turn.
    for (std::size_t i = 0; i < t.lists.indirectJumps.size(); ++i) {
        const std::int32_t at = t.lists.indirectJumps[i];
        const std::int32_t vector = OperandWord(t, at);
        if (!FreePair(t, vector))
            continue;
        const std::int32_t target = WordAt(*t.image, vector);
        if (TryCandidate(t, target)) {
            ClaimWord(t, vector);
            t.findings->codePointers.push_back({vector, vector + 1, target, 0});
            found = true;
        }
    }
    return found;
}

namespace {

// Whether the code uses two immediate loads into different registers (0 A, 1 X, 2 Y; `lowAt` and
// `highAt` the loads, the earlier one first in the code) as one address: passed on together to
// a call, a jump or a return, or stored to neighbouring addresses (the low half at N, the high
// at N+1), or the low half stored in zero page and the high one passed on in its register, and
// neither gone by as an index on the way. Two
// loads near each other are often two constants for other ends (`lda #0` `sta sreg+1` `ldy #16`,
// a byte cleared and a count of bits), which only their use tells apart.
bool UsedTogether(const Tracer &t, std::int32_t lowAt, int lowRegister, std::int32_t highAt, int highRegister)
{
    const auto &facts = Facts(t);
    constexpr int Reach = 8; // instructions looked at from the first load on
    bool holds[3] = {false, false, false};
    std::int32_t lowStores[Reach], highStores[Reach];
    int lows = 0, highs = 0;
    bool lowInZeroPage = false;
    std::int32_t at = std::min(lowAt, highAt);
    for (int step = 0; step < Reach; ++step) {
        if (!InRange(t, at) || t.claim[static_cast<std::size_t>(at)] != InstructionStart)
            return false;
        const std::uint8_t opcode = ByteAt(t, at);
        const OpcodeFacts &f = facts[opcode];
        const AddressingMode mode = f.mode;
        const int index = mode == ZeroPageX || mode == AbsoluteX || mode == IndexedIndirectX   ? 1
                          : mode == ZeroPageY || mode == AbsoluteY || mode == IndirectIndexedY ? 2
                                                                                               : -1;
        if (at == lowAt || at == highAt) {
            holds[at == lowAt ? lowRegister : highRegister] = true;
        } else if (index >= 0 && holds[index]) {
            return false; // a half gone by as an index is an offset: `lda #$2A` `ldy #$0B` `sta (sp),y`
        } else if (f.storesAbsolute) {
            // STA, STX, STY: the register in the opcode's low bits (01 A, 10 X, 00 Y).
            const int stored = (opcode & 0x03) == 1 ? 0 : (opcode & 0x03) == 2 ? 1 : 2;
            const std::int32_t address = f.length == 2 ? ByteAt(t, at + 1) : OperandWord(t, at);
            if (holds[stored] && stored == lowRegister) {
                if (std::find(highStores, highStores + highs, address + 1) != highStores + highs)
                    return true;
                lowStores[lows++] = address;
                lowInZeroPage |= address < 0x100;
            } else if (holds[stored] && stored == highRegister) {
                if (std::find(lowStores, lowStores + lows, address - 1) != lowStores + lows)
                    return true;
                highStores[highs++] = address;
            }
        } else if (f.flow == FlowCall || f.flow == FlowJump || f.flow == FlowIndirect || opcode == 0x60) {
            return holds[highRegister] && (holds[lowRegister] || lowInZeroPage);
        } else if (f.flow != FlowNext) {
            return false;
        } else {
            for (int r = 0; r < 3; ++r)
                if (f.registersChanged & (1 << r))
                    holds[r] = false;
        }
        at += f.length;
    }
    return false;
}

} // namespace

// Two immediate loads close together that build an address inside the range, as compilers
// load a routine's address: A low and X or Y high, X low and Y high, or one register twice,
// stored to neighbouring addresses.
bool FollowAddressPairs(Tracer &t, const std::vector<bool> &referenced, bool record)
{
    const auto &facts = Facts(t);
    constexpr int Window = 4; // instructions looked at after the first load
    bool found = false;
    // The operands already known as halves of an address (a handler installed, a routine's
    // address pushed) are no halves of another.
    std::vector<std::int32_t> known;
    if (record)
        for (const TraceCodePointer &pointer : t.findings->codePointers)
            known.insert(known.end(), {pointer.low, pointer.high});
    auto isKnown = [&](std::int32_t at) { return std::find(known.begin(), known.end(), at) != known.end(); };
    // The values and the places of their immediate operands, and whether the code uses the two
    // as one address. Reported are the pairs so used and those through which code was found
    // that nothing else reaches; any two loads may lead to code to be tried.
    auto consider = [&](std::uint8_t low, std::int32_t lowAt, std::uint8_t high, std::int32_t highAt, bool used) {
        const std::int32_t target = low | high << 8;
        if (record) {
            if (isKnown(lowAt) || isKnown(highAt))
                return;
            const bool foundCode = std::find(t.pairFinds.begin(), t.pairFinds.end(), lowAt) != t.pairFinds.end();
            if (!used && !foundCode)
                return;
            if (InRange(t, target) && t.claim[static_cast<std::size_t>(target)] == InstructionStart)
                t.findings->codePointers.push_back({lowAt, highAt, target, 0, !foundCode});
        } else if (Credible(t, referenced, target)) {
            t.pairFinds.push_back(lowAt);
            found = true;
        }
    };
    for (std::size_t i = 0; i < t.lists.immediateLoads.size(); ++i) {
        const std::int32_t at = t.lists.immediateLoads[i];
        const OpcodeFacts &first = facts[ByteAt(t, at)];
        const std::uint8_t firstValue = ByteAt(t, at + 1);
        std::int32_t firstStore = -1; // where the first value was stored, for a load of the same register
        std::int32_t next = at + 2;
        for (int step = 0; step < Window; ++step) {
            if (!InRange(t, next) || t.claim[static_cast<std::size_t>(next)] != InstructionStart)
                break;
            const OpcodeFacts &f = facts[ByteAt(t, next)];
            if (f.immediateLoad) {
                const std::uint8_t value = ByteAt(t, next + 1);
                if (f.loadRegister == first.loadRegister) {
                    if (firstStore < 0)
                        break;
                    // The second load must be stored next to the first to make an address.
                    const std::int32_t after = next + 2;
                    if (InRange(t, after) && t.claim[static_cast<std::size_t>(after)] == InstructionStart &&
                        facts[ByteAt(t, after)].storesAbsolute) {
                        const std::int32_t secondStore = facts[ByteAt(t, after)].length == 2 ? ByteAt(t, after + 1) : OperandWord(t, after);
                        if (secondStore == firstStore + 1)
                            consider(firstValue, at + 1, value, next + 1, true);
                        else if (secondStore + 1 == firstStore)
                            consider(value, next + 1, firstValue, at + 1, true);
                    }
                    break;
                }
                // Asked only of the pairs that the report may take.
                const auto used = [&](std::int32_t lowAt, int lowRegister, std::int32_t highAt, int highRegister) {
                    return record && UsedTogether(t, lowAt, lowRegister, highAt, highRegister);
                };
                if (first.loadRegister < f.loadRegister)
                    consider(firstValue, at + 1, value, next + 1, used(at, first.loadRegister, next, f.loadRegister));
                else
                    consider(value, next + 1, firstValue, at + 1, used(next, f.loadRegister, at, first.loadRegister));
                break;
            }
            if (f.storesAbsolute && firstStore < 0 && (ByteAt(t, next) & 0x03) == (first.loadRegister == 0 ? 1 : first.loadRegister == 1 ? 2 : 0))
                firstStore = f.length == 2 ? ByteAt(t, next + 1) : OperandWord(t, next);
            if (f.flow != FlowNext)
                break;
            next += f.length;
        }
    }
    return found;
}

// The bits of the addresses in `block` whose word lies in unclaimed bytes: neither the
// address nor the next one claimed.
std::uint64_t FreePairBits(const Tracer &t, std::size_t block)
{
    const std::uint64_t here = t.claimed[block];
    const std::uint64_t next = block + 1 < BitWords ? t.claimed[block + 1] : ~std::uint64_t{0};
    return ~(here | here >> 1 | next << 63);
}

// The bits of the addresses `from` to `to` of `block` whose word (the byte there and the
// next) has its bit set in `bits`.
std::uint64_t WordsPointingAt(const std::uint8_t *image, const std::uint64_t *bits, std::int32_t block, std::int32_t from,
                              std::int32_t to)
{
    const std::uint8_t *bytes = image + block * 64;
    auto test = [&](int i) {
        const std::uint32_t word = bytes[i] | bytes[i + 1] << 8;
        return ((bits[word / 64] >> (word & 63)) & 1) << i;
    };
    std::uint64_t found = 0;
    if (from == block * 64 && to == block * 64 + 63) {
        // A fixed count, which the compiler unrolls.
        for (int i = 0; i < 64; ++i)
            found |= test(i);
    } else {
        for (int i = from - block * 64; i <= to - block * 64; ++i)
            found |= test(i);
    }
    return found;
}

// The passes below look at every word of the range that lies in unclaimed bytes, a word that
// may be a pointer: sixty-four addresses to a block, so that a block wholly claimed is passed
// over at once and the words themselves are looked at without a branch.
// Once the first paths are followed: the words in unclaimed bytes that point right after a
// path's end, and which words point inside the range. Bytes claimed now stay claimed, so
// later claims only ever take words off these.
void NoteDataWords(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const std::uint32_t start = static_cast<std::uint32_t>(t.start);
    const std::uint32_t span = static_cast<std::uint32_t>(t.end - t.start);
    const std::int32_t last = t.end - 2; // the last address of a word wholly inside the range
    t.wordInRange.fill(0);
    t.storedBoundaryWords.clear();
    for (std::int32_t block = t.start / 64; block * 64 <= last; ++block) {
        const std::uint64_t free = FreePairBits(t, static_cast<std::size_t>(block));
        if (free == 0)
            continue;
        const std::int32_t from = std::max(block * 64, t.start);
        const std::int32_t to = std::min(block * 64 + 63, last);
        std::uint64_t inRange = (to - from == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (to - from + 1)) - 1)) << (from & 63);
        // Over the whole address space every word points inside the range.
        if (span != AddressSpaceSize) {
            inRange = 0;
            for (std::int32_t at = from; at <= to; ++at) {
                const std::uint32_t word = image[at] | image[at + 1] << 8;
                inRange |= static_cast<std::uint64_t>(word - start < span) << (at & 63);
            }
        }
        t.wordInRange[static_cast<std::size_t>(block)] = inRange;
        for (std::uint64_t words = WordsPointingAt(image, t.afterPathEnd.data(), block, from, to) & free; words != 0;
             words &= words - 1)
            t.storedBoundaryWords.push_back(block * 64 + std::countr_zero(words));
    }
}

// Words in unclaimed bytes that hold the address of a routine. The word itself stays
// unclaimed: it may as well be the operand of a JSR or JMP in code not found yet.
bool FollowStoredAddresses(Tracer &t, const std::vector<bool> &referenced)
{
    bool found = false;
    t.fromData = true;
    for (const std::int32_t at : t.storedBoundaryWords)
        if (TestBit(t.mayBeBoundary.data(), WordAt(*t.image, at)) && t.claim[static_cast<std::size_t>(at)] == Free &&
            t.claim[static_cast<std::size_t>(at + 1)] == Free && Credible(t, referenced, WordAt(*t.image, at))) {
            t.storedFinds.push_back(at);
            found = true;
        }
    t.fromData = false;
    return found;
}

// The addresses that the code names as data: absolute operands, and two immediate loads one
// after the other into different registers (`lda #<table` `ldx #>table`), the lower register
// the low half.
std::vector<std::int32_t> NamedPlaces(const Tracer &t)
{
    const auto &facts = Facts(t);
    std::vector<std::int32_t> named;
    named.reserve(t.lists.dataAccesses.size() + t.lists.immediateLoads.size());
    for (const std::int32_t at : t.lists.dataAccesses)
        named.push_back(OperandWord(t, at));
    for (const std::int32_t at : t.lists.immediateLoads) {
        const std::int32_t next = at + 2;
        if (!InRange(t, next) || t.claim[static_cast<std::size_t>(next)] != InstructionStart || !facts[ByteAt(t, next)].immediateLoad)
            continue;
        const int first = facts[ByteAt(t, at)].loadRegister, second = facts[ByteAt(t, next)].loadRegister;
        if (first != second)
            named.push_back(first < second ? ByteAt(t, at + 1) | ByteAt(t, next + 1) << 8
                                           : ByteAt(t, next + 1) | ByteAt(t, at + 1) << 8);
    }
    return named;
}

// The words that made routines code are their addresses, the program's own (cc65 keeps its
// output routine in a structure, its one constructor in a table of one word): written as
// numbers, the routines would move away from them under an edit. Taken are the words that
// point at such a routine where the code names the word or an address a few bytes before it,
// a structure's field or a table's entry; a word deep in other data that happens to read as
// the address (cc65's table of character classes) has no name near it. A word that later
// claims took (an operand of code found after it) is none.
void MarkStoredAddresses(Tracer &t)
{
    if (t.storedFinds.empty())
        return;
    constexpr std::int32_t FieldReach = 7; // the bytes before a word that its name may lie back
    AddressBits found{};
    for (const std::int32_t at : t.storedFinds)
        SetBit(found, WordAt(*t.image, at), true);
    AddressBits named{};
    for (const std::int32_t at : NamedPlaces(t))
        SetBit(named, at, true);
    auto namedNear = [&](std::int32_t at) {
        for (std::int32_t before = at; before >= at - FieldReach && before >= t.start; --before)
            if (TestBit(named.data(), before))
                return true;
        return false;
    };
    for (const std::int32_t at : t.storedBoundaryWords) {
        const std::int32_t target = WordAt(*t.image, at);
        if (!TestBit(found.data(), target) || !FreePair(t, at) || t.claim[static_cast<std::size_t>(target)] != InstructionStart ||
            !namedNear(at))
            continue;
        ClaimWord(t, at);
        t.findings->codePointers.push_back({at, at + 1, target, 0});
    }
}

// The first address from `at` on, in steps of two, whose bit in `bits(block)` is set, or
// `limit` when none comes before it.
template <typename Bits>
std::int32_t NextInSteps(std::int32_t at, std::int32_t limit, Bits bits)
{
    const std::uint64_t sameParity = (at & 1) != 0 ? 0xAAAAAAAAAAAAAAAAu : 0x5555555555555555u;
    std::uint64_t from = ~std::uint64_t{0} << (at & 63);
    for (std::int32_t block = at / 64; block < static_cast<std::int32_t>(BitWords) && block * 64 < limit; ++block) {
        const std::uint64_t found = bits(static_cast<std::size_t>(block)) & sameParity & from;
        if (found != 0)
            return std::min(block * 64 + std::countr_zero(found), limit);
        from = ~std::uint64_t{0};
    }
    return limit;
}

// A run of words most of which hold addresses of known code is a table of routines (as the
// constructors that a C library calls at start-up): its other entries are taken where they
// decode as plausible code, wherever they lie, even over variables: code that runs once may
// share its memory with them afterwards.
constexpr int MaxTableWords = 256;

bool FollowRoutineTables(Tracer &t)
{
    const std::int32_t end = t.end;
    // A word that may belong to a run: in unclaimed bytes, pointing inside the range.
    auto entries = [&](std::size_t block) { return t.wordInRange[block] & FreePairBits(t, block); };
    bool found = false;
    // Each alignment once: a run is judged whole, from its first word.
    for (std::int32_t first = t.start; first < t.start + 2; ++first) {
        for (std::int32_t at = first; at + 3 < end;) {
            at = NextInSteps(at, end - 3, entries);
            if (at + 3 >= end)
                break;
            // Where the run stops: the first word from `at` on that is no entry, at the latest
            // the one that would reach past the range.
            const std::int32_t last = end - 1 + ((end - 1 - at) & 1);
            const std::int32_t run = NextInSteps(at, last, [&](std::size_t block) { return ~entries(block); });
            const int words = (run - at) / 2;
            int knownCount = 0;
            // Tables of routines are short; a longer run is what any data gives where the range
            // spans most of the address space.
            if (words <= MaxTableWords)
                for (std::int32_t entry = at; entry < run; entry += 2)
                    knownCount += TestBit(t.knownCode.data(), WordAt(*t.image, entry));
            if (knownCount >= 2 && knownCount * 2 >= words)
                for (std::int32_t entry = at; entry < run; entry += 2) {
                    const std::int32_t target = WordAt(*t.image, entry);
                    t.fromData = true;
                    if (t.claim[static_cast<std::size_t>(target)] == Free && TryCandidate(t, target))
                        found = true;
                    t.fromData = false;
                }
            at = run + 2;
        }
    }
    return found;
}

// The instructions the paths reached where a routine begins: where the trace began or took a
// candidate, the target of a JSR or JMP, or right after an instruction that ends its path
// (routines lie back to back). A table of
// routines points there, where a run of data that happens to read as addresses of code points
// anywhere into it (cc65's table of character classes, $11 $11 $11 $11, reads as words of one
// byte before an instruction).
AddressBits RoutineStarts(const Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const auto &facts = Facts(t);
    AddressBits starts = t.entered;
    for (std::int32_t block = t.start / 64; block * 64 < t.end; ++block)
        for (std::uint64_t code = t.knownCode[static_cast<std::size_t>(block)]; code != 0; code &= code - 1) {
            const std::int32_t at = block * 64 + std::countr_zero(code);
            const std::uint8_t opcode = image[at];
            if (facts[opcode].pathEndLength != 0 && at + facts[opcode].pathEndLength < AddressSpaceSize)
                SetBit(starts, at + facts[opcode].pathEndLength, true);
            if ((opcode == 0x20 || opcode == 0x4C) && at + 2 < AddressSpaceSize)
                SetBit(starts, image[at + 1] | image[at + 2] << 8, true);
        }
    for (std::size_t i = 0; i < BitWords; ++i)
        starts[i] &= t.knownCode[i];
    return starts;
}

// Runs of at least three words in the bytes left over, each the address of a routine start
// (or one before it, for tables used through RTS), not all one value: tables of addresses.
// Taken last, when no more code can be found, so that a run of code bytes that happens to read
// so never hides code.
void MarkAddressTables(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const Claim *claim = t.claim.data();
    const std::int32_t end = t.end;
    // Routine starts, or the address right before one, as one set of bits.
    const AddressBits starts = RoutineStarts(t);
    AddressBits targets;
    for (std::size_t i = 0; i < BitWords; ++i)
        targets[i] = starts[i] | starts[i] >> 1 | (i + 1 < BitWords ? starts[i + 1] << 63 : 0);
    auto tableEntry = [&](std::int32_t at) {
        return at + 1 < end && claim[at] == Free && claim[at + 1] == Free && TestBit(targets.data(), image[at] | image[at + 1] << 8);
    };
    // The first entry from `at` on where a run may start (at the latest end - 6), or end - 5.
    auto nextEntry = [&](std::int32_t at) {
        for (std::int32_t block = at / 64; block * 64 <= end - 6; ++block) {
            const std::int32_t from = std::max(block * 64, at);
            const std::uint64_t free = FreePairBits(t, static_cast<std::size_t>(block)) & ~std::uint64_t{0} << (from & 63);
            if (free == 0)
                continue;
            const std::uint64_t entries = WordsPointingAt(image, targets.data(), block, from, std::min(block * 64 + 63, end - 6)) & free;
            if (entries != 0)
                return block * 64 + std::countr_zero(entries);
        }
        return end - 5;
    };
    for (std::int32_t at = nextEntry(t.start); at + 5 < end; at = nextEntry(at)) {
        std::int32_t run = at;
        bool oneValue = true;
        while (tableEntry(run)) {
            oneValue = oneValue && WordAt(*t.image, run) == WordAt(*t.image, at);
            run += 2;
        }
        if (run - at >= 6 && !oneValue) {
            // Entries all one before a routine are a table for RTS; any other is of addresses.
            int lessOne = 0;
            for (std::int32_t entry = at; entry < run; entry += 2) {
                ClaimWord(t, entry);
                const std::int32_t word = WordAt(*t.image, entry);
                lessOne += !TestBit(starts.data(), word) && TestBit(starts.data(), word + 1);
            }
            t.findings->wordTables.push_back({at, (run - at) / 2, lessOne == (run - at) / 2 ? 1 : 0});
        }
        at = run;
    }
}

} // namespace trace
