#pragma once
// What the loader, the writer and the lister ask of the operating system, in one small
// interface with a POSIX side (SystemFilesPosix.cpp) and a Win32 side (SystemFilesWin32.cpp).
//
// Paths are the program's 8-bit text. On POSIX they go to the system byte for byte. On Windows
// they are UTF-8, turned into UTF-16 for the wide file calls, so that every name a user can make
// opens, names outside the ANSI code page included; a path that is no valid UTF-8 opens nothing.

#include "PreparedFile.h"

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

// Opens anything but a folder for reading to its end: a regular file, and also a pipe (a
// shell's <(...)) or a device, whose size is unknown. False for a folder and whatever the
// system refuses.
bool OpenStreamInput(const std::string &path, InputFile &file);

// Moves the reading of a regular file to `offset` bytes from its start; false where the
// system refuses (a pipe or a device, which cannot be moved in).
bool SeekInputFile(InputFile &file, long long offset);

// How a read of a whole input ended.
enum class InputRead : std::uint8_t { Done, Failed, TooLarge };

// Reads everything that `path` delivers, through OpenStreamInput, into `text`: Failed where it
// cannot be opened or a read fails, TooLarge (and no more read) where it delivers more than
// `limit` bytes.
InputRead ReadWholeInput(const std::string &path, long long limit, std::string &text);

// Reads from `path`, through OpenStreamInput, up to `count` bytes after its first `skip` into
// `text`; a regular file's first bytes are passed over unread. `reached` says how far into the
// input that went, the bytes skipped included: the input's size where it ended before. False
// where it cannot be opened or a read fails.
bool ReadInputPart(const std::string &path, long long skip, long long count, std::string &text, long long &reached);

// Writes `text` under `name`, replacing a regular file of that name (through a link, the file
// it points to) only once the new contents are complete and flushed to the disk, so a failure
// leaves the old file intact and no temporary file behind. Nothing but a regular file is ever
// replaced. False on any failure.
bool ReplaceFileWith(const std::string &name, const std::string &text);

// The file a path reaches, by its identity on the system (device and inode; volume and file
// index), links followed; for a file that does not exist yet, the folder it would be made in
// and its name there (in lower case on Windows, which matches names so). False where the path
// reaches neither.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::string name; // empty where the file exists
};
bool IdentifyPath(const std::string &path, FileIdentity &identity);

// Whether two paths reach one file: the same file through another name or a link, by
// IdentifyPath; paths that cannot be identified are compared as text.
bool PathsReachOneFile(const std::string &a, const std::string &b);

// Writes `text` for `name` by the rules of ReplaceFileWith, up to the last step; false, with
// nothing left behind, where that fails. An existing file that the user may not write (another
// user's read-only file in a folder anyone may write to, say) is refused as the shell's ">"
// refuses it; a file replaced keeps its mode and, where the system lets us, its owner.
bool PrepareFile(const std::string &name, const std::string &text, PreparedFile &file);

// Puts every prepared file in place. With `undoable`, each old file is first copied beside
// itself, so that FinishPlacedFiles can still put it back; where a copy cannot be made,
// nothing is placed. Where one file cannot be put in place, those already placed get their old
// files back (a file that was new is removed again), the rest are dropped, and `failed` says
// which one it was.
bool PlacePreparedFiles(std::vector<PreparedFile> &files, bool undoable, std::size_t &failed);

// Ends what PlacePreparedFiles began: the new files stay (`keepNew`) and the copies of the old
// ones are removed, or the old files come back as they were.
void FinishPlacedFiles(std::vector<PreparedFile> &files, bool keepNew);

// Removes a prepared file's temporary file.
void DiscardPreparedFile(const PreparedFile &file);

// The steps that files are put in place with: a copy of a file beside it under a temporary
// name (its bytes and mode), a file moved over another name, and a name removed.
bool CopyFileBeside(const std::string &path, std::string &copy);
bool MoveFileOver(const std::string &from, const std::string &to);
void RemoveFile(const std::string &path);

// From this call on, a stop by the user or the system (SIGINT, SIGTERM, SIGHUP; Ctrl+C or a
// closed console on Windows) first undoes the outputs under way: temporary files and copies are
// removed and files already placed get their old contents back, so every output is old. A
// file-size limit or a closed pipe makes a write fail with a message instead of ending the
// program. The lister calls it once at its start.
void GuardOutputsAgainstStops();

// For tests: called after each step of writing outputs (a temporary made or written, an old file
// copied, a file placed, the copies removed), so that a test can stop the program at that step.
extern void (*OutputStepHook)();

// Standard output and error carry bytes exactly: on Windows no LF becomes CR LF, so a
// listing's CR LF line ends arrive as they are.
void UseBinaryStandardStreams();

// The command-line arguments after the program's name, as 8-bit paths by the rule above: on
// Windows read as UTF-16 from the system and turned into UTF-8, whatever the code page.
std::vector<std::string> ProgramArguments(int argc, char **argv);
