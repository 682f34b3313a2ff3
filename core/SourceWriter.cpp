#include "SourceWriter.h"

#include "Listing.h"
#include "OpcodeTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <unordered_set>

namespace {

// Opcodes that no text gives back in any of the three assemblers: each was assembled alone in
// every spelling the manuals give, and each assembler chose another opcode (or none). They are
// written as data, with the instruction in the comment.
constexpr std::uint8_t NoTextOpcodes[] = {
    0x12, // KIL: jam gives $02
    0x1A, // NOP: nop gives $EA
    0x22, // KIL
    0x2B, // AAC #: anc gives $0B
    0x32, // KIL
    0x34, // DOP zp,X: nop zp,x gives $14
    0x3A, // NOP
    0x3C, // TOP abs,X: nop abs,x gives $1C
    0x42, // KIL
    0x44, // DOP zp: nop zp gives $04
    0x52, // KIL
    0x54, // DOP zp,X
    0x5A, // NOP
    0x5C, // TOP abs,X
    0x62, // KIL
    0x64, // DOP zp
    0x72, // KIL
    0x74, // DOP zp,X
    0x7A, // NOP
    0x7C, // NOP abs,X
    0x82, // DOP #: nop # gives $80
    0x89, // DOP #
    0x92, // KIL
    0xB2, // KIL
    0xC2, // DOP #
    0xD2, // KIL
    0xD4, // DOP zp,X
    0xDA, // NOP
    0xDC, // NOP abs,X
    0xE2, // DOP #
    0xEB, // SBC #: sbc gives $E9
    0xF2, // KIL
    0xF4, // DOP zp,X
    0xFA, // NOP
    0xFC, // NOP abs,X
};

// The opcode table's name of an undocumented instruction, and the assembler's own.
struct UndocumentedName {
    const char *ours;
    const char *theirs;
};

// What differs between the assemblers; the writer reads nothing else about them.
struct AssemblerTable {
    const char *name;
    const char *assembleComment; // the commands that build the source, as a comment line
    bool linkerConfig;           // ca65 needs the one-line ld65 config beside the commands
    const char *cpuLine;
    const char *segmentLine;     // nullptr where there are no segments
    const char *originPrefix;    // followed by four hexadecimal digits
    const char *labelSuffix;
    const char *byteDirective;
    const char *wordDirective;
    const char *accumulatorOperand; // "a" or empty for ASL A and its kin
    // Forcing an operand's size: a prefix before the operand or a suffix after the mnemonic.
    const char *forceAbsolute;
    const char *forceZeroPage;
    bool forceAfterMnemonic;
    std::span<const UndocumentedName> undocumented;
    std::span<const char *const> reservedWords; // beyond the documented mnemonics; lower case
    const char *localLeaders;    // first characters that make a name local
    std::span<const std::uint8_t> noTextOpcodes;
};

// ca65 with .setcpu "6502X".
constexpr UndocumentedName Ca65Undocumented[] = {
    {"ASO", "slo"}, {"RLA", "rla"}, {"SRE", "sre"}, {"RRA", "rra"}, {"AAX", "sax"}, {"LAX", "lax"},
    {"DCP", "dcp"}, {"ISB", "isc"}, {"AAC", "anc"}, {"ASR", "alr"}, {"ARR", "arr"}, {"XAA", "ane"},
    {"ATX", "lax"}, {"AXS", "axs"}, {"AXA", "sha"}, {"XAS", "tas"}, {"SYA", "shy"}, {"SXA", "shx"},
    {"LAR", "las"}, {"DOP", "nop"}, {"TOP", "nop"}, {"KIL", "jam"},
};
constexpr const char *Ca65Reserved[] = {
    "a", "x", "y", "z", "s", "alr", "anc", "ane", "arr", "axs", "dcp", "isc", "jam", "las", "lax",
    "rla", "rra", "sax", "sha", "shx", "shy", "slo", "sre", "tas",
};

// ACME with !cpu 6510, and 64tass with .cpu "6502i", which takes the same names.
constexpr UndocumentedName AcmeUndocumented[] = {
    {"ASO", "slo"}, {"RLA", "rla"}, {"SRE", "sre"}, {"RRA", "rra"}, {"AAX", "sax"}, {"LAX", "lax"},
    {"DCP", "dcp"}, {"ISB", "isc"}, {"AAC", "anc"}, {"ASR", "alr"}, {"ARR", "arr"}, {"XAA", "ane"},
    {"ATX", "lxa"}, {"AXS", "sbx"}, {"AXA", "sha"}, {"XAS", "tas"}, {"SYA", "shy"}, {"SXA", "shx"},
    {"LAR", "las"}, {"DOP", "nop"}, {"TOP", "nop"}, {"KIL", "jam"},
};
constexpr const char *AcmeReserved[] = {
    "a", "x", "y", "not", "and", "or", "xor", "div", "mod", "alr", "anc", "ane", "arr", "asr", "dcp",
    "dop", "isc", "jam", "las", "lax", "lxa", "rla", "rra", "sax", "sbx", "sha", "shx", "shy", "slo",
    "sre", "tas", "top",
};

// 64tass's reserved names: registers, its aliases of the undocumented instructions and its
// branch pseudo instructions.
constexpr const char *Tass64Reserved[] = {
    "a",   "x",   "y",   "s",   "z",   "b",   "d",   "k",   "r",   "ahx", "alr", "anc", "ane", "arr",
    "asr", "axs", "dcm", "dcp", "ins", "isb", "isc", "jam", "lae", "las", "lax", "lds", "lxa", "rla",
    "rra", "sax", "sbx", "sha", "shs", "shx", "shy", "slo", "sre", "tas", "xaa", "bge", "blt", "gcc",
    "gcs", "geq", "gge", "glt", "gmi", "gne", "gpl", "gvc", "gvs", "gra", "gle", "ggt",
};

constexpr std::array<AssemblerTable, SourceFormatCount> Assemblers = {{
    {"ca65", "; ca65 -o OUT.o FILE && ld65 -C CFG -o OUT OUT.o, with CFG the one line below", true,
     ".setcpu \"6502X\"", ".segment \"CODE\"", ".org $", ":", ".byte", ".word", "a", "a:", "z:", false,
     Ca65Undocumented, Ca65Reserved, "@", NoTextOpcodes},
    {"acme", "; acme -f plain -o OUT FILE", false, "!cpu 6510", nullptr, "* = $", "", "!byte", "!word", "",
     "+2", "+1", true, AcmeUndocumented, AcmeReserved, ".@", NoTextOpcodes},
    {"64tass", "; 64tass --nostart -o OUT FILE", false, ".cpu \"6502i\"", nullptr, "* = $", "", ".byte", ".word",
     "a", "@w ", "@b ", false, AcmeUndocumented, Tass64Reserved, "_", NoTextOpcodes},
}};

const AssemblerTable &TableOf(SourceFormat format)
{
    return Assemblers[static_cast<std::size_t>(format)];
}

char LowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = LowerCase(c);
    return lower;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The writer's own labels are "L" and four hexadecimal digits; a given name of that form
// could meet one of them, so it is never handed out as a given name.
bool HasLabelForm(std::string_view name)
{
    return name.size() == 5 && (name[0] == 'L' || name[0] == 'l') && IsHexDigit(name[1]) && IsHexDigit(name[2]) &&
           IsHexDigit(name[3]) && IsHexDigit(name[4]);
}

bool IsReserved(std::string_view lowerName, const AssemblerTable &table)
{
    for (const char *word : table.reservedWords)
        if (lowerName == word)
            return true;
    for (const OpcodeEntry &entry : OpcodeTable)
        if (entry.undocumented == Documented && lowerName.size() == 3 && LowerCase(entry.mnemonic) == lowerName)
            return true;
    return false;
}

// The name with every character the assembler refuses replaced, a letter put before a
// leading character that it would read as a number or as local, and a reserved word set apart.
std::string MakeValidName(std::string_view given, const AssemblerTable &table)
{
    std::string name;
    for (char c : given)
        name += IsNameCharacter(c) ? c : '_';
    if (name.empty() || !IsLetter(name[0])) {
        const bool allowedLeader = !name.empty() && name[0] == '_' && std::strchr(table.localLeaders, '_') == nullptr;
        if (!allowedLeader)
            name.insert(0, "N");
    }
    if (IsReserved(LowerCase(name), table) || HasLabelForm(name))
        name += '_';
    return name;
}

} // namespace

bool ParseSourceFormat(std::string_view text, SourceFormat &format)
{
    for (std::size_t i = 0; i < Assemblers.size(); ++i)
        if (text == Assemblers[i].name) {
            format = static_cast<SourceFormat>(i);
            return true;
        }
    return false;
}

std::string_view SourceFormatName(SourceFormat format)
{
    return TableOf(format).name;
}

bool AddSourceName(SourceNames &names, std::int32_t address, std::string_view name, std::string &problem,
                   bool onlyWhereUsed)
{
    if (address < 0 || address > 0xFFFF) {
        problem = "address out of range";
        return false;
    }
    if (name.empty()) {
        problem = "empty name";
        return false;
    }
    for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') {
            problem = "blank or control character in name";
            return false;
        }
    names.entries.push_back({static_cast<std::uint16_t>(address), std::string(name), onlyWhereUsed});
    return true;
}

bool IsValidSourceName(std::string_view name, SourceFormat format)
{
    const AssemblerTable &table = TableOf(format);
    if (name.empty() || std::strchr(table.localLeaders, name[0]) != nullptr)
        return false;
    if (!IsLetter(name[0]) && name[0] != '_')
        return false;
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter))
        return false;
    return !IsReserved(LowerCase(name), table);
}

std::vector<SourceName> ValidSourceNames(const SourceNames &names, SourceFormat format)
{
    const AssemblerTable &table = TableOf(format);
    std::vector<SourceName> valid;
    std::vector<bool> named(AddressSpaceSize, false);
    std::unordered_set<std::string> taken;
    for (const SourceName &entry : names.entries) {
        if (named[entry.address])
            continue;
        named[entry.address] = true;
        const std::string base = MakeValidName(entry.name, table);
        // Two addresses never share a name: the later one gets a number.
        std::string name = base;
        for (int n = 2; !taken.insert(LowerCase(name)).second; ++n)
            name = base + "_" + std::to_string(n);
        valid.push_back({entry.address, name, entry.onlyWhereUsed});
    }
    std::sort(valid.begin(), valid.end(), [](const SourceName &a, const SourceName &b) { return a.address < b.address; });
    return valid;
}

namespace {

// How an item is written.
enum class Statement : std::uint8_t {
    Instruction,
    Byte,
    Word,
    Data, // the item's bytes as data: an opcode without text, a branch no assembler can reach
          // from here, or an item cut off by the end of the range
};

struct Item {
    std::int32_t address;
    std::uint8_t length; // the bytes written, at most what the range holds
    Statement statement;
};

bool HasTwoSizes(AddressingMode mode)
{
    return mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == Absolute || mode == AbsoluteX ||
           mode == AbsoluteY;
}

bool IsZeroPageMode(AddressingMode mode)
{
    return mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == IndexedIndirectX ||
           mode == IndirectIndexedY;
}

// The assembler's spelling of each opcode's mnemonic, lower case, and whether the opcode must
// be written as data (its instruction then goes into the comment).
struct Mnemonic {
    std::string name;
    bool asData = false;
};
using MnemonicTable = std::array<Mnemonic, 256>;

MnemonicTable MakeMnemonics(const AssemblerTable &table)
{
    MnemonicTable mnemonics;
    for (int opcode = 0; opcode < 256; ++opcode) {
        const OpcodeEntry &entry = OpcodeTable[static_cast<std::size_t>(opcode)];
        std::string name = LowerCase(entry.mnemonic);
        if (entry.undocumented == Undocumented)
            for (const UndocumentedName &pair : table.undocumented)
                if (std::strcmp(pair.ours, entry.mnemonic) == 0)
                    name = pair.theirs;
        const bool asData =
            std::find(table.noTextOpcodes.begin(), table.noTextOpcodes.end(), opcode) != table.noTextOpcodes.end();
        mnemonics[static_cast<std::size_t>(opcode)] = {name, asData};
    }
    return mnemonics;
}

const MnemonicTable &MnemonicsOf(SourceFormat format)
{
    static const std::array<MnemonicTable, SourceFormatCount> all = {
        MakeMnemonics(Assemblers[0]), MakeMnemonics(Assemblers[1]), MakeMnemonics(Assemblers[2])};
    return all[static_cast<std::size_t>(format)];
}

// The operand text of each mode around its address or value.
struct OperandShape {
    const char *head;
    const char *tail;
};
constexpr OperandShape OperandShapes[AddressingModeCount] = {
    {"", ""},      // Implied
    {"(", ",x)"},  // IndexedIndirectX
    {"", ""},      // ZeroPage
    {"#", ""},     // Immediate
    {"", ""},      // Accumulator
    {"(", ")"},    // Indirect
    {"", ""},      // Absolute
    {"", ""},      // Relative
    {"(", "),y"},  // IndirectIndexedY
    {"", ",x"},    // ZeroPageX
    {"", ",y"},    // ZeroPageY
    {"", ",y"},    // AbsoluteY
    {"", ",x"},    // AbsoluteX
};

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string &out, unsigned value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += HexDigits[(value >> shift) & 0xF];
}

// Everything one run of the writer works out before it writes: the items, where labels go and
// which names are used.
struct SourcePlan {
    const ProgramState &state;
    const AssemblerTable &table;
    const MnemonicTable &mnemonics;
    std::int32_t start;
    std::int32_t end;
    std::vector<Item> items;
    std::vector<std::int32_t> itemAt; // per address: index of the item starting there, or -1
    std::vector<std::int32_t> nameAt; // per address: index into names, or -1
    std::vector<bool> labelled;       // per address: a label is written there
    std::vector<bool> used;           // per address outside the range: a name the program uses
    std::vector<SourceName> names;
};

} // namespace

namespace {

unsigned Read(const SourcePlan &plan, std::int32_t address)
{
    return plan.state.addressSpace[static_cast<std::size_t>(address & 0xFFFF)];
}
bool InRange(const SourcePlan &plan, std::int32_t address)
{
    return address >= plan.start && address < plan.end;
}

// The item that holds `address`, which lies inside the range.
std::int32_t ItemStartHolding(const SourcePlan &plan, std::int32_t address)
{
    while (plan.itemAt[static_cast<std::size_t>(address)] < 0)
        --address;
    return address;
}

// The address an instruction refers to, or -1 for none; `reachable` is false for a branch
// whose target lies across the end of memory, which no assembler takes.
std::int32_t Target(const SourcePlan &plan, const Item &item, bool &reachable)
{
    reachable = true;
    const unsigned opcode = Read(plan, item.address);
    const AddressingMode mode = OpcodeTable[opcode].mode;
    const unsigned b1 = Read(plan, item.address + 1);
    switch (mode) {
    case Implied:
    case Immediate:
    case Accumulator:
        return -1;
    case Relative: {
        const std::int32_t target = item.address + 2 + (b1 >= 128 ? static_cast<int>(b1) - 256 : static_cast<int>(b1));
        reachable = target >= 0 && target <= 0xFFFF;
        return target & 0xFFFF;
    }
    case IndexedIndirectX:
    case ZeroPage:
    case IndirectIndexedY:
    case ZeroPageX:
    case ZeroPageY:
        return static_cast<std::int32_t>(b1);
    default:
        return static_cast<std::int32_t>(b1 | Read(plan, item.address + 2) << 8);
    }
}

void Walk(SourcePlan &plan)
{
    plan.itemAt.assign(AddressSpaceSize, -1);
    plan.items.reserve(static_cast<std::size_t>(plan.end - plan.start));
    std::int32_t address = plan.start;
    while (address < plan.end) {
        const MarkKind kind = plan.state.markMap[static_cast<std::size_t>(address & 0xFFFF)];
        Item item{address, 1, Statement::Byte};
        if (kind == MarkKind::Word) {
            item = {address, 2, Statement::Word};
        } else if (kind == MarkKind::Code) {
            const unsigned opcode = Read(plan, address);
            item = {address, static_cast<std::uint8_t>(1 + OperandBytes(OpcodeTable[opcode].mode)),
                    plan.mnemonics[opcode].asData ? Statement::Data : Statement::Instruction};
        }
        const std::int32_t next = address + item.length;
        if (next > plan.end) {
            item.length = static_cast<std::uint8_t>(plan.end - address);
            item.statement = Statement::Data;
        }
        if (item.statement == Statement::Instruction) {
            bool reachable;
            Target(plan, item, reachable);
            if (!reachable)
                item.statement = Statement::Data;
        }
        plan.itemAt[static_cast<std::size_t>(address)] = static_cast<std::int32_t>(plan.items.size());
        plan.items.push_back(item);
        address = next;
    }
}

void Refer(SourcePlan &plan, std::int32_t target)
{
    if (InRange(plan, target))
        plan.labelled[static_cast<std::size_t>(ItemStartHolding(plan, target))] = true;
    else
        plan.used[static_cast<std::size_t>(target)] = true;
}

void PlaceLabels(SourcePlan &plan, const SourceNames &given, SourceFormat format)
{
    plan.names = ValidSourceNames(given, format);
    plan.nameAt.assign(AddressSpaceSize, -1);
    for (std::size_t i = 0; i < plan.names.size(); ++i)
        plan.nameAt[plan.names[i].address] = static_cast<std::int32_t>(i);
    plan.labelled.assign(AddressSpaceSize, false);
    plan.used.assign(AddressSpaceSize, false);
    for (const Item &item : plan.items) {
        if (item.statement == Statement::Instruction) {
            bool reachable;
            const std::int32_t target = Target(plan, item, reachable);
            if (target >= 0)
                Refer(plan, target);
        } else if (item.statement == Statement::Word) {
            Refer(plan, static_cast<std::int32_t>(Read(plan, item.address) | Read(plan, item.address + 1) << 8));
        }
        if (plan.nameAt[static_cast<std::size_t>(item.address)] >= 0)
            plan.labelled[static_cast<std::size_t>(item.address)] = true;
    }
}

void AppendLabel(const SourcePlan &plan, std::string &out, std::int32_t address)
{
    const std::int32_t name = plan.nameAt[static_cast<std::size_t>(address)];
    if (name >= 0) {
        out += plan.names[static_cast<std::size_t>(name)].name;
    } else {
        out += 'L';
        AppendHex(out, static_cast<unsigned>(address), 4);
    }
}

// An address as the program's reader wants it: a label (plus an offset) inside the range,
// a name outside it where there is one, otherwise a number. True where it is a symbol.
bool AppendAddress(const SourcePlan &plan, std::string &out, std::int32_t address, int digits)
{
    if (InRange(plan, address)) {
        const std::int32_t holder = ItemStartHolding(plan, address);
        AppendLabel(plan, out, holder);
        if (holder != address) {
            out += '+';
            out += static_cast<char>('0' + (address - holder));
        }
        return true;
    }
    const std::int32_t name = plan.nameAt[static_cast<std::size_t>(address)];
    if (name >= 0) {
        out += plan.names[static_cast<std::size_t>(name)].name;
        return true;
    }
    out += '$';
    AppendHex(out, static_cast<unsigned>(address), digits);
    return false;
}

void AppendInstruction(const SourcePlan &plan, std::string &out, const Item &item)
{
    const unsigned opcode = Read(plan, item.address);
    const AddressingMode mode = OpcodeTable[opcode].mode;
    const OperandShape &shape = OperandShapes[mode];
    bool reachable;
    const std::int32_t target = Target(plan, item, reachable);

    std::string operand;
    bool symbol = false;
    if (mode == Immediate) {
        operand = "#$";
        AppendHex(operand, Read(plan, item.address + 1), 2);
    } else if (mode == Accumulator) {
        operand = plan.table.accumulatorOperand;
    } else if (target >= 0) {
        operand = shape.head;
        symbol = AppendAddress(plan, operand, target, mode == Relative || !IsZeroPageMode(mode) ? 4 : 2);
        operand += shape.tail;
    }

    // The assembler picks the shortest encoding it can see; where that is not the one in
    // the image, the size is forced: an absolute operand below $100, and a zero-page
    // operand written as a symbol that the assembler may meet before its definition.
    const char *force = nullptr;
    if (HasTwoSizes(mode)) {
        if (!IsZeroPageMode(mode) && target < 0x100)
            force = plan.table.forceAbsolute;
        else if (IsZeroPageMode(mode) && symbol)
            force = plan.table.forceZeroPage;
    }
    out += plan.mnemonics[opcode].name;
    if (force != nullptr && plan.table.forceAfterMnemonic)
        out += force;
    if (!operand.empty()) {
        out += ' ';
        if (force != nullptr && !plan.table.forceAfterMnemonic)
            out += force;
        out += operand;
    }
}

void AppendBytes(const SourcePlan &plan, std::string &out, const Item &item)
{
    out += plan.table.byteDirective;
    for (int i = 0; i < item.length; ++i) {
        out += i == 0 ? " $" : ",$";
        AppendHex(out, Read(plan, item.address + i), 2);
    }
}

std::string WriteSource(SourcePlan &plan, const SourceNames &given, const SourceRemarks &remarks, const SourceOptions &options)
{
    Walk(plan);
    PlaceLabels(plan, given, options.format);

    std::vector<const std::string *> remarkAt(AddressSpaceSize, nullptr);
    for (const SourceRemark &remark : remarks)
        if (remark.text.find_first_not_of(' ') != std::string::npos)
            remarkAt[remark.address] = &remark.text;

    std::string out;
    out.reserve(plan.items.size() * (options.includeBytes ? 40 : 24) + 512);
    out += plan.table.assembleComment;
    out += '\n';
    if (plan.table.linkerConfig) {
        out += "; MEMORY { M: start = $";
        AppendHex(out, static_cast<unsigned>(plan.start), 4);
        out += ", size = $";
        AppendHex(out, static_cast<unsigned>(plan.end - plan.start), plan.end - plan.start > 0xFFFF ? 5 : 4);
        out += ", file = %O; } SEGMENTS { CODE: load = M; }\n";
    }
    out += '\t';
    out += plan.table.cpuLine;
    out += '\n';
    for (const SourceName &name : plan.names) {
        if (InRange(plan, name.address) || (name.onlyWhereUsed && !plan.used[name.address]))
            continue;
        out += name.name;
        out += " = $";
        // Two digits for zero page: ACME reads leading zeros as a wish for 16 bits.
        AppendHex(out, name.address, name.address < 0x100 ? 2 : 4);
        out += '\n';
    }
    if (plan.table.segmentLine != nullptr) {
        out += '\t';
        out += plan.table.segmentLine;
        out += '\n';
    }
    out += '\t';
    out += plan.table.originPrefix;
    AppendHex(out, static_cast<unsigned>(plan.start), 4);
    out += '\n';

    std::string comment;
    for (const Item &item : plan.items) {
        if (plan.labelled[static_cast<std::size_t>(item.address)]) {
            AppendLabel(plan, out, item.address);
            out += plan.table.labelSuffix;
            out += '\n';
        }
        const std::size_t lineStart = out.size();
        out += '\t';
        comment.clear();
        switch (item.statement) {
        case Statement::Instruction:
            AppendInstruction(plan, out, item);
            break;
        case Statement::Byte:
            AppendBytes(plan, out, item);
            break;
        case Statement::Word:
            out += plan.table.wordDirective;
            out += ' ';
            AppendAddress(plan, out, static_cast<std::int32_t>(Read(plan, item.address) | Read(plan, item.address + 1) << 8), 4);
            break;
        case Statement::Data:
            AppendBytes(plan, out, item);
            // The instruction these bytes are, where it lies whole inside the range.
            if (plan.state.markMap[static_cast<std::size_t>(item.address & 0xFFFF)] == MarkKind::Code &&
                item.length == 1 + OperandBytes(OpcodeTable[Read(plan, item.address)].mode)) {
                const unsigned opcode = Read(plan, item.address);
                comment = plan.mnemonics[opcode].name;
                const AddressingMode mode = OpcodeTable[opcode].mode;
                if (mode != Implied) {
                    comment += ' ';
                    comment += OperandShapes[mode].head;
                    if (mode == Immediate || mode == Accumulator) {
                        if (mode == Immediate) {
                            comment += '$';
                            AppendHex(comment, Read(plan, item.address + 1), 2);
                        } else {
                            comment += 'a';
                        }
                    } else {
                        bool reachable;
                        const std::int32_t target = Target(plan, item, reachable);
                        comment += '$';
                        AppendHex(comment, static_cast<unsigned>(target), mode == Relative || !IsZeroPageMode(mode) ? 4 : 2);
                    }
                    comment += OperandShapes[mode].tail;
                }
            }
            break;
        }
        const std::string *remark = remarkAt[static_cast<std::size_t>(item.address)];
        if (options.includeBytes || !comment.empty() || remark != nullptr) {
            // Comments line up at column 40, the leading tab counted as eight.
            const std::size_t width = out.size() - lineStart + 7;
            out.append(width < 40 ? 40 - width : 1, ' ');
            out += ';';
            if (options.includeBytes) {
                out += ' ';
                AppendHex(out, static_cast<unsigned>(item.address), 4);
                for (int i = 0; i < item.length; ++i) {
                    out += ' ';
                    AppendHex(out, Read(plan, item.address + i), 2);
                }
            }
            if (!comment.empty()) {
                out += ' ';
                out += comment;
            }
            if (remark != nullptr) {
                out += ' ';
                // A remark is one line of the source: a line break in it would end the comment.
                for (char c : *remark)
                    out += (c == '\n' || c == '\r') ? ' ' : c;
            }
        }
        out += '\n';
    }
    return out;
}

} // namespace

std::string SourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                       const SourceOptions &options)
{
    SourcePlan plan{state, TableOf(options.format), MnemonicsOf(options.format), state.range.RangeStart,
                    state.range.RangeEnd, {}, {}, {}, {}, {}, {}};
    return WriteSource(plan, names, remarks, options);
}
