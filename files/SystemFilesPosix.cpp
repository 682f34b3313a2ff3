// The POSIX side of the system interface: paths go to the system byte for byte.
#include "SystemFiles.h"

#include "OutputsUnderWay.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

PathInfo QueryPath(const std::string &path)
{
    PathInfo info;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return info;
    info.size = static_cast<long long>(status.st_size);
    if (S_ISREG(status.st_mode))
        info.kind = PathKind::Regular;
    else if (S_ISDIR(status.st_mode))
        info.kind = PathKind::Directory;
    else
        info.kind = PathKind::Other;
    return info;
}

namespace {

// Opens `path` for reading and keeps it only where `wanted` accepts what was opened.
bool OpenIf(const std::string &path, InputFile &file, bool (*wanted)(mode_t))
{
    file = InputFile{};
    // Without O_NONBLOCK, opening a FIFO that nobody writes waits for a writer for ever. Once
    // open, the reads wait as usual, and find the end at once where no writer is there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !wanted(opened.st_mode)) {
        ::close(fd);
        return false;
    }
    // A writer started just before (a script's `cat m > fifo &`) may open a moment after us:
    // it has half a second to come, or to write where it is there already.
    if (S_ISFIFO(opened.st_mode)) {
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, 500);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    file.handle = fd;
    file.size = S_ISREG(opened.st_mode) ? static_cast<long long>(opened.st_size) : 0;
    return true;
}

} // namespace

bool OpenInputFile(const std::string &path, InputFile &file)
{
    return OpenIf(path, file, [](mode_t mode) { return S_ISREG(mode); });
}

bool OpenStreamInput(const std::string &path, InputFile &file)
{
    return OpenIf(path, file, [](mode_t mode) { return !S_ISDIR(mode); });
}

long long ReadInputFile(InputFile &file, std::uint8_t *into, long long count)
{
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(file.handle), into, static_cast<std::size_t>(count));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool SeekInputFile(InputFile &file, long long offset)
{
    return ::lseek(static_cast<int>(file.handle), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

void CloseInputFile(InputFile &file)
{
    if (file.handle >= 0)
        ::close(static_cast<int>(file.handle));
    file = InputFile{};
}

namespace {

bool WriteAll(int fd, std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

namespace {

// A new file beside `target` under a short name of its own, so that a target of the longest
// name a folder takes still has one; noted as an output under way as soon as it exists.
int CreateTemporaryBeside(const std::string &target, std::string &temp)
{
    const std::size_t slash = target.rfind('/');
    const std::string pattern = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".kelvane-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd >= 0)
        temp = name.data();
    return fd;
}

// The mode (and, where the system lets us, the owner) of the file replaced, or the mode a new
// file gets; the owner first, since a change of owner clears the set-user-ID bits.
bool TakeModeOf(int fd, const struct stat *existing)
{
    if (existing == nullptr) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd, 0666 & ~mask) == 0;
    }
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    return ::fchmod(fd, existing->st_mode & 07777) == 0;
}

// Writes the file's contents in full and to the disk, then closes it; false, with the file
// removed and forgotten, where anything fails.
bool FinishTemporary(int fd, const std::string &temp, const struct stat *existing, const std::string &text)
{
    const bool written = TakeModeOf(fd, existing) && WriteAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    StopsHeld held;
    ::unlink(temp.c_str());
    ForgetOutput(temp);
    return false;
}

} // namespace

bool PrepareFile(const std::string &name, const std::string &text, PreparedFile &file)
{
    // Saving through a link replaces the file it points to, not the link.
    std::string target = name;
    struct stat linkInfo {};
    if (::lstat(name.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved) != nullptr)
            target = resolved;
    }

    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    // Only a regular file is ever replaced: renaming over a device or a pipe (say /dev/null,
    // reached through a link) would swap a system file for a listing.
    if (replacing && !S_ISREG(existing.st_mode))
        return false;
    // Renaming over a file needs only the folder's permission; the shell's ">" asks the file's,
    // and so do we.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;

    PreparedFile prepared;
    prepared.target = target;
    prepared.existed = replacing;
    int fd;
    {
        StopsHeld held;
        fd = CreateTemporaryBeside(target, prepared.temp);
        if (fd >= 0)
            NoteOutput(prepared);
    }
    if (fd < 0)
        return false;
    OutputStepDone();
    if (!FinishTemporary(fd, prepared.temp, replacing ? &existing : nullptr, text))
        return false;
    OutputStepDone();
    file = prepared;
    return true;
}

bool CopyFileBeside(const std::string &path, std::string &copy)
{
    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat existing {};
    std::string temp;
    const int to = from < 0 || ::fstat(from, &existing) != 0 ? -1 : CreateTemporaryBeside(path, temp);
    bool copied = to >= 0 && TakeModeOf(to, &existing);
    std::vector<char> buffer(copied ? 1 << 16 : 0);
    for (ssize_t n; copied && (n = ::read(from, buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        copied = n > 0 && WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    copied = copied && ::fsync(to) == 0;
    if (from >= 0)
        ::close(from);
    if (to >= 0)
        copied = ::close(to) == 0 && copied;
    if (!copied) {
        if (to >= 0)
            ::unlink(temp.c_str());
        return false;
    }
    copy = temp;
    return true;
}

bool MoveFileOver(const std::string &from, const std::string &to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string &path)
{
    ::unlink(path.c_str());
}

bool IdentifyPath(const std::string &path, FileIdentity &identity)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), {}};
        return true;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), name};
    return true;
}

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : StopSignals)
        sigaddset(&set, signal);
    return set;
}

void OnStop(int signal)
{
    UndoOutputsUnderWay();
    // Then the stop's own end, as if it had never been caught: the signal is blocked while its
    // handler runs, so it arrives the moment this returns.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

StopsHeld::StopsHeld()
{
    static_assert(sizeof saved >= sizeof(sigset_t));
    const sigset_t stops = StopSet();
    ::sigprocmask(SIG_BLOCK, &stops, reinterpret_cast<sigset_t *>(saved));
}

StopsHeld::~StopsHeld()
{
    ::sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t *>(saved), nullptr);
}

void GuardOutputsAgainstStops()
{
    struct sigaction action {};
    action.sa_handler = OnStop;
    action.sa_mask = StopSet();
    for (const int signal : StopSignals) {
        // A stop that the shell told us to ignore (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
    // A write past the file-size limit or into a pipe whose reader has gone fails and says so.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

void UseBinaryStandardStreams()
{
    // POSIX streams never translate line ends.
}

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}
