// Fuzz target for the marks-file reader: any text is read without a crash, a refusal names the
// file and a line, and what is accepted saves and reads back the same: the same marks over the
// whole address space, the same labels, remarks and entries, and the same saved text again,
// the tracer's findings it holds among it.
// A long input (LongInput.h: megabytes of directives, of ranges over the same addresses, of
// labels) is also read, applied and saved in time and memory in proportion to its size.

#include "FuzzCheck.h"
#include "LongInput.h"
#include "MarksFile.h"
#include "SourceNames.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

std::vector<std::int32_t> Distinct(std::vector<std::int32_t> entries)
{
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    bool isLong = false;
    const std::string text = ExpandedInput(data, size, isLong);
    const LongInputBudget budget{text.size()};
    MarksFile file;
    std::string error;
    if (!ParseMarks(text, "in.marks", file, error)) {
        FUZZ_CHECK(error.rfind("in.marks:", 0) == 0 && error.size() > 10, "a bad line names the file and its line");
        if (isLong)
            budget.Check();
        return 0;
    }
    static auto marks = std::make_unique<MarkMap>();
    static auto readBack = std::make_unique<MarkMap>();
    marks->fill(MarkKind::Code);
    readBack->fill(MarkKind::Code);
    ApplyMarks(file, *marks);
    const LoadedRange everything{0, AddressSpaceSize};
    // The findings as the lister takes them, in address order.
    const std::string saved = MarksText(*marks, everything, file, {nullptr, FindingsOver({}, file.findings), {}, {}, file.basic, {}});

    MarksFile again;
    FUZZ_CHECK(ParseMarks(saved, "saved.marks", again, error), "a saved marks file reads back");
    ApplyMarks(again, *readBack);
    FUZZ_CHECK(std::equal(marks->begin(), marks->begin() + AddressSpaceSize, readBack->begin()), "the same marks");
    for (const MarksLabel &label : file.labels)
        FUZZ_CHECK(label.name.size() <= LongestName, "no label over the longest length");
    const auto labels = LastLabels(file), labelsAgain = LastLabels(again);
    FUZZ_CHECK(labels.size() == labelsAgain.size(), "as many labels");
    for (std::size_t i = 0; i < labels.size(); ++i)
        FUZZ_CHECK(labels[i].address == labelsAgain[i].address && labels[i].name == labelsAgain[i].name, "the same labels");
    const auto remarks = LastRemarks(file), remarksAgain = LastRemarks(again);
    FUZZ_CHECK(remarks.size() == remarksAgain.size(), "as many remarks");
    for (std::size_t i = 0; i < remarks.size(); ++i)
        FUZZ_CHECK(remarks[i].address == remarksAgain[i].address && remarks[i].text == remarksAgain[i].text, "the same remarks");
    FUZZ_CHECK(Distinct(file.entries) == Distinct(again.entries), "the same entries");
    FUZZ_CHECK(MarksText(*readBack, everything, again, {nullptr, FindingsOver({}, again.findings), {}, {}, again.basic, {}}) == saved,
               "saving again gives the same text, findings and all");
    if (isLong)
        budget.Check();
    return 0;
}
