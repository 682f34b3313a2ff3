// Indirect-threaded code, as a Forth runs: NEXT loads the cell that a pointer in zero page (IP)
// points at into a word of zero page (W), moves IP on by two and jumps to the address that the
// code field at W holds, by `JMP (V)` once it loaded V through (W),Y, or by a JMP to W-1, where
// the program put the opcode of JMP (indirect). No path shows where that goes. The cells of the
// word lists name code fields, each code field names machine code, and each word's header (a
// link to the header before, a length byte, the name) lies between one word's last JMP and its
// code field, where a candidate after that JMP would read it as code.
//
// Which cells follow one and where a list goes on is learnt by running each code field's code
// on the small 6502 with IP at the next cell, until it is back at NEXT's jump: IP then says.
// On past the cell (most words), past one more (a literal), where the cell after says (a
// branch), on after W's code field (DOCOL: a colon definition's list), or nowhere (EXIT, whose
// IP comes off the return stack; BYE). Each is run twice, once with the zero page as loaded and
// once with ones in it, where a Forth keeps its data stack: a conditional branch goes both ways.

#include "TraceWork.h"

#include <algorithm>
#include <array>

namespace trace {

namespace {

constexpr std::int32_t LookedBack = 40;  // the bytes before NEXT's jump that hold its loads
constexpr long long StepLimit = 20000;   // instructions a run may take
constexpr std::int32_t Unfinished = -1;  // the run went on past its steps (it waits on hardware)
constexpr std::int32_t Left = -2;        // out of the range, by BRK, or back from its code
constexpr std::int32_t ProbeIp = 0x0002; // IP for a word that no list was seen to run
constexpr std::uint8_t DataStackIndex = 0x80;

struct Next {
    std::int32_t jump; // the JMP (V), or the JMP to W-1
    std::uint8_t ip, w;
    std::int16_t through; // V, or -1 for a JMP to W-1
};

// The pointer of zero page that `lda (p),y / sta to` and `lda (p),y / sta to+1` read through in
// the bytes before `jump`, or -1.
int LoadedThrough(const Tracer &t, std::int32_t jump, std::int32_t to)
{
    std::array<std::uint8_t, 256> halves{}; // by pointer: 1 the low byte loaded, 2 the high
    for (std::int32_t at = std::max(t.start, jump - LookedBack); at + 3 < jump; ++at) {
        if (t.claim[static_cast<std::size_t>(at)] != InstructionStart || ByteAt(t, at) != 0xB1 ||
            t.claim[static_cast<std::size_t>(at + 2)] != InstructionStart || ByteAt(t, at + 2) != 0x85)
            continue;
        const std::uint8_t stored = ByteAt(t, at + 3);
        halves[ByteAt(t, at + 1)] |= stored == to ? 1 : stored == to + 1 ? 2 : 0;
    }
    for (int pointer = 0; pointer < 0xFF; ++pointer)
        if (halves[static_cast<std::size_t>(pointer)] == 3 && (pointer + 1 < to || pointer > to + 1))
            return pointer;
    return -1;
}

std::vector<Next> FindNexts(const Tracer &t)
{
    std::vector<Next> nexts;
    for (const std::int32_t at : t.lists.zeroPageJumps) {
        const std::int32_t w = OperandWord(t, at) + 1;
        const int ip = w < 0xFF ? LoadedThrough(t, at, w) : -1;
        if (ip >= 0 && (ip + 1 < w - 1 || ip > w + 1))
            nexts.push_back({at, static_cast<std::uint8_t>(ip), static_cast<std::uint8_t>(w), -1});
    }
    for (const std::int32_t at : t.lists.indirectJumps) {
        const std::int32_t through = OperandWord(t, at);
        const int w = through < 0xFF ? LoadedThrough(t, at, through) : -1;
        const int ip = w >= 0 && w < 0xFF ? LoadedThrough(t, at, w) : -1;
        if (ip >= 0)
            nexts.push_back({at, static_cast<std::uint8_t>(ip), static_cast<std::uint8_t>(w), static_cast<std::int16_t>(through)});
    }
    return nexts;
}

// How a run begins: its code, IP and W (-1: as the memory holds them), and ones in the zero page
// but for NEXT's own pointers.
struct RunFrom {
    std::int32_t pc;
    std::int32_t ip = -1, w = -1;
    bool ones = false;
};

struct RunEnd {
    std::int32_t cell = Left; // the cell NEXT took at its jump (IP less two), Unfinished or Left
    bool ipStored = false;    // the run itself stored both bytes of IP
};

bool NextsOwn(const Next &next, int zp)
{
    return zp == next.ip || zp == next.ip + 1 || (zp >= next.w - 1 && zp <= next.w + 1) ||
           (next.through >= 0 && (zp == next.through || zp == next.through + 1));
}

// Runs from `from` until the code is at one of the jumps of `nexts` (which share IP and W). A
// JSR out of the range (the machine's ROM) returns at once, with 0 in A, or 1 for a run with
// ones, so that a word waiting for a key gets one.
RunEnd RunToNext(Tracer &t, const std::vector<Next> &nexts, const RunFrom &from)
{
    using enum CpuOperation;
    const Next &next = nexts.front();
    RunMemory memory = ScratchMemory(t);
    if (from.ones)
        for (int zp = 0; zp < 0x100; ++zp)
            if (!NextsOwn(next, zp))
                memory.Write(static_cast<std::uint16_t>(zp), 1);
    const auto setWord = [&](std::uint8_t at, std::int32_t value) {
        memory.Write(at, static_cast<std::uint8_t>(value));
        memory.Write(static_cast<std::uint8_t>(at + 1), static_cast<std::uint8_t>(value >> 8));
    };
    if (from.ip >= 0)
        setWord(next.ip, from.ip);
    if (from.w >= 0)
        setWord(next.w, from.w);
    const std::size_t preset = t.scratch.undo.size();
    Cpu6502 cpu;
    cpu.model = t.cpu;
    cpu.x = DataStackIndex;
    cpu.pc = static_cast<std::uint16_t>(from.pc);
    RunEnd end{Unfinished};
    int depth = 0; // calls within the range not yet returned from
    for (long long step = 0; step < StepLimit; ++step) {
        const std::uint16_t at = cpu.pc;
        if (std::any_of(nexts.begin(), nexts.end(), [&](const Next &n) { return n.jump == at; })) {
            const std::int32_t ip = memory.Read(next.ip) | memory.Read(static_cast<std::uint8_t>(next.ip + 1)) << 8;
            end.cell = (ip - 2) & 0xFFFF;
            break;
        }
        const CpuOperation operation = Facts(t)[memory.Read(at)].operation;
        if (!InRange(t, at) || operation == Unknown || operation == BRK || operation == STP) {
            end.cell = Left;
            break;
        }
        if (operation == JSR) {
            const std::int32_t target = memory.Read(static_cast<std::uint16_t>(at + 1)) | memory.Read(static_cast<std::uint16_t>(at + 2)) << 8;
            if (!InRange(t, target)) {
                cpu.a = from.ones ? 1 : 0;
                cpu6502::SetZN(cpu, cpu.a);
                cpu6502::SetFlag(cpu, FlagC, false);
                cpu.pc = static_cast<std::uint16_t>(at + 3);
                continue;
            }
            ++depth;
        }
        if ((operation == RTS || operation == RTI) && depth-- == 0) {
            end.cell = Left;
            break;
        }
        CpuStep(cpu, memory);
    }
    bool low = false, high = false;
    for (std::size_t i = preset; i < t.scratch.undo.size(); ++i) {
        low = low || t.scratch.undo[i].first == next.ip;
        high = high || t.scratch.undo[i].first == ((next.ip + 1) & 0xFF);
    }
    end.ipStored = low && high;
    UndoRun(t.scratch);
    return end;
}

bool NameCharacter(std::uint8_t c)
{
    return c > 0x20 && c < 0x7F;
}

// A header: its link to the header before, its length byte, and where its name ends.
struct Header {
    std::int32_t link = -1; // -1: none
    std::int32_t length = -1;
    std::int32_t nameEnd = -1;
};

// The length byte of the name that ends right before `end`: the run of characters there (the
// last one may have its high bit set, which marks a name's end), as many as the byte before
// them says in its low five bits; its other bits are flags. -1 where there is none.
std::int32_t NameBefore(const Tracer &t, std::int32_t end)
{
    std::int32_t at = end - 1;
    int count = 0;
    while (InRange(t, at) && count < 31 && NameCharacter(count == 0 ? ByteAt(t, at) & 0x7F : ByteAt(t, at))) {
        --at;
        ++count;
    }
    return count > 0 && InRange(t, at) && (ByteAt(t, at) & 0x1F) == count ? at : -1;
}

bool FreeBytes(const Tracer &t, std::int32_t from, std::int32_t to)
{
    for (std::int32_t at = from; at < to; ++at)
        if (!InRange(t, at) || t.claim[static_cast<std::size_t>(at)] != Free)
            return false;
    return from < to;
}

bool LinkValue(const Tracer &t, std::int32_t link)
{
    const std::int32_t value = WordAt(*t.image, link);
    return value == 0 || InRange(t, value);
}

// The header before the code field at `field`: the link, the length byte and the name, in that
// order, or the length byte, the name and the link (as fig-Forth lays them out).
Header HeaderBefore(const Tracer &t, std::int32_t field)
{
    const std::int32_t length = NameBefore(t, field);
    if (length >= 0 && LinkValue(t, length - 2) && FreeBytes(t, length - 2, field))
        return {length - 2, length, field};
    const std::int32_t figLength = NameBefore(t, field - 2);
    if (figLength >= 0 && LinkValue(t, field - 2) && FreeBytes(t, figLength, field))
        return {field - 2, figLength, field - 2};
    return {};
}

// The code field of the header that a link points at: at its link or at its length byte.
std::int32_t FieldOfLink(const Tracer &t, std::int32_t to)
{
    const std::int32_t fields[] = {to + 3 + (ByteAt(t, to + 2) & 0x1F), to + 1 + (ByteAt(t, to) & 0x1F), to + 3 + (ByteAt(t, to) & 0x1F)};
    for (const std::int32_t field : fields) {
        const Header header = HeaderBefore(t, field);
        if (header.link >= 0 && (header.link == to || header.length == to))
            return field;
    }
    return -1;
}

struct Walk {
    Tracer &t;
    const std::vector<Next> &nexts;
    std::vector<std::int32_t> cells;  // cells of word lists to walk
    std::vector<std::int32_t> probes; // code fields no list was seen to run: DOCOL?
    bool found = false;
};

// Takes the code field at `field`, its code as an entry and the header before it, and queues
// the header its link points at. False where the field names no plausible code.
bool TakeCodeField(Walk &walk, std::int32_t field)
{
    Tracer &t = walk.t;
    if (TestBit(t.codeFields.data(), field))
        return true;
    const std::int32_t code = WordAt(*t.image, field);
    if (!FreePair(t, field) || !InRange(t, code))
        return false;
    const bool known = t.claim[static_cast<std::size_t>(code)] == InstructionStart;
    if (!TryCandidate(t, code) || !FreePair(t, field))
        return false;
    walk.found = walk.found || !known;
    ClaimWord(t, field);
    SetBit(t.codeFields, field, true);
    t.findings->codePointers.push_back({field, field + 1, code, 0});

    const Header header = HeaderBefore(t, field);
    if (header.link < 0)
        return true;
    const std::int32_t to = WordAt(*t.image, header.link);
    ClaimWord(t, header.link);
    for (std::int32_t at = header.length; at < header.nameEnd; ++at)
        ClaimData(t, at, DataByte);
    t.findings->headerNames.push_back({header.length + 1, header.nameEnd});
    if (to != 0) {
        t.findings->dataPointers.push_back(header.link);
        const std::int32_t before = FieldOfLink(t, to);
        if (before >= 0)
            walk.probes.push_back(before);
    }
    return true;
}

// Walks the cell at `cell`: its code field, and the cells after it that its code says.
void WalkCell(Walk &walk, std::int32_t cell)
{
    Tracer &t = walk.t;
    if (!FreePair(t, cell))
        return;
    const std::int32_t field = WordAt(*t.image, cell);
    if (field == cell || !TakeCodeField(walk, field) || !FreePair(t, cell))
        return;
    ClaimWord(t, cell);
    SetBit(t.threadCells, cell, true);
    t.findings->dataPointers.push_back(cell);
    const std::int32_t code = WordAt(*t.image, field);
    const std::int32_t after = cell + 2;
    const std::int32_t operand = FreePair(t, after) ? WordAt(*t.image, after) : -1;
    bool goesOn = false, skips = false, address = false, offset = false;
    for (const bool ones : {false, true}) {
        const std::int32_t to = RunToNext(t, walk.nexts, {code, after, field, ones}).cell;
        if (to == Unfinished || to == after) {
            goesOn = true;
        } else if (to == field + 2) {
            walk.cells.push_back(to); // DOCOL: the list after the code field, then back here
            goesOn = true;
        } else if (to == after + 2 && operand >= 0) {
            skips = true;
        } else if (operand >= 0 && to == operand) {
            address = true;
            walk.cells.push_back(to);
        } else if (operand >= 0 && to == ((after + operand) & 0xFFFF)) {
            offset = true;
            walk.cells.push_back(to);
        }
    }
    if (skips || address || offset) {
        // The cell after is the word's own: a number, an address in a list, or an offset.
        ClaimWord(t, after);
        if (address)
            t.findings->dataPointers.push_back(after);
        if (skips)
            walk.cells.push_back(after + 2);
    } else if (goesOn) {
        walk.cells.push_back(after);
    }
}

// A code field found only through a link: where its code is DOCOL, the list after it.
void Probe(Walk &walk, std::int32_t field)
{
    if (!TakeCodeField(walk, field))
        return;
    const std::int32_t code = WordAt(*walk.t.image, field);
    if (RunToNext(walk.t, walk.nexts, {code, ProbeIp, field}).cell == field + 2)
        walk.cells.push_back(field + 2);
}

// Where the program points IP at a list: a constant stored into IP or W (for DOCOL), run from
// there to NEXT, storing both bytes of IP on the way.
std::vector<std::int32_t> ColdStarts(Tracer &t, const std::vector<Next> &nexts)
{
    static constexpr std::uint8_t Stores[] = {0x85, 0x86, 0x84}; // STA, STX, STY zero page
    const Next &next = nexts.front();
    std::vector<std::int32_t> cells;
    for (std::size_t i = 0; i < t.lists.immediateLoads.size(); ++i) {
        const std::int32_t at = t.lists.immediateLoads[i];
        const std::int32_t store = at + 2;
        if (!InRange(t, store + 1) || t.claim[static_cast<std::size_t>(store)] != InstructionStart ||
            ByteAt(t, store) != Stores[Facts(t)[ByteAt(t, at)].loadRegister])
            continue;
        const int zp = ByteAt(t, store + 1);
        if (zp != next.ip && zp != next.ip + 1 && zp != next.w && zp != next.w + 1)
            continue;
        const RunEnd end = RunToNext(t, nexts, {at});
        if (end.cell >= 0 && end.ipStored)
            cells.push_back(end.cell);
    }
    return cells;
}

} // namespace

bool FollowThreads(Tracer &t)
{
    std::vector<Next> all = FindNexts(t);
    bool found = false;
    while (!all.empty()) {
        // The NEXTs that share IP and W (one, and another entered further on) are one Forth's.
        const Next first = all.front();
        std::vector<Next> nexts;
        std::erase_if(all, [&](const Next &n) {
            const bool same = n.ip == first.ip && n.w == first.w;
            if (same)
                nexts.push_back(n);
            return same;
        });
        Walk walk{t, nexts, ColdStarts(t, nexts), {}, false};
        while (!walk.cells.empty() || !walk.probes.empty()) {
            if (!walk.cells.empty()) {
                const std::int32_t cell = walk.cells.back();
                walk.cells.pop_back();
                if (!TestBit(t.threadCells.data(), cell))
                    WalkCell(walk, cell);
            } else {
                const std::int32_t field = walk.probes.back();
                walk.probes.pop_back();
                Probe(walk, field);
            }
        }
        found = found || walk.found;
    }
    return found;
}

} // namespace trace
