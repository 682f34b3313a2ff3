// Words in the data that hold the address of other data in the range: the program's pointers
// (cc65's stdout, the address of its FILE; a table of messages). Written as numbers, they keep
// pointing at the old place once an edit moves the data. Only words whose use shows them to be
// addresses are taken; a 16-bit number read the same way (an int that happens to lie in the
// range) stays bytes, which an edit cannot make false.

#include "TraceWork.h"


#include <algorithm>
#include <array>
#include <bit>

namespace trace {

namespace {

constexpr int Reach = 8; // the instructions looked at from the first load on

enum Half : std::uint8_t { NoHalf, LowHalf, HighHalf };

// What the code is seen to do with the two bytes of a word.
enum PairUse : std::uint8_t {
    NotAPair, // not both read close together
    Read,     // both read into registers and passed on to a call, or stored side by side
    Pointer,  // copied into a zero-page pair that the code uses as a pointer, (zp),Y or (zp,X)
};

// The register an absolute load fills (0 A, 1 X, 2 Y) and its index register (-1 none, 1 X,
// 2 Y); false for any other opcode.
bool AbsoluteLoad(std::uint8_t opcode, int &loaded, int &index)
{
    switch (opcode) {
    case 0xAD: loaded = 0; index = -1; return true;
    case 0xBD: loaded = 0; index = 1; return true;
    case 0xB9: loaded = 0; index = 2; return true;
    case 0xAE: loaded = 1; index = -1; return true;
    case 0xBE: loaded = 1; index = 2; return true;
    case 0xAC: loaded = 2; index = -1; return true;
    case 0xBC: loaded = 2; index = 1; return true;
    default: return false;
    }
}

// The register a store to zero page keeps (0 A, 1 X, 2 Y), or -1.
int ZeroPageStore(std::uint8_t opcode)
{
    return opcode == 0x85 ? 0 : opcode == 0x86 ? 1 : opcode == 0x84 ? 2 : -1;
}

struct PairWalk {
    Half holds[3] = {NoHalf, NoHalf, NoHalf}; // A, X, Y
    std::int32_t lowZp = -1, highZp = -1;    // where the halves were stored in zero page
};

// One instruction's effect on the halves the registers hold; false where the walk ends. At a
// call, `called` is the routine.
bool StepPair(const Tracer &t, PairWalk &walk, std::int32_t at, std::int32_t &called)
{
    const std::uint8_t opcode = ByteAt(t, at);
    const OpcodeFacts &f = Facts(t)[opcode];
    if (const int stored = ZeroPageStore(opcode); stored >= 0) {
        if (walk.holds[stored] == LowHalf)
            walk.lowZp = ByteAt(t, at + 1);
        else if (walk.holds[stored] == HighHalf)
            walk.highZp = ByteAt(t, at + 1);
        return true;
    }
    if (f.flow == FlowCall)
        called = OperandWord(t, at);
    if (f.flow != FlowNext)
        return false;
    for (int r = 0; r < 3; ++r)
        if (f.registersChanged & (1 << r))
            walk.holds[r] = NoHalf;
    return true;
}

// Whether the routine at `routine` stores A and X, as it was called with them, into the two
// bytes of a pointer that the code uses (cc65's strlen, fputs: `sta ptr1` `stx ptr1+1`).
bool TakesPointer(const Tracer &t, const std::array<bool, 256> &pointers, std::int32_t routine)
{
    PairWalk walk;
    walk.holds[0] = LowHalf;
    walk.holds[1] = HighHalf;
    std::int32_t at = routine;
    for (int step = 0; step < Reach; ++step) {
        if (!InRange(t, at) || t.claim[static_cast<std::size_t>(at)] != InstructionStart)
            return false;
        if (walk.lowZp >= 0 && walk.highZp == walk.lowZp + 1)
            return pointers[static_cast<std::size_t>(walk.lowZp)];
        std::int32_t called = -1;
        if (!StepPair(t, walk, at, called))
            return false;
        at += Facts(t)[ByteAt(t, at)].length;
    }
    return false;
}

// What the code does with the word at `word` (the table at `word` with the same index, for
// indexed loads) from the load at `at` on, one of whose two loads that is.
PairUse UseOfPair(const Tracer &t, const std::array<bool, 256> &pointers, std::int32_t at, std::int32_t word, int index)
{
    PairWalk walk;
    bool lowRead = false, highRead = false;
    for (int step = 0; step < Reach; ++step) {
        const bool both = lowRead && highRead;
        if (!InRange(t, at) || t.claim[static_cast<std::size_t>(at)] != InstructionStart)
            return NotAPair;
        if (both && walk.lowZp >= 0 && walk.highZp == walk.lowZp + 1)
            return pointers[static_cast<std::size_t>(walk.lowZp)] ? Pointer : Read;
        const std::uint8_t opcode = ByteAt(t, at);
        int loaded = -1, loadIndex = -1;
        if (AbsoluteLoad(opcode, loaded, loadIndex) && loadIndex == index &&
            (OperandWord(t, at) == word || OperandWord(t, at) == word + 1)) {
            const bool low = OperandWord(t, at) == word;
            walk.holds[loaded] = low ? LowHalf : HighHalf;
            (low ? lowRead : highRead) = true;
        } else {
            // An index moved between the two loads reads another entry's half.
            if (index > 0 && (Facts(t)[opcode].registersChanged & (1 << index)))
                return NotAPair;
            std::int32_t called = -1;
            const bool on = StepPair(t, walk, at, called);
            // cc65 passes a pointer in A (low) and X (high).
            if (called >= 0 && walk.holds[0] == LowHalf && walk.holds[1] == HighHalf)
                return TakesPointer(t, pointers, called) ? Pointer : Read;
            if (!on)
                return NotAPair;
        }
        at += Facts(t)[opcode].length;
    }
    return NotAPair;
}

bool InCode(const Tracer &t, std::int32_t at)
{
    return t.claim[static_cast<std::size_t>(at)] == InstructionStart || t.claim[static_cast<std::size_t>(at)] == Operand;
}

// A value that may be the address of data: inside the range, and no instruction's operand.
bool PointsAtData(const Tracer &t, std::int32_t at)
{
    const std::int32_t value = WordAt(*t.image, at);
    return InRange(t, value) && !InCode(t, value);
}

bool TextCharacter(std::uint8_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xC1 && c <= 0xDA) || c == 0x0A || c == 0x0D;
}

// Where a string closed by a 0 begins: text from here to the 0, and no text in the data right
// before (code may end in an RTS, which reads as a character).
bool StartsString(const Tracer &t, std::int32_t at)
{
    if (!InRange(t, at) || InCode(t, at) || (InRange(t, at - 1) && !InCode(t, at - 1) && TextCharacter(ByteAt(t, at - 1))))
        return false;
    std::int32_t end = at;
    while (InRange(t, end) && TextCharacter(ByteAt(t, end)) && end - at < 256)
        ++end;
    return end > at && InRange(t, end) && ByteAt(t, end) == 0;
}

void TakePointer(Tracer &t, std::int32_t at)
{
    ClaimWord(t, at);
    t.findings->dataPointers.push_back(at);
}

// The run of words through `at` in steps of two (from `at` on, for a table's base), each free
// and pointing at data; taken where it holds two or more values (a table of pointers, as
// stdin, stdout and stderr), or, with `alone`, the word at `at` by itself.
void TakeRun(Tracer &t, std::int32_t at, bool base, bool alone)
{
    std::int32_t first = at, last = at;
    while (!base && FreePair(t, first - 2) && PointsAtData(t, first - 2))
        first -= 2;
    while (FreePair(t, last + 2) && PointsAtData(t, last + 2))
        last += 2;
    bool values = false;
    for (std::int32_t word = first; word <= last; word += 2)
        values = values || WordAt(*t.image, word) != WordAt(*t.image, at);
    if (values)
        for (std::int32_t word = first; word <= last; word += 2)
            TakePointer(t, word);
    else if (alone)
        TakePointer(t, at);
}

// Records of a few bytes from a place the code names, a word at the same place in each
// pointing at the start of a string (nachtm's rows and their messages): three or more in a row
// are the records' pointers. Words that point at other data stay numbers: a run of records
// of numbers reads as often so.
void TakeStringRecords(Tracer &t, const std::vector<std::int32_t> &named)
{
    constexpr int MaxRecord = 8; // the bytes of a record
    constexpr int MinRecords = 3;
    for (const std::int32_t at : named) {
        if (t.claim[static_cast<std::size_t>(at)] != Free)
            continue;
        // Whether the first record's word at each offset points at a string: most named places
        // have none, and then no size is tried.
        auto first = [&](int offset) { return FreePair(t, at + offset) && StartsString(t, WordAt(*t.image, at + offset)); };
        std::array<bool, MaxRecord - 1> firsts{};
        bool any = false;
        for (int offset = 0; offset + 1 < MaxRecord; ++offset)
            any = (firsts[static_cast<std::size_t>(offset)] = first(offset)) || any;
        if (!any)
            continue;
        int bestCount = 0, bestSize = 0, bestOffset = 0;
        for (int size = 2; size <= MaxRecord; ++size)
            for (int offset = 0; offset + 1 < size; ++offset) {
                int count = 0;
                if (firsts[static_cast<std::size_t>(offset)])
                    for (std::int32_t word = at + offset; FreePair(t, word) && StartsString(t, WordAt(*t.image, word)); word += size)
                        ++count;
                if (count > bestCount) {
                    bestCount = count;
                    bestSize = size;
                    bestOffset = offset;
                }
            }
        if (bestCount < MinRecords)
            continue;
        for (int i = 0; i < bestCount; ++i)
            TakePointer(t, at + bestOffset + i * bestSize);
    }
}

// A table the code names of three or more words that point at data one record size apart
// (nachtm's pointers to its voices' structures, V1 to V3 nine bytes apart): an array of
// pointers to an array of records. A field that in each of those records holds a word pointing
// at data, all different (each voice's notes), is a pointer too; one that points out of the
// range (each voice's SID registers) is the machine's, which no edit moves.
void TakeRecordTables(Tracer &t, const std::vector<std::int32_t> &named)
{
    constexpr int MinWords = 3;
    constexpr std::int32_t MaxRecord = 64;
    for (const std::int32_t at : named) {
        if (!FreePair(t, at) || !PointsAtData(t, at))
            continue;
        const std::int32_t size = WordAt(*t.image, at + 2) - WordAt(*t.image, at);
        if (size < 2 || size > MaxRecord)
            continue;
        int count = 1;
        while (FreePair(t, at + 2 * count) && PointsAtData(t, at + 2 * count) &&
               WordAt(*t.image, at + 2 * count) - WordAt(*t.image, at + 2 * count - 2) == size)
            ++count;
        if (count < MinWords)
            continue;
        const std::int32_t first = WordAt(*t.image, at);
        for (int i = 0; i < count; ++i)
            TakePointer(t, at + 2 * i);
        for (std::int32_t offset = 0; offset + 1 < size; ++offset) {
            bool field = true;
            for (int i = 0; i < count && field; ++i) {
                const std::int32_t word = first + i * size + offset;
                field = FreePair(t, word) && PointsAtData(t, word);
                for (int j = 0; j < i && field; ++j)
                    field = WordAt(*t.image, word) != WordAt(*t.image, first + j * size + offset);
            }
            if (field)
                for (int i = 0; i < count; ++i)
                    TakePointer(t, first + i * size + offset);
        }
    }
}

// The base of an array that the code indexes by a sum at `at`, an ADC (or SBC) of an
// immediate: two of them, the second once X's value is in A (`clc` `adc #<a` `tay` `txa`
// `adc #>a`); -1 where `at` starts none.
std::int32_t SummedBase(const Tracer &t, std::int32_t at, std::uint8_t opcode)
{
    constexpr int SumReach = 4;
    bool highInA = false;
    std::int32_t next = at + 2;
    for (int step = 0; step < SumReach && InRange(t, next) && t.claim[static_cast<std::size_t>(next)] == InstructionStart; ++step) {
        const std::uint8_t op = ByteAt(t, next);
        if (op == opcode && highInA)
            return ByteAt(t, at + 1) | ByteAt(t, next + 1) << 8;
        if (op == 0x8A) // TXA
            highInA = true;
        else if (highInA || (op != 0xA8 && op != 0x48 && op != 0x85 && op != 0x8D)) // the low sum set aside
            break;
        next += Facts(t)[op].length;
    }
    return -1;
}

// One walk over all known code, which may be the whole range: the zero-page bytes that it uses
// as the low byte of a pointer, and, added to `named`, the bases of the arrays it indexes by a
// sum. Claims of data taken later change neither.
void LookAtKnownCode(const Tracer &t, std::array<bool, 256> &pointers, std::vector<std::int32_t> &named)
{
    // The opcodes looked at, 1 through a pointer and 2 a sum: one look-up, so that the other
    // instructions cost a test each.
    std::array<std::uint8_t, 256> kind{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const AddressingMode mode = Facts(t)[static_cast<std::size_t>(opcode)].mode;
        const bool pointer = mode == IndirectIndexedY || mode == IndexedIndirectX || mode == ZeroPageIndirect;
        kind[static_cast<std::size_t>(opcode)] = pointer ? 1 : opcode == 0x69 || opcode == 0xE9 ? 2 : 0;
    }
    for (std::int32_t block = t.start / 64; block * 64 < t.end; ++block)
        for (std::uint64_t code = t.knownCode[static_cast<std::size_t>(block)]; code != 0; code &= code - 1) {
            const std::int32_t at = block * 64 + std::countr_zero(code);
            const std::uint8_t opcode = ByteAt(t, at);
            if (kind[opcode] == 0)
                continue;
            if (kind[opcode] == 1)
                pointers[ByteAt(t, at + 1)] = true;
            else if (const std::int32_t base = SummedBase(t, at, opcode); base >= 0)
                named.push_back(base);
        }
}

} // namespace

void MarkDataPointers(Tracer &t)
{
    std::array<bool, 256> pointers{};
    std::vector<std::int32_t> named = NamedPlaces(t);
    LookAtKnownCode(t, pointers, named);
    for (const std::int32_t at : t.lists.dataAccesses) {
        int loaded = -1, index = -1;
        if (t.claim[static_cast<std::size_t>(at)] != InstructionStart || !AbsoluteLoad(ByteAt(t, at), loaded, index))
            continue;
        // This load may read either half.
        for (const std::int32_t word : {OperandWord(t, at), OperandWord(t, at) - 1}) {
            if (!FreePair(t, word))
                continue;
            const PairUse use = UseOfPair(t, pointers, at, word, index);
            // An indexed pair is an entry of a table: its pointers begin at the base the code
            // names. Read by an index into a call, it is as likely a table of numbers.
            if (use == Pointer && PointsAtData(t, word) && index < 0)
                TakePointer(t, word);
            else if (use == Pointer && PointsAtData(t, word))
                TakeRun(t, word, true, true);
            else if (use == Read && index < 0 && PointsAtData(t, word))
                TakeRun(t, word, false, false);
        }
    }
    // The named places in the range, each once, in address order as the rules below take them.
    std::erase_if(named, [&](std::int32_t at) { return !InRange(t, at); });
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    TakeStringRecords(t, named);
    TakeRecordTables(t, named);
    std::sort(t.findings->dataPointers.begin(), t.findings->dataPointers.end());
}

} // namespace trace
