// A measured run of the Win32 window under its real toolkit: one mark command on a 65,536-row
// listing, from the command to the list holding the new rows with the selection restored and
// scrolled to, beside the engine's own build of the same listing in the same run, and the
// drawing that follows. Google Benchmark is not built for Windows, so the runs are timed here:
// the median of many, mark and build interleaved.

#include "Shell.h"
#include "Win32FrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An XEX file covering $0000 to $FFFF with NOPs: one row per address, no question asked.
std::string WriteFullProgram(const std::filesystem::path &path)
{
    std::string bytes("\xFF\xFF\x00\x00\xFF\xFF", 6);
    bytes.append(65536, '\xEA');
    std::ofstream(path, std::ios::binary) << bytes;
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// What the event loop does once it is idle: the posted messages, then the drawing.
void DrawWhatIsPending()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    UpdateWindow(ListingHandle());
}

struct Case {
    const char *name;
    MarkKind there; // marks alternate between this and Code
};
constexpr Case Cases[] = {
    {"mark as byte and back (rows stay 65,536)", MarkKind::Byte},
    {"mark as word and back (65,535 rows and back)", MarkKind::Word},
};

} // namespace

int main()
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelvane-mark-bench.xex";
    if (!StartUp(Win32FrontEnd(GetModuleHandleW(nullptr)), {"kelvane", WriteFullProgram(file)}))
        return 1;
    ListingSelectRow(30000);

    constexpr int Runs = 200;
    std::printf("%d rows, medians of %d runs, each mark beside a build of the same state\n", ListingRowCount(), Runs);
    std::vector<double> paints;
    for (const Case &c : Cases) {
        std::vector<double> marks;
        std::vector<double> builds;
        Listing rows;
        for (int run = 0; run < Runs; ++run) {
            Clock::time_point start = Clock::now();
            // The popup's part, picking the address, is cheap; the command is the rebuild.
            State().selectedAddress = 30000;
            ApplyMark(run % 2 == 0 ? c.there : MarkKind::Code);
            marks.push_back(Milliseconds(Clock::now() - start));

            start = Clock::now();
            BuildListingRows(State(), rows);
            builds.push_back(Milliseconds(Clock::now() - start));

            // The list draws the new rows when the loop is next idle; timed on its own, as it
            // costs the same after any change.
            start = Clock::now();
            DrawWhatIsPending();
            paints.push_back(Milliseconds(Clock::now() - start));
        }
        const double mark = Median(marks);
        const double build = Median(builds);
        std::printf("%s: command %.3f ms, engine build %.3f ms, ratio %.2f (goal: at most 2)\n", c.name, mark, build,
                    mark / build);
    }
    std::printf("drawing the list once afterwards: %.3f ms\n", Median(paints));
    ShutDown();
    std::filesystem::remove(file);
    return 0;
}
