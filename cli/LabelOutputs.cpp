#include "LabelOutputs.h"

#include <algorithm>

LabelFileArgument LabelFileArgumentOf(const std::string &argument, bool written)
{
    LabelFileArgument file;
    file.argument = argument;
    file.format = SplitLabelArgument(argument, written, written ? LabelFormat::Vice : LabelFormat::Guess, file.path);
    return file;
}

bool ReadLabelArguments(const std::vector<LabelFileArgument> &files, SourceNames &names, LabelFileRead &read,
                        std::string &err)
{
    for (const LabelFileArgument &file : files) {
        std::string message;
        read.warnings.clear();
        if (!ReadLabelFile(file.path, file.format, names, read, message)) {
            err += message + "\n";
            return false;
        }
        for (const std::string &warning : read.warnings)
            err += warning + "\n";
    }
    read.warnings.clear();
    ReportNameClashes(read.acrossFiles, "kelvane-list: warning: ", read.warnings);
    for (const std::string &warning : read.warnings)
        err += warning + "\n";
    return true;
}

void PlaceRomLabels(const LabelFileRead &read, std::span<const RomPlace> rom, SourceNames &names,
                    std::vector<LabelComment> &comments, std::string &err)
{
    std::size_t leftOut = 0;
    std::string problem;
    for (const RomLabel &label : read.romLabels) {
        std::int32_t address = 0;
        if (!AddressOfRomOffset(rom, label.offset, address)) {
            leftOut += !label.name.empty();
            continue;
        }
        if (!label.name.empty() && AddSourceName(names, address, label.name, problem))
            names.entries.back().size = label.size;
        if (!label.comment.empty())
            comments.push_back({static_cast<std::uint16_t>(address), label.comment});
    }
    if (leftOut > 0)
        err += "kelvane-list: warning: " + std::to_string(leftOut) + (leftOut == 1 ? " name" : " names") +
               " in the PRG ROM where no bank loaded shows (" + (rom.empty() ? "the program is no iNES file" : "--bank") +
               ") left out\n";
}

std::vector<LabelComment> CommentsInForce(const MarksFile &given, const std::vector<LabelComment> &read)
{
    std::vector<LabelComment> comments;
    for (const MarksRemark &comment : LastComments(given))
        comments.push_back({static_cast<std::uint16_t>(comment.address), comment.text});
    for (const MarksRemark &remark : LastRemarks(given))
        comments.push_back({static_cast<std::uint16_t>(remark.address), remark.text});
    comments.insert(comments.end(), read.begin(), read.end());
    return comments;
}

std::vector<LabelFileText> LabelOutputs(const std::vector<LabelFileArgument> &targets, const SourceNames &names,
                                        const std::vector<LabelComment> &comments, std::span<const RomPlace> rom,
                                        std::string &err, std::string_view chosen)
{
    // VICE's, dasm's and the emulators' files have no line for a comment of the whole file.
    const auto namesTheFile = [&chosen](LabelFormat format) {
        return !chosen.empty() && (format == LabelFormat::Ca65 || format == LabelFormat::Acme || format == LabelFormat::Tass64);
    };
    std::vector<LabelFileText> files;
    for (const LabelFileArgument &target : targets) {
        LabelWriting writing = WriteLabelFiles(names, comments, target.format, target.path, rom);
        const std::string where = "kelvane-list: warning: --save-labels " + target.argument + ": ";
        if (writing.changed > 0)
            err += where + std::to_string(writing.changed) + (writing.changed == 1 ? " name" : " names") +
                   " changed to one that " + LabelFormatName(target.format) + " holds: " + writing.changedCases +
                   (writing.changed > 3 ? ", ..." : "") + "\n";
        if (writing.leftOut > 0)
            err += where + std::to_string(writing.leftOut) + (writing.leftOut == 1 ? " name" : " names") +
                   " from $8000 on left out: no bank of an iNES file's PRG ROM shows there\n";
        for (LabelFileText &file : writing.files) {
            if (namesTheFile(target.format)) {
                std::string text = "; ";
                text += chosen;
                text += '\n';
                file.text.insert(0, text);
            }
            files.push_back(std::move(file));
        }
    }
    return files;
}
