#include "ScreenText.h"

#include "CpuFamily.h"
#include "TextRuns.h"

#include <algorithm>
#include <string_view>

namespace {

struct Instruction {
    std::int32_t address;
    std::uint8_t opcode;
    std::uint16_t operand; // the bytes after the opcode, low first
};

// Stands where data lies between two instructions, so that no two of them seem to follow one
// another there: a KIL, which no loop goes on after.
constexpr std::uint8_t DataBetween = 0x02;

// The instructions of the range, as the marks make them.
std::vector<Instruction> InstructionsOf(const ProgramState &state)
{
    std::vector<Instruction> instructions;
    const auto &image = state.addressSpace;
    for (std::int32_t at = state.range.RangeStart; at < state.range.RangeEnd;) {
        const MarkKind mark = state.markMap[static_cast<std::size_t>(at)];
        if (mark != MarkKind::Code) {
            if (!instructions.empty() && instructions.back().opcode != DataBetween)
                instructions.push_back({at, DataBetween, 0});
            at += mark == MarkKind::Word ? 2 : 1;
            continue;
        }
        const std::uint8_t opcode = image[static_cast<std::size_t>(at)];
        const std::uint16_t operand = static_cast<std::uint16_t>(image[static_cast<std::size_t>((at + 1) & 0xFFFF)] |
                                                                 image[static_cast<std::size_t>((at + 2) & 0xFFFF)] << 8);
        instructions.push_back({at, opcode, operand});
        at += 1 + OperandBytes(OpcodesOf(state.cpu)[opcode].mode);
    }
    return instructions;
}

// The opcodes of a loop over one index register.
struct IndexOpcodes {
    std::uint8_t loadIndexed;  // lda abs,r
    std::uint8_t storeIndexed; // sta abs,r
    std::uint8_t increment;
    std::uint8_t decrement;
    std::uint8_t compare;   // cpr #
    std::uint8_t loadIndex; // ldr #
    char name;
};
constexpr IndexOpcodes IndexRegisters[] = {
    {0xBD, 0x9D, 0xE8, 0xCA, 0xE0, 0xA2, 'X'},
    {0xB9, 0x99, 0xC8, 0x88, 0xC0, 0xA0, 'Y'},
};

constexpr std::uint8_t Beq = 0xF0, Bne = 0xD0, Bpl = 0x10, Bcc = 0x90, CmpImmediate = 0xC9;

std::int32_t BranchTarget(const Instruction &branch)
{
    return (branch.address + 2 + static_cast<std::int8_t>(branch.operand & 0xFF)) & 0xFFFF;
}

bool OnScreen(const std::vector<std::int32_t> &screens, std::int32_t address)
{
    return std::any_of(screens.begin(), screens.end(),
                       [address](std::int32_t base) { return address >= base && address < base + 1000; });
}

// Whether the instruction writes the loop's index register.
bool WritesIndex(std::uint8_t opcode, const IndexOpcodes &r)
{
    const std::string_view mnemonic(OpcodeTable[opcode].mnemonic, 3);
    if (r.name == 'X' && (mnemonic == "TSX" || mnemonic == "LAX" || mnemonic == "ATX"))
        return true;
    const std::string_view verb = mnemonic.substr(0, 2);
    return mnemonic[2] == r.name && (verb == "LD" || verb == "IN" || verb == "DE" || verb == "TA");
}

// Whether the instruction goes elsewhere than the next: a branch, a jump, a call, a return.
bool LeavesTheWay(std::uint8_t opcode)
{
    const std::string_view mnemonic(OpcodeTable[opcode].mnemonic, 3);
    return OpcodeTable[opcode].mode == Relative || mnemonic == "JMP" || mnemonic == "JSR" || mnemonic == "RTS" ||
           mnemonic == "RTI" || mnemonic == "BRK" || mnemonic == "KIL";
}

// The bytes the loop at `load` copies, [first, last], or first > last where the loop does not
// say: the index starts at the immediate loaded just before the loop and ends at the byte it
// stops at (a zero, or the byte it compares with), at a compare after its increment, or at zero
// or below after its decrement. Where it stops at a byte, `last` is that byte.
struct Copied {
    std::int32_t first = 1;
    std::int32_t last = 0;
};

// The byte a loop stops at, tested at code[at] while A holds the byte loaded: a `beq` (a zero)
// or a `cmp #` and a `beq`; -1 where it tests none. `next` is the instruction after the test.
struct EndTest {
    std::int32_t end = -1;
    std::size_t next = 0;
};

EndTest EndTestAt(const std::vector<Instruction> &code, std::size_t at)
{
    if (at + 1 < code.size() && code[at].opcode == CmpImmediate && code[at + 1].opcode == Beq)
        return {code[at].operand & 0xFF, at + 2};
    if (at < code.size() && code[at].opcode == Beq)
        return {0, at + 1};
    return {-1, at};
}

Copied CopiedBy(const ProgramState &state, const std::vector<Instruction> &code, std::size_t load, std::size_t store,
                std::int32_t end, const IndexOpcodes &r)
{
    if (load == 0 || code[load - 1].opcode != r.loadIndex)
        return {};
    const std::int32_t start = code[load - 1].operand & 0xFF;
    const std::int32_t table = code[load].operand;
    if (end >= 0) {
        for (std::int32_t at = table + start; at < state.range.RangeEnd && at < table + start + 1000; ++at)
            if (state.addressSpace[static_cast<std::size_t>(at)] == end)
                return {table + start, at};
        return {};
    }
    // The rest of the loop: other stores and loads of A (a colour to $D800), then the step of the
    // index and the branch back to the load.
    for (std::size_t i = store + 1; i + 1 < code.size() && i < store + 8; ++i) {
        const Instruction &step = code[i];
        const Instruction &next = code[i + 1];
        const bool back = BranchTarget(next) == code[load].address;
        if (step.opcode == r.increment && next.opcode == r.compare && i + 2 < code.size() &&
            (code[i + 2].opcode == Bne || code[i + 2].opcode == Bcc) && BranchTarget(code[i + 2]) == code[load].address) {
            const std::int32_t end = next.operand & 0xFF;
            return end > start ? Copied{table + start, table + end - 1} : Copied{};
        }
        if (step.opcode == r.decrement && next.opcode == Bpl && back && start < 0x80)
            return {table, table + start};
        if (step.opcode == r.decrement && next.opcode == Bne && back && start > 0)
            return {table + 1, table + start};
        if (WritesIndex(step.opcode, r) || LeavesTheWay(step.opcode))
            return {};
    }
    return {};
}

// The screens of the C64 that the program may write: its own at $0400, and each video matrix it
// sets.
std::vector<std::int32_t> C64ScreenBases(const std::vector<Instruction> &code)
{
    // A constant stored: lda/ldx/ldy # and then sta/stx/sty of the same register.
    const auto constantsStoredTo = [&code](std::uint16_t address) {
        std::vector<std::uint8_t> values;
        constexpr std::uint8_t loads[] = {0xA9, 0xA2, 0xA0};
        constexpr std::uint8_t stores[] = {0x8D, 0x8E, 0x8C};
        for (std::size_t i = 0; i + 1 < code.size(); ++i)
            for (int r = 0; r < 3; ++r)
                if (code[i].opcode == loads[r] && code[i + 1].opcode == stores[r] && code[i + 1].operand == address)
                    values.push_back(static_cast<std::uint8_t>(code[i].operand & 0xFF));
        return values;
    };
    std::vector<std::int32_t> banks;
    for (const std::uint8_t value : constantsStoredTo(0xDD00))
        banks.push_back((3 - (value & 3)) * 0x4000);
    if (banks.empty())
        banks.push_back(0);
    std::vector<std::int32_t> screens = {0x0400};
    for (const std::uint8_t value : constantsStoredTo(0xD018))
        for (const std::int32_t bank : banks)
            screens.push_back(bank + (value >> 4) * 0x400);
    std::sort(screens.begin(), screens.end());
    screens.erase(std::unique(screens.begin(), screens.end()), screens.end());
    return screens;
}

} // namespace

std::vector<SourceTextHint> C64ScreenTextHints(const ProgramState &state)
{
    std::vector<SourceTextHint> hints;
    const std::vector<Instruction> code = InstructionsOf(state);
    const std::vector<std::int32_t> screens = C64ScreenBases(code);
    for (std::size_t load = 0; load + 1 < code.size(); ++load)
        for (const IndexOpcodes &r : IndexRegisters) {
            if (code[load].opcode != r.loadIndexed)
                continue;
            // The loop stops at its end byte before it stores it, or after: then the screen
            // shows that byte too, and it is part of the text.
            const EndTest before = EndTestAt(code, load + 1);
            const std::size_t store = before.next;
            if (store >= code.size() || code[store].opcode != r.storeIndexed || !OnScreen(screens, code[store].operand))
                continue;
            const EndTest after = before.end < 0 ? EndTestAt(code, store + 1) : EndTest{};
            const Copied copied = CopiedBy(state, code, load, store, std::max(before.end, after.end), r);
            if (copied.first > copied.last || copied.first < state.range.RangeStart || copied.last >= state.range.RangeEnd)
                continue;
            const bool allData = std::all_of(state.markMap.begin() + copied.first, state.markMap.begin() + copied.last + 1,
                                             [](MarkKind mark) { return mark == MarkKind::Byte; });
            // The text itself, without the byte that ends it where the loop leaves that byte
            // off the screen: it ends its statement as a number.
            const bool ended = before.end >= 0;
            const std::int32_t textEnd = ended ? copied.last : copied.last + 1;
            if (allData && HoldsText(state.addressSpace.data(), static_cast<std::size_t>(copied.first),
                                     static_cast<std::size_t>(textEnd), SourceCharset::Screen))
                hints.push_back({static_cast<std::uint16_t>(copied.first), static_cast<std::uint16_t>(copied.last), true, true,
                                 ended});
        }
    return hints;
}
