/*
 * Spells numbers and byte lists straight into the caller's buffer, each function returning the new
 * end and adding no terminator.
 */
#include "StatementPieces.h"

char *PutDecimal(char *out, unsigned value)
{
    char digits[8];
    int count = 0;
    // Digits come lowest first, 120 as 0, 2, 1, so they are copied out backwards; zero still gives
    // one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

char *PutByteList(const SourcePlan &plan, char *out, std::int32_t from, std::int32_t to)
{
    // Eight bytes are always copied, but `out` moves only by the directive's length, so the list
    // overwrites the padding.
    out = PutPadded(out, plan.byteDirective, plan.byteDirectiveLength);
    for (std::int32_t at = from; at < to; ++at) {
        out[0] = at == from ? ' ' : ',';
        out[1] = '$';
        out = PutHex2(out + 2, Read(plan, at));
    }
    return out;
}
