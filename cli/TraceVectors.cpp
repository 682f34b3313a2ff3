#include "TraceVectors.h"

#include <algorithm>
#include <iterator>

namespace {

struct TraceVector {
    std::int32_t address;
    bool brk; // BRK goes through it
};

// The KERNAL's RAM vectors of the C64 and VIC-20: CINV (IRQ), CBINV (BRK), NMINV (NMI).
constexpr TraceVector C64Vectors[] = {
    {0x0314, false},
    {0x0316, true},
    {0x0318, false},
};

// The Atari OS's RAM vectors: the interrupt vectors of page 2, the timer routines' addresses,
// and the cassette and disk boot initialisation and run vectors.
constexpr TraceVector AtariVectors[] = {
    {0x0002, false}, // CASINI
    {0x000A, false}, // DOSVEC
    {0x000C, false}, // DOSINI
    {0x0200, false}, // VDSLST, display list interrupt
    {0x0202, false}, // VPRCED, serial proceed line
    {0x0204, false}, // VINTER, serial interrupt line
    {0x0206, true},  // VBREAK, BRK
    {0x0208, false}, // VKEYBD, keyboard
    {0x020A, false}, // VSERIN, serial input ready
    {0x020C, false}, // VSEROR, serial output needed
    {0x020E, false}, // VSEROC, serial output done
    {0x0210, false}, // VTIMR1, POKEY timer 1
    {0x0212, false}, // VTIMR2, POKEY timer 2
    {0x0214, false}, // VTIMR4, POKEY timer 4
    {0x0216, false}, // VIMIRQ, the IRQ dispatcher
    {0x0222, false}, // VVBLKI, immediate vertical blank
    {0x0224, false}, // VVBLKD, deferred vertical blank
    {0x0226, false}, // CDTMA1, system timer 1 routine
    {0x0228, false}, // CDTMA2, system timer 2 routine
    {0x02E0, false}, // RUNAD, run address of a loaded file
    {0x02E2, false}, // INITAD, initialisation address of a loaded file
};

template <std::size_t N>
void Add(TraceInput &input, const TraceVector (&vectors)[N])
{
    for (const TraceVector &vector : vectors) {
        input.vectors.push_back(vector.address);
        if (vector.brk)
            input.brkVectors.push_back(vector.address);
    }
}

} // namespace

void AddTraceVectors(TraceInput &input, const std::string &platform, const ProgramState &state)
{
    const bool commodoreLoad = std::find(std::begin(BasicLoadAddresses), std::end(BasicLoadAddresses),
                                         state.range.RangeStart) != std::end(BasicLoadAddresses);
    if (platform == "c64" || (platform.empty() && commodoreLoad))
        Add(input, C64Vectors);
    else if (platform == "atari")
        Add(input, AtariVectors);
}
