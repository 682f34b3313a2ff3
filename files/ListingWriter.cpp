#include "ListingWriter.h"

#include "ProgramLoader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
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

void AppendListingLine(std::string &out, const ListingRow &row, bool includeBytes)
{
    out.append(CellText(row, ColumnAdr));
    if (includeBytes) {
        out += ' ';
        out.append(CellText(row, ColumnByte));
    }
    out += ' ';
    out.append(CellText(row, ColumnCode));
    // Only the space counts as blank here; a tab is text.
    if (row.remark.find_first_not_of(' ') != std::string::npos) {
        out += " ; ";
        out += row.remark;
    }
    out += "\r\n";
}

std::string ListingText(const Listing &rows, bool includeBytes)
{
    std::string text;
    text.reserve(rows.size() * (includeBytes ? 32 : 22));
    for (const ListingRow &row : rows)
        AppendListingLine(text, row, includeBytes);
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

// Writes `text` beside `target` under a temporary name and renames it over `target` once it
// is complete and on disk.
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
    if (replacing && S_ISDIR(existing.st_mode))
        return false;

    std::vector<char> temp(target.begin(), target.end());
    const std::string suffix = ".XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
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

} // namespace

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
