// The PATH value as a list of entries between ";" separators. Empty entries are kept as they
// stand: Windows skips them, and the value must come back exactly as the user left it.
#include "PathEntry.h"

#include <cstddef>

namespace {

// An entry as a folder name to compare: without quotes around it or backslashes after it.
std::wstring Comparable(std::wstring entry)
{
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
        entry = entry.substr(1, entry.size() - 2);
    while (!entry.empty() && (entry.back() == L'\\' || entry.back() == L'/'))
        entry.pop_back();
    return entry;
}

wchar_t Folded(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameFolder(const std::wstring &entry, const std::wstring &folder)
{
    const std::wstring a = Comparable(entry);
    const std::wstring b = Comparable(folder);
    if (a.empty() || a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}

struct Entry {
    std::size_t begin;
    std::size_t end; // one past the last character, at a ";" or the end of the value
};

// The last entry naming the folder; false when there is none.
bool FindLast(const std::wstring &path, const std::wstring &folder, Entry &found)
{
    bool any = false;
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = path.find(L';', begin);
        if (end == std::wstring::npos)
            end = path.size();
        if (SameFolder(path.substr(begin, end - begin), folder)) {
            found = {begin, end};
            any = true;
        }
        if (end == path.size())
            return any;
        begin = end + 1;
    }
}

} // namespace

bool HasPathEntry(const std::wstring &path, const std::wstring &folder)
{
    Entry ignored{};
    return FindLast(path, folder, ignored);
}

bool AddPathEntry(std::wstring &path, const std::wstring &folder)
{
    if (Comparable(folder).empty() || HasPathEntry(path, folder))
        return false;
    if (path.empty())
        path = folder;
    else if (path.back() == L';')
        path += folder + L";";
    else
        path += L";" + folder;
    return true;
}

bool RemovePathEntry(std::wstring &path, const std::wstring &folder)
{
    Entry entry{};
    if (!FindLast(path, folder, entry))
        return false;
    if (entry.end < path.size())
        path.erase(entry.begin, entry.end + 1 - entry.begin); // the entry and the ";" after it
    else if (entry.begin > 0)
        path.erase(entry.begin - 1); // the last entry and the ";" before it
    else
        path.clear();
    return true;
}
