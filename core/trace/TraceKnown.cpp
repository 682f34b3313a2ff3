// What a path knows as it goes: constants in the registers and where they came from, the
// bytes of tables at an index, a bound that a compare put on an index, the flags that the
// instructions before set, and what it pushed and stored. Only the straight run of one path
// counts, so what is known holds for every way into it but the first instruction.

#include "TraceWork.h"

#include <algorithm>

namespace trace {

namespace {

constexpr int FlagIndexN = 0, FlagIndexV = 1, FlagIndexC = 2, FlagIndexZ = 3;

void Forget(PathState &state, std::uint8_t flags, std::uint8_t registers)
{
    if (flags & FlagN)
        state.flag[FlagIndexN] = -1;
    if (flags & FlagV)
        state.flag[FlagIndexV] = -1;
    if (flags & FlagC)
        state.flag[FlagIndexC] = -1;
    if (flags & FlagZ)
        state.flag[FlagIndexZ] = -1;
    for (int r = 0; r < 3; ++r)
        if (registers & (1 << r))
            state.reg[r] = KnownValue{};
    if (flags != 0)
        state.compared = -1;
}

void SetZN(PathState &state, const KnownValue &value)
{
    state.flag[FlagIndexZ] = value.constant < 0 ? -1 : value.constant == 0;
    state.flag[FlagIndexN] = value.constant < 0 ? -1 : (value.constant & 0x80) != 0;
    state.flagEvidence[FlagIndexZ] = state.flagEvidence[FlagIndexN] = value.evidence;
}

void Store(PathState &state, std::int32_t address, const KnownValue &value)
{
    for (int i = 0; i < state.storeCount; ++i)
        if (state.stores[i].address == address) {
            state.stores[i].value = value;
            return;
        }
    if (state.storeCount == static_cast<int>(std::size(state.stores))) {
        // The oldest goes.
        for (int i = 1; i < state.storeCount; ++i)
            state.stores[i - 1] = state.stores[i];
        --state.storeCount;
    }
    state.stores[state.storeCount++] = {address, value};
}

const KnownValue *Stored(const PathState &state, std::int32_t address)
{
    for (int i = 0; i < state.storeCount; ++i)
        if (state.stores[i].address == address)
            return &state.stores[i].value;
    return nullptr;
}

int RegisterOf(CpuOperation operation)
{
    using enum CpuOperation;
    switch (operation) {
    case LDA: case STA: case CMP: return 0;
    case LDX: case STX: case CPX: return 1;
    default: return 2;
    }
}

// A value worth noting as an address's half: a constant or a table's byte.
bool Telling(const KnownValue &value)
{
    return value.constant >= 0 || value.table >= 0;
}

} // namespace

bool Knows(const PathState &state)
{
    for (const std::int8_t flag : state.flag)
        if (flag >= 0)
            return true;
    // A constant in a register decides flags later.
    for (const KnownValue &value : state.reg)
        if (value.constant >= 0)
            return true;
    return false;
}

int BranchKnown(const Tracer &t, const PathState &state, std::int32_t at)
{
    const std::uint8_t opcode = ByteAt(t, at);
    // BBR and BBS test a bit of memory, which no path knows.
    if (Facts(t)[opcode].mode != Relative)
        return -1;
    const int flag = state.flag[opcode >> 6];
    if (flag < 0)
        return -1;
    return flag == ((opcode >> 5) & 1);
}

void KnowAfter(const Tracer &t, PathState &state, std::int32_t at)
{
    using enum CpuOperation;
    const std::uint8_t opcode = ByteAt(t, at);
    const OpcodeFacts &f = Facts(t)[opcode];
    const AddressingMode mode = f.mode;
    const CpuOperation operation = f.operation;
    const std::uint8_t operand = ByteAt(t, at + 1);
    const std::int32_t address = f.length == 2 ? operand : OperandWord(t, at);
    KnownValue *const reg = state.reg;

    switch (operation) {
    case LDA: case LDX: case LDY: {
        const int r = RegisterOf(operation);
        KnownValue value;
        if (mode == Immediate) {
            value.constant = operand;
            value.from = value.evidence = at + 1;
        } else if (mode == AbsoluteX || mode == AbsoluteY) {
            const int index = mode == AbsoluteX ? 1 : 2;
            value.table = address;
            value.index = static_cast<std::uint8_t>(index);
            value.limit = reg[index].limit;
        }
        reg[r] = value;
        SetZN(state, value);
        state.compared = -1;
        return;
    }
    case TAX: case TAY: case TXA: case TYA: {
        const int from = operation == TAX || operation == TAY ? 0 : operation == TXA ? 1 : 2;
        const int to = operation == TAX ? 1 : operation == TAY ? 2 : 0;
        reg[to] = reg[from];
        reg[to].from = -1; // no longer the operand that the register's own load names
        SetZN(state, reg[to]);
        state.compared = -1;
        return;
    }
    case INX: case INY: case DEX: case DEY: {
        KnownValue &value = reg[operation == INX || operation == DEX ? 1 : 2];
        const int step = operation == INX || operation == INY ? 1 : -1;
        KnownValue stepped;
        if (value.constant >= 0) {
            stepped.constant = static_cast<std::int16_t>((value.constant + step) & 0xFF);
            stepped.evidence = value.evidence;
        }
        value = stepped;
        SetZN(state, value);
        state.compared = -1;
        return;
    }
    case ASL:
        if (mode == Accumulator) {
            KnownValue value;
            if (reg[0].constant >= 0) {
                value.constant = static_cast<std::int16_t>((reg[0].constant << 1) & 0xFF);
                value.evidence = reg[0].evidence;
                state.flag[FlagIndexC] = (reg[0].constant & 0x80) != 0;
                state.flagEvidence[FlagIndexC] = value.evidence;
            } else {
                state.flag[FlagIndexC] = -1;
                if (reg[0].limit > 0 && reg[0].limit <= 128)
                    value.limit = static_cast<std::int16_t>(2 * reg[0].limit - 1);
            }
            reg[0] = value;
            SetZN(state, value);
            state.compared = -1;
            return;
        }
        break;
    case CMP: case CPX: case CPY:
        if (mode == Immediate) {
            const int r = RegisterOf(operation);
            if (reg[r].constant >= 0) {
                const int difference = reg[r].constant - operand;
                state.flag[FlagIndexC] = difference >= 0;
                state.flag[FlagIndexZ] = difference == 0;
                state.flag[FlagIndexN] = (difference & 0x80) != 0;
                // Either the register's constant or the compare's own operand may be rewritten.
                const std::int32_t evidence = reg[r].evidence >= 0 ? reg[r].evidence : at + 1;
                state.flagEvidence[FlagIndexC] = state.flagEvidence[FlagIndexZ] = state.flagEvidence[FlagIndexN] = evidence;
                state.compared = -1;
            } else {
                Forget(state, FlagN | FlagZ, 0);
                state.flag[FlagIndexC] = -1;
                state.compared = static_cast<std::int8_t>(r);
                state.comparedWith = operand;
            }
            return;
        }
        break;
    case CLC: case SEC:
        state.flag[FlagIndexC] = operation == SEC;
        state.flagEvidence[FlagIndexC] = -1;
        return;
    case CLV:
        state.flag[FlagIndexV] = 0;
        state.flagEvidence[FlagIndexV] = -1;
        return;
    case STA: case STX: case STY:
        if (mode == ZeroPage || mode == Absolute)
            Store(state, address, reg[RegisterOf(operation)]);
        return;
    case STZ:
        if (mode == ZeroPage || mode == Absolute) {
            KnownValue zero;
            zero.constant = 0;
            Store(state, address, zero);
        }
        return;
    case PHA: case PHX: case PHY:
        if (state.depth == static_cast<int>(std::size(state.stack))) {
            for (int i = 1; i < state.depth; ++i)
                state.stack[i - 1] = state.stack[i];
            --state.depth;
        }
        state.stack[state.depth++] = reg[operation == PHA ? 0 : operation == PHX ? 1 : 2];
        return;
    case PHP:
        state.depth = 0; // what is pushed now is no address
        return;
    case PLA: case PLX: case PLY: {
        KnownValue &pulled = reg[operation == PLA ? 0 : operation == PLX ? 1 : 2];
        pulled = state.depth > 0 ? state.stack[--state.depth] : KnownValue{};
        SetZN(state, pulled);
        state.compared = -1;
        return;
    }
    case TXS:
        state.depth = 0;
        return;
    case BCC: case BCS: case BEQ: case BNE: case BMI: case BPL: case BVC: case BVS: {
        // Going on past the branch: its flag is the other way.
        const int flag = opcode >> 6;
        state.flag[flag] = static_cast<std::int8_t>(((opcode >> 5) & 1) == 0);
        state.flagEvidence[flag] = -1;
        // A compare of an index and BCS past it: the index is below the value compared with.
        if (operation == BCS && state.compared >= 0)
            reg[state.compared].limit = state.comparedWith;
        return;
    }
    default:
        break;
    }
    Forget(state, f.flagsChanged, f.registersChanged);
    if (f.operation == Unknown || f.flow == FlowCall || f.flow == FlowBrk)
        state.depth = 0;
    if (f.operation == Unknown || f.flow == FlowCall)
        state.storeCount = 0; // what the routine or an undocumented store changed is not known
}

void NoteDispatch(Tracer &t, const PathState &state, std::int32_t at)
{
    using enum CpuOperation;
    const std::uint8_t opcode = ByteAt(t, at);
    const OpcodeFacts &f = Facts(t)[opcode];
    auto note = [&](DispatchKind kind, const KnownValue &low, const KnownValue &high, std::int32_t vector) {
        if (Telling(low) && Telling(high))
            t.dispatches.push_back({kind, at, low, high, vector});
    };
    if (opcode == 0x60 && state.depth >= 2) {
        note(DispatchReturn, state.stack[state.depth - 1], state.stack[state.depth - 2], -1);
        return;
    }
    if (opcode == 0x20) {
        // A handler installed by a routine of the machine's, its address in two registers.
        const std::int32_t routine = OperandWord(t, at);
        for (const TraceHandlerCall &call : t.handlerCalls) {
            const std::int16_t selector = state.reg[0].constant;
            if (call.routine != routine || (call.selectorFrom >= 0 && (selector < call.selectorFrom || selector > call.selectorTo)))
                continue;
            const KnownValue &low = state.reg[call.lowRegister];
            const KnownValue &high = state.reg[call.highRegister];
            if (low.constant >= 0 && high.constant >= 0)
                note(DispatchRomCall, low, high, -1);
        }
    }
    if (opcode == 0x4C || opcode == 0x20) {
        const KnownValue *low = Stored(state, at + 1);
        const KnownValue *high = Stored(state, at + 2);
        if (low != nullptr && high != nullptr)
            note(DispatchOperand, *low, *high, -1);
        else if (opcode == 0x4C && state.depth >= 2)
            // Pushed, then a jump to a routine whose RTS takes them (an interpreter's statement
            // entered through its routine that fetches the next character): see Follow.
            note(DispatchReturn, state.stack[state.depth - 1], state.stack[state.depth - 2], -1);
        return;
    }
    if (f.mode == AbsoluteIndexedIndirect) {
        // JMP (table,X): with X known, the word it picks is a routine; otherwise the table's
        // words are, as many as a compare of X bounds, or as long as they are plausible.
        const std::int32_t table = OperandWord(t, at);
        const KnownValue &x = state.reg[1];
        if (x.constant >= 0) {
            t.dispatches.push_back({DispatchPicked, at, x, KnownValue{}, (table + x.constant) & 0xFFFF});
            return;
        }
        KnownValue low, high;
        low.table = table;
        high.table = table + 1;
        low.index = high.index = 1;
        low.limit = high.limit = x.limit;
        t.dispatches.push_back({DispatchIndexed, at, low, high, table});
        return;
    }
    if (opcode == 0x6C) {
        const std::int32_t vector = OperandWord(t, at);
        const KnownValue *low = Stored(state, vector);
        // The NMOS part takes the vector's high byte from the same page.
        const std::int32_t highAt = t.cpu == Cpu::Nmos6502 ? (vector & 0xFF00) | ((vector + 1) & 0xFF) : (vector + 1) & 0xFFFF;
        const KnownValue *high = Stored(state, highAt);
        if (low != nullptr && high != nullptr) {
            note(DispatchIndirect, *low, *high, vector);
            return;
        }
        // The vector picked by a store into the JMP's own operand: one of a table of them,
        // which starts where the operand points, where the value stored is not known.
        const KnownValue *pickLow = Stored(state, at + 1);
        const KnownValue *pickHigh = Stored(state, at + 2);
        if (pickLow != nullptr && pickLow->constant >= 0) {
            const std::int32_t picked = pickLow->constant | (pickHigh != nullptr && pickHigh->constant >= 0 ? pickHigh->constant : vector >> 8) << 8;
            t.dispatches.push_back({DispatchPicked, at, *pickLow, pickHigh != nullptr ? *pickHigh : KnownValue{}, picked});
        } else if (pickLow != nullptr && pickHigh == nullptr) {
            t.dispatches.push_back({DispatchPickedTable, at, *pickLow, KnownValue{}, vector});
        }
        return;
    }
    const AddressingMode mode = f.mode;
    if ((f.operation == STA || f.operation == STX || f.operation == STY) && (mode == ZeroPage || mode == Absolute)) {
        // The second store of a pair into one of the machine's vectors, either half first.
        const std::int32_t address = f.length == 2 ? ByteAt(t, at + 1) : OperandWord(t, at);
        const KnownValue *stored = Stored(state, address);
        if (stored != nullptr && stored->constant >= 0 && InRange(t, address))
            t.dispatches.push_back({DispatchPatch, at, *stored, KnownValue{}, address});
        for (const std::int32_t vector : {address - 1, address}) {
            if (vector < 0 || !TestBit(t.vectors.data(), vector))
                continue;
            const KnownValue *low = Stored(state, vector);
            const KnownValue *high = Stored(state, vector + 1);
            if (low != nullptr && high != nullptr && low->constant >= 0 && high->constant >= 0)
                note(DispatchVector, *low, *high, vector);
        }
    }
}

void CarryBounds(Tracer &t, const PathState &state, std::int32_t at, std::int32_t target)
{
    CarriedBounds bounds{target, {-1, -1, -1}};
    bool any = false;
    for (int r = 0; r < 3; ++r) {
        const KnownValue &value = state.reg[r];
        std::int16_t limit = value.constant < 0 && value.table < 0 ? value.limit : -1;
        // A compare of an index and BCC taken: the index is below the value compared with.
        if (ByteAt(t, at) == 0x90 && r == state.compared)
            limit = state.comparedWith;
        bounds.limit[r] = limit;
        any = any || limit >= 0;
    }
    // Every way in must keep a bound: the loosest one holds, none where one way has none.
    for (std::size_t i = 0; i < t.carried.size(); ++i) {
        CarriedBounds &noted = t.carried[i];
        if (noted.at != target)
            continue;
        bool left = false;
        for (int r = 0; r < 3; ++r) {
            noted.limit[r] = noted.limit[r] < 0 || bounds.limit[r] < 0 ? -1 : std::max(noted.limit[r], bounds.limit[r]);
            left = left || noted.limit[r] >= 0;
        }
        if (!left) {
            t.carried[i] = t.carried.back();
            t.carried.pop_back();
        }
        return;
    }
    if (any)
        t.carried.push_back(bounds);
}

void TakeBounds(Tracer &t, PathState &state, std::int32_t at)
{
    for (std::size_t i = 0; i < t.carried.size(); ++i)
        if (t.carried[i].at == at) {
            for (int r = 0; r < 3; ++r)
                state.reg[r].limit = t.carried[i].limit[r];
            t.carried[i] = t.carried.back();
            t.carried.pop_back();
            return;
        }
}

bool RecheckDecisions(Tracer &t)
{
    using enum CpuOperation;
    if (t.decisions.empty())
        return false;
    // The absolute addresses that the code writes.
    std::vector<bool> written(AddressSpaceSize, false);
    for (const std::int32_t at : t.lists.dataAccesses) {
        const OpcodeFacts &f = Facts(t)[ByteAt(t, at)];
        const CpuOperation operation = f.operation;
        const bool writes = operation == STA || operation == STX || operation == STY || operation == INC || operation == DEC ||
                            operation == ASL || operation == LSR || operation == ROL || operation == ROR || operation == STZ ||
                            operation == TRB || operation == TSB;
        if (writes && f.mode == Absolute)
            written[static_cast<std::size_t>(OperandWord(t, at))] = true;
    }
    bool opened = false;
    for (std::size_t i = 0; i < t.decisions.size(); ++i) {
        const Decision d = t.decisions[i];
        if (!written[static_cast<std::size_t>(d.evidence)])
            continue;
        std::uint8_t &note = t.pathNote[static_cast<std::size_t>(d.at)];
        if ((note & NoteDecided) != 0) {
            if ((note & NoteTaken) != 0)
                t.work.push_back(d.at + 2);
            else if (InRange(t, BranchTarget(t, d.at)))
                t.work.push_back(BranchTarget(t, d.at));
            note = static_cast<std::uint8_t>(note & ~(NoteDecided | NoteTaken));
            opened = true;
        }
        t.decisions[i] = t.decisions.back();
        t.decisions.pop_back();
        --i;
    }
    return opened;
}

} // namespace trace
