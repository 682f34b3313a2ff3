// Loading a full 64 KiB program and one mark command on its 65,536-row listing, each from the
// command to the list holding the new rows with the selection restored, beside the engine's own
// build of the same listing. Runs without a display.

#include "QtFrontEnd.h"
#include "Shell.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTableView>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// An XEX file covering $0000 to $FFFF with NOPs: one row per address, no question asked.
std::string WriteFullProgram(const QTemporaryDir &folder)
{
    QByteArray bytes = QByteArray::fromHex("FFFF0000FFFF");
    bytes.append(QByteArray(65536, '\xEA'));
    const QString path = folder.filePath("full.xex");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return QFile::encodeName(path).toStdString();
}

double ResidentMiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void EngineBuild(benchmark::State &run)
{
    QTemporaryDir folder;
    StartUp(QtFrontEnd(), {"kelvane", WriteFullProgram(folder)});
    Listing rows;
    for (auto _ : run) {
        BuildListingRows(State(), rows);
        benchmark::DoNotOptimize(rows.data());
    }
    ShutDown();
}
BENCHMARK(EngineBuild)->Unit(benchmark::kMillisecond);

void LoadFullProgram(benchmark::State &run)
{
    QTemporaryDir folder;
    const std::string path = WriteFullProgram(folder);
    StartUp(QtFrontEnd(), {"kelvane", path});
    ListingSelectRow(30000);
    for (auto _ : run) {
        LoadAndList(path);
        benchmark::DoNotOptimize(ListingFirstSelectedRow());
    }
    run.counters["rows"] = ListingRowCount();
    ShutDown();
}
BENCHMARK(LoadFullProgram)->Unit(benchmark::kMillisecond);

void MarkOnFullListing(benchmark::State &run)
{
    QTemporaryDir folder;
    StartUp(QtFrontEnd(), {"kelvane", WriteFullProgram(folder)});
    ListingSelectRow(30000);
    bool asByte = true;
    for (auto _ : run) {
        // The popup's part, picking the address, is cheap; the command is the rebuild.
        State().selectedAddress = 30000;
        ApplyMark(asByte ? MarkKind::Byte : MarkKind::Code);
        asByte = !asByte;
        benchmark::DoNotOptimize(ListingFirstSelectedRow());
    }
    ShutDown();
}
BENCHMARK(MarkOnFullListing)->Unit(benchmark::kMillisecond);

// What a full listing adds to the process, measured before anything else has run so that no
// freed memory of an earlier case hides it.
std::string FullListingMemory()
{
    QTemporaryDir folder;
    const std::string path = WriteFullProgram(folder);
    StartUp(QtFrontEnd(), {"kelvane"});
    const double before = ResidentMiB();
    LoadAndList(path);
    const double after = ResidentMiB();
    ShutDown();
    return std::to_string(after - before) + " MiB";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("full_listing_memory", FullListingMemory());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
