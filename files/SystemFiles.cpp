// What both sides of the system interface share, written once over its calls.
#include "SystemFiles.h"

#include "OutputsUnderWay.h"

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

namespace {

// Found by a stop, which must only read it: every change is made with stops held.
std::vector<PreparedFile> &OutputsUnderWay()
{
    static std::vector<PreparedFile> outputs;
    return outputs;
}

} // namespace

void (*OutputStepHook)() = nullptr;

void OutputStepDone()
{
    if (OutputStepHook != nullptr)
        OutputStepHook();
}

void NoteOutput(const PreparedFile &file)
{
    std::vector<PreparedFile> &outputs = OutputsUnderWay();
    for (PreparedFile &output : outputs)
        if (output.temp == file.temp) {
            output = file;
            return;
        }
    outputs.push_back(file);
}

void ForgetOutput(const std::string &temp)
{
    std::vector<PreparedFile> &outputs = OutputsUnderWay();
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].temp == temp) {
            outputs.erase(outputs.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

namespace {

// One file as it was before: not placed, its temporary removed; placed, the old file back (or
// the new one removed where there was none); and the copy gone either way.
void Undo(const PreparedFile &file)
{
    if (!file.placed)
        RemoveFile(file.temp);
    else if (!file.existed)
        RemoveFile(file.target);
    if (file.placed && file.existed && !file.kept.empty())
        MoveFileOver(file.kept, file.target);
    else if (!file.kept.empty())
        RemoveFile(file.kept);
}

} // namespace

void UndoOutputsUnderWay()
{
    for (const PreparedFile &output : OutputsUnderWay())
        Undo(output);
}

void DiscardPreparedFile(const PreparedFile &file)
{
    StopsHeld held;
    RemoveFile(file.temp);
    ForgetOutput(file.temp);
}

namespace {

// One placed file back as it was before, or a file not placed dropped.
void PutBack(PreparedFile &file)
{
    StopsHeld held;
    Undo(file);
    ForgetOutput(file.temp);
    file.placed = false;
    file.kept.clear();
}

} // namespace

bool PlacePreparedFiles(std::vector<PreparedFile> &files, bool undoable, std::size_t &failed)
{
    // A copy of each old file, not a second name for it: a hard link may be refused (another
    // user's file, protected links, a file system without them) and, in a folder with the
    // sticky bit, could be neither removed nor moved back by us afterwards.
    for (std::size_t i = 0; i < files.size(); ++i) {
        PreparedFile &file = files[i];
        bool copied = true;
        {
            StopsHeld held;
            file.existed = QueryPath(file.target).kind != PathKind::Missing;
            if (undoable && file.existed) {
                copied = CopyFileBeside(file.target, file.kept);
                NoteOutput(file);
            }
        }
        if (!copied) {
            failed = i;
            FinishPlacedFiles(files, false);
            return false;
        }
        OutputStepDone();
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        PreparedFile &file = files[i];
        bool moved;
        {
            StopsHeld held;
            moved = MoveFileOver(file.temp, file.target);
            file.placed = moved;
            NoteOutput(file);
        }
        if (!moved) {
            failed = i;
            FinishPlacedFiles(files, false);
            return false;
        }
        OutputStepDone();
    }
    return true;
}

void FinishPlacedFiles(std::vector<PreparedFile> &files, bool keepNew)
{
    if (!keepNew) {
        for (PreparedFile &file : files)
            PutBack(file);
        return;
    }
    // All at once, so that a stop finds every file new or every file old.
    {
        StopsHeld held;
        for (PreparedFile &file : files) {
            if (!file.kept.empty())
                RemoveFile(file.kept);
            ForgetOutput(file.temp);
            file.kept.clear();
        }
    }
    OutputStepDone();
}

bool ReplaceFileWith(const std::string &name, const std::string &text)
{
    PreparedFile file;
    std::size_t failed = 0;
    std::vector<PreparedFile> files(1);
    if (!PrepareFile(name, text, files[0]) || !PlacePreparedFiles(files, false, failed))
        return false;
    FinishPlacedFiles(files, true);
    return true;
}
