// What both sides of the system interface share, written once over its calls.
#include "SystemFiles.h"

#include <cstdint>

bool ReadWholeInput(const std::string &path, long long limit, std::string &text)
{
    text.clear();
    InputFile file;
    if (!OpenStreamInput(path, file))
        return false;
    std::uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const long long n = ReadInputFile(file, buffer, sizeof buffer);
        if (n < 0 || static_cast<long long>(text.size()) + n > limit) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        text.append(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(n));
    }
    CloseInputFile(file);
    return ok;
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
