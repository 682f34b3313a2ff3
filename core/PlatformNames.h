#pragma once
// The names that programmers of a machine know for its hardware registers and ROM entry points.

#include "SourceWriter.h"

#include <string_view>

// Adds the built-in names of "c64" or "atari" (each marked to appear only where the program
// uses it); false for an unknown platform, with nothing added.
bool AddPlatformNames(SourceNames &names, std::string_view platform);
