/*
 * Writes small byte files into a per-test folder, loads them through LoadProgramFile, and compares
 * the memory image, the range, the questions and the messages with what is expected. File()
 * produces a path, Load() runs the loader with scripted dialogs, and ExpectFailure() wraps Load()
 * in a before-and-after comparison. One ProgramState serves all loads within a test, and several
 * tests rely on bytes left by an earlier load. questions grows from load to load unless a test
 * clears it, while ExpectFailure() clears messages itself.
 */
#include "ProgramLoader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class Loader : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base call creates the folder and sets dir, which File() needs for its paths.
        TempFolderTest::SetUp();
        // A new state for each test keeps one test's bytes out of the next; the 0x3000 check in
        // the XEX test needs that memory to be still zero.
        state = std::make_unique<ProgramState>();
    }

    std::string File(const std::string &name, const std::vector<int> &bytes)
    {
        const std::string path = dir + "/" + name;
        // Binary mode keeps a 0x0A byte from being widened to CR LF on Windows.
        std::ofstream out(FsPath(path), std::ios::binary);
        for (int b : bytes)
            out.put(static_cast<char>(b));
        // Returning destroys the stream, which flushes and closes the file before the caller loads
        // it.
        return path;
    }

    // Loads with `answer` for the start-address question; records the questions and messages.
    bool Load(const std::string &path, const std::string &answer = "0000")
    {
        LoaderDialogs dialogs;
        // The answer is captured by value. Each question is stored as "title|prompt|default", so
        // one string comparison covers all three parts.
        dialogs.askText = [this, answer](std::string_view title, std::string_view prompt, std::string_view def) {
            questions.push_back(std::string(title) + "|" + std::string(prompt) + "|" + std::string(def));
            return answer;
        };
        dialogs.showMessage = [this](const std::string &text) { messages.push_back(text); };
        return LoadProgramFile(*state, path, dialogs);
    }

    // A failed load must leave the image and the range exactly as they were.
    void ExpectFailure(const std::string &path, const std::string &message, const std::string &answer = "0000")
    {
        // The copy has to be taken before Load(), which works on *state in place.
        const auto before = std::make_unique<ProgramState>(*state);
        messages.clear();
        EXPECT_FALSE(Load(path, answer));
        EXPECT_EQ(messages, std::vector<std::string>{message});
        // The whole image is compared, not just the loaded range, so a partial write at any
        // address is caught.
        EXPECT_EQ(state->addressSpace, before->addressSpace);
        EXPECT_EQ(state->range.RangeStart, before->range.RangeStart);
        EXPECT_EQ(state->range.RangeEnd, before->range.RangeEnd);
    }

    std::unique_ptr<ProgramState> state;
    std::vector<std::string> questions, messages;
};

} // namespace

TEST_F(Loader, PrgPlacesBytesAtItsLoadAddress)
{
    // The first two bytes are the load address, low byte first: 00 C0 gives 0xC000. The other
    // three bytes fill C000 to C002, and RangeEnd is one past the last, C003.
    ASSERT_TRUE(Load(File("a.PRG", {0x00, 0xC0, 0xA9, 0x05, 0x60})));
    EXPECT_EQ(state->range.RangeStart, 0xC000);
    EXPECT_EQ(state->range.RangeEnd, 0xC003);
    EXPECT_EQ(state->addressSpace[0xC000], 0xA9);
    EXPECT_EQ(state->addressSpace[0xC002], 0x60);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(messages.empty());

    // A header alone is an empty program at its load address.
    ASSERT_TRUE(Load(File("b.prg", {0x01, 0x08})));
    EXPECT_EQ(state->range.RangeStart, 0x0801);
    EXPECT_EQ(state->range.RangeEnd, 0x0801);

    // The very top of memory fits exactly.
    ASSERT_TRUE(Load(File("top.prg", {0xFF, 0xFF, 0xEA})));
    // One byte at 0xFFFF ends at 65536, a value that 16 bits cannot hold, so RangeEnd must be
    // wider than an address.
    EXPECT_EQ(state->range.RangeEnd, 65536);
}

TEST_F(Loader, XexReadsTheFirstSegmentOnly)
{
    // After the FF FF marker come the start word 2000 and an inclusive end word 2001, so two bytes
    // load and RangeEnd is 2002. A second segment for 3000 follows, and its 0x99 must not reach
    // memory.
    ASSERT_TRUE(Load(File("a.xex", {0xFF, 0xFF, 0x00, 0x20, 0x01, 0x20, 0xEA, 0x60, 0xFF, 0xFF, 0x00, 0x30, 0x00, 0x30, 0x99})));
    EXPECT_EQ(state->range.RangeStart, 0x2000);
    EXPECT_EQ(state->range.RangeEnd, 0x2002);
    EXPECT_EQ(state->addressSpace[0x2001], 0x60);
    EXPECT_EQ(state->addressSpace[0x3000], 0x00);

    // Equal start and end words mean one byte, not none.
    ASSERT_TRUE(Load(File("one.xex", {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x42})));
    EXPECT_EQ(state->range.RangeEnd, 0x2001);

    // An end word one below the start is an empty segment.
    ASSERT_TRUE(Load(File("empty.xex", {0xFF, 0xFF, 0x00, 0x20, 0xFF, 0x1F})));
    EXPECT_EQ(state->range.RangeStart, 0x2000);
    EXPECT_EQ(state->range.RangeEnd, 0x2000);
}

TEST_F(Loader, XexSegmentLongerThanTheFileKeepsOldBytesBeyondIt)
{
    // A marker just past the two bytes the file supplies; loading must not clear it.
    state->addressSpace[0x4002] = 0x77;
    // The header claims 4000 to 400F but only two data bytes follow. The load still succeeds, and
    // RangeEnd comes from the header: 400F + 1 = 4010.
    ASSERT_TRUE(Load(File("short.xex", {0xFF, 0xFF, 0x00, 0x40, 0x0F, 0x40, 0x11, 0x22})));
    EXPECT_EQ(state->range.RangeEnd, 0x4010);
    EXPECT_EQ(state->addressSpace[0x4001], 0x22);
    EXPECT_EQ(state->addressSpace[0x4002], 0x77);
}

TEST_F(Loader, RawFileAsksForItsStartAddress)
{
    struct Case {
        const char *answer;
        int start;
    };
    // Plain digits are decimal, $ is hex and % is binary. Blanks count as address 0, not as a
    // cancel. With two bytes, $FFFE is the highest start that fits.
    const Case cases[] = {{"1000", 0x03E8}, {"$1000", 0x1000}, {"0000", 0}, {"   ", 0}, {"%1", 1}, {"$FFFE", 0xFFFE}};
    // The ending prg2 is not prg, so the file has no header and both bytes are data.
    const std::string path = File("rom.prg2", {0xEA, 0x60});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        questions.clear();
        ASSERT_TRUE(Load(path, c.answer));
        EXPECT_EQ(questions, std::vector<std::string>{"Starting Address|input address($ for hex)|0000"});
        EXPECT_EQ(state->range.RangeStart, c.start);
        EXPECT_EQ(state->range.RangeEnd, c.start + 2);
        // The second file byte sits at start + 1, so nothing was consumed as an address.
        EXPECT_EQ(state->addressSpace[static_cast<std::size_t>(c.start + 1)], 0x60);
    }
}

TEST_F(Loader, FailuresAreReportedAndChangeNothing)
{
    // Something loaded first, so "unchanged" is tested against a real program.
    ASSERT_TRUE(Load(File("first.prg", {0x00, 0x10, 1, 2, 3, 4})));

    ExpectFailure(File("empty.prg", {}), "Empty file:" + dir + "/empty.prg");
    ExpectFailure(dir + "/missing.prg", "Error read:" + dir + "/missing.prg");
    // A folder given as the path counts as a read error.
    ExpectFailure(dir, "Error read:" + dir);
    ExpectFailure(File("bad.xex", {0xFF, 0xFE, 0, 0x20, 0, 0x20, 1}), "not .xex file:" + dir + "/bad.xex");
    // An empty answer cancels, whereas one made of blanks loads at 0. This message carries no
    // path.
    ExpectFailure(File("a.raw", {1, 2}), "Cancelled", "");
    ExpectFailure(File("one.prg", {0x00}), "not .prg file:" + dir + "/one.prg");
    // The end word 1FFE is two below the start 2000. One below would still be a valid empty
    // segment.
    ExpectFailure(File("backwards.xex", {0xFF, 0xFF, 0x00, 0x20, 0xFE, 0x1F}), "not .xex file:" + dir + "/backwards.xex");
    // Two bytes from 0xFFFF would end at 65537, one past the limit.
    ExpectFailure(File("over.prg", {0xFF, 0xFF, 1, 2}), "Does not fit in memory:" + dir + "/over.prg");
    ExpectFailure(File("high.bin", {1, 2}), "Does not fit in memory:" + dir + "/high.bin", "$FFFF");
    // Starts outside 0 to 65535 are refused on both sides: -1 here and $10000 next.
    ExpectFailure(File("neg.bin", {1}), "Does not fit in memory:" + dir + "/neg.bin", "-1");
    ExpectFailure(File("far.bin", {1}), "Does not fit in memory:" + dir + "/far.bin", "$10000");
    // At the default start 0, 65537 bytes are one more than memory holds.
    ExpectFailure(File("big.bin", std::vector<int>(65537, 0xEA)), "Does not fit in memory:" + dir + "/big.bin");
}

TEST_F(Loader, EmptyFileIsReportedBeforeAnyQuestion)
{
    ExpectFailure(File("empty.bin", {}), "Empty file:" + dir + "/empty.bin");
    // ExpectFailure() leaves questions alone, so this covers the whole load of a raw file that
    // would otherwise ask for its start.
    EXPECT_TRUE(questions.empty());
}

TEST_F(Loader, ShorterProgramLeavesTheLongerOnesBytesBeyondIt)
{
    ASSERT_TRUE(Load(File("long.prg", {0x00, 0x20, 1, 2, 3, 4})));
    // Only 0x2000 is overwritten; the range shrinks to end at 2001 while 2003 keeps the 4 from the
    // first load.
    ASSERT_TRUE(Load(File("short.prg", {0x00, 0x20, 9})));
    EXPECT_EQ(state->range.RangeEnd, 0x2001);
    EXPECT_EQ(state->addressSpace[0x2000], 9);
    EXPECT_EQ(state->addressSpace[0x2003], 4);
}

TEST_F(Loader, PathBytesPassThroughUnchanged)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16: the program's paths are UTF-8 there, not any bytes";
#endif
    const std::string name = "l\xE4nge\xFF.prg"; // Latin-1 bytes, not valid UTF-8
    ASSERT_TRUE(Load(File(name, {0x00, 0x30, 0xEA})));
    EXPECT_EQ(state->range.RangeStart, 0x3000);
    ExpectFailure(dir + "/\xE4" "missing", "Error read:" + dir + "/\xE4" "missing");
}

// Greek, Japanese and an emoji: outside every ANSI code page at once, and one character
// beyond the 16-bit range.
TEST_F(Loader, NamesOutsideTheAnsiCodePageOpen)
{
    const std::string name = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x98\x80.prg";
    ASSERT_TRUE(Load(File(name, {0x00, 0x30, 0xEA})));
    EXPECT_EQ(state->range.RangeStart, 0x3000);
    EXPECT_EQ(state->addressSpace[0x3000], 0xEA);
    EXPECT_TRUE(messages.empty());
    ExpectFailure(dir + "/\xE6\x97\xA5missing.prg", "Error read:" + dir + "/\xE6\x97\xA5missing.prg");
}

TEST_F(Loader, PathThatIsNoUtf8NamesNoFileOnWindows)
{
#ifndef _WIN32
    GTEST_SKIP() << "POSIX names are bytes; any bytes name a file";
#endif
    // The file exists so that a conversion which merely dropped the bad bytes would find it and
    // load, failing the test.
    File("a.prg", {0x00, 0x30, 0xEA});
    // A lone continuation byte and a cut-off sequence; neither may open "a.prg" or anything else.
    ExpectFailure(dir + "/\x80" "a.prg", "Error read:" + dir + "/\x80" "a.prg");
    ExpectFailure(dir + "/a.prg\xE6\x97", "Error read:" + dir + "/a.prg\xE6\x97");
}
