// Nintendo Entertainment System (Famicom): the PPU's eight registers, the 2A03's sound, sprite
// DMA and controller registers (the second controller's address is the frame counter when
// written) and the 6502's vectors, which lie in the cartridge's PRG ROM.
//
// References:
// - The NESdev Wiki (nesdev.org): "PPU registers" and "2A03" (the register map with the names
//   NES programmers use in their source).

#include "PlatformEntries.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry NesOwn[] = {
    // The PPU: control, mask and the addresses of sprite memory, scrolling and video memory
    // only take writes, the status only reads; the two data ports do both.
    Reg(0x2000, "PPUCTRL"), Reg(0x2001, "PPUMASK"), Reg(0x2002, "PPUSTATUS"), Reg(0x2003, "OAMADDR"),
    Reg(0x2004, "OAMDATA"), Reg(0x2005, "PPUSCROLL"), Reg(0x2006, "PPUADDR"), Reg(0x2007, "PPUDATA"),
    // The APU's two pulse voices, triangle, noise and sample channel.
    Reg(0x4000, "SQ1_VOL"), Reg(0x4001, "SQ1_SWEEP"), Reg(0x4002, "SQ1_LO"), Reg(0x4003, "SQ1_HI"),
    Reg(0x4004, "SQ2_VOL"), Reg(0x4005, "SQ2_SWEEP"), Reg(0x4006, "SQ2_LO"), Reg(0x4007, "SQ2_HI"),
    Reg(0x4008, "TRI_LINEAR"), Reg(0x400A, "TRI_LO"), Reg(0x400B, "TRI_HI"), Reg(0x400C, "NOISE_VOL"),
    Reg(0x400E, "NOISE_LO"), Reg(0x400F, "NOISE_HI"), Reg(0x4010, "DMC_FREQ"), Reg(0x4011, "DMC_RAW"),
    Reg(0x4012, "DMC_START"), Reg(0x4013, "DMC_LEN"),
    Reg(0x4014, "OAMDMA"), Reg(0x4015, "SND_CHN"), Reg(0x4016, "JOY1"), ReadWrite(0x4017, "JOY2", "APU_FRAME"),
};

constexpr auto NesEntries = JoinRows(NesOwn, ProcessorVectors);

constexpr const char *NesReferences[] = {
    "NESdev Wiki (nesdev.org): PPU registers; 2A03 register map",
};

} // namespace

extern const Platform NesPlatform = {"nes", "Nintendo Entertainment System", NesReferences, NesEntries};
