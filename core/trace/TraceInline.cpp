// Routines that take their own return address (PLA, or TSX and a read of the stack page) to
// read the bytes after their call, text to print or arguments, and return past them. Where
// such a routine returns is learnt by running it on a small 6502 over the image for a bounded
// number of steps, from the call, with every register 0: the bytes between the call and that
// place are the call's data.

#include "TraceWork.h"

#include <cstring>

namespace trace {

namespace {

constexpr int LookedAt = 12;          // instructions at the routine's start looked at
constexpr long long StepLimit = 20000; // instructions a run may take
constexpr std::int32_t MaxInline = 256;

// True where the routine's first instructions read its return address off the stack.
bool TakesReturnAddress(const Tracer &t, std::int32_t routine)
{
    using enum CpuOperation;
    const auto &facts = Facts(t);
    bool tsx = false;
    int pushed = 0; // a PLA after a PHA only takes back what the routine saved
    std::int32_t at = routine;
    for (int i = 0; i < LookedAt && InRange(t, at) && t.claim[static_cast<std::size_t>(at)] == InstructionStart; ++i) {
        const std::uint8_t opcode = ByteAt(t, at);
        const OpcodeFacts &f = facts[opcode];
        if (f.operation == PHA || f.operation == PHP || f.operation == PHX || f.operation == PHY)
            ++pushed;
        if ((f.operation == PLA || f.operation == PLP || f.operation == PLX || f.operation == PLY) && pushed-- == 0)
            return true;
        if (f.operation == TSX)
            tsx = true;
        if (tsx && f.mode == AbsoluteX) {
            const std::int32_t address = OperandWord(t, at);
            if (address >= 0x0101 && address <= 0x0108)
                return true;
        }
        if (f.flow != FlowNext && f.flow != FlowBranch)
            return false;
        at += f.length;
    }
    return false;
}

// Where the routine called at `call` with `a` in A goes once it has left its caller's level of
// the stack: -1 where it goes anywhere but just past the call (to `*exit`, where it jumps or
// returns), -2 where the run does not finish (it waits on hardware the run does not have, say).
std::int32_t RunToReturn(Tracer &t, std::int32_t call, std::int32_t routine, std::uint8_t a = 0, std::int32_t *exit = nullptr)
{
    RunScratch &scratch = t.scratch;
    RunMemory memory = ScratchMemory(t);
    Cpu6502 cpu;
    cpu.model = t.cpu;
    cpu.a = a;
    if (exit != nullptr)
        *exit = -1;
    const std::uint8_t callerLevel = cpu.s;
    CpuPush(cpu, memory, static_cast<std::uint8_t>((call + 2) >> 8));
    CpuPush(cpu, memory, static_cast<std::uint8_t>(call + 2));
    cpu.pc = static_cast<std::uint16_t>(routine);
    std::int32_t back = -2;
    for (long long step = 0; step < StepLimit; ++step) {
        const std::uint16_t at = cpu.pc;
        if (!InRange(t, at)) {
            back = -1;
            break;
        }
        const std::uint8_t opcode = memory.Read(at);
        const CpuOperation operation = Facts(t)[opcode].operation;
        if (operation == CpuOperation::Unknown || operation == CpuOperation::BRK || operation == CpuOperation::STP) {
            back = -1;
            break;
        }
        const std::uint16_t operand = static_cast<std::uint16_t>(memory.Read(static_cast<std::uint16_t>(at + 1)) |
                                                                 memory.Read(static_cast<std::uint16_t>(at + 2)) << 8);
        if (operation == CpuOperation::JSR && !InRange(t, operand)) {
            // A routine of the machine's own, which the run does not have: it returns at once.
            cpu.a = 0;
            cpu6502::SetFlag(cpu, FlagC, false);
            cpu.pc = static_cast<std::uint16_t>(at + 3);
            continue;
        }
        // A JMP back to the caller counts only where the routine wrote its operand.
        const bool leaves = operation == CpuOperation::RTS || operation == CpuOperation::RTI ||
                            (operation == CpuOperation::JMP && (Facts(t)[opcode].mode != Absolute || Written(scratch, static_cast<std::uint16_t>(at + 1))));
        CpuStep(cpu, memory);
        // The caller's return address is off the stack once the level is back at the caller's.
        const bool callerLeft = static_cast<std::uint8_t>(cpu.s - callerLevel) < 0x80;
        if (leaves && callerLeft) {
            if (exit != nullptr)
                *exit = cpu.pc;
            back = cpu.pc >= call + 3 && cpu.pc <= call + 3 + MaxInline ? cpu.pc : -1;
            break;
        }
    }
    UndoRun(scratch);
    return back;
}

bool ReadsAsText(const Tracer &t, std::int32_t from, std::int32_t end)
{
    for (std::int32_t at = from; at < end; ++at) {
        const std::uint8_t c = ByteAt(t, at);
        const bool text = (c >= 0x20 && c <= 0x7E) || (c >= 0xC1 && c <= 0xDA) || c == 0x0D || c == 0x0A;
        if (!text && !(c == 0 && at == end - 1))
            return false;
    }
    return end > from;
}

// A routine that jumps through the word that A picks from the words after its call (the run
// with 0 in A went to the first): a jump table of routines there, noted for FollowDispatches.
// A picks the word as an index (0, 1, 2 ...) or as an offset (0, 2, 4 ...), which runs with 1
// and 2 in A show. A bound that the caller put on A gives the count; without one, the words
// are taken while they are plausible. False where a second word is not picked so: no jump
// table.
bool NoteJumpTable(Tracer &t, std::int32_t call, std::int32_t routine)
{
    const std::int32_t table = call + 3;
    auto picks = [&](int a, std::int32_t word) {
        std::int32_t to = -1;
        return InRange(t, word + 1) && RunToReturn(t, call, routine, static_cast<std::uint8_t>(a), &to) != -2 &&
               to == WordAt(*t.image, word);
    };
    const int step = picks(1, table + 2) ? 1 : picks(2, table + 2) ? 2 : 0;
    if (step == 0)
        return false;
    // How many words there are, a bound that the caller put on A says; runs with more values
    // of A cannot, since a run past the table's end goes through whatever word lies there.
    int count = 0;
    for (const CarriedBounds &bound : t.callBounds)
        if (bound.at == call && bound.limit[0] > 0)
            count = step == 1 ? bound.limit[0] : (bound.limit[0] + 1) / 2;
    Dispatch d{DispatchInlineTable, call, {}, {}, -1};
    d.low.table = table;
    d.high.table = table + 1;
    d.low.limit = static_cast<std::int16_t>(count > 0 ? 2 * count - 1 : -1); // as an offset in bytes
    t.dispatches.push_back(d);
    SetBit(t.jumpTableCalls, call, true);
    return true;
}

} // namespace

std::int32_t ReturnPoint(Tracer &t, std::int32_t call, std::int32_t routine)
{
    if (!TakesReturnAddress(t, routine))
        return call + 3;
    std::int32_t exit = -1;
    const std::int32_t back = RunToReturn(t, call, routine, 0, &exit);
    if (exit >= 0 && InRange(t, call + 4) && exit == WordAt(*t.image, call + 3) && NoteJumpTable(t, call, routine))
        return -1; // the path goes on at the table's routines
    if (back == -2)
        return call + 3; // the routine is known to return; where is not learnt
    if (back <= call + 3)
        return back;
    for (std::int32_t at = call + 3; at < back; ++at)
        if (!InRange(t, at) || t.claim[static_cast<std::size_t>(at)] != Free)
            return -1;
    for (std::int32_t at = call + 3; at < back; ++at)
        SetClaim(t, at, DataByte);
    t.inlineData.push_back({call, back});
    return back;
}

void NoteInlineData(Tracer &t)
{
    for (const InlineFound &found : t.inlineData)
        t.findings->inlineData.push_back({found.call, found.call + 3, found.end, ReadsAsText(t, found.call + 3, found.end)});
}

} // namespace trace
