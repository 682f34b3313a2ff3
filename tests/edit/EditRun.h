#pragma once
// The edit test of one program in one source format: the source that kelvane-list writes for
// it, with a `nop` put in before the entry's statement so that everything after it moves up one
// byte, assembled and run on the test machine beside the program itself. What a person would
// see is compared: the characters printed, the writes to the machine's screen, colour RAM and
// I/O (addresses the machine fixes, not the program's own RAM, which moves with the edit), and
// how the run ends.

#include "AddressSpace.h"
#include "Machine.h"
#include "SourceWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class EditMachine {
    C64,   // a PRG started by its BASIC line's SYS
    Flat,  // a raw ROM image without KERNAL, started by its RESET vector
    Atari, // a raw image or an XEX's segment, started where it is loaded
};

struct EditProgram {
    std::string name;
    std::string file;        // the program as built: a PRG, an XEX or a raw image
    EditMachine machine = EditMachine::C64;
    std::int32_t rawAt = 0;  // where a raw image is loaded
    long long irqEvery = 0;  // the machine's interrupt requests
    long long limit = 200000;
    std::vector<MachineArea> runnable; // where the program runs code it copied out of itself
    std::vector<std::string> listerOptions; // more options of kelvane-list: a marks file
};

// The program as built, and its run from its entry.
struct EditOriginal {
    std::unique_ptr<ProgramState> state;
    std::int32_t entry = -1;
    MachineRun run;
    std::string fault; // why the program could not be loaded, or empty
};

struct EditOutcome {
    std::string fault;  // empty where the edited build does what the original does
    std::string source; // the edited source, for the report of a fault
};

EditOriginal RunOriginal(const EditProgram &program);

// The source of `program` in `format`, edited, assembled in `dir` and run beside `original`.
EditOutcome RunEdited(const EditProgram &program, const EditOriginal &original, SourceFormat format, const std::string &dir);

// `source` with "\tnop" before the line of `label`, the label of the entry's statement; empty
// where no line holds the label.
std::string InsertNopBefore(const std::string &source, const std::string &label);
