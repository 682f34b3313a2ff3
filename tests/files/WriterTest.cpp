/*
 * Checks how a listing becomes text and how that text reaches the disk. A three-row listing made
 * from six bytes of machine code feeds the line tests directly, and the saving tests through a
 * fixture that writes into its own temporary folder and collects the error messages. These tests
 * then compare the file contents, the messages and the folder's full contents, which also exposes
 * leftover temporary files. The last test covers groups of files, which go through PrepareFile,
 * PlacePreparedFiles and, on success, FinishPlacedFiles in that order.
 */
#include "ListingWriter.h"
#include "SystemFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The bytes make three instructions: A9 05 at $C000, 8D 20 D0 at $C002 and 60 at $C005. The
// range's end is exclusive, so $C006 takes in the last one. Tests pick rows by position, so
// changing the bytes changes what they expect.
Listing SampleRows()
{
    auto state = std::make_unique<ProgramState>();
    const std::uint8_t bytes[] = {0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x60};
    std::copy(std::begin(bytes), std::end(bytes), state->addressSpace.begin() + 0xC000);
    state->range = {0xC000, 0xC006};
    Listing rows;
    BuildListingRows(*state, rows);
    return rows;
}

// Binary mode keeps the CR of each line end on Windows, where text mode would drop it. A file that
// can't be opened reads as an empty string.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Writer : public TempFolderTest {
protected:

    // The name is passed on as given, and SaveListingFile adds .lst where it is lacking. Messages
    // pile up over all saves of one test.
    bool Save(const std::string &name, const Listing &rows, bool includeBytes)
    {
        return SaveListingFile(dir + "/" + name, rows, includeBytes, [this](const std::string &m) { messages.push_back(m); });
    }

    // A directory iterator has no fixed order, so the names are sorted to compare with a literal
    // list. u8string gives UTF-8 on every platform, but in char8_t units, hence the copy into a
    // plain string.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(FsPath(dir))) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> messages;
};

} // namespace

TEST(ListingLine, PiecesWithAndWithoutBytes)
{
    Listing rows = SampleRows();
    rows[0].remark = "init";
    EXPECT_EQ(ListingText({rows[0]}, true), "C000 A9 05     LDA #$05 ; init\r\n");
    EXPECT_EQ(ListingText({rows[0]}, false), "C000 LDA #$05 ; init\r\n");
}

TEST(ListingLine, RemarkRules)
{
    struct Case {
        std::string remark;
        std::string line;
    };
    // A remark that is empty or only spaces adds nothing, not even the semicolon. A tab alone does
    // count as a remark. Whatever is written goes out unchanged, with its outer spaces, control
    // bytes and bytes above 0x7F.
    const Case cases[] = {
        {"", "C005 RTS\r\n"},
        {"   ", "C005 RTS\r\n"},
        {" x ", "C005 RTS ;  x \r\n"},
        {"\t", "C005 RTS ; \t\r\n"},
        {"caf\xE9\x01\xFF", "C005 RTS ; caf\xE9\x01\xFF\r\n"},
    };
    ListingRow row = SampleRows()[2];
    for (const Case &c : cases) {
        row.remark = c.remark;
        std::string line;
        AppendListingLine(line, row, false);
        EXPECT_EQ(line, c.line) << '"' << c.remark << '"';
    }
}

TEST(ListingLine, CodeStartsInTheSameColumnOnEveryLine)
{
    const std::string text = ListingText(SampleRows(), true);
    // The byte column is ten characters wide: eight for three bytes with spaces between them, and
    // two more before the instruction. Shorter instructions are padded to it.
    EXPECT_EQ(text, "C000 A9 05     LDA #$05\r\n"
                    "C002 8D 20 D0  STA $D020\r\n"
                    "C005 60        RTS\r\n");
}

TEST(ListingFileName, LstIsAppendedUnlessTheNameEndsInIt)
{
    EXPECT_EQ(ListingFileName("out"), "out.lst");
    EXPECT_EQ(ListingFileName("out.LST"), "out.LST");
    EXPECT_EQ(ListingFileName("out.lst"), "out.lst");
    EXPECT_EQ(ListingFileName("out.txt"), "out.txt.lst");
    // The three letters alone decide, in either case and without needing a dot before them.
    EXPECT_EQ(ListingFileName("outlst"), "outlst");
}

TEST_F(Writer, WritesOneCrLfLinePerRowAndReplacesAnOldFile)
{
    {
        // The inner block closes the stream, so the old text is on disk before Save runs. It is
        // longer than the new listing, so overwriting it without cutting it off would leave a
        // tail.
        std::ofstream old(dir + "/out.lst");
        old << "an older and much longer listing that must go entirely\n";
    }
    ASSERT_TRUE(Save("out", SampleRows(), false));
    EXPECT_EQ(ReadAll(dir + "/out.lst"), "C000 LDA #$05\r\nC002 STA $D020\r\nC005 RTS\r\n");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.lst"}) << "no temporary file is left";
}

TEST_F(Writer, EmptyListingWritesNothing)
{
    {
        std::ofstream old(dir + "/keep.lst");
        old << "keep";
    }
    // An empty listing counts as success but touches nothing: an existing file keeps its contents
    // and no new one appears.
    EXPECT_TRUE(Save("keep.lst", {}, true));
    EXPECT_TRUE(Save("new", {}, true));
    EXPECT_EQ(ReadAll(dir + "/keep.lst"), "keep");
    EXPECT_EQ(Entries(), std::vector<std::string>{"keep.lst"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(Writer, FailureIsReportedAndLeavesNoTrace)
{
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(dir + "/folder.lst")));
    EXPECT_FALSE(Save("folder.lst", SampleRows(), true));
    EXPECT_FALSE(Save("gone/out", SampleRows(), true));
    // The message gives the final path, with .lst already added to gone/out. The missing folder is
    // not created either.
    EXPECT_EQ(messages, (std::vector<std::string>{"Error write:" + dir + "/folder.lst", "Error write:" + dir + "/gone/out.lst"}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"folder.lst"});
}

TEST_F(Writer, SavingThroughALinkReplacesTheFileItPointsTo)
{
#ifdef _WIN32
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    {
        std::ofstream old(dir + "/real.lst");
        old << "old";
    }
    ASSERT_EQ(symlink("real.lst", (dir + "/link.lst").c_str()), 0);
    ASSERT_TRUE(Save("link.lst", SampleRows(), false));
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and report a regular file even
    // with the link intact.
    ASSERT_EQ(lstat((dir + "/link.lst").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadAll(dir + "/real.lst").substr(0, 13), "C000 LDA #$05");
#endif
}

TEST_F(Writer, NothingButARegularFileIsReplaced)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and symbolic links are POSIX";
#else
    ASSERT_EQ(mkfifo((dir + "/pipe.lst").c_str(), 0644), 0);
    // A link to a special file stands for /dev/null and its kind, without risking the real one.
    ASSERT_EQ(symlink("pipe.lst", (dir + "/link.lst").c_str()), 0);
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so a save
    // that simply opened it would hang.
    EXPECT_FALSE(Save("pipe.lst", SampleRows(), false));
    EXPECT_FALSE(Save("link.lst", SampleRows(), false));
    struct stat info {};
    ASSERT_EQ(lstat((dir + "/pipe.lst").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(messages, (std::vector<std::string>{"Error write:" + dir + "/pipe.lst", "Error write:" + dir + "/link.lst"}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.lst", "pipe.lst"}));
#endif
}

TEST_F(Writer, NamesOutsideTheAnsiCodePageAreSaved)
{
    const std::string name = "\xCE\xBA\xCE\xB1-\xE6\x97\xA5-\xF0\x9F\x98\x80";
    // The name goes in as UTF-8 and must come back from the folder byte for byte.
    ASSERT_TRUE(Save(name, SampleRows(), false));
    EXPECT_EQ(Entries(), std::vector<std::string>{name + ".lst"});
    EXPECT_EQ(ReadAll(dir + "/" + name + ".lst").substr(0, 15), "C000 LDA #$05\r\n");
    // Saved again, the file is replaced in place and nothing else appears.
    ASSERT_TRUE(Save(name + ".lst", SampleRows(), true));
    EXPECT_EQ(Entries(), std::vector<std::string>{name + ".lst"});
}

// Files put in place together: where a later one cannot take its name, those already placed
// get their old contents back (and one that was new goes again), and nothing is left behind.
TEST_F(Writer, FilesPlacedTogetherAreAllReplacedOrNone)
{
    std::ofstream(FsPath(dir + "/old.s"), std::ios::binary) << "old source";
    std::ofstream(FsPath(dir + "/old.marks"), std::ios::binary) << "old marks";
    // Both rounds fail at the third file. In the first, files[0] replaces an existing file, and in
    // the second it creates a new one, which the rollback must remove. As each round ends with the
    // old contents restored, the next starts from the same state.
    for (const bool firstIsNew : {false, true}) {
        const std::string first = dir + (firstIsNew ? "/new.s" : "/old.s");
        std::vector<PreparedFile> files(3);
        ASSERT_TRUE(PrepareFile(first, "new source", files[0]));
        ASSERT_TRUE(PrepareFile(dir + "/old.marks", "new marks", files[1]));
        ASSERT_TRUE(PrepareFile(dir + "/gone", "new third", files[2]));
        // The third name becomes a folder after its file was written: it cannot be replaced.
        std::filesystem::create_directory(FsPath(dir + "/gone"));
        // With something inside, the folder can't be removed as an empty one to make way for the
        // file.
        std::filesystem::create_directory(FsPath(dir + "/gone/inside"));
        // 99 is no valid index, so finding 2 afterwards proves the call set it.
        std::size_t failed = 99;
        EXPECT_FALSE(PlacePreparedFiles(files, true, failed));
        EXPECT_EQ(failed, 2u);
        EXPECT_EQ(ReadAll(dir + "/old.s"), "old source");
        EXPECT_EQ(ReadAll(dir + "/old.marks"), "old marks");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"gone", "old.marks", "old.s"}));
        // The name must be free again, or the next round's PrepareFile would meet a folder there.
        std::filesystem::remove_all(FsPath(dir + "/gone"));
    }
    std::vector<PreparedFile> files(2);
    ASSERT_TRUE(PrepareFile(dir + "/old.s", "new source", files[0]));
    ASSERT_TRUE(PrepareFile(dir + "/old.marks", "new marks", files[1]));
    std::size_t failed = 99;
    EXPECT_TRUE(PlacePreparedFiles(files, true, failed));
    // The folder is compared only after this call, so nothing here says whether old copies still
    // lie in it between placing and finishing.
    FinishPlacedFiles(files, true);
    EXPECT_EQ(ReadAll(dir + "/old.s"), "new source");
    EXPECT_EQ(ReadAll(dir + "/old.marks"), "new marks");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"old.marks", "old.s"}));
}
