// What both sides of the system interface share, written once over its calls.
#include "SystemFiles.h"

#include "OutputsUnderWay.h"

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

// Takes `step` for each file in turn, each with stops held and noted as it leaves the file;
// where one fails, `failed` says which, and every file goes back as it was.
template <typename Step> bool TakeStepForEach(std::vector<PreparedFile> &files, std::size_t &failed, Step step)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        bool done;
        {
            StopsHeld held;
            done = step(files[i]);
            NoteOutput(files[i]);
        }
        if (!done) {
            failed = i;
            FinishPlacedFiles(files, false);
            return false;
        }
        OutputStepDone();
    }
    return true;
}

} // namespace

bool PlacePreparedFiles(std::vector<PreparedFile> &files, bool undoable, std::size_t &failed)
{
    // A copy of each old file, not a second name for it: a hard link may be refused (another
    // user's file, protected links, a file system without them) and, in a folder with the
    // sticky bit, could be neither removed nor moved back by us afterwards.
    return TakeStepForEach(files, failed,
                           [undoable](PreparedFile &file) {
                               file.existed = QueryPath(file.target).kind != PathKind::Missing;
                               return !undoable || !file.existed || CopyFileBeside(file.target, file.kept);
                           }) &&
           TakeStepForEach(files, failed, [](PreparedFile &file) {
               file.placed = MoveFileOver(file.temp, file.target);
               return file.placed;
           });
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
