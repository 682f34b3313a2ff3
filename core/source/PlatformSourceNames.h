#pragma once
// A machine's names, handed to the source writer. Apart from the tables, for where a mirrored
// register's name goes depends on how the program, as marked, reads it.

#include "AddressSpace.h"
#include "SourceNames.h"

#include <string_view>

// Adds the built-in names of the platform (each marked to appear only where the program uses
// it); false for an unknown platform, with nothing added. A register read at two addresses has
// one name: it goes to the addresses that `program`, as marked, reads more often (as a 2600
// program reads the TIA through $00 or through $30), the other taking a number after it; to the
// register's first address without a program.
bool AddPlatformNames(SourceNames &names, std::string_view platform, const ProgramState *program = nullptr);
