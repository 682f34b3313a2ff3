#pragma once
// What the loader, the writer and the lister ask of the operating system, in one small
// interface with a POSIX side (SystemFilesPosix.cpp) and a Win32 side (SystemFilesWin32.cpp).
//
// Paths are the program's 8-bit text. On POSIX they go to the system byte for byte. On Windows
// they are UTF-8, turned into UTF-16 for the wide file calls, so that every name a user can make
// opens, names outside the ANSI code page included; a path that is no valid UTF-8 opens nothing.

#include <cstdint>
#include <string>
#include <vector>

enum class PathKind { Missing, Regular, Directory, Other };

// What a path leads to, links followed. `size` is the size the file system reports (0 for
// pipes and devices, whatever a folder reports for a folder, 0 when missing).
struct PathInfo {
    PathKind kind = PathKind::Missing;
    long long size = 0;
};

PathInfo QueryPath(const std::string &path);

// A file opened for reading. Others may read it meanwhile where the system lets a reader say
// so (Windows), but not write it.
struct InputFile {
    std::intptr_t handle = -1;
    long long size = 0; // the size of the file actually opened
};

// Opens a regular file for reading; false for a missing file, a folder, a pipe or a device,
// and whatever the system refuses. `file` is closed again on failure.
bool OpenInputFile(const std::string &path, InputFile &file);

// One read of up to `count` bytes: how many arrived, 0 at the end of the file,
// -1 on a read error. A read may deliver fewer bytes than asked for before the end.
long long ReadInputFile(InputFile &file, std::uint8_t *into, long long count);

void CloseInputFile(InputFile &file);

// Writes `text` under `name`, replacing a regular file of that name (through a link, the file
// it points to) only once the new contents are complete and flushed to the disk, so a failure
// leaves the old file intact and no temporary file behind. Nothing but a regular file is ever
// replaced. False on any failure.
bool ReplaceFileWith(const std::string &name, const std::string &text);

// Standard output and error carry bytes exactly: on Windows no LF becomes CR LF, so a
// listing's CR LF line ends arrive as they are.
void UseBinaryStandardStreams();

// The command-line arguments after the program's name, as 8-bit paths by the rule above: on
// Windows read as UTF-16 from the system and turned into UTF-8, whatever the code page.
std::vector<std::string> ProgramArguments(int argc, char **argv);
