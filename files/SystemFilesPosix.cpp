// The POSIX side of the system interface: paths go to the system byte for byte.
#include "SystemFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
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

bool WriteAll(int fd, const std::string &text)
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

    // The temporary name is short, so a target of the longest name a folder takes still has one.
    const std::size_t slash = target.rfind('/');
    const std::string pattern = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".kelvane-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;

    mode_t mode;
    if (replacing) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.data());
        return false;
    }
    file.target = target;
    file.temp = temp.data();
    return true;
}

bool MakeHardLink(const std::string &existing, const std::string &link)
{
    return ::link(existing.c_str(), link.c_str()) == 0;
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

void UseBinaryStandardStreams()
{
    // POSIX streams never translate line ends.
}

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}
