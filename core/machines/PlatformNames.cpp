/*
 * Finds a machine's constant table by its name or from a program's load address. Name lookup, the
 * list of names and the tracer's vectors all go through one array of pointers, while load
 * addresses have a small table of their own. The pointers and the span handed out refer to static
 * data, so callers never free them.
 */
#include "PlatformNames.h"

#include <algorithm>

// Each machine's table, in a file of its own.
extern const Platform C64Platform;
extern const Platform AtariPlatform;
extern const Platform Vic20Platform;
extern const Platform C128Platform;
extern const Platform PetPlatform;
extern const Platform Plus4Platform;
extern const Platform Apple2Platform;
extern const Platform NesPlatform;
extern const Platform BbcPlatform;
extern const Platform A2600Platform;
extern const Platform X16Platform;

namespace {

const Platform *const AllPlatforms[] = {
    &C64Platform, &AtariPlatform, &Vic20Platform, &C128Platform, &PetPlatform,
    &Plus4Platform, &Apple2Platform, &NesPlatform, &BbcPlatform, &A2600Platform, &X16Platform,
};

constexpr LoadAddressMachine LoadAddressMachines[] = {
    {0x0801, "c64", "the C64's BASIC start"},
    {0x1C01, "c128", "the C128's BASIC start"},
    {0x1201, "vic20", "the BASIC start of a VIC-20 with 8 KiB or more added"},
    {0x1001, nullptr, "the BASIC start of the Plus/4 and the C16, and of an unexpanded VIC-20"},
    {0x0401, nullptr, "the BASIC start of the PET, and of a VIC-20 with 3 KiB added"},
};

// The 6502's own vectors, which every machine has, whatever its table says.
constexpr std::uint16_t ProcessorVectors[] = {0xFFFA, 0xFFFC, 0xFFFE};

} // namespace

std::span<const Platform *const> Platforms()
{
    return AllPlatforms;
}

const Platform *FindPlatform(std::string_view name)
{
    // The match is exact, upper and lower case included.
    for (const Platform *platform : AllPlatforms)
        if (name == platform->name)
            return platform;
    return nullptr;
}

std::string PlatformNameList(std::string_view last)
{
    std::string list;
    const std::size_t count = std::size(AllPlatforms);
    for (std::size_t i = 0; i < count; ++i) {
        // The test on i keeps a list of one name from opening with the joining word.
        if (i + 1 == count && i > 0) {
            list += ' ';
            list += last;
            list += ' ';
        } else if (i > 0) {
            list += ", ";
        }
        list += AllPlatforms[i]->name;
    }
    return list;
}

std::vector<std::uint16_t> PlatformVectors(std::string_view platform)
{
    const Platform *found = FindPlatform(platform);
    if (found == nullptr)
        return {};
    // An entry of three bytes is a JMP, so its address moves past the opcode: AMPERV at $03F5
    // gives $03F6.
    std::vector<std::uint16_t> vectors(std::begin(ProcessorVectors), std::end(ProcessorVectors));
    for (const PlatformEntry &entry : found->entries)
        if (entry.traceEntry)
            vectors.push_back(static_cast<std::uint16_t>(entry.size == 3 ? entry.address + 1 : entry.address));
    // Sorting must come first, as unique drops only neighbouring equals: $FFFA comes twice where
    // the machine's table lists it too.
    std::sort(vectors.begin(), vectors.end());
    vectors.erase(std::unique(vectors.begin(), vectors.end()), vectors.end());
    return vectors;
}

const LoadAddressMachine *MachineOfLoadAddress(std::int32_t address)
{
    // Compared as int, so a negative address or one above $FFFF matches no row.
    for (const LoadAddressMachine &machine : LoadAddressMachines)
        if (machine.address == address)
            return &machine;
    return nullptr;
}
