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
