#pragma once
// --bank all: one source for a whole banked cartridge (an iNES file, a CRT cartridge). Each
// bank is read with the banks that show beside it (an iNES file's fixed last bank, the other
// packets of a CRT bank), marked, traced and written for its run address; its own labels get
// the bank's name before them ("bank3_L8000") and a reference into a bank beside it takes that
// bank's label. The headers and the other bytes of the file stay bytes, so that the source
// builds the whole file again. The label files are written for every bank.

#include "LabelOutputs.h"
#include "MarksFile.h"
#include "SourceFormat.h"
#include "SourceNames.h"
#include "TextRuns.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct BankedRequest {
    std::string path;
    bool crt = false;          // a CRT cartridge, else an iNES file
    std::string platform;      // --platform; the cartridge's own machine where empty
    bool source = true;        // --format gave an assembler
    bool sliced = false;       // --offset or --length given
    bool savesMarks = false;   // --save-marks given
    SourceFormat format = SourceFormat::Ca65;
    Cpu cpu = Cpu::Nmos6502;
    bool includeBytes = false;
    bool trace = false;
    const MarksFile *given = nullptr;                               // the marks files, --entry among its entries
    const std::vector<std::pair<MarkKind, std::int32_t>> *marks = nullptr; // --mark
    const SourceNames *names = nullptr;                              // the label files' and the marks files' names
    const LabelFileRead *labelsRead = nullptr;
    const std::vector<LabelFileArgument> *saveLabels = nullptr;
    std::vector<LabelComment> comments;                              // in force, for the label files
    std::vector<std::string> shaping;                                // the options, for the header
};

struct BankedResult {
    int exitCode = 0;     // 0 written, 1 the file could not be read, 2 a usage error
    std::string problem;  // for 1 and 2
    std::string text;     // the source
    std::vector<LabelFileText> labelFiles;
};

BankedResult ListWholeCartridge(const BankedRequest &request, std::string &err);

// The file a label format that knows no banks is written to for `bank`: "game.lbl" as
// "game.bank3.lbl"; the path itself for a ROM of no banks.
std::string BankLabelPath(const std::string &path, int bank);
