#pragma once
// The outputs under way, kept where a stop can find them: each temporary file, the copy of the
// old file it replaces, and whether it is in place yet. Both sides of the system interface note
// every change with stops held, so that a stop never finds one half made. Undoing them is all a
// stop does before the program ends, and it calls nothing but the system's rename and unlink.

#include "PreparedFile.h"

#include <string>

// While one lives, a stop waits: signals are blocked (POSIX) or the console's handler waits for
// it (Windows). They nest.
struct StopsHeld {
    StopsHeld();
    ~StopsHeld();
    StopsHeld(const StopsHeld &) = delete;
    StopsHeld &operator=(const StopsHeld &) = delete;
    unsigned long long saved[16]; // what the side had before: the signal mask on POSIX
};

// Records `file` as it now is on the disk (found again by its temporary name), or forgets it.
void NoteOutput(const PreparedFile &file);
void ForgetOutput(const std::string &temp);

// Every output under way back as it was: the temporary files and copies gone, the old files
// back where they were replaced. Called by a stop, with stops held.
void UndoOutputsUnderWay();

// Calls the test's hook, if any, once a step is done.
void OutputStepDone();
