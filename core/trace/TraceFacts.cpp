/*
 * Boils each opcode table down to one record per opcode byte, so that a walk over code needs a
 * single look-up for an instruction's length, where control goes after it and what it may change.
 * Two switches give the flags and registers an operation may change, and a pass over the 256
 * entries combines them with the addressing mode. Flows that depend on the exact opcode are then
 * set by number, and what follows from the final flow is worked out last. Whatever the switches do
 * not list counts as changing everything, so a gap loses knowledge but does not invent any.
 */
#include "TraceWork.h"

#include "OpcodeTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace trace {

namespace {

constexpr std::uint8_t NZ = FlagN | FlagZ, All = 0xFF;

// ANE, LXA, SHA, SHA, TAS, SHY, SHX, LAS: what they do depends on the chip, so no program
// relies on them.
constexpr int Unstable[] = {0x8B, 0xAB, 0x93, 0x9F, 0x9B, 0x9C, 0x9E, 0xBB};

// What each operation may change; an undocumented opcode may change anything.
std::uint8_t ChangedFlags(CpuOperation operation)
{
    using enum CpuOperation;
    switch (operation) {
    case ADC: case SBC: return NZ | FlagC | FlagV;
    case ASL: case LSR: case ROL: case ROR: case CMP: case CPX: case CPY: return NZ | FlagC;
    case BIT: return NZ | FlagV;
    case AND: case ORA: case EOR: case INC: case DEC: case INX: case INY: case DEX: case DEY:
    case LDA: case LDX: case LDY: case TAX: case TAY: case TXA: case TYA: case TSX: case PLA: return NZ;
    case CLC: case SEC: return FlagC;
    case CLV: return FlagV;
    case CLD: case SED: return FlagD;
    case CLI: case SEI: return FlagI;
    case STA: case STX: case STY: case TXS: case PHA: case PHP: case NOP: case JMP:
    case BCC: case BCS: case BEQ: case BNE: case BMI: case BPL: case BVC: case BVS: return 0;
    case PLX: case PLY: return NZ;
    case TRB: case TSB: return FlagZ;
    case BRA: case PHX: case PHY: case STZ: case RMB: case SMB: case BBR: case BBS: case WAI: return 0;
    default: return All; // JSR, RTS, RTI, PLP, BRK, STP and the undocumented ones
    }
}

// A bit mask: 1 is A, 2 is X, 4 is Y, so register r is tested with `1 << r`, as StepPair does.
std::uint8_t ChangedRegisters(CpuOperation operation, AddressingMode mode)
{
    using enum CpuOperation;
    switch (operation) {
    case ADC: case SBC: case AND: case ORA: case EOR: case LDA: case TXA: case TYA: case PLA: return 1;
    // Shifts, INC and DEC leave A alone unless their operand is A itself, which only the mode
    // tells.
    case ASL: case LSR: case ROL: case ROR: case INC: case DEC: return mode == Accumulator ? 1 : 0;
    case LDX: case TAX: case TSX: case INX: case DEX: return 2;
    case LDY: case TAY: case INY: case DEY: return 4;
    case STA: case STX: case STY: case TXS: case PHA: case PHP: case NOP: case JMP: case CMP: case CPX: case CPY:
    case BIT: case CLC: case SEC: case CLV: case CLD: case SED: case CLI: case SEI: case PLP:
    case BCC: case BCS: case BEQ: case BNE: case BMI: case BPL: case BVC: case BVS: return 0;
    case PLX: return 2;
    case PLY: return 4;
    case BRA: case PHX: case PHY: case STZ: case TRB: case TSB: case RMB: case SMB: case BBR: case BBS: case WAI: return 0;
    // A call lands here with 7, since the routine may change all three registers; StepPair ends
    // its walk there.
    default: return 7;
    }
}

FactsMap MakeOpcodeFacts(const OpcodeMap &opcodes)
{
    // Told by address, not by content: a copy of OpcodeTable passed in would be taken for a CMOS
    // table.
    const bool nmos = &opcodes == &OpcodeTable;
    FactsMap facts{};
    for (int op = 0; op < 256; ++op) {
        const OpcodeEntry &entry = opcodes[static_cast<std::size_t>(op)];
        OpcodeFacts &f = facts[static_cast<std::size_t>(op)];
        f.length = static_cast<std::uint8_t>(1 + OperandBytes(entry.mode));
        f.mode = entry.mode;
        f.operation = CpuOperationOf(entry);
        f.flow = entry.mode == Relative || entry.mode == ZeroPageRelative ? FlowBranch : FlowNext;
        if (std::strcmp(entry.mnemonic, "KIL") == 0 || f.operation == CpuOperation::STP)
            f.flow = FlowStop;
        // BRA has a relative operand too, so the mode test above made it a conditional branch;
        // this has to come after it.
        if (f.operation == CpuOperation::BRA)
            f.flow = FlowAlways;
        // The unstable ones are the NMOS part's; the CMOS parts' reserved opcodes are NOPs.
        const bool unstable = nmos && std::find(std::begin(Unstable), std::end(Unstable), op) != std::end(Unstable);
        f.implausible = f.flow == FlowStop || unstable;
        f.flagsChanged = ChangedFlags(f.operation);
        f.registersChanged = ChangedRegisters(f.operation, entry.mode);
        f.dataAccess = entry.mode == Absolute || entry.mode == AbsoluteX || entry.mode == AbsoluteY;
        // Zero-page stores count as well, despite the name; indexed ones do not.
        f.storesAbsolute = (entry.mode == ZeroPage || entry.mode == Absolute) && entry.undocumented != Undocumented &&
                           (std::strcmp(entry.mnemonic, "STA") == 0 || std::strcmp(entry.mnemonic, "STX") == 0 ||
                            std::strcmp(entry.mnemonic, "STY") == 0);
        if (entry.mode == Immediate && entry.undocumented != Undocumented && entry.mnemonic[0] == 'L' &&
            entry.mnemonic[1] == 'D') {
            f.immediateLoad = true;
            // With undocumented opcodes shut out, the third letter can only be A, X or Y, giving
            // 0, 1 or 2.
            f.loadRegister = static_cast<std::uint8_t>(entry.mnemonic[2] == 'A' ? 0 : entry.mnemonic[2] == 'X' ? 1 : 2);
        }
    }
    facts[0x20].flow = FlowCall;
    facts[0x4C].flow = FlowJump;
    facts[0x6C].flow = FlowIndirect;
    if (!nmos)
        facts[0x7C].flow = FlowIndirect; // JMP (table,X)
    facts[0x60].flow = FlowReturn;
    facts[0x40].flow = FlowReturn;
    facts[0x00].flow = FlowBrk;
    // JSR and JMP have an absolute operand, but it names code, so the mode's answer is taken back.
    facts[0x20].dataAccess = facts[0x4C].dataAccess = false;
    for (OpcodeFacts &f : facts) {
        // Needs the flows set just above. JMP gives 3 and RTS 1; a call, a branch or a BRK gives
        // 0, as the path may go on after it.
        const bool ends = f.flow == FlowReturn || f.flow == FlowJump || f.flow == FlowAlways || f.flow == FlowIndirect ||
                          f.flow == FlowStop;
        f.pathEndLength = ends ? f.length : 0;
    }
    return facts;
}

} // namespace

const std::array<FactsMap, OpcodeTableCount> FactsTables = EveryOpcodeTable(MakeOpcodeFacts);

} // namespace trace
