#include "SourceWriter.h"

#include "Listing.h"
#include "OpcodeTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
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
    if (lowerName.size() != 3)
        return false;
    for (const OpcodeEntry &entry : OpcodeTable)
        if (entry.undocumented == Documented && LowerCase(entry.mnemonic[0]) == lowerName[0] &&
            LowerCase(entry.mnemonic[1]) == lowerName[1] && LowerCase(entry.mnemonic[2]) == lowerName[2])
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
            name = "N" + name;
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
    std::uint16_t address;
    std::uint8_t length; // the bytes written, at most what the range holds
    Statement statement;
};

bool IsZeroPageMode(AddressingMode mode)
{
    return mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == IndexedIndirectX ||
           mode == IndirectIndexedY;
}

// The operand text of each mode around its address or value.
struct OperandShape {
    const char *head;
    const char *tail;
};
constexpr OperandShape OperandShapes[AddressingModeCount] = {
    {"", ""},     // Implied
    {"(", ",x)"}, // IndexedIndirectX
    {"", ""},     // ZeroPage
    {"#$", ""},   // Immediate
    {"", ""},     // Accumulator
    {"(", ")"},   // Indirect
    {"", ""},     // Absolute
    {"", ""},     // Relative
    {"(", "),y"}, // IndirectIndexedY
    {"", ",x"},   // ZeroPageX
    {"", ",y"},   // ZeroPageY
    {"", ",y"},   // AbsoluteY
    {"", ",x"},   // AbsoluteX
};

// What an instruction's operand is made of.
enum class OperandKind : std::uint8_t { None, Value, ZeroPageAddress, Address, Branch };

// Each opcode's statement worked out once per assembler, so the walk over a full image makes
// no per-mode decisions: a tab, the mnemonic and the operand's opening, with and without the
// forcing of its size, then the operand, then the closing.
struct StatementTemplate {
    char head[24];
    char forcedHead[24];
    char tail[4];
    std::uint8_t headLength;
    std::uint8_t forcedHeadLength;
    std::uint8_t tailLength;
    OperandKind operand;
    bool twoSizes;  // the assembler could also pick the other size for this text
    bool asData;    // no text gives this opcode: its bytes are written as data
    std::string mnemonic;
};
using TemplateTable = std::array<StatementTemplate, 256>;

std::uint8_t PutText(char *out, std::size_t capacity, std::initializer_list<std::string_view> pieces)
{
    std::size_t length = 0;
    for (std::string_view piece : pieces) {
        for (char c : piece)
            if (length < capacity)
                out[length++] = c;
    }
    return static_cast<std::uint8_t>(length);
}

TemplateTable MakeTemplates(const AssemblerTable &table)
{
    TemplateTable templates{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const OpcodeEntry &entry = OpcodeTable[static_cast<std::size_t>(opcode)];
        StatementTemplate &t = templates[static_cast<std::size_t>(opcode)];
        t.mnemonic = LowerCase(entry.mnemonic);
        if (entry.undocumented == Undocumented)
            for (const UndocumentedName &pair : table.undocumented)
                if (std::strcmp(pair.ours, entry.mnemonic) == 0)
                    t.mnemonic = pair.theirs;
        t.asData = std::find(table.noTextOpcodes.begin(), table.noTextOpcodes.end(), opcode) != table.noTextOpcodes.end();

        const AddressingMode mode = entry.mode;
        const OperandShape &shape = OperandShapes[mode];
        t.twoSizes = mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == Absolute ||
                     mode == AbsoluteX || mode == AbsoluteY;
        const char *force = IsZeroPageMode(mode) ? table.forceZeroPage : table.forceAbsolute;
        switch (mode) {
        case Implied:
        case Accumulator:
            t.operand = OperandKind::None;
            break;
        case Immediate:
            t.operand = OperandKind::Value;
            break;
        case Relative:
            t.operand = OperandKind::Branch;
            break;
        default:
            t.operand = IsZeroPageMode(mode) ? OperandKind::ZeroPageAddress : OperandKind::Address;
            break;
        }
        const std::string_view mnemonic = t.mnemonic;
        if (mode == Implied) {
            t.headLength = PutText(t.head, sizeof t.head, {"\t", mnemonic});
        } else if (mode == Accumulator) {
            const std::string_view operand = table.accumulatorOperand;
            t.headLength = PutText(t.head, sizeof t.head, {"\t", mnemonic, operand.empty() ? "" : " ", operand});
        } else {
            t.headLength = PutText(t.head, sizeof t.head, {"\t", mnemonic, " ", shape.head});
        }
        if (table.forceAfterMnemonic)
            t.forcedHeadLength = PutText(t.forcedHead, sizeof t.forcedHead, {"\t", mnemonic, force, " ", shape.head});
        else
            t.forcedHeadLength = PutText(t.forcedHead, sizeof t.forcedHead, {"\t", mnemonic, " ", force, shape.head});
        t.tailLength = PutText(t.tail, sizeof t.tail, {shape.tail});
    }
    return templates;
}

const TemplateTable &TemplatesOf(SourceFormat format)
{
    static const std::array<TemplateTable, SourceFormatCount> all = {
        MakeTemplates(Assemblers[0]), MakeTemplates(Assemblers[1]), MakeTemplates(Assemblers[2])};
    return all[static_cast<std::size_t>(format)];
}

constexpr char HexDigits[] = "0123456789ABCDEF";

char *PutHex2(char *out, unsigned value)
{
    out[0] = HexDigits[(value >> 4) & 0xF];
    out[1] = HexDigits[value & 0xF];
    return out + 2;
}

char *PutHex4(char *out, unsigned value)
{
    return PutHex2(PutHex2(out, value >> 8), value);
}

char *Put(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Per address of the image, what the writer has found out there.
enum AddressFlag : std::uint8_t {
    ItemStarts = 1,  // an item of the range starts here
    Labelled = 2,    // its label is written
    Named = 4,       // nameIndex holds a name
    NameUsed = 8,    // the program refers to this named address outside the range
    HasRemark = 16,  // remarkIndex holds a remark
};

// Everything one run of the writer works out before it writes: the items, where labels go and
// which names are used. The index arrays are read only where the flags say they were written.
struct SourcePlan {
    const ProgramState &state;
    const AssemblerTable &table;
    const TemplateTable &templates;
    std::int32_t start;
    std::int32_t end;
    std::vector<Item> items;
    std::vector<std::uint8_t> flags;
    std::unique_ptr<std::uint16_t[]> nameIndex;
    std::unique_ptr<std::uint32_t[]> remarkIndex;
    std::vector<SourceName> names;
    std::size_t longestName = 0;
};

unsigned Read(const SourcePlan &plan, std::int32_t address)
{
    return plan.state.addressSpace[static_cast<std::size_t>(address & 0xFFFF)];
}

bool InRange(const SourcePlan &plan, std::int32_t address)
{
    return address >= plan.start && address < plan.end;
}

// The start of the item that holds `address`, which lies inside the range: items are at most
// three bytes long and follow each other from the range's first address.
std::int32_t ItemStartHolding(const SourcePlan &plan, std::int32_t address)
{
    while ((plan.flags[static_cast<std::size_t>(address)] & ItemStarts) == 0)
        --address;
    return address;
}

// The address or value an instruction's operand gives; for a branch, the target before it is
// wrapped to 16 bits, so that a branch across the end of memory can be told.
std::int32_t OperandValue(const SourcePlan &plan, const Item &item, OperandKind kind)
{
    const unsigned b1 = Read(plan, item.address + 1);
    switch (kind) {
    case OperandKind::None:
        return -1;
    case OperandKind::Value:
    case OperandKind::ZeroPageAddress:
        return static_cast<std::int32_t>(b1);
    case OperandKind::Branch:
        return item.address + 2 + (b1 >= 128 ? static_cast<int>(b1) - 256 : static_cast<int>(b1));
    case OperandKind::Address:
        break;
    }
    return static_cast<std::int32_t>(b1 | Read(plan, item.address + 2) << 8);
}

std::int32_t WordValue(const SourcePlan &plan, const Item &item)
{
    return static_cast<std::int32_t>(Read(plan, item.address) | Read(plan, item.address + 1) << 8);
}

void Walk(SourcePlan &plan)
{
    plan.flags.assign(AddressSpaceSize, 0);
    plan.items.reserve(static_cast<std::size_t>(plan.end - plan.start));
    std::int32_t address = plan.start;
    while (address < plan.end) {
        const MarkKind kind = plan.state.markMap[static_cast<std::size_t>(address)];
        Item item{static_cast<std::uint16_t>(address), 1, Statement::Byte};
        if (kind == MarkKind::Word) {
            item.length = 2;
            item.statement = Statement::Word;
        } else if (kind == MarkKind::Code) {
            const StatementTemplate &t = plan.templates[Read(plan, address)];
            item.length = static_cast<std::uint8_t>(t.operand == OperandKind::None        ? 1
                                                    : t.operand == OperandKind::Address ? 3
                                                                                        : 2);
            item.statement = t.asData ? Statement::Data : Statement::Instruction;
            if (t.operand == OperandKind::Branch) {
                const std::int32_t target = OperandValue(plan, item, t.operand);
                if (target < 0 || target > 0xFFFF)
                    item.statement = Statement::Data;
            }
        }
        const std::int32_t next = address + item.length;
        if (next > plan.end) {
            item.length = static_cast<std::uint8_t>(plan.end - address);
            item.statement = Statement::Data;
        }
        plan.flags[static_cast<std::size_t>(address)] |= ItemStarts;
        plan.items.push_back(item);
        address = next;
    }
}

void Refer(SourcePlan &plan, std::int32_t target)
{
    if (InRange(plan, target))
        plan.flags[static_cast<std::size_t>(ItemStartHolding(plan, target))] |= Labelled;
    else
        plan.flags[static_cast<std::size_t>(target)] |= NameUsed;
}

void PlaceLabels(SourcePlan &plan, const SourceNames &given, const SourceRemarks &remarks, SourceFormat format)
{
    plan.names = ValidSourceNames(given, format);
    plan.nameIndex.reset(new std::uint16_t[AddressSpaceSize]);
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const std::uint16_t address = plan.names[i].address;
        plan.nameIndex[address] = static_cast<std::uint16_t>(i);
        plan.flags[address] |= Named;
        // A name where an item starts labels it.
        if (plan.flags[address] & ItemStarts)
            plan.flags[address] |= Labelled;
        plan.longestName = std::max(plan.longestName, plan.names[i].name.size());
    }
    plan.remarkIndex.reset(new std::uint32_t[AddressSpaceSize]);
    for (std::size_t i = 0; i < remarks.size(); ++i)
        if (remarks[i].text.find_first_not_of(' ') != std::string::npos) {
            plan.remarkIndex[remarks[i].address] = static_cast<std::uint32_t>(i);
            plan.flags[remarks[i].address] |= HasRemark;
        }
    for (const Item &item : plan.items) {
        if (item.statement == Statement::Instruction) {
            const OperandKind kind = plan.templates[Read(plan, item.address)].operand;
            if (kind != OperandKind::None && kind != OperandKind::Value)
                Refer(plan, OperandValue(plan, item, kind));
        } else if (item.statement == Statement::Word) {
            Refer(plan, WordValue(plan, item));
        }
    }
}

std::string_view NameAt(const SourcePlan &plan, std::int32_t address)
{
    return plan.names[plan.nameIndex[static_cast<std::size_t>(address)]].name;
}

char *PutLabel(const SourcePlan &plan, char *out, std::int32_t address)
{
    if (plan.flags[static_cast<std::size_t>(address)] & Named)
        return Put(out, NameAt(plan, address));
    *out = 'L';
    return PutHex4(out + 1, static_cast<unsigned>(address));
}

// An address as the program's reader wants it: a label (plus an offset) inside the range, a
// name outside it where there is one, otherwise a number. `symbol` says which it was.
char *PutAddress(const SourcePlan &plan, char *out, std::int32_t address, bool zeroPage, bool &symbol)
{
    symbol = true;
    if (InRange(plan, address)) {
        const std::int32_t holder = ItemStartHolding(plan, address);
        out = PutLabel(plan, out, holder);
        if (holder != address) {
            out[0] = '+';
            out[1] = static_cast<char>('0' + (address - holder));
            out += 2;
        }
        return out;
    }
    if (plan.flags[static_cast<std::size_t>(address)] & Named)
        return Put(out, NameAt(plan, address));
    symbol = false;
    *out++ = '$';
    return zeroPage ? PutHex2(out, static_cast<unsigned>(address)) : PutHex4(out, static_cast<unsigned>(address));
}

char *PutInstruction(const SourcePlan &plan, char *out, const Item &item)
{
    const StatementTemplate &t = plan.templates[Read(plan, item.address)];
    if (t.operand == OperandKind::None)
        return Put(out, {t.head, t.headLength});
    const std::int32_t value = OperandValue(plan, item, t.operand);
    if (t.operand == OperandKind::Value)
        return PutHex2(Put(out, {t.head, t.headLength}), static_cast<unsigned>(value));

    // The operand is written first, after the longer head, and moved up when no forcing is
    // needed: whether it is needed depends on what the operand turns out to be.
    const bool zeroPage = t.operand == OperandKind::ZeroPageAddress;
    char *operand = out + t.forcedHeadLength;
    bool symbol;
    char *operandEnd = PutAddress(plan, operand, value & 0xFFFF, zeroPage, symbol);
    // The assembler picks the shortest encoding it can see; where that is not the one in the
    // image, the size is forced: an absolute operand below $100, and a zero-page operand
    // written as a symbol that the assembler may meet before its definition.
    const bool force = t.twoSizes && (zeroPage ? symbol : value < 0x100);
    if (force) {
        std::memcpy(out, t.forcedHead, t.forcedHeadLength);
    } else {
        std::memcpy(out, t.head, t.headLength);
        std::memmove(out + t.headLength, operand, static_cast<std::size_t>(operandEnd - operand));
        operandEnd -= t.forcedHeadLength - t.headLength;
    }
    return Put(operandEnd, {t.tail, t.tailLength});
}

char *PutBytes(const SourcePlan &plan, char *out, const Item &item)
{
    *out++ = '\t';
    out = Put(out, plan.table.byteDirective);
    for (int i = 0; i < item.length; ++i) {
        out = Put(out, i == 0 ? " $" : ",$");
        out = PutHex2(out, Read(plan, item.address + i));
    }
    return out;
}

// The instruction that data bytes are, for the comment, where it lies whole in the range.
std::string DataInstruction(const SourcePlan &plan, const Item &item)
{
    if (plan.state.markMap[item.address] != MarkKind::Code)
        return {};
    const unsigned opcode = Read(plan, item.address);
    const StatementTemplate &t = plan.templates[opcode];
    const AddressingMode mode = OpcodeTable[opcode].mode;
    if (item.length != 1 + OperandBytes(mode))
        return {};
    std::string text(t.head + 1, t.headLength - 1U);
    if (t.operand != OperandKind::None) {
        char digits[5];
        const std::int32_t value = OperandValue(plan, item, t.operand) & 0xFFFF;
        const bool two = t.operand == OperandKind::Value || t.operand == OperandKind::ZeroPageAddress;
        if (t.operand != OperandKind::Value)
            text += '$';
        text.append(digits, static_cast<std::size_t>((two ? PutHex2(digits, static_cast<unsigned>(value))
                                                          : PutHex4(digits, static_cast<unsigned>(value))) -
                                                     digits));
        text.append(t.tail, t.tailLength);
    }
    return text;
}

// The output grows in steps; each item first makes sure of room for its longest line.
struct OutputBuffer {
    std::string text;
    std::size_t used = 0;
};

char *Room(OutputBuffer &buffer, std::size_t needed)
{
    if (buffer.text.size() - buffer.used < needed)
        buffer.text.resize(std::max(buffer.text.size() * 2, buffer.used + needed));
    return buffer.text.data() + buffer.used;
}

void Commit(OutputBuffer &buffer, const char *end)
{
    buffer.used = static_cast<std::size_t>(end - buffer.text.data());
}

void PutHeader(const SourcePlan &plan, std::string &out)
{
    char hex[5];
    const auto hex4 = [&hex](unsigned value) { return std::string_view(hex, static_cast<std::size_t>(PutHex4(hex, value) - hex)); };
    const auto hex2 = [&hex](unsigned value) { return std::string_view(hex, static_cast<std::size_t>(PutHex2(hex, value) - hex)); };
    out += plan.table.assembleComment;
    out += '\n';
    if (plan.table.linkerConfig) {
        out += "; MEMORY { M: start = $";
        out += hex4(static_cast<unsigned>(plan.start));
        out += ", size = $";
        const std::int32_t size = plan.end - plan.start;
        out += size > 0xFFFF ? "10000" : hex4(static_cast<unsigned>(size));
        out += ", file = %O; } SEGMENTS { CODE: load = M; }\n";
    }
    out += '\t';
    out += plan.table.cpuLine;
    out += '\n';
    for (const SourceName &name : plan.names) {
        if (InRange(plan, name.address) || (name.onlyWhereUsed && !(plan.flags[name.address] & NameUsed)))
            continue;
        out += name.name;
        out += " = $";
        // Two digits for zero page: ACME reads leading zeros as a wish for 16 bits.
        out += name.address < 0x100 ? hex2(name.address) : hex4(name.address);
        out += '\n';
    }
    if (plan.table.segmentLine != nullptr) {
        out += '\t';
        out += plan.table.segmentLine;
        out += '\n';
    }
    out += '\t';
    out += plan.table.originPrefix;
    out += hex4(static_cast<unsigned>(plan.start));
    out += '\n';
}

std::string WriteSource(SourcePlan &plan, const SourceNames &given, const SourceRemarks &remarks,
                        const SourceOptions &options)
{
    Walk(plan);
    PlaceLabels(plan, given, remarks, options.format);

    OutputBuffer buffer;
    PutHeader(plan, buffer.text);
    buffer.used = buffer.text.size();
    buffer.text.resize(buffer.used + plan.items.size() * (options.includeBytes ? 48 : 20) + 256);

    // A label line and a statement line with a label operand; the comment and remark beside.
    const std::size_t lineRoom = 2 * plan.longestName + 160;
    for (const Item &item : plan.items) {
        const std::uint8_t flags = plan.flags[item.address];
        const std::string *remark = (flags & HasRemark) ? &remarks[plan.remarkIndex[item.address]].text : nullptr;
        char *out = Room(buffer, lineRoom + (remark != nullptr ? remark->size() : 0));
        if (flags & Labelled) {
            out = PutLabel(plan, out, item.address);
            out = Put(out, plan.table.labelSuffix);
            *out++ = '\n';
        }
        const char *lineStart = out;
        std::string instruction;
        switch (item.statement) {
        case Statement::Instruction:
            out = PutInstruction(plan, out, item);
            break;
        case Statement::Byte:
            out = PutBytes(plan, out, item);
            break;
        case Statement::Word: {
            *out++ = '\t';
            out = Put(out, plan.table.wordDirective);
            *out++ = ' ';
            bool symbol;
            out = PutAddress(plan, out, WordValue(plan, item), false, symbol);
            break;
        }
        case Statement::Data:
            out = PutBytes(plan, out, item);
            instruction = DataInstruction(plan, item);
            break;
        }
        if (options.includeBytes || !instruction.empty() || remark != nullptr) {
            // Comments line up at column 40, the leading tab counted as eight.
            const std::ptrdiff_t width = out - lineStart + 7;
            const std::ptrdiff_t pad = width < 40 ? 40 - width : 1;
            std::memset(out, ' ', static_cast<std::size_t>(pad));
            out += pad;
            *out++ = ';';
            if (options.includeBytes) {
                *out++ = ' ';
                out = PutHex4(out, item.address);
                for (int i = 0; i < item.length; ++i) {
                    *out++ = ' ';
                    out = PutHex2(out, Read(plan, item.address + i));
                }
            }
            if (!instruction.empty()) {
                *out++ = ' ';
                out = Put(out, instruction);
            }
            if (remark != nullptr) {
                *out++ = ' ';
                // A remark is one line of the source: a line break in it would end the comment.
                for (char c : *remark)
                    *out++ = (c == '\n' || c == '\r') ? ' ' : c;
            }
        }
        *out++ = '\n';
        Commit(buffer, out);
    }
    buffer.text.resize(buffer.used);
    return std::move(buffer.text);
}

} // namespace

std::string SourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                       const SourceOptions &options)
{
    SourcePlan plan{state, TableOf(options.format), TemplatesOf(options.format), state.range.RangeStart,
                    state.range.RangeEnd, {}, {}, {}, {}, {}};
    return WriteSource(plan, names, remarks, options);
}
