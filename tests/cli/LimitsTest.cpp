// What kelvane-list does at the limits: no input blocks (a FIFO nobody writes), no name makes
// it abort, a small stack is enough, a slice reads only what it takes and a marks or label file
// too large says so. The cases that need a FIFO, a device, a sparse file or a resource limit
// run the real executable in a child with a bounded wait, so that a hang fails instead of
// holding up the run.

#include "ListerProcess.h"
#include "../source/Assemble.h"

#include "SourceNames.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const std::string Border = std::string(FIXTURES) + "/border.prg";

struct Limits : TempFolderTest {
    std::string Write(const std::string &name, const std::string &text)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(FsPath(path), std::ios::binary) << text;
        return path;
    }
};

ListerRun InProcess(const std::vector<std::string> &args)
{
    ListerRun run;
    run.code = RunLister(args, run.out, run.err);
    return run;
}

TEST_F(Limits, ANameOverTheLongestLengthIsABadLineAndNeverAnAbort)
{
    const std::string longest(LongestName, 'n');
    const std::string over = longest + "x";
    // The case: a name of 100 KB on an address that every instruction uses.
    const std::string huge(100000, 'h');
    struct Case {
        const char *what;
        std::string marks, labels; // the text of each, where given
        std::string expected;      // the message, after the file's name
    };
    const std::vector<Case> cases = {
        {"label in a marks file", "label $C002 " + over + "\n", "", ":1: a name of 201 characters (200 at most)\n"},
        {"huge label in a marks file", "code $C000\nlabel $D020 " + huge + "\n", "", ":2: a name of 100000 characters (200 at most)\n"},
        {"VICE label line", "", "al C:C002 ." + over + "\n", ":1: a name of 201 characters (200 at most)\n"},
        {"assignment line", "", "ok = $C000\n" + huge + " = $D020\n", ":2: a name of 100000 characters (200 at most)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--format", "ca65", "-o", dir + "/out.s"};
        const std::string file = !c.marks.empty() ? Write("m.marks", c.marks) : Write("l.lbl", c.labels);
        args.insert(args.end(), {!c.marks.empty() ? "--marks" : "--labels", file, Border});
        const ListerRun run = InProcess(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, file + c.expected);
        EXPECT_FALSE(std::filesystem::exists(FsPath(dir + "/out.s")));
    }
}

TEST_F(Limits, NamesOfTheLongestLengthAssembleInEveryAssembler)
{
    // Each name at its label, in the operands and beside the bytes as a comment: dasm, whose
    // lines hold 511 characters, takes them as the others do.
    const std::string branch = std::string(LongestName - 1, 'b') + "1";
    const std::string border = std::string(LongestName - 1, 'r') + "2";
    const std::string marks = Write("m.marks", "label $C002 " + branch + "\n");
    const std::string labels = Write("l.lbl", border + " = $D020\n");
    for (const char *format : {"ca65", "acme", "64tass", "dasm", "xa"}) {
        SCOPED_TRACE(format);
        const ListerRun run = InProcess({"--format", format, "--bytes", "--marks", marks, "--labels", labels, Border});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(branch), std::string::npos);
        EXPECT_NE(run.out.find(border), std::string::npos);
#ifndef _WIN32
        SourceFormat sourceFormat{};
        ASSERT_TRUE(ParseSourceFormat(format, sourceFormat));
        const Assembled assembled = Assemble(sourceFormat, run.out, dir);
        EXPECT_TRUE(assembled.ok) << assembled.log;
        EXPECT_EQ(assembled.bytes, ReadAll(Border).substr(2));
#endif
    }
}

#ifndef _WIN32

// The real executable in a child: stdout and stderr into files, killed by SIGALRM where it
// runs past `seconds`, with a stack of `stackBytes` where given.
struct ChildRun {
    bool exited = false; // false where a signal ended it (a crash, or the alarm of a hang)
    int code = -1;
    std::string out, err;
};

ChildRun RunChild(const std::string &dir, std::vector<std::string> args, unsigned seconds = 20, rlim_t stackBytes = 0)
{
    const std::string out = dir + "/child.out", err = dir + "/child.err";
    args.insert(args.begin(), ListerPath());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        if (stackBytes != 0) {
            const rlimit limit{stackBytes, stackBytes};
            ::setrlimit(RLIMIT_STACK, &limit);
        }
        ::alarm(seconds); // kept across exec: a hang ends by the signal
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildRun run;
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

TEST_F(Limits, AFifoNobodyWritesNeverBlocks)
{
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // Read as a program it is an empty file, as the plain load says; as a marks or label file
    // it holds no line.
    const std::vector<Case> cases = {
        {{"--platform", "nes", fifo}, 1, "Empty file:" + fifo + "\n"},
        {{"--platform", "apple2", fifo}, 1, "Empty file:" + fifo + "\n"},
        {{"--platform", "a2600", fifo}, 1, "Empty file:" + fifo + "\n"},
        {{"--offset", "1", fifo}, 1, "Empty file:" + fifo + "\n"},
        {{"--length", "1", fifo}, 1, "Empty file:" + fifo + "\n"},
        {{fifo}, 1, "Empty file:" + fifo + "\n"},
        {{"--marks", fifo, Border}, 0, ""},
        {{"--format", "ca65", "--labels", fifo, Border}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        const ChildRun run = RunChild(dir, c.args, 10);
        ASSERT_TRUE(run.exited) << "ended by signal " << -run.code;
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(Limits, APipeWithAWriterIsStillReadToItsEnd)
{
    // A shell's <(...): /dev/fd/N of a pipe whose writer is running, and may be slow.
    const std::string script = Write("run.sh", Quote(ListerPath()) + " --format ca65 --marks <(sleep 1; echo 'label $C002 flash')" +
                                                   " --labels <(echo 'BORDER = $D020') " + Quote(Border) + "\n");
    ListerRun piped;
    piped.code = RunShell("timeout 20 bash " + Quote(script) + " >" + Quote(dir + "/piped.out") + " 2>" + Quote(dir + "/piped.err"));
    piped.out = ReadAll(dir + "/piped.out");
    piped.err = ReadAll(dir + "/piped.err");
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_NE(piped.out.find("flash:"), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("inc BORDER"), std::string::npos) << piped.out;
}

TEST_F(Limits, ASmallStackIsEnough)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more stack than 64 KiB for itself";
#else
    const std::string raw = Write("code.bin", ReadAll(Border).substr(2));
    const std::string marks = Write("m.marks", "label $C002 flash\nbyte $C00C-$C00E\n");
    const std::vector<std::vector<std::string>> cases = {
        {Border},
        {"--start", "$C000", raw},
        {"--trace", Border},
        {"--format", "ca65", Border},
        {"--format", "acme", "--trace", "--marks", marks, Border},
        {"--platform", "a2600", "--offset", "2", "--length", "13", Border},
    };
    for (const std::vector<std::string> &args : cases) {
        SCOPED_TRACE(args.front());
        const ChildRun roomy = RunChild(dir, args);
        const ChildRun small = RunChild(dir, args, 20, 64 * 1024);
        ASSERT_TRUE(small.exited) << "ended by signal " << -small.code;
        EXPECT_EQ(small.code, roomy.code);
        EXPECT_EQ(small.out, roomy.out);
        EXPECT_EQ(small.err, roomy.err);
    }
#endif
}

TEST_F(Limits, ASliceReadsOnlyWhatItTakesAndATooLargeFileSaysSo)
{
    // Sparse files: their size costs no disk.
    const auto sparse = [&](const std::string &name, off_t size) {
        const std::string path = dir + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    };
    const std::string big = sparse("big.bin", 100LL << 20);
    const std::string bigMarks = sparse("big.marks", (64LL << 20) + 1);
    const std::string bigLabels = sparse("big.lbl", (64LL << 20) + 1);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;    // the first line of standard error
        std::string first;  // the first line of the listing (CR LF line ends), where one is made
    };
    const std::vector<Case> cases = {
        {{"--length", "100", "--start", "$1000", "/dev/zero"}, 0, "", "1000 BRK\r"},
        {{"--offset", "$5000000", "--length", "100", big}, 0, "", "0000 BRK\r"},
        {{"--offset", "104857590", "--length", "100", big}, 2,
         "kelvane-list: --offset 104857590 with --length 100 lies beyond the end of " + big + " (104857600 bytes)", ""},
        {{"--offset", "104857500", big}, 0, "", "0000 BRK\r"},
        {{"--platform", "a2600", "/dev/zero"}, 1, "not 2 KiB or 4 KiB 2600 cartridge:/dev/zero", ""},
        {{"--platform", "a2600", "--length", "4096", "/dev/zero"}, 0, "", "F000 BRK\r"},
        {{"--platform", "nes", "/dev/zero"}, 1, "Does not fit in memory:/dev/zero", ""},
        {{"/dev/zero"}, 1, "Empty file:/dev/zero", ""},
        {{"--offset", "1", "/dev/zero"}, 1, "Does not fit in memory:/dev/zero", ""},
        {{"--marks", bigMarks, Border}, 1, bigMarks + ": too large for a marks file (over 64 MiB)", ""},
        {{"--marks", "/dev/zero", Border}, 1, "/dev/zero: too large for a marks file (over 64 MiB)", ""},
        {{"--format", "ca65", "--labels", bigLabels, Border}, 1, bigLabels + ": too large for a label file (over 64 MiB)", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back() + " after " + c.args.front());
        const ChildRun run = RunChild(dir, c.args);
        ASSERT_TRUE(run.exited) << "ended by signal " << -run.code;
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.first);
    }
}

#endif

} // namespace
