/*
 * Works out, for each of the 256 opcodes, its length, where control goes next and what its operand
 * tells the tracer. The first loop goes by addressing mode and mnemonic, then jumps, calls and
 * returns are set by number, and a last loop needs those final flows. FollowPath and ReachesReturn
 * read the result through Facts().
 */
#include "TraceWork.h"

#include "OpcodeTable.h"

#include <cstring>

namespace trace {

namespace {

std::array<OpcodeFacts, 256> MakeOpcodeFacts()
{
    std::array<OpcodeFacts, 256> facts{};
    for (int op = 0; op < 256; ++op) {
        const OpcodeEntry &entry = OpcodeTable[static_cast<std::size_t>(op)];
        OpcodeFacts &f = facts[static_cast<std::size_t>(op)];
        f.length = static_cast<std::uint8_t>(1 + OperandBytes(entry.mode));
        f.flow = entry.mode == Relative ? FlowBranch : FlowNext;
        if (std::strcmp(entry.mnemonic, "KIL") == 0)
            f.flow = FlowStop;
        f.unlikely = entry.undocumented == Undocumented || op == 0x00;
        f.dataAccess = entry.mode == Absolute || entry.mode == AbsoluteX || entry.mode == AbsoluteY;
        f.storesAbsolute = (entry.mode == ZeroPage || entry.mode == Absolute) && entry.undocumented != Undocumented &&
                           (std::strcmp(entry.mnemonic, "STA") == 0 || std::strcmp(entry.mnemonic, "STX") == 0 ||
                            std::strcmp(entry.mnemonic, "STY") == 0);
        if (entry.mode == Immediate && entry.undocumented != Undocumented && entry.mnemonic[0] == 'L' &&
            entry.mnemonic[1] == 'D') {
            f.immediateLoad = true;
            f.loadRegister = static_cast<std::uint8_t>(entry.mnemonic[2] == 'A' ? 0 : entry.mnemonic[2] == 'X' ? 1 : 2);
        }
    }
    // The mode cannot tell these apart: JSR and JMP are Absolute like LDA, so the loop left them
    // FlowNext.
    facts[0x20].flow = FlowCall;
    facts[0x4C].flow = FlowJump;
    facts[0x6C].flow = FlowIndirect;
    facts[0x60].flow = FlowReturn;
    facts[0x40].flow = FlowReturn;
    // Their absolute operand is a place to run, not data, though the loop went by mode.
    facts[0x20].dataAccess = facts[0x4C].dataAccess = false;
    // RTS gives 1 and JMP 3; JSR gives 0, since its path may go on after it.
    for (OpcodeFacts &f : facts) {
        const bool ends = f.flow == FlowReturn || f.flow == FlowJump || f.flow == FlowIndirect || f.flow == FlowStop;
        f.pathEndLength = ends ? f.length : 0;
    }
    return facts;
}

} // namespace

const std::array<OpcodeFacts, 256> FactsTable = MakeOpcodeFacts();

} // namespace trace
