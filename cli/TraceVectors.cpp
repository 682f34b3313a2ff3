#include "TraceVectors.h"

#include "PlatformNames.h"

#include <algorithm>
#include <iterator>

namespace {

// The vectors of the machines' tables that BRK goes through, so that a handler installed there
// makes BRK return past its signature byte.
struct BrkVector {
    const char *platform;
    std::int32_t address;
};

constexpr BrkVector BrkVectors[] = {
    {"c64", 0x0316},   // CBINV
    {"vic20", 0x0316}, // CBINV
    {"atari", 0x0206}, // VBREAK
    {"c128", 0x0316},   // IBRK
    {"plus4", 0x0316},  // CBINV
    {"pet", 0x0092},    // CBINV
    {"apple2", 0x03F0}, // BRKV
    // Not the BBC's BRKV: there BRK is an error, its number and message after it, and the
    // handler never returns past it.
};

// The ROM routines that install a handler whose address they get in registers.
struct HandlerCall {
    const char *platform;
    TraceHandlerCall call;
};

constexpr HandlerCall HandlerCalls[] = {
    // SETVBV: A 6 the immediate, 7 the deferred vertical blank handler (VVBLKI, VVBLKD), Y
    // the low byte, X the high byte; A 1 to 5 sets a timer's count instead.
    {"atari", {0xE45C, 2, 1, 6, 7}},
};

} // namespace

void AddTraceVectors(TraceInput &input, const std::string &platform, const ProgramState &state)
{
    const bool commodoreLoad = std::find(std::begin(BasicLoadAddresses), std::end(BasicLoadAddresses),
                                         state.range.RangeStart) != std::end(BasicLoadAddresses);
    const std::string machine = platform.empty() && commodoreLoad ? "c64" : platform;
    for (const std::uint16_t vector : PlatformVectors(machine))
        input.vectors.push_back(vector);
    for (const BrkVector &vector : BrkVectors)
        if (machine == vector.platform)
            input.brkVectors.push_back(vector.address);
    for (const HandlerCall &call : HandlerCalls)
        if (machine == call.platform)
            input.handlerCalls.push_back(call.call);
}
