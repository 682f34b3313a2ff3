#pragma once
// Where a Commodore program copies text to its screen itself: a loop that loads a byte of a
// table and stores it into screen memory with the same index (`lda msg,x` / `sta $0400,x`),
// over as many bytes as the loop counts (a compare of the index, a count down, or a byte it
// stops at: a zero, or the $FF or "#" it compares with). The screen takes screen codes, not
// PETSCII, so such bytes are written as screen codes; only this evidence makes them so.

#include "AddressSpace.h"
#include "SourceWriter.h"

#include <cstdint>
#include <vector>

// The byte marks that a C64 program copies to a screen of 1,000 bytes, as hints of screen codes,
// where they read as text in screen codes. Its screens are its own at $0400 and each video
// matrix it sets: a constant stored to $D018, in each bank a constant stored to $DD00 chooses,
// or in the first where it stores none.
std::vector<SourceTextHint> C64ScreenTextHints(const ProgramState &state);
