// The Win32 side of the system interface. The program's 8-bit paths are UTF-8 here; every call
// that takes a name is the wide one, so no name depends on the ANSI code page.
#include "SystemFiles.h"

#include "OutputsUnderWay.h"

#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

// UTF-8 to UTF-16; false for text that is no valid UTF-8, which names no file.
bool WidePath(const std::string &path, std::wstring &wide)
{
    wide.clear();
    if (path.empty())
        return false;
    const int size = static_cast<int>(path.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), length);
    // A NUL inside the text would cut the name short and open some other file.
    if (wide.find(L'\0') != std::wstring::npos)
        return false;
    // Past MAX_PATH the calls need the absolute "\\?\" form (with a folder's room for a
    // temporary name to spare); it takes no "/" and no "..", which GetFullPathNameW resolves.
    if (wide.size() < MAX_PATH - 20 || wide.rfind(L"\\\\?\\", 0) == 0)
        return true;
    const DWORD fullLength = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (fullLength == 0)
        return false;
    std::wstring full(fullLength, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), fullLength, full.data(), nullptr);
    if (written == 0 || written >= fullLength)
        return false;
    full.resize(written);
    if (full.rfind(L"\\\\", 0) == 0)
        wide = L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\...
    else
        wide = L"\\\\?\\" + full;
    return true;
}

std::string Utf8Text(const wchar_t *wide)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back(); // the terminating NUL
    return text;
}

HANDLE AsHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Opens whatever the name leads to, folders included, only to ask about it.
HANDLE OpenForQuery(const std::wstring &wide)
{
    return ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

PathInfo InfoOf(HANDLE handle)
{
    PathInfo info;
    info.kind = PathKind::Other; // pipes and devices: size 0
    BY_HANDLE_FILE_INFORMATION file {};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &file))
        return info;
    info.kind = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::Regular;
    info.size = static_cast<long long>((static_cast<unsigned long long>(file.nFileSizeHigh) << 32) | file.nFileSizeLow);
    return info;
}

} // namespace

PathInfo QueryPath(const std::string &path)
{
    std::wstring wide;
    if (!WidePath(path, wide))
        return {};
    const HANDLE handle = OpenForQuery(wide);
    if (handle != INVALID_HANDLE_VALUE) {
        const PathInfo info = InfoOf(handle);
        ::CloseHandle(handle);
        return info;
    }
    // A file whose attributes may not even be read still exists.
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return {};
    PathInfo info;
    info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::Regular;
    info.size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return info;
}

namespace {

// Opens `path` for reading and keeps it only where `wanted` accepts what was opened. Others may
// read the file meanwhile, but nobody may write it. Without backup semantics a folder does not
// open at all; pipes and devices do.
bool OpenIf(const std::string &path, InputFile &file, bool (*wanted)(PathKind))
{
    file = InputFile{};
    std::wstring wide;
    if (!WidePath(path, wide))
        return false;
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const PathInfo info = InfoOf(handle);
    if (!wanted(info.kind)) {
        ::CloseHandle(handle);
        return false;
    }
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    file.size = info.size;
    return true;
}

} // namespace

bool OpenInputFile(const std::string &path, InputFile &file)
{
    return OpenIf(path, file, [](PathKind kind) { return kind == PathKind::Regular; });
}

bool OpenStreamInput(const std::string &path, InputFile &file)
{
    return OpenIf(path, file, [](PathKind kind) { return kind != PathKind::Directory; });
}

long long ReadInputFile(InputFile &file, std::uint8_t *into, long long count)
{
    DWORD n = 0;
    const DWORD chunk = count > (1 << 30) ? DWORD{1} << 30 : static_cast<DWORD>(count);
    if (!::ReadFile(AsHandle(file.handle), into, chunk, &n, nullptr))
        return -1;
    return n;
}

bool SeekInputFile(InputFile &file, long long offset)
{
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return ::SetFilePointerEx(AsHandle(file.handle), to, nullptr, FILE_BEGIN) != 0;
}

void CloseInputFile(InputFile &file)
{
    if (AsHandle(file.handle) != INVALID_HANDLE_VALUE)
        ::CloseHandle(AsHandle(file.handle));
    file = InputFile{};
}

namespace {

bool WriteAll(HANDLE handle, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t left = text.size() - done;
        const DWORD chunk = left > (1u << 30) ? DWORD{1} << 30 : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!::WriteFile(handle, text.data() + done, chunk, &n, nullptr) || n == 0)
            return false;
        done += n;
    }
    return true;
}

// A new file beside `target` under a short name of its own: ".kelvane-" and six letters,
// the name the POSIX side gives its temporary too.
HANDLE CreateTemporaryBeside(const std::wstring &target, std::wstring &temp)
{
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long counter = 0;
    LARGE_INTEGER now {};
    ::QueryPerformanceCounter(&now);
    unsigned long long seed = static_cast<unsigned long long>(now.QuadPart) ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull + ++counter;
        temp = folder + L".kelvane-";
        for (int i = 0; i < 6; ++i)
            temp += letters[(seed >> (10 + 6 * i)) % 62];
        // Shared for deletion, so that a stop can remove it while it is still being written.
        const HANDLE handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return handle;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool PrepareFile(const std::string &name, const std::string &text, PreparedFile &file)
{
    std::wstring target;
    if (!WidePath(name, target))
        return false;

    const HANDLE existing = OpenForQuery(target);
    const bool replacing = existing != INVALID_HANDLE_VALUE;
    if (replacing) {
        // Only a regular file is ever replaced, never a folder, a pipe or a device.
        if (InfoOf(existing).kind != PathKind::Regular) {
            ::CloseHandle(existing);
            return false;
        }
        // Saving through a link replaces the file it points to, not the link.
        std::wstring final(32768, L'\0');
        const DWORD length = ::GetFinalPathNameByHandleW(existing, final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length > 0 && length < final.size())
            target = final.substr(0, length);
        ::CloseHandle(existing);
        // A read-only file is refused here, as the system would refuse to move a file over it.
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return false;
    }

    PreparedFile prepared;
    prepared.target = Utf8Text(target.c_str());
    prepared.existed = replacing;
    std::wstring temp;
    HANDLE handle;
    {
        StopsHeld held;
        handle = CreateTemporaryBeside(target, temp);
        prepared.temp = Utf8Text(temp.c_str());
        if (handle != INVALID_HANDLE_VALUE)
            NoteOutput(prepared);
    }
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    OutputStepDone();
    // The data reaches the disk before the name moves, so the name always has a whole file.
    const bool written = WriteAll(handle, text) && ::FlushFileBuffers(handle);
    const bool closed = ::CloseHandle(handle);
    if (!written || !closed) {
        StopsHeld held;
        ::DeleteFileW(temp.c_str());
        ForgetOutput(prepared.temp);
        return false;
    }
    OutputStepDone();
    file = prepared;
    return true;
}

bool CopyFileBeside(const std::string &path, std::string &copy)
{
    std::wstring from, temp;
    if (!WidePath(path, from))
        return false;
    const HANDLE handle = CreateTemporaryBeside(from, temp);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    if (!::CopyFileW(from.c_str(), temp.c_str(), FALSE)) {
        ::DeleteFileW(temp.c_str());
        return false;
    }
    copy = Utf8Text(temp.c_str());
    return true;
}

bool MoveFileOver(const std::string &from, const std::string &to)
{
    std::wstring source, target;
    return WidePath(from, source) && WidePath(to, target) &&
           ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void RemoveFile(const std::string &path)
{
    std::wstring wide;
    if (WidePath(path, wide))
        ::DeleteFileW(wide.c_str());
}

namespace {

bool IdentifyHandle(const std::wstring &wide, FileIdentity &identity)
{
    const HANDLE handle = OpenForQuery(wide);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION file {};
    const bool known = ::GetFileInformationByHandle(handle, &file) != 0;
    ::CloseHandle(handle);
    if (!known)
        return false;
    identity.volume = file.dwVolumeSerialNumber;
    identity.file = static_cast<std::uint64_t>(file.nFileIndexHigh) << 32 | file.nFileIndexLow;
    identity.name.clear();
    return true;
}

} // namespace

bool IdentifyPath(const std::string &path, FileIdentity &identity)
{
    std::wstring wide;
    if (!WidePath(path, wide))
        return false;
    if (IdentifyHandle(wide, identity))
        return true;
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return false;
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return false;
    full.resize(written);
    const std::size_t slash = full.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == full.size())
        return false;
    std::wstring name = full.substr(slash + 1);
    ::CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    if (!IdentifyHandle(full.substr(0, slash + 1), identity))
        return false;
    identity.name = Utf8Text(name.c_str());
    return true;
}

namespace {

// The section a step of writing outputs holds, and a console stop waits for.
CRITICAL_SECTION &Stops()
{
    static CRITICAL_SECTION section;
    static const bool made = (::InitializeCriticalSection(&section), true);
    (void)made;
    return section;
}

BOOL WINAPI OnConsoleStop(DWORD)
{
    // The section stays held: the program ends before any further step can begin.
    ::EnterCriticalSection(&Stops());
    UndoOutputsUnderWay();
    return FALSE;
}

} // namespace

StopsHeld::StopsHeld()
{
    ::EnterCriticalSection(&Stops());
}

StopsHeld::~StopsHeld()
{
    ::LeaveCriticalSection(&Stops());
}

void GuardOutputsAgainstStops()
{
    Stops();
    ::SetConsoleCtrlHandler(OnConsoleStop, TRUE);
}

void UseBinaryStandardStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf8Text(wide[i]));
    ::LocalFree(wide);
    return args;
}
