/*
 * Turns a cartridge file of either kind into a WholeCartridge, with a message and a result kind on
 * failure, and works out which other pieces accompany a given one.
 */
#include "WholeCartridge.h"

#include "CartridgeCrt.h"
#include "SystemFiles.h"

// `piece` must be a valid index, since it is not checked; the result keeps the order of `pieces`.
std::vector<std::size_t> CompanionPieces(const WholeCartridge &cartridge, std::size_t piece)
{
    std::vector<std::size_t> companions;
    const CartridgePiece &own = cartridge.pieces[piece];
    for (std::size_t i = 0; i < cartridge.pieces.size(); ++i) {
        const CartridgePiece &other = cartridge.pieces[i];
        // A piece in bank 3 that is not fixed gets the running fixed pieces and those of bank 3; a
        // fixed piece, or one with a negative bank, gets only the fixed ones.
        if (i != piece && other.runs && (other.fixed || (own.bank >= 0 && other.bank == own.bank && !own.fixed)))
            companions.push_back(i);
    }
    return companions;
}

WholeRead ReadWholeCartridge(const std::string &path, bool crt, WholeCartridge &cartridge, std::string &problem)
{
    // The largest file of either kind is some MiB; one past it says that the file is larger.
    constexpr long long Largest = CrtLargestImage;
    std::string text;
    long long reached = 0;
    if (!ReadInputPart(path, 0, Largest + 1, text, reached)) {
        problem = "Error read:" + path;
        return WholeRead::Failed;
    }
    if (reached > Largest) {
        problem = "Does not fit in memory:" + path;
        return WholeRead::Failed;
    }
    // Only a view: `text` must stay alive and unchanged while the file is parsed.
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    if (crt) {
        if (!CrtWhole(file, cartridge, problem)) {
            problem = "CRT cartridge " + path + ": " + problem;
            return WholeRead::Failed;
        }
        return WholeRead::Read;
    }
    bool notINes = false;
    if (!INesWhole(file, cartridge, problem, notINes)) {
        if (notINes) {
            problem = "not .nes file:" + path;
            return WholeRead::Failed;
        }
        problem += " (" + path + ")";
        return WholeRead::BadRequest;
    }
    return WholeRead::Read;
}
