// The machines' tables read as their references do: no address twice, no name twice (case
// ignored, read and write names together) but a mirror's, which repeats a register's read name
// once, no entry running into the next, names that every assembler takes as they are, and the
// vectors the tracer is given.

#include "PlatformNames.h"
#include "PlatformSourceNames.h"
#include "SourceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(PlatformTables, NoAddressOrNameTwiceAndNoEntryOverlapsTheNext)
{
    for (const Platform *platform : Platforms()) {
        SCOPED_TRACE(platform->name);
        EXPECT_FALSE(platform->references.empty());
        EXPECT_FALSE(platform->entries.empty());
        std::map<std::uint32_t, const PlatformEntry *> byAddress;
        std::set<std::string> names;
        std::vector<const PlatformEntry *> mirrors;
        for (const PlatformEntry &entry : platform->entries) {
            EXPECT_TRUE(byAddress.emplace(entry.address, &entry).second) << "twice: $" << std::hex << entry.address;
            EXPECT_GE(entry.size, 1) << entry.readName;
            EXPECT_LE(entry.address + entry.size, 0x10000U) << entry.readName;
            ASSERT_NE(entry.readName, nullptr);
            if (entry.mirror) {
                // A mirror repeats the read name of a register of its own table, one that is no mirror.
                mirrors.push_back(&entry);
                EXPECT_EQ(entry.writeName, nullptr) << entry.readName;
                continue;
            }
            EXPECT_TRUE(names.insert(Lower(entry.readName)).second) << "twice: " << entry.readName;
            if (entry.writeName != nullptr) {
                EXPECT_NE(Lower(entry.writeName), Lower(entry.readName)) << "write name that is no other";
                EXPECT_TRUE(names.insert(Lower(entry.writeName)).second) << "twice: " << entry.writeName;
                EXPECT_EQ(entry.kind, PlatformKind::Register) << entry.readName;
            }
            EXPECT_EQ(entry.traceEntry, entry.kind == PlatformKind::Vector) << entry.readName;
        }
        for (const PlatformEntry *mirror : mirrors) {
            const auto first = std::find_if(platform->entries.begin(), platform->entries.end(), [mirror](const PlatformEntry &e) {
                return !e.mirror && std::string(e.readName) == mirror->readName;
            });
            EXPECT_NE(first, platform->entries.end()) << "mirror of nothing: " << mirror->readName;
            // Twice at most: each mirrored name once more.
            EXPECT_EQ(std::count_if(mirrors.begin(), mirrors.end(),
                                    [mirror](const PlatformEntry *m) { return std::string(m->readName) == mirror->readName; }),
                      1)
                << mirror->readName;
        }
        const PlatformEntry *previous = nullptr;
        for (const auto &[address, entry] : byAddress) {
            if (previous != nullptr) {
                EXPECT_LE(previous->address + previous->size, address)
                    << previous->readName << " runs into " << entry->readName;
            }
            previous = entry;
        }
    }
}

TEST(PlatformTables, EveryNameIsTakenAsItIsByEveryAssembler)
{
    for (const Platform *platform : Platforms())
        for (const PlatformEntry &entry : platform->entries)
            for (SourceFormat format : {SourceFormat::Ca65, SourceFormat::Acme, SourceFormat::Tass64}) {
                EXPECT_TRUE(IsValidSourceName(entry.readName, format)) << platform->name << " " << entry.readName;
                if (entry.writeName != nullptr) {
                    EXPECT_TRUE(IsValidSourceName(entry.writeName, format)) << platform->name << " " << entry.writeName;
                }
            }
}

TEST(PlatformTables, VectorsForTheTracerAreTheWordsThatHoldHandlers)
{
    for (const Platform *platform : Platforms()) {
        SCOPED_TRACE(platform->name);
        const std::vector<std::uint16_t> vectors = PlatformVectors(platform->name);
        EXPECT_TRUE(std::is_sorted(vectors.begin(), vectors.end()));
        for (std::uint16_t own : {0xFFFA, 0xFFFC, 0xFFFE})
            EXPECT_NE(std::find(vectors.begin(), vectors.end(), own), vectors.end()) << std::hex << own;
        for (const PlatformEntry &entry : platform->entries) {
            if (!entry.traceEntry)
                continue;
            // A JMP kept as a vector holds its handler after the opcode.
            const std::uint16_t word = static_cast<std::uint16_t>(entry.size == 3 ? entry.address + 1 : entry.address);
            EXPECT_TRUE(entry.size == 2 || entry.size == 3) << entry.readName;
            EXPECT_NE(std::find(vectors.begin(), vectors.end(), word), vectors.end()) << entry.readName;
        }
    }
    EXPECT_TRUE(PlatformVectors("c65").empty());
    // The Apple II's hooks in page zero and page three, the JMP vectors by their words.
    EXPECT_EQ(PlatformVectors("apple2"), (std::vector<std::uint16_t>{0x0036, 0x0038, 0x03F0, 0x03F2, 0x03F6, 0x03F9,
                                                                      0x03FC, 0x03FE, 0xFFFA, 0xFFFC, 0xFFFE}));
    EXPECT_EQ(PlatformVectors("nes"), (std::vector<std::uint16_t>{0xFFFA, 0xFFFC, 0xFFFE}));
}

TEST(PlatformTables, NamesAreAddedWithTheirSizesAndWriteNames)
{
    SourceNames names;
    ASSERT_TRUE(AddPlatformNames(names, "atari"));
    const auto at = [&names](std::uint16_t address) {
        return *std::find_if(names.entries.begin(), names.entries.end(), [address](const SourceName &n) { return n.address == address; });
    };
    EXPECT_EQ(at(0xD000).name, "M0PF");
    EXPECT_EQ(at(0xD000).writeName, "HPOSP0");
    EXPECT_EQ(at(0x0222).size, 2);
    EXPECT_TRUE(at(0x0222).writeName.empty());
    EXPECT_TRUE(at(0x0222).onlyWhereUsed);
    SourceNames none;
    EXPECT_FALSE(AddPlatformNames(none, "amiga"));
    EXPECT_TRUE(none.entries.empty());
    EXPECT_NE(FindPlatform("c64"), nullptr);
    EXPECT_EQ(FindPlatform("C64"), nullptr);
}

// The Commander X16 is the one machine built with a CMOS part, which its table says; its
// KERNAL's registers are words, VERA's scan line is read where the raster line is written, its
// windows cover the banks, and its KERNAL keeps the C64's vectors and adds the 65C816's.
TEST(PlatformTables, TheX16NamesItsProcessorWindowsAndRegisters)
{
    for (const Platform *platform : Platforms())
        EXPECT_EQ(platform->cpu, std::string(platform->name) == "x16" ? Cpu::Wdc65C02 : Cpu::Nmos6502) << platform->name;
    SourceNames names;
    ASSERT_TRUE(AddPlatformNames(names, "x16"));
    struct Case {
        std::uint16_t address;
        const char *name;
        std::uint16_t size;
        const char *writeName;
        AddressRegisters addressIn = AddressRegisters::None;
    };
    const Case cases[] = {
        {0x0000, "RAM_BANK", 1, ""},
        {0x0001, "ROM_BANK", 1, ""},
        {0x0002, "r0", 2, ""},
        {0x0020, "r15", 2, ""},
        {0x9F00, "VIA1PB", 1, ""},
        {0x9F1F, "VIA2PA2", 1, ""},
        {0x9F20, "VERA_ADDR_L", 1, ""},
        {0x9F28, "VERA_SCANLINE_L", 1, "VERA_IRQLINE_L"},
        {0x9F3F, "VERA_SPI_CTRL", 1, ""},
        {0xA000, "BANKED_RAM", 0x2000, ""},
        {0xC000, "BANKED_ROM", 0x3EA8, ""},
        {0xFEA8, "EXTAPI16", 1, ""},
        {0xFEE4, "MEMORY_FILL", 1, ""},
        {0xFF44, "MACPTR", 1, "", AddressRegisters::XY},
        {0xFF81, "CINT", 1, ""},
        {0xFFBD, "SETNAM", 1, "", AddressRegisters::XY},
        {0xFFF3, "IOBASE", 1, ""},
    };
    for (const Case &c : cases) {
        const auto found = std::find_if(names.entries.begin(), names.entries.end(),
                                        [&c](const SourceName &n) { return n.address == c.address; });
        ASSERT_NE(found, names.entries.end()) << c.name;
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->size, c.size) << c.name;
        EXPECT_EQ(found->writeName, c.writeName) << c.name;
        EXPECT_EQ(found->addressIn, c.addressIn) << c.name;
    }
    EXPECT_EQ(PlatformVectors("x16"),
              (std::vector<std::uint16_t>{0x0314, 0x0316, 0x0318, 0x031A, 0x031C, 0x031E, 0x0320, 0x0322, 0x0324, 0x0326, 0x0328,
                                          0x032A, 0x032C, 0x0330, 0x0332, 0x0334, 0x0336, 0x0338, 0x033A, 0x033C, 0x033E, 0x0340,
                                          0xFFFA, 0xFFFC, 0xFFFE}));
}

// A block the machine names where the program is loaded is the program's: its own labels name
// those bytes (a load of its text inside the X16's banked RAM is no BANKED_RAM+17, which an edit
// would leave behind). Registers, vectors and blocks beside the program keep their names.
TEST(PlatformTables, ABlockWhereTheProgramIsLoadedIsLeftToItsLabels)
{
    struct Case {
        const char *platform;
        std::int32_t start, end; // the program's range
        std::uint16_t address;
        bool named;
    };
    const Case cases[] = {
        {"x16", 0xA000, 0xA014, 0xA000, false},  // BANKED_RAM, the program in it
        {"x16", 0x9F00, 0xA001, 0xA000, false},  // its first byte
        {"x16", 0xBFFF, 0xC001, 0xA000, false},  // its last byte
        {"x16", 0xBFFF, 0xC001, 0xC000, false},  // and BANKED_ROM's first
        {"x16", 0x0801, 0xA000, 0xA000, true},   // ending before it
        {"x16", 0xA000, 0xA014, 0x9F28, true},   // a register
        {"x16", 0xFF00, 0x10000, 0xFFFE, true},  // a vector of a ROM
        {"x16", 0xFF00, 0x10000, 0xFFD2, true},  // a call of a ROM
        {"c64", 0x0400, 0x0500, 0x0400, false},  // SCREEN_RAM
        {"c64", 0x0400, 0x0500, 0xD800, true},   // COLOR_RAM beside it
        {"x16", 0x0000, 0x0100, 0x0002, true},   // r0, a word
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " $" << std::hex << c.start << " $" << c.address);
        auto program = std::make_unique<ProgramState>();
        program->range = {c.start, c.end};
        SourceNames names;
        ASSERT_TRUE(AddPlatformNames(names, c.platform, program.get()));
        EXPECT_EQ(std::any_of(names.entries.begin(), names.entries.end(), [&c](const SourceName &n) { return n.address == c.address; }),
                  c.named);
    }
}

// The 2600's TIA reads its registers at $00 and again at $30: the name goes to the addresses the
// program reads through more often, counting only instructions (data that looks like a read is
// none) and only reads (a store to $00 is VSYNC, no read of CXM0P).
TEST(PlatformTables, AMirroredRegistersNameGoesWhereTheProgramReadsIt)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> code;
        std::vector<std::uint8_t> data; // after the code, marked as bytes
        bool mirrorsNamed;              // CXM0P at $30, not at $00
    };
    const Case cases[] = {
        {"no reads at all", {0x85, 0x00}, {}, false},
        {"reads through the mirror", {0x24, 0x37, 0xA5, 0x3C, 0xA5, 0x0C}, {}, true},
        {"reads at the TIA's own addresses", {0x24, 0x07, 0xA5, 0x0C, 0xA5, 0x3C}, {}, false},
        {"absolute reads through the mirror", {0xAD, 0x30, 0x00, 0x2C, 0x3D, 0x00}, {}, true},
        {"stores are no reads", {0x24, 0x30, 0x85, 0x00, 0x85, 0x01, 0x85, 0x02}, {}, true},
        {"data is no read", {0xA5, 0x00}, {0xA5, 0x30, 0xA5, 0x31}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto program = std::make_unique<ProgramState>();
        std::uint16_t at = 0xF000;
        for (std::uint8_t byte : c.code)
            program->addressSpace[at++] = byte;
        for (std::uint8_t byte : c.data) {
            program->markMap[at] = MarkKind::Byte;
            program->addressSpace[at++] = byte;
        }
        program->range = {0xF000, at};
        SourceNames names;
        ASSERT_TRUE(AddPlatformNames(names, "a2600", program.get()));
        const std::vector<SourceName> valid = ValidSourceNames(names, SourceFormat::Acme);
        const auto nameAt = [&valid](std::uint16_t address) {
            return std::find_if(valid.begin(), valid.end(), [address](const SourceName &n) { return n.address == address; })->name;
        };
        EXPECT_EQ(nameAt(0x0030), c.mirrorsNamed ? "CXM0P" : "CXM0P_2");
        EXPECT_EQ(nameAt(0x0000), c.mirrorsNamed ? "CXM0P_2" : "CXM0P");
        EXPECT_EQ(nameAt(0x003C), c.mirrorsNamed ? "INPT4" : "INPT4_2");
    }
}

} // namespace
