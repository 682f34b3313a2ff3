#pragma once
// The lister run in-process and as the real executable, for the command-line tests.

#include "Lister.h"
#include "TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

struct ListerRun {
    int code;
    std::string out, err;
};

inline std::string ReadAll(const std::string &path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` as the file `path` and returns the path.
inline std::string WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream(FsPath(path), std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    return path;
}

#ifdef _WIN32

// The lister beside this test program, wherever the build tree is seen from.
inline std::string ListerPath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"kelvane-list.exe";
    std::string utf8(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

inline std::string Quote(const std::string &word)
{
    std::string quoted = "\"";
    quoted += word;
    quoted += '"';
    return quoted;
}

// Through cmd.exe as UTF-16, so names outside the ANSI code page arrive whole; cmd strips the
// outermost pair of quotes, hence the extra pair.
inline int RunShell(const std::string &command)
{
    const std::string line = Quote(command);
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    return ::_wsystem(wide.c_str());
}

#else

inline std::string ListerPath()
{
    return LISTER_PATH;
}

inline std::string Quote(const std::string &word)
{
    return "'" + word + "'";
}

inline int RunShell(const std::string &command)
{
    return WEXITSTATUS(std::system(command.c_str()));
}

#endif

// Runs the real executable, each of `args` one argument; stdout and stderr are captured
// apart, byte for byte, or stdout goes to `output` where one is named.
inline ListerRun Execute(const std::vector<std::string> &args, const std::string &output = {})
{
    const std::string dir = MakeTempFolder("kelvane-cli-");
    std::string command = Quote(ListerPath());
    for (const std::string &arg : args) {
        command += ' ';
        command += Quote(arg);
    }
    command += " >";
    command += Quote(output.empty() ? dir + "/out" : output);
    command += " 2>";
    command += Quote(dir + "/err");
    ListerRun run;
    run.code = RunShell(command);
    run.out = ReadAll(dir + "/out");
    run.err = ReadAll(dir + "/err");
    std::error_code error;
    std::filesystem::remove_all(FsPath(dir), error);
    return run;
}

