#pragma once
// The lister's command line: the options as read, and the reading of them.

#include "AssemblerTables.h"
#include "CpuFamily.h"
#include "LabelOutputs.h"
#include "AddressSpace.h"
#include "ProgramFile.h"
#include "ProgramLoader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern const char *const ListerUsage;

struct ListerOptions {
    bool source = false;
    SourceFormat format = SourceFormat::Ca65;
    Cpu cpu = Cpu::Nmos6502;
    bool cpuGiven = false; // by --cpu, not by the platform
    std::vector<LabelFileArgument> labelFiles;
    std::string platform;
    ProgramFileOptions file; // --offset, --length, --bank
    bool includeBytes = false;
    std::string startAnswer = StartAddressDefault;
    std::vector<std::pair<MarkKind, std::int32_t>> marks;
    std::optional<std::string> outputName;
    std::string inputPath;
    bool trace = false;
    std::vector<std::int32_t> entries;
    std::vector<std::string> marksFiles;
    std::optional<std::string> saveMarksName;
    std::vector<LabelFileArgument> saveLabels;
    bool list = false;
    // The options that shape the source, in the order given, for its header.
    std::vector<std::string> shaping;
};

// Reads `args` into `options`: 0 to go on, -1 where --help or --version wrote to `out` and the
// run is done, else the exit code to stop with, its message on `err`.
int ParseOptions(const std::vector<std::string> &args, ListerOptions &options, std::string &out, std::string &err);

// The assemblers that write source for `cpu`, for a message: "ca65, acme, 64tass and xa".
std::string FormatsWritingFor(Cpu cpu);
