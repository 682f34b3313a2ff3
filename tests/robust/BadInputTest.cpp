// Bad input files of every kind docs/bad-input.md lists: what Kelvane does with
// each, the state and listing of the program open before kept on every refusal.

#include "RobustSupport.h"

namespace robust {
namespace {

TEST_F(RobustTest, EmptyFileOfEveryKind)
{
    for (const char *name : {"empty.prg", "empty.xex", "empty.bin"}) {
        WriteWhole(Path(name), "");
        EXPECT_FALSE(Load(Path(name)));
        ExpectFailure("Empty file:" + Path(name));
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(RobustTest, PrgOfOneByteIsRefused)
{
    WriteWhole(Path("one.prg"), Bytes({0x01}));
    EXPECT_FALSE(Load(Path("one.prg")));
    ExpectFailure("not .prg file:" + Path("one.prg"));
}

TEST_F(RobustTest, PrgRunningPastTheTopIsRefused)
{
    WriteWhole(Path("long.prg"), Bytes({0xFF, 0xFF, 1, 2}));
    EXPECT_FALSE(Load(Path("long.prg")));
    ExpectFailure("Does not fit in memory:" + Path("long.prg"));
}

TEST_F(RobustTest, PrgEndingExactlyAtTheTopLoads)
{
    WriteWhole(Path("top.prg"), Bytes({0xFE, 0xFF, 0x20, 0x00}));
    EXPECT_TRUE(Load(Path("top.prg")));
    EXPECT_EQ(state.range.RangeStart, 0xFFFE);
    EXPECT_EQ(state.range.RangeEnd, 0x10000);
    ASSERT_EQ(rows.size(), 1u);
    // Its operand's high byte wraps round to $0000, which still holds the old program's byte.
    EXPECT_EQ(CellText(rows[0], ColumnCode), "JSR $" + Hex4(state.addressSpace[0] << 8));
}

// A disk image (a 1541 .d64 is 174,848 bytes) renamed by mistake.
TEST_F(RobustTest, DiskImageRenamedByMistakeIsRefused)
{
    const std::string image(174848, '\0');
    WriteWhole(Path("disk.prg"), image);
    EXPECT_FALSE(Load(Path("disk.prg")));
    ExpectFailure("Does not fit in memory:" + Path("disk.prg"));
    WriteWhole(Path("disk.xex"), image);
    EXPECT_FALSE(Load(Path("disk.xex")));
    ExpectFailure("not .xex file:" + Path("disk.xex"));
    WriteWhole(Path("disk.d64"), image);
    EXPECT_FALSE(Load(Path("disk.d64")));
    ExpectFailure("Does not fit in memory:" + Path("disk.d64"));
    EXPECT_EQ(asked, 0) << "a raw file too large for memory is refused before the dialog";
}

// Larger than any address space and sparse: the size alone refuses it, nothing is read.
TEST_F(RobustTest, HugeFileIsRefusedBySize)
{
    for (const char *name : {"huge.prg", "huge.bin"}) {
        WriteWhole(Path(name), "");
        std::error_code error;
        std::filesystem::resize_file(Path(name), 5ULL << 30, error);
        if (error)
            GTEST_SKIP() << "this file system takes no 5 GiB sparse file";
        EXPECT_FALSE(Load(Path(name)));
        ExpectFailure("Does not fit in memory:" + Path(name));
    }
}

TEST_F(RobustTest, XexWithoutMarkerIsRefused)
{
    WriteWhole(Path("plain.xex"), Bytes({0x00, 0x20, 0x00, 0x20, 0xEA}));
    EXPECT_FALSE(Load(Path("plain.xex")));
    ExpectFailure("not .xex file:" + Path("plain.xex"));
}

TEST_F(RobustTest, XexCutInsideItsMarkerIsRefused)
{
    WriteWhole(Path("cut.xex"), Bytes({0xFF}));
    EXPECT_FALSE(Load(Path("cut.xex")));
    ExpectFailure("not .xex file:" + Path("cut.xex"));
}

TEST_F(RobustTest, XexEndingBeforeItsStartIsRefused)
{
    WriteWhole(Path("back.xex"), Bytes({0xFF, 0xFF, 0x00, 0x20, 0xFE, 0x1F, 0xEA}));
    EXPECT_FALSE(Load(Path("back.xex")));
    ExpectFailure("not .xex file:" + Path("back.xex"));
}

// By design a segment that declares more than the file holds still loads, and the
// addresses it does not reach keep their bytes.
TEST_F(RobustTest, TruncatedXexSegmentLoadsWhatIsThere)
{
    WriteWhole(Path("short.xex"), Bytes({0xFF, 0xFF, 0x00, 0x30, 0x0F, 0x30, 0xA9, 0x41}));
    EXPECT_TRUE(Load(Path("short.xex")));
    EXPECT_EQ(state.range.RangeStart, 0x3000);
    EXPECT_EQ(state.range.RangeEnd, 0x3010);
    EXPECT_EQ(state.addressSpace[0x3000], 0xA9);
    EXPECT_EQ(state.addressSpace[0x3001], 0x41);
    for (int a = 0x3002; a < 0x3010; ++a)
        EXPECT_EQ(state.addressSpace[static_cast<std::size_t>(a)], before.addressSpace[static_cast<std::size_t>(a)]);
}

TEST_F(RobustTest, TruncatedXexHeaderGivesAnEmptyOrShortRange)
{
    // FF FF and nothing more: start and end words read as 0, one address, nothing delivered.
    WriteWhole(Path("header.xex"), Bytes({0xFF, 0xFF}));
    EXPECT_TRUE(Load(Path("header.xex")));
    EXPECT_EQ(state.range.RangeStart, 0);
    EXPECT_EQ(state.range.RangeEnd, 1);
    EXPECT_EQ(state.addressSpace[0], before.addressSpace[0]);
}

TEST_F(RobustTest, RawFileAddressCancelledOrEmpty)
{
    WriteWhole(Path("code.bin"), Bytes({0xEA}));
    EXPECT_FALSE(Load(Path("code.bin"), ""));
    EXPECT_EQ(asked, 1);
    ExpectFailure("Cancelled");
}

TEST_F(RobustTest, RawFileAddressOutsideMemoryIsRefused)
{
    WriteWhole(Path("code.bin"), Bytes({0xEA, 0xEA}));
    for (const char *answer : {"-1", "-$10", "$10000", "65536", "$FFFF", "%11111111111111111", "$FFFFFFFF"}) {
        EXPECT_FALSE(Load(Path("code.bin"), answer)) << answer;
        ExpectFailure("Does not fit in memory:" + Path("code.bin"));
    }
}

TEST_F(RobustTest, RawFileAddressOfNonsenseTextLoadsAtZero)
{
    WriteWhole(Path("code.bin"), Bytes({0xEA}));
    EXPECT_TRUE(Load(Path("code.bin"), "hello"));
    EXPECT_EQ(state.range.RangeStart, 0);
    EXPECT_EQ(state.range.RangeEnd, 1);
}

TEST_F(RobustTest, RawFileOfExactly64KiBAtZeroLoadsAndListsToTheTop)
{
    WriteWhole(Path("full.bin"), std::string(65536, '\xEA'));
    EXPECT_TRUE(Load(Path("full.bin"), "0"));
    EXPECT_EQ(state.range.RangeEnd, 65536);
    EXPECT_EQ(rows.size(), 65535u); // the word mark at $2000 of the earlier program still holds
    EXPECT_EQ(CellText(rows.back(), ColumnAdr), "FFFF");
    WriteWhole(Path("over.bin"), std::string(65537, '\xEA'));
    EXPECT_FALSE(Load(Path("over.bin")));
    EXPECT_EQ(asked, 0);
}

// Several files dropped at once reach the loader as one path of lines: no such file.
TEST_F(RobustTest, SeveralDroppedPathsAreErrorRead)
{
    WriteWhole(Path("a.prg"), Bytes({0x00, 0xC0, 0xEA}));
    WriteWhole(Path("b.prg"), Bytes({0x00, 0xC0, 0xEA}));
    const std::string dropped = Path("a.prg") + "\n" + Path("b.prg");
    EXPECT_FALSE(Load(dropped));
    ExpectFailure("Error read:" + dropped);
}

TEST_F(RobustTest, EmptyPathIsErrorRead)
{
    EXPECT_FALSE(Load(""));
    ExpectFailure("Error read:");
}

// After any refusal the next good file loads as usual.
TEST_F(RobustTest, GoodFileLoadsAfterRefusals)
{
    WriteWhole(Path("one.prg"), Bytes({0x01}));
    EXPECT_FALSE(Load(Path("one.prg")));
    WriteWhole(Path("good.prg"), Bytes({0x00, 0xC0, 0xA9, 0x05}));
    EXPECT_TRUE(Load(Path("good.prg")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(CellText(rows[0], ColumnCode), "LDA #$05");
}

} // namespace
} // namespace robust
