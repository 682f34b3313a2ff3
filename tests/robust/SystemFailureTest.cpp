// The loader and the writer under the failures a system can give: directories, links to
// nowhere, files that cannot be opened, files that shrink or grow while being loaded, a full
// or read-only disk when saving, a folder that disappears. Cases that need a privilege or a
// kernel file the machine lacks skip with the reason.

#include "RobustSupport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace robust {
namespace {

#ifndef _WIN32

// Runs `body` in a child process and returns what it wrote to its pipe (its verdict); used
// where a test must change what the process may do (drop root, limit file size).
std::string InChild(const std::function<std::string()> &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "SKIP pipe: " + std::string(std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0)
        return "SKIP fork: " + std::string(std::strerror(errno));
    if (pid == 0) {
        ::close(fds[0]);
        const std::string verdict = body();
        const ssize_t n = ::write(fds[1], verdict.data(), verdict.size());
        ::_exit(n == static_cast<ssize_t>(verdict.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string verdict;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        verdict.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "FAIL child ended abnormally: " + verdict;
    return verdict;
}
#endif

// A listing of the whole address space: about 2 MB of text.
[[maybe_unused]] Listing BigListing() // used by tests that Windows skips
{
    static ProgramState full;
    full.addressSpace.fill(0xEA);
    full.range = {0, AddressSpaceSize};
    Listing rows;
    BuildListingRows(full, rows);
    return rows;
}

const std::string OldListing = "C000 LDA #$05 ; the old listing\r\n";

// ---------------------------------------------------------------------------------------------
// Loader

TEST_F(RobustTest, DirectoryNamedAsProgramIsErrorRead)
{
    for (const char *name : {"folder.prg", "folder.xex", "folder.bin"}) {
        ASSERT_TRUE(std::filesystem::create_directory(Path(name)));
        EXPECT_FALSE(Load(Path(name)));
        ExpectFailure("Error read:" + Path(name));
        EXPECT_EQ(asked, 0) << "no start address is asked for a folder";
    }
}

TEST_F(RobustTest, LinkToNowhereIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    ASSERT_EQ(::symlink(Path("never-there.prg").c_str(), Path("dangling.prg").c_str()), 0);
    EXPECT_FALSE(Load(Path("dangling.prg")));
    ExpectFailure("Error read:" + Path("dangling.prg"));
#endif
}

TEST_F(RobustTest, LinkLoopIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    ASSERT_EQ(::symlink(Path("loop-b.xex").c_str(), Path("loop-a.xex").c_str()), 0);
    ASSERT_EQ(::symlink(Path("loop-a.xex").c_str(), Path("loop-b.xex").c_str()), 0);
    EXPECT_FALSE(Load(Path("loop-a.xex")));
    ExpectFailure("Error read:" + Path("loop-a.xex"));
#endif
}

TEST_F(RobustTest, MissingFileAndMissingFolderAreErrorRead)
{
    EXPECT_FALSE(Load(Path("missing.prg")));
    ExpectFailure("Error read:" + Path("missing.prg"));
    EXPECT_FALSE(Load(Path("no-such-folder/game.prg")));
    ExpectFailure("Error read:" + Path("no-such-folder/game.prg"));
}

TEST_F(RobustTest, FolderThatDisappearedIsErrorRead)
{
    const std::string folder = Path("gone");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    WriteWhole(folder + "/game.prg", Bytes({0x00, 0xC0, 0xEA}));
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(Load(folder + "/game.prg"));
    ExpectFailure("Error read:" + folder + "/game.prg");
}

// The file and its folder vanish while the start-address dialog is open: the file is already
// open, so its bytes still arrive and the load succeeds. (Windows refuses to delete them while
// the file is open; the load succeeds all the same.)
TEST_F(RobustTest, FolderThatDisappearsDuringTheDialogStillLoads)
{
    const std::string folder = Path("vanishing");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    WriteWhole(folder + "/code.bin", Bytes({0xEA, 0x60}));
    duringDialog = [&] {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    };
    EXPECT_TRUE(Load(folder + "/code.bin", "$3000"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(state.range.RangeStart, 0x3000);
    EXPECT_EQ(state.range.RangeEnd, 0x3002);
    EXPECT_EQ(state.addressSpace[0x3000], 0xEA);
    EXPECT_EQ(state.addressSpace[0x3001], 0x60);
}

// Unreadable by permission: root ignores permissions, so as root the load runs in a child
// that has given up root for the "nobody" user.
TEST_F(RobustTest, FileWithoutReadPermissionIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits, root and fork(); FileLockedByAnotherProgramIsErrorRead stands for it";
#else
    const std::string path = Path("locked.prg");
    WriteWhole(path, Bytes({0x00, 0xC0, 0xEA}));
    ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
    if (::geteuid() != 0) {
        EXPECT_FALSE(Load(path));
        ExpectFailure("Error read:" + path);
        return;
    }
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0); // nobody must reach the file to be refused by it
    const std::string verdict = InChild([&]() -> std::string {
        const gid_t nobodyGroup = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(65534) != 0)
            return "SKIP cannot give up root: " + std::string(std::strerror(errno));
        if (::access(dir.c_str(), X_OK) != 0)
            return "SKIP the temporary folder is out of reach for nobody";
        if (!Load(path))
            return messages.size() == 1 ? "OK " + messages[0] : "FAIL messages: " + std::to_string(messages.size());
        return "FAIL the load succeeded";
    });
    if (verdict.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << verdict;
    EXPECT_EQ(verdict, "OK Error read:" + path);
    ExpectNothingChanged(); // the parent's state was never touched
#endif
}

// A file that reports a size but refuses to be opened for reading, root or not: a write-only
// kernel attribute in /sys, reached through a link named as a PRG file.
TEST_F(RobustTest, FileThatCannotBeOpenedEvenByRootIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "/sys is Linux's";
#else
    std::string target;
    for (const char *pattern : {"/sys/kernel/mm/hugepages/*/demote", "/sys/bus/*/drivers_probe",
                                "/sys/devices/*/*/rescan", "/sys/module/*/uevent", "/sys/bus/*/uevent"}) {
        glob_t found{};
        if (::glob(pattern, 0, nullptr, &found) == 0) {
            for (std::size_t i = 0; i < found.gl_pathc && target.empty(); ++i) {
                struct stat info {};
                if (::stat(found.gl_pathv[i], &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
                    continue;
                const int fd = ::open(found.gl_pathv[i], O_RDONLY);
                if (fd >= 0)
                    ::close(fd);
                else
                    target = found.gl_pathv[i];
            }
        }
        ::globfree(&found);
        if (!target.empty())
            break;
    }
    if (target.empty())
        GTEST_SKIP() << "no write-only kernel attribute in /sys on this machine";
    ASSERT_EQ(::symlink(target.c_str(), Path("attribute.prg").c_str()), 0);
    EXPECT_FALSE(Load(Path("attribute.prg")));
    ExpectFailure("Error read:" + Path("attribute.prg"));
#endif
}

// The file shrinks after its size was taken: the raw loader asks for the address with the
// file open, and the file is cut short meanwhile.
TEST_F(RobustTest, RawFileThatShrinksDuringTheDialogIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets nobody write a file the loader holds open; OpenProgramFileCannotBeWrittenMeanwhile stands for it";
#else
    const std::string path = Path("shrinking.bin");
    WriteWhole(path, std::string(300, '\x55'));
    duringDialog = [&] { ASSERT_EQ(::truncate(path.c_str(), 100), 0); };
    EXPECT_FALSE(Load(path, "$4000"));
    EXPECT_EQ(asked, 1);
    ExpectFailure("Error read:" + path);
#endif
}

TEST_F(RobustTest, RawFileEmptiedDuringTheDialogIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets nobody write a file the loader holds open; OpenProgramFileCannotBeWrittenMeanwhile stands for it";
#else
    const std::string path = Path("emptied.bin");
    WriteWhole(path, std::string(10, '\x55'));
    duringDialog = [&] { ASSERT_EQ(::truncate(path.c_str(), 0), 0); };
    EXPECT_FALSE(Load(path, "$4000"));
    ExpectFailure("Error read:" + path);
#endif
}

// A file that grows meanwhile: the size at the start of the load counts, the rest is ignored.
TEST_F(RobustTest, RawFileThatGrowsDuringTheDialogLoadsItsFirstSize)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets nobody write a file the loader holds open; OpenProgramFileCannotBeWrittenMeanwhile stands for it";
#else
    const std::string path = Path("growing.bin");
    WriteWhole(path, Bytes({1, 2, 3}));
    duringDialog = [&] { WriteWhole(path, Bytes({1, 2, 3, 4, 5, 6, 7, 8})); };
    EXPECT_TRUE(Load(path, "$4000"));
    EXPECT_EQ(state.range.RangeStart, 0x4000);
    EXPECT_EQ(state.range.RangeEnd, 0x4003);
    EXPECT_EQ(state.addressSpace[0x4003], before.addressSpace[0x4003]);
#endif
}

#ifndef _WIN32
// Kernel attributes report 4096 bytes and deliver a few: a PRG or raw file that delivers
// less than its size said.
std::string ShortDeliveringFile()
{
    for (const char *candidate : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
                                  "/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state"}) {
        struct stat info {};
        if (::stat(candidate, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 64)
            continue;
        const std::string text = ReadWhole(candidate);
        if (!text.empty() && static_cast<off_t>(text.size()) + 2 < info.st_size)
            return candidate;
    }
    return {};
}
#endif

TEST_F(RobustTest, PrgFileThatDeliversLessThanItsSizeIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "/sys is Linux's";
#else
    const std::string target = ShortDeliveringFile();
    if (target.empty())
        GTEST_SKIP() << "no /sys attribute that reports more bytes than it delivers";
    ASSERT_EQ(::symlink(target.c_str(), Path("short.prg").c_str()), 0);
    EXPECT_FALSE(Load(Path("short.prg")));
    ExpectFailure("Error read:" + Path("short.prg"));
#endif
}

TEST_F(RobustTest, RawFileThatDeliversLessThanItsSizeIsErrorRead)
{
#ifdef _WIN32
    GTEST_SKIP() << "/sys is Linux's";
#else
    const std::string target = ShortDeliveringFile();
    if (target.empty())
        GTEST_SKIP() << "no /sys attribute that reports more bytes than it delivers";
    ASSERT_EQ(::symlink(target.c_str(), Path("short.bin").c_str()), 0);
    EXPECT_FALSE(Load(Path("short.bin"), "$1000"));
    EXPECT_EQ(asked, 1);
    ExpectFailure("Error read:" + Path("short.bin"));
#endif
}

// A FIFO and a device report size 0: "Empty file:", and the loader never blocks opening them.
TEST_F(RobustTest, FifoAndDeviceAreEmptyFilesAndNeverBlock)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and /dev are POSIX; NulDeviceIsAnEmptyFile stands for it";
#else
    ASSERT_EQ(::mkfifo(Path("pipe.prg").c_str(), 0644), 0);
    EXPECT_FALSE(Load(Path("pipe.prg")));
    ExpectFailure("Empty file:" + Path("pipe.prg"));
    ASSERT_EQ(::symlink("/dev/zero", Path("zero.bin").c_str()), 0);
    EXPECT_FALSE(Load(Path("zero.bin")));
    ExpectFailure("Empty file:" + Path("zero.bin"));
    EXPECT_EQ(asked, 0);
#endif
}

#ifdef _WIN32
// A file another program holds open without sharing it: it cannot be opened for reading.
TEST_F(RobustTest, FileLockedByAnotherProgramIsErrorRead)
{
    const std::string path = Path("locked.prg");
    WriteWhole(path, Bytes({0x00, 0xC0, 0xEA}));
    const HANDLE holder = ::CreateFileW(FsPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Load(path));
    ::CloseHandle(holder);
    ExpectFailure("Error read:" + path);
}

// While the loader holds the file open (the start-address dialog), nobody may write it: the
// bytes that were there when the load began are the ones that load.
TEST_F(RobustTest, OpenProgramFileCannotBeWrittenMeanwhile)
{
    const std::string path = Path("held.bin");
    WriteWhole(path, Bytes({1, 2, 3}));
    bool written = true;
    duringDialog = [&] {
        std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
        written = out.is_open();
    };
    EXPECT_TRUE(Load(path, "$4000"));
    EXPECT_FALSE(written) << "another program wrote the file the loader had open";
    EXPECT_EQ(state.range.RangeEnd, 0x4003);
    EXPECT_EQ(state.addressSpace[0x4002], 3);
    EXPECT_EQ(ReadWhole(path), Bytes({1, 2, 3}));
}

// The NUL device reports size 0, like a POSIX device: "Empty file:", never read.
TEST_F(RobustTest, NulDeviceIsAnEmptyFile)
{
    EXPECT_FALSE(Load("NUL"));
    ExpectFailure("Empty file:NUL");
}
#else
TEST_F(RobustTest, FileLockedByAnotherProgramIsErrorRead)
{
    GTEST_SKIP() << "POSIX has no mandatory locks; FileWithoutReadPermissionIsErrorRead stands for it";
}

TEST_F(RobustTest, OpenProgramFileCannotBeWrittenMeanwhile)
{
    GTEST_SKIP() << "POSIX lets others write an open file; RawFileThatShrinksDuringTheDialogIsErrorRead covers it";
}

TEST_F(RobustTest, NulDeviceIsAnEmptyFile)
{
    GTEST_SKIP() << "the NUL device is Windows'; FifoAndDeviceAreEmptyFilesAndNeverBlock stands for it";
}
#endif

// ---------------------------------------------------------------------------------------------
// Writer


TEST_F(WriterTest, FullDiskLeavesTheOldListingAndNoTemporaryFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "mounting a small tmpfs is Linux's";
#else
    const std::string disk = MountSmallDisk("size=64k,mode=0755");
    if (disk.empty())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << mountError;
    const std::string name = disk + "/program.lst";
    WriteWhole(name, OldListing);
    EXPECT_FALSE(Save(disk + "/program", BigListing()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error write:" + name);
    EXPECT_EQ(ReadWhole(name), OldListing);
    EXPECT_EQ(Entries(disk), std::vector<std::string>{"program.lst"});
    // Room enough for a small listing: the same disk then takes it.
    EXPECT_TRUE(Save(disk + "/program", rows));
    EXPECT_EQ(ReadWhole(name), ListingText(rows, true));
    EXPECT_EQ(Entries(disk), std::vector<std::string>{"program.lst"});
#endif
}

TEST_F(WriterTest, ReadOnlyDiskLeavesTheOldListing)
{
#ifdef _WIN32
    GTEST_SKIP() << "mounting a small tmpfs is Linux's";
#else
    const std::string disk = MountSmallDisk("size=64k,mode=0755");
    if (disk.empty())
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << mountError;
    const std::string name = disk + "/program.lst";
    WriteWhole(name, OldListing);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") != 0)
        GTEST_SKIP() << "cannot remount read-only: " << std::strerror(errno);
    EXPECT_FALSE(Save(name, rows));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error write:" + name);
    EXPECT_EQ(ReadWhole(name), OldListing);
    EXPECT_EQ(Entries(disk), std::vector<std::string>{"program.lst"});
#endif
}

// The same failure part-way through the write without mounting anything: the child may not
// make files larger than 4 KiB, so the write fails as on a full disk.
TEST_F(WriterTest, WriteFailingPartWayLeavesTheOldListingAndNoTemporaryFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "setrlimit() and fork() are POSIX";
#else
    const std::string name = Path("limited.lst");
    WriteWhole(name, OldListing);
    const Listing big = BigListing();
    const std::string verdict = InChild([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "SKIP setrlimit: " + std::string(std::strerror(errno));
        const bool ok = Save(name, big);
        return ok ? "FAIL saved" : messages.size() == 1 ? "OK " + messages[0] : "FAIL no message";
    });
    if (verdict.rfind("SKIP", 0) == 0)
        GTEST_SKIP() << verdict;
    EXPECT_EQ(verdict, "OK Error write:" + name);
    EXPECT_EQ(ReadWhole(name), OldListing);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"limited.lst"});
#endif
}

TEST_F(WriterTest, FolderThatDisappearedIsErrorWrite)
{
    const std::string folder = Path("gone");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(Save(folder + "/out", rows));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error write:" + folder + "/out.lst");
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(WriterTest, FolderOfTheChosenNameIsErrorWriteAndStays)
{
    const std::string name = Path("out.lst");
    ASSERT_TRUE(std::filesystem::create_directory(name));
    WriteWhole(name + "/inside", "keep");
    EXPECT_FALSE(Save(name, rows));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error write:" + name);
    EXPECT_EQ(ReadWhole(name + "/inside"), "keep");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.lst"});
}

TEST_F(WriterTest, ExistingListingIsReplacedWholeAndKeepsItsPermissions)
{
    const std::string name = Path("kept.lst");
    WriteWhole(name, OldListing);
#ifndef _WIN32
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
#endif
    EXPECT_TRUE(Save(name, rows, false));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadWhole(name), ListingText(rows, false));
#ifndef _WIN32 // Windows has no permission bits to keep
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"kept.lst"});
}

TEST_F(WriterTest, EmptyListingTouchesNothing)
{
    const std::string name = Path("old.lst");
    WriteWhole(name, OldListing);
    EXPECT_TRUE(Save(name, Listing{}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadWhole(name), OldListing);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"old.lst"});
}

// Saving through a link writes the file the link points to; the link stays a link.
TEST_F(WriterTest, LinkToAListingReplacesItsTarget)
{
#ifdef _WIN32
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0755), 0);
    const std::string target = Path("elsewhere/real.lst");
    WriteWhole(target, OldListing);
    ASSERT_EQ(::symlink(target.c_str(), Path("link.lst").c_str()), 0);
    EXPECT_TRUE(Save(Path("link.lst"), rows));
    EXPECT_EQ(ReadWhole(target), ListingText(rows, true));
    struct stat info {};
    ASSERT_EQ(::lstat(Path("link.lst").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Entries(Path("elsewhere")), std::vector<std::string>{"real.lst"});
#endif
}

// A link to nowhere under the chosen name: the listing is written under that name.
TEST_F(WriterTest, LinkToNowhereGetsTheListing)
{
#ifdef _WIN32
    GTEST_SKIP() << "making a symbolic link takes a privilege on Windows";
#else
    ASSERT_EQ(::symlink(Path("missing/none.lst").c_str(), Path("dangling.lst").c_str()), 0);
    EXPECT_TRUE(Save(Path("dangling.lst"), rows));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadWhole(Path("dangling.lst")), ListingText(rows, true));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"dangling.lst"});
#endif
}

} // namespace
} // namespace robust
