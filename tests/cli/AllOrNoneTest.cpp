// Of the outputs of one run (-o, --save-marks, --save-labels, standard output), all are written
// or every old file keeps its old bytes, whatever happens on the way: an output that cannot be
// placed after others were, standard output failing last, a stop by a signal at any step, a
// file-size limit, files of other users. Nothing is ever left behind beside the outputs.

#include "ListerProcess.h"
#include "SystemFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const std::string Border = std::string(FIXTURES) + "/border.prg";

struct AllOrNone : TempFolderTest {
    std::string Write(const std::string &name, const std::string &text)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(FsPath(path), std::ios::binary) << text;
        return path;
    }
    std::set<std::string> Files(const std::string &folder) const
    {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(FsPath(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A program whose source is some megabytes, far more than a pipe holds.
    std::string BigProgram()
    {
        std::string bytes(0xC000, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        return Write("big.bin", bytes);
    }
};

#ifndef _WIN32

// How a child ended: "exit N" or "signal N".
std::string Ending(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "other";
}

// Runs `body` in a child and returns how it ended.
template <typename Body> std::string InChild(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Ending(status);
}

// The same in a child that has given up root for `uid` and the group "nobody".
template <typename Body> std::string AsUser(uid_t uid, Body body)
{
    return InChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
        body();
    });
}

constexpr uid_t Nobody = 65534;
constexpr uid_t SomeoneElse = 64123; // a user with no files of this test's own

// Standard output is an output like the others: where it fails, the files written with it get
// their old contents back, or go again where they were new.
TEST_F(AllOrNone, StandardOutputThatFailsPutsTheFilesBack)
{
    Write("old.marks", "old marks");
    const std::string program = Write("b.prg", ReadAll(Border));
    for (const char *output : {"/dev/full", "&-"}) {
        const std::string command = Quote(ListerPath()) + " --save-marks " + Quote(dir + "/old.marks") + " --save-labels " +
                                    Quote(dir + "/new.lbl") + " " + Quote(program) + " >" + output + " 2>" + Quote(dir + "/err");
        EXPECT_EQ(RunShell(command), 1) << output;
        EXPECT_EQ(ReadAll(dir + "/err"), "Error write:standard output\n") << output;
        EXPECT_EQ(ReadAll(dir + "/old.marks"), "old marks") << output;
        EXPECT_EQ(Files(dir), (std::set<std::string>{"b.prg", "err", "old.marks"})) << output;
    }
}

// A stop at any step of writing the outputs (a temporary made or written, an old file copied,
// a file placed, standard output under way) leaves every old file as it was and nothing
// beside them; a stop after the last step, every file new.
TEST_F(AllOrNone, AStopAtAnyStepLeavesEveryOutputOldOrEveryOutputNew)
{
    const std::string program = Write("b.prg", ReadAll(Border));
    const std::vector<std::string> args = {"--format", "ca65", "-o", dir + "/old.s", "--save-marks", dir + "/old.marks",
                                           "--save-labels", dir + "/new.lbl", program};
    static int stopAt;
    static int steps;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        bool finished = false;
        int oldSeen = 0;
        for (stopAt = 1; !finished && stopAt < 40; ++stopAt) {
            Write("old.s", "old source");
            Write("old.marks", "old marks");
            const std::string ending = InChild([&] {
                GuardOutputsAgainstStops();
                steps = 0;
                static int stopSignal;
                stopSignal = signal;
                OutputStepHook = [] {
                    if (++steps == stopAt)
                        ::raise(stopSignal);
                };
                std::string out, err;
                ::_exit(RunLister(args, out, err));
            });
            const bool old = ReadAll(dir + "/old.s") == "old source" && ReadAll(dir + "/old.marks") == "old marks";
            const bool now = ReadAll(dir + "/old.s").rfind("; ca65", 0) == 0 &&
                             ReadAll(dir + "/old.marks").rfind("# Kelvane marks", 0) == 0;
            finished = ending == "exit 0";
            EXPECT_EQ(ending, finished ? "exit 0" : "signal " + std::to_string(signal)) << "step " << stopAt;
            EXPECT_TRUE(old || now) << "step " << stopAt;
            EXPECT_TRUE(now || !finished) << "step " << stopAt;
            oldSeen += old;
            const std::set<std::string> expected = old ? std::set<std::string>{"b.prg", "old.marks", "old.s"}
                                                       : std::set<std::string>{"b.prg", "new.lbl", "old.marks", "old.s"};
            EXPECT_EQ(Files(dir), expected) << "step " << stopAt;
            std::filesystem::remove(FsPath(dir + "/new.lbl"));
        }
        // Three temporaries made and written, two old files copied, three placed, the copies
        // removed: the stop was tried at every one of them.
        EXPECT_TRUE(finished);
        EXPECT_GE(oldSeen, 11);
    }
}

// The real program stopped while it writes standard output to a pipe that nobody reads: the
// files it had placed get their old contents back.
TEST_F(AllOrNone, AStopWhileStandardOutputWaitsPutsTheFilesBack)
{
    const std::string program = BigProgram();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Write("old.marks", "old marks");
        Write("old.lbl", "old labels");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const int stop : {SIGTERM, SIGINT, SIGHUP})
                std::signal(stop, SIG_DFL); // a test run in the background may have been told to ignore them
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            const std::string lister = ListerPath();
            const std::string marks = dir + "/old.marks", labels = dir + "/old.lbl";
            ::execl(lister.c_str(), lister.c_str(), "--format", "acme", "--bytes", "--start", "0", "--save-marks", marks.c_str(),
                    "--save-labels", labels.c_str(), program.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Both files new: the program now waits to write the rest of its source.
        bool placed = false;
        for (int i = 0; i < 3000 && !placed; ++i) {
            placed = ReadAll(dir + "/old.marks").rfind("# Kelvane", 0) == 0 && ReadAll(dir + "/old.lbl") != "old labels";
            if (!placed)
                ::usleep(10000);
        }
        EXPECT_TRUE(placed);
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        EXPECT_EQ(Ending(status), "signal " + std::to_string(signal));
        EXPECT_EQ(ReadAll(dir + "/old.marks"), "old marks");
        EXPECT_EQ(ReadAll(dir + "/old.lbl"), "old labels");
        EXPECT_EQ(Files(dir), (std::set<std::string>{"big.bin", "old.lbl", "old.marks"}));
    }
}

// Past the file-size limit a write fails with a message, where the system would otherwise end
// the program at once: for a file and for standard output alike.
TEST_F(AllOrNone, AFileSizeLimitIsAFailedWriteWithNothingLeft)
{
    const std::string program = BigProgram();
    Write("old.s", "old source");
    Write("old.marks", "old marks");
    const std::string limited = "(ulimit -f 64; exec " + Quote(ListerPath()) + " --format ca65 --save-marks " +
                                Quote(dir + "/old.marks") + " --start 0 ";
    const std::pair<std::string, std::string> cases[] = {
        {"-o " + Quote(dir + "/old.s") + " " + Quote(program), "Error write:" + dir + "/old.s\n"},
        {Quote(program) + " >" + Quote(dir + "/old.s"), "Error write:standard output\n"},
    };
    for (const auto &[rest, message] : cases) {
        const std::string command = limited + rest + ") 2>" + Quote(dir + "/err");
        EXPECT_EQ(RunShell(command), 1) << rest;
        EXPECT_EQ(ReadAll(dir + "/err"), message);
        EXPECT_EQ(ReadAll(dir + "/old.marks"), "old marks");
        Write("old.s", "old source");
        EXPECT_EQ(Files(dir), (std::set<std::string>{"big.bin", "err", "old.marks", "old.s"}));
    }
}

// Other users' files. A file the user may not write is refused, as the shell's ">" refuses it,
// though the folder would let a new file take its name. Where an old file cannot be kept (the
// user may write it but not read it), nothing is placed. In a folder with the sticky bit,
// where another user's file may not be replaced, nothing stays behind. A file replaced by root
// keeps its owner.
TEST_F(AllOrNone, OtherUsersFilesAreRefusedOrKeptWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "other users' files need root to be made";
    const std::string program = Write("b.prg", ReadAll(Border));
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(program.c_str(), 0644), 0);
    struct Case {
        const char *why;
        mode_t folderMode;
        mode_t fileMode;
    };
    const Case cases[] = {
        {"read-only", 0777, 0444},
        {"writable, not readable", 0777, 0622},
        {"in a sticky folder", 01777, 0666},
    };
    for (const Case &c : cases) {
        const std::string folder = dir + "/" + std::to_string(c.folderMode) + "-" + std::to_string(c.fileMode);
        std::filesystem::create_directory(FsPath(folder));
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string theirs = folder + "/theirs.marks";
        std::ofstream(FsPath(theirs)) << "their marks";
        ASSERT_EQ(::chown(theirs.c_str(), SomeoneElse, SomeoneElse), 0);
        ASSERT_EQ(::chmod(theirs.c_str(), c.fileMode), 0);
        const std::string mine = folder + "/mine.lbl";
        const std::string ending = AsUser(Nobody, [&] {
            if (::access(program.c_str(), R_OK) != 0)
                ::_exit(77); // the temporary folder lies where nobody cannot reach it
            std::string out, err;
            const int code = RunLister({"--save-labels", mine, "--save-marks", theirs, program}, out, err);
            ::_exit(code == 1 && err == "Error write:" + theirs + "\n" ? 0 : 1);
        });
        if (ending == "exit 77")
            GTEST_SKIP() << "the temporary folder is out of reach for nobody";
        EXPECT_EQ(ending, "exit 0") << c.why;
        struct stat info {};
        ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, SomeoneElse) << c.why;
        ::chmod(theirs.c_str(), 0644);
        EXPECT_EQ(ReadAll(theirs), "their marks") << c.why;
        EXPECT_EQ(Files(folder), (std::set<std::string>{"theirs.marks"})) << c.why;
    }
    const std::string theirs = Write("theirs.marks", "their marks");
    ASSERT_EQ(::chown(theirs.c_str(), SomeoneElse, SomeoneElse), 0);
    std::string out, err;
    EXPECT_EQ(RunLister({"--save-marks", theirs, program}, out, err), 0) << err;
    struct stat info {};
    ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, SomeoneElse);
    EXPECT_EQ(info.st_gid, SomeoneElse);
    EXPECT_EQ(ReadAll(theirs).rfind("# Kelvane marks", 0), 0u);
}

#endif

// A file marked read-only is refused, and so is what would be written with it.
TEST_F(AllOrNone, AReadOnlyFileIsRefusedWithTheOthers)
{
    const std::string program = Write("b.prg", ReadAll(Border));
    const std::string locked = Write("locked.marks", "old marks");
    std::filesystem::permissions(FsPath(locked), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
#ifndef _WIN32
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write a read-only file; OtherUsersFilesAreRefusedOrKeptWhole stands for it";
#endif
    std::string out, err;
    EXPECT_EQ(RunLister({"--save-labels", dir + "/new.lbl", "--save-marks", locked, program}, out, err), 1);
    EXPECT_EQ(err, "Error write:" + locked + "\n");
    EXPECT_EQ(ReadAll(locked), "old marks");
    EXPECT_EQ(Files(dir), (std::set<std::string>{"b.prg", "locked.marks"}));
}

} // namespace
