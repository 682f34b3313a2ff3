#include "PlatformSourceNames.h"

#include "PlatformMirrors.h"
#include "PlatformNames.h"

bool AddPlatformNames(SourceNames &names, std::string_view platform, const ProgramState *program)
{
    const Platform *found = FindPlatform(platform);
    if (found == nullptr)
        return false;
    // The first name given to an address's register wins: the mirrors first where the program
    // reads through them.
    const bool mirrorsFirst = program != nullptr && ReadsThroughMirrors(*found, *program);
    for (const bool mirrors : {mirrorsFirst, !mirrorsFirst})
        for (const PlatformEntry &entry : found->entries) {
            if (entry.mirror != mirrors)
                continue;
            SourceName name;
            name.address = entry.address;
            name.name = entry.readName;
            name.onlyWhereUsed = true;
            name.size = entry.size;
            name.addressIn = entry.addressIn;
            name.vector = entry.kind == PlatformKind::Vector;
            if (entry.writeName != nullptr)
                name.writeName = entry.writeName;
            names.entries.push_back(std::move(name));
        }
    return true;
}
