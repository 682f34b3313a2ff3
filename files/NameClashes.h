#pragma once
// Names that do not fit one another: one name given to two places (the source numbers the
// second), two names given to one place (only the first is used). Kept for one label file,
// whose lines say where, and across the files of a run (label files and marks files), whose
// files and lines say where. Each kind is reported once, with the first few cases.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where a name was given: a file of NameClashes::files (by index) and its line.
struct NameOrigin {
    std::size_t file = 0;
    std::size_t line = 0;
};

struct NameClashes {
    struct Given {
        std::int64_t place = 0;
        NameOrigin origin;
    };
    struct ByName {
        Given first;
        bool reported = false;
    };
    struct ByPlace {
        const std::string *name; // the key of its entry in byName, whose nodes stay put
        NameOrigin origin;
        bool reported = false;
    };
    // Across files a clash within one file is left to that file's own report.
    bool acrossFiles = false;
    std::vector<std::string> files = {};
    std::unordered_map<std::string, ByName> byName = {};
    std::unordered_map<std::int64_t, ByPlace> byPlace = {};
    std::size_t shared = 0, doubled = 0;
    std::string sharedCases = {}, doubledCases = {};
};

// The index of `file` in `clashes.files`, added where it is not there yet.
std::size_t ClashFile(NameClashes &clashes, std::string_view file);

// Takes `name` at `place` (an address, or 0x10000 and more for an offset into a cartridge's
// PRG ROM, which is compared only with places of the ROM).
void AddGivenName(NameClashes &clashes, const std::string &name, std::int64_t place, NameOrigin origin);

// One warning per kind, each led by `lead` ("FILE: warning: ").
void ReportNameClashes(const NameClashes &clashes, std::string_view lead, std::vector<std::string> &warnings);
