#include "ListingWriter.h"

#include "ProgramLoader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ListingFileName(std::string_view chosenName)
{
    std::string name(chosenName);
    if (!NameEndsWith(name, "lst"))
        name += ".lst";
    return name;
}

namespace {

bool HasRemark(const ListingRow &row)
{
    // Only the space counts as blank here; a tab is text.
    return row.remark.find_first_not_of(' ') != std::string::npos;
}

std::size_t LineLength(const ListingRow &row, bool includeBytes)
{
    return AdrTextLength + (includeBytes ? 1 + ByteTextLength : 0) + 1 + row.codeLength +
           (HasRemark(row) ? 3 + row.remark.size() : 0) + 2;
}

// Writes one line at `out`, which must have CodeTextCapacity bytes to spare after the line:
// the fixed-width pieces are copied whole, so the compiler needs no length-dependent copies.
char *PutLine(char *out, const ListingRow &row, bool includeBytes)
{
    std::memcpy(out, row.adr, AdrTextLength);
    out += AdrTextLength;
    if (includeBytes) {
        *out++ = ' ';
        std::memcpy(out, row.byte, ByteTextLength);
        out += ByteTextLength;
    }
    *out++ = ' ';
    std::memcpy(out, row.code, CodeTextCapacity);
    out += row.codeLength;
    if (HasRemark(row)) {
        std::memcpy(out, " ; ", 3);
        std::memcpy(out + 3, row.remark.data(), row.remark.size());
        out += 3 + row.remark.size();
    }
    std::memcpy(out, "\r\n", 2);
    return out + 2;
}

} // namespace

void AppendListingLine(std::string &out, const ListingRow &row, bool includeBytes)
{
    const std::size_t at = out.size();
    const std::size_t length = LineLength(row, includeBytes);
    out.resize(at + length + CodeTextCapacity);
    PutLine(out.data() + at, row, includeBytes);
    out.resize(at + length);
}

std::string ListingText(const Listing &rows, bool includeBytes)
{
    std::size_t size = 0;
    for (const ListingRow &row : rows)
        size += LineLength(row, includeBytes);
    std::string text(size + CodeTextCapacity, '\0');
    char *out = text.data();
    for (const ListingRow &row : rows)
        out = PutLine(out, row, includeBytes);
    text.resize(size);
    return text;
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

bool ReplaceFile(const std::string &name, const std::string &text)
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
    if (!written || !closed || ::rename(temp.data(), target.c_str()) != 0) {
        ::unlink(temp.data());
        return false;
    }
    return true;
}

bool SaveListingFile(std::string_view chosenName, const Listing &rows, bool includeBytes,
                     const std::function<void(const std::string &message)> &showMessage)
{
    const std::string name = ListingFileName(chosenName);
    if (rows.empty())
        return true;
    if (!ReplaceFile(name, ListingText(rows, includeBytes))) {
        showMessage("Error write:" + name);
        return false;
    }
    return true;
}
