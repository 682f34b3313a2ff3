#include "SourcePlan.h"

#include "AddressPairs.h"

#include <algorithm>

// The address pairs of the plan: which two immediate loads build an address (AddressPairs.h)
// and where the value is a place worth its name or label.

const SourceName *CoveringName(const SourcePlan &plan, std::int32_t address)
{
    const std::uint8_t place = plan.places[address];
    if (!InRange(plan, address))
        return (place & NamedItem) ? &NamedAt(plan, address) : nullptr;
    if (place & NamedItem)
        return &NamedAt(plan, address - (place & OffsetMask));
    const auto run = std::upper_bound(plan.rangeCovers.begin(), plan.rangeCovers.end(), address,
                                      [](std::int32_t a, const AddressRun &r) { return a < r.first; });
    return run != plan.rangeCovers.begin() && address < (run - 1)->end ? &NamedAt(plan, address) : nullptr;
}

// The end of a buffer, as code builds it to stop a loop.
const SourceName *NameEndingAt(const SourcePlan &plan, std::int32_t value)
{
    if (InRange(plan, value) || value == 0 || (plan.places[value] & NamedItem))
        return nullptr;
    const SourceName *name = CoveringName(plan, value - 1);
    return name != nullptr && !name->onlyWhereUsed && name->size >= 2 && name->address + name->size == value ? name
                                                                                                           : nullptr;
}

namespace {

void MakePair(WalkedItem *items, const AddressPair &pair, std::int32_t value)
{
    if (!pair.highOnly) {
        items[pair.low].statement = Statement::LowHalf;
        items[pair.low].operand = value;
    }
    items[pair.high].statement = Statement::HighHalf;
    items[pair.high].operand = value;
}

// The evidence of use that the pairs are judged by: the machine's vectors and routines among
// the names, gathered at the first load that may start a pair; what the instructions say, at
// the first pair that needs it (UsedAsPointer).
PairEvidence &Evidence(SourcePlan &plan)
{
    if (plan.pairEvidence.uses != nullptr)
        return plan.pairEvidence;
    for (const SourceName &name : plan.names) {
        if (name.vector)
            plan.vectors.push_back(name.address);
        if (name.addressIn != AddressRegisters::None)
            plan.routinesTakingAddress.push_back({name.address, name.addressIn});
    }
    plan.pairEvidence = {plan.codePointers, &plan.pointerUses, false, plan.vectors, plan.routinesTakingAddress, plan.relocated,
                         plan.state.cpu};
    return plan.pairEvidence;
}

} // namespace

// Makes the two immediate loads that items[index] starts the halves of an address, where the
// value they build is a place: any address of the range (the start of an item, or inside one,
// written with its offset), its end, a name the program's own files give or a byte it covers, or
// the end of such a name (a machine's register is a number the code often loads as a pair).
void PairAt(SourcePlan &plan, std::size_t index)
{
    WalkedItem *const items = plan.items.get();
    if (index == plan.pairedLoad && index != 0)
        return;
    PairEvidence &evidence = Evidence(plan);
    AddressPair pair = AddressPairAt(items, index, plan.itemCount, evidence);
    if (!pair.Found()) {
        // One half stored into an instruction's operand beside the byte the program keeps.
        bool high = false;
        const std::int32_t made = OperandHalfAt(items, index, plan.itemCount, plan.state.addressSpace.data(), plan.start,
                                                plan.end, plan.codeWrites, high);
        if (made >= 0) {
            items[index].statement = high ? Statement::HighHalf : Statement::LowHalf;
            items[index].operand = made;
            return;
        }
        // The high half of a pointer alone, its low half set elsewhere: the page of the item
        // that starts it (`lda #>page` `sta p+1`), where one does.
        const std::int32_t page = (items[index].operand - ValueBase) << 8;
        if (page == 0 || !InRange(plan, page) || (plan.places[page] & OffsetMask) != 0 ||
            !LoadsPointerHigh(items, index, plan.itemCount, evidence))
            return;
        pair = {index, index, false, false, true, true};
        MakePair(items, pair, page);
        return;
    }
    // Stores of both halves say plainly that the two are one value; registers passed on may
    // hold a count and the low half (`lda #5` `ldx #<name` `ldy #>name` `jsr SETNAM`).
    if (!pair.inRegisters)
        plan.pairedLoad = std::max(pair.low, pair.high);
    const std::int32_t value = PairValue(items[pair.low], items[pair.high]);
    // Inside an item, as a compiler's constant lands as often as an address: only where an
    // instruction or a word refers to that very byte too (a variable in bytes read as code, an
    // operand the code changes), which the references tell once all are known, or where the
    // routine it is passed to goes through it as a pointer.
    // A byte that a name's size covers needs no more (while the operands are placed, those bytes
    // are the name's, as those of its own item are).
    const std::uint8_t place = plan.places[value];
    const std::int32_t item = value - (place & OffsetMask);
    if (InRange(plan, value) && item != value && !((place & NamedItem) && NamedAt(plan, item).address != item)) {
        plan.pairsInside.push_back(pair);
        return;
    }
    if (!InRange(plan, value)) {
        // A routine's table, or the routine's code, that takes the pair as an address: the
        // machine's name is meant then (`ldx #>SYSVBV` `ldy #<SYSVBV` `jsr SETVBV`).
        if (pair.highFirst && pair.inRegisters && !pair.goneThrough)
            return;
        const SourceName *named = CoveringName(plan, value);
        if (named != nullptr && named->onlyWhereUsed && !pair.goneThrough)
            return;
        if (named == nullptr && NameEndingAt(plan, value) == nullptr) {
            if (value != plan.end)
                return;
            plan.endLabel = true;
        }
    }
    MakePair(items, pair, value);
}

// The pairs into items whose byte the program refers to as well, or that a routine goes
// through as a pointer; the item then takes its label.
void PairsInsideItems(SourcePlan &plan)
{
    WalkedItem *const items = plan.items.get();
    for (const AddressPair &pair : plan.pairsInside) {
        // A load of this pair that a later pair has taken for one of its halves (`lda #$0D` `ldx
        // #$10` `ldy #$10` `jsr`: X and Y too build an address) now holds that pair's whole value,
        // and stays that pair's.
        if ((items[pair.low].statement != Statement::Instruction && !pair.highOnly) ||
            items[pair.high].statement != Statement::Instruction)
            continue;
        const std::int32_t value = PairValue(items[pair.low], items[pair.high]);
        const std::uint8_t place = plan.places[value];
        if (!(place & Referenced) && !pair.goneThrough)
            continue;
        MakePair(items, pair, value);
        if (!pair.highOnly)
            items[pair.low].operandPlace = place;
        items[pair.high].operandPlace = place;
        plan.places[value] = place | Referenced | (InRange(plan, value) ? NotLocalUse : 0);
    }
}
