// The machines' tables read as their references do: no address twice, no name twice (case
// ignored, read and write names together) but a mirror's, which repeats a register's read name
// once, no entry running into the next, names that every assembler takes as they are, and the
// vectors the tracer is given.

#include "PlatformNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes its argument by value, so the table's own text stays as it is and the caller gets a folded
// copy to compare.
std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for a negative value
    // other than EOF, which a plain char above 0x7F can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One pass over a table fills the address map, the name set and the mirror list; the mirrors and
// the neighbours are checked after it, so the table may stand in any order and a mirror may come
// before its register.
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
            // On a repeated address emplace keeps the first entry, so the overlap check further
            // down sees only that one.
            EXPECT_TRUE(byAddress.emplace(entry.address, &entry).second) << "twice: $" << std::hex << entry.address;
            EXPECT_GE(entry.size, 1) << entry.readName;
            // The end is exclusive: a word at $FFFE gives 0xFFFE + 2 = 0x10000 and passes, while
            // one at $FFFF gives 0x10001 and fails.
            EXPECT_LE(entry.address + entry.size, 0x10000U) << entry.readName;
            // Fatal, because the lines below build strings from this pointer, which must not be
            // null.
            ASSERT_NE(entry.readName, nullptr);
            if (entry.mirror) {
                // A mirror repeats the read name of a register of its own table, one that is no mirror.
                mirrors.push_back(&entry);
                EXPECT_EQ(entry.writeName, nullptr) << entry.readName;
                // Leaving here keeps the repeated name out of the set, where it would count as a
                // duplicate; the kind and trace checks below are passed over too.
                continue;
            }
            EXPECT_TRUE(names.insert(Lower(entry.readName)).second) << "twice: " << entry.readName;
            if (entry.writeName != nullptr) {
                EXPECT_NE(Lower(entry.writeName), Lower(entry.readName)) << "write name that is no other";
                EXPECT_TRUE(names.insert(Lower(entry.writeName)).second) << "twice: " << entry.writeName;
                EXPECT_EQ(entry.kind, PlatformKind::Register) << entry.readName;
            }
            // Holds both ways: a vector must be marked for the tracer, and an entry of another
            // kind must not be.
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
                // Entries may touch but not overlap: two bytes at $0314 end at $0316, where the
                // next may begin. The map runs in ascending order, so comparing neighbours is
                // enough.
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

// Checks that each marked entry is in the list; that the list holds nothing more is checked only
// by the exact comparisons at the end.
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
            // The size decides which word is looked for: three bytes at $03F8 are sought as $03F9,
            // two bytes at their own address.
            EXPECT_TRUE(entry.size == 2 || entry.size == 3) << entry.readName;
            EXPECT_NE(std::find(vectors.begin(), vectors.end(), word), vectors.end()) << entry.readName;
        }
    }
    // A name without a table gives an empty list, not even the three vectors at the top of memory.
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
    // The address must be among the added names, since the iterator is dereferenced without a test
    // for the end.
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
    // The lookup heeds case, unlike the comparison of register names above.
    EXPECT_EQ(FindPlatform("C64"), nullptr);
}

} // namespace
