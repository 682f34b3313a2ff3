#pragma once
// Which of a register's two addresses a program reads it through, so that the register's name
// goes where the program uses it.

#include "AddressSpace.h"
#include "PlatformNames.h"

// True where the program, walked item by item as marked, reads the platform's mirrored
// registers more often through their mirrors than through their first addresses.
bool ReadsThroughMirrors(const Platform &platform, const ProgramState &program);
