// What both sides of the system interface share, written once over its calls.
#include "SystemFiles.h"

#include <algorithm>
#include <cstdint>

namespace {

// Up to `count` bytes onto the end of `text`, fewer only at the end of the input; false on a
// read error. The bytes go straight into the text, so no buffer of their size sits on the stack.
bool AppendInput(InputFile &file, long long count, std::string &text)
{
    constexpr long long Chunk = 1 << 16;
    for (long long left = count; left > 0;) {
        const std::size_t had = text.size();
        const long long want = std::min(left, Chunk);
        text.resize(had + static_cast<std::size_t>(want));
        const long long n = ReadInputFile(file, reinterpret_cast<std::uint8_t *>(text.data() + had), want);
        text.resize(had + static_cast<std::size_t>(std::max(n, 0LL)));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        left -= n;
    }
    return true;
}

// Passes over the first `skip` bytes: a regular file moves there at once, a pipe or a device
// is read through. `reached` is how far it got, less than `skip` where the input ends first.
bool SkipInput(InputFile &file, long long skip, long long &reached)
{
    reached = 0;
    if (skip == 0)
        return true;
    if (file.size > 0 && SeekInputFile(file, std::min(skip, file.size))) {
        reached = std::min(skip, file.size);
        return true;
    }
    std::string passed;
    while (reached < skip) {
        passed.clear();
        if (!AppendInput(file, std::min(skip - reached, 1LL << 20), passed))
            return false;
        if (passed.empty())
            break;
        reached += static_cast<long long>(passed.size());
    }
    return true;
}

} // namespace

bool ReadInputPart(const std::string &path, long long skip, long long count, std::string &text, long long &reached)
{
    text.clear();
    reached = 0;
    InputFile file;
    if (!OpenStreamInput(path, file))
        return false;
    const bool ok = SkipInput(file, skip, reached) && (reached < skip || AppendInput(file, count, text));
    reached += static_cast<long long>(text.size());
    CloseInputFile(file);
    return ok;
}

InputRead ReadWholeInput(const std::string &path, long long limit, std::string &text)
{
    long long reached = 0;
    // One byte past the limit tells a file of the limit from a larger one.
    if (!ReadInputPart(path, 0, limit + 1, text, reached))
        return InputRead::Failed;
    if (static_cast<long long>(text.size()) <= limit)
        return InputRead::Done;
    text.clear();
    return InputRead::TooLarge;
}

bool PathsReachOneFile(const std::string &a, const std::string &b)
{
    FileIdentity first, second;
    if (!IdentifyPath(a, first) || !IdentifyPath(b, second))
        return a == b;
    return first.volume == second.volume && first.file == second.file && first.name == second.name;
}

void DiscardPreparedFile(const PreparedFile &file)
{
    RemoveFile(file.temp);
}

bool PlacePreparedFiles(const std::vector<PreparedFile> &files, std::size_t &failed)
{
    // With more than one file, each old file keeps a second name (a hard link, no copy) until
    // all are in place, so that a later failure can put it back.
    const bool keepOld = files.size() > 1;
    std::vector<std::string> kept(files.size());
    std::vector<char> existed(files.size(), 0);
    std::size_t placed = 0;
    for (; placed < files.size(); ++placed) {
        const PreparedFile &file = files[placed];
        existed[placed] = QueryPath(file.target).kind != PathKind::Missing;
        if (keepOld && existed[placed]) {
            kept[placed] = file.temp + "-old";
            // A file system without hard links keeps no second name: the old file is then
            // replaced for good, as a single save would replace it.
            if (!MakeHardLink(file.target, kept[placed]))
                kept[placed].clear();
        }
        if (!MoveFileOver(file.temp, file.target))
            break;
    }
    if (placed == files.size()) {
        for (const std::string &old : kept)
            if (!old.empty())
                RemoveFile(old);
        return true;
    }
    failed = placed;
    for (std::size_t i = placed; i < files.size(); ++i) {
        DiscardPreparedFile(files[i]);
        if (!kept[i].empty())
            RemoveFile(kept[i]);
    }
    for (std::size_t i = 0; i < placed; ++i) {
        if (!existed[i])
            RemoveFile(files[i].target);
        else if (!kept[i].empty())
            MoveFileOver(kept[i], files[i].target);
    }
    return false;
}

bool ReplaceFileWith(const std::string &name, const std::string &text)
{
    PreparedFile file;
    std::size_t failed = 0;
    return PrepareFile(name, text, file) && PlacePreparedFiles({file}, failed);
}
