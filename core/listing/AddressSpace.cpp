/*
 * Puts marks into the map; a word at $FFFF marks $0000 as Byte.
 */
#include "AddressSpace.h"

void SetMark(MarkMap &marks, std::int32_t address, MarkKind kind)
{
    marks[static_cast<std::size_t>(address & 0xFFFF)] = kind;
    if (kind == MarkKind::Word)
        marks[static_cast<std::size_t>((address + 1) & 0xFFFF)] = MarkKind::Byte;
}
