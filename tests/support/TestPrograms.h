#pragma once
// The test programs built by the build machine's own tools: ACME for the hand-written ones,
// cl65 for those in C.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

enum class Build {
    AcmePrg,   // ACME's cbm output: a PRG
    AcmePlain, // ACME's plain output: a raw image, or an XEX whose header the source holds
    Cc65,      // cl65 for the C64
};

// Builds `source` in `dir` as `file` (a path in `dir`); false with the failure reported, the
// tool's messages and `name` in it.
inline bool BuildTestProgram(Build build, const std::string &name, const std::string &source, const std::string &file,
                             const std::string &dir)
{
    std::string command;
    if (build == Build::Cc65) // cl65 writes its object file beside the source, so it compiles a copy in the folder
        command = "cp '" + source + "' '" + dir + "/program.c' && cd '" + dir + "' && cl65 -t c64 -o '" + file + "' program.c";
    else
        command = std::string("acme -f ") + (build == Build::AcmePrg ? "cbm" : "plain") + " -o '" + file + "' '" + source + "'";
    const std::string log = dir + "/build.log";
    if (std::system(("(" + command + ") >'" + log + "' 2>&1").c_str()) == 0)
        return true;
    std::ifstream in(log, std::ios::binary);
    ADD_FAILURE() << name << " does not build: " << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return false;
}
