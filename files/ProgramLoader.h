#pragma once
// Reads PRG, XEX and raw program files into the address space.

#include "AddressSpace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class FileKind { Prg, Xex, Raw };

// True when the last three characters of `name` (the whole name when shorter), lower-cased,
// equal `letters` (three lower-case letters). No dot is needed: "gameprg" ends in prg.
bool NameEndsWith(std::string_view name, std::string_view letters);

// The kind is chosen by the name alone, never by the contents.
FileKind FileKindOf(std::string_view path);

// Typed text to a number: leading blanks and tabs, an optional sign, then "$" for hexadecimal,
// "%" for binary, anything else decimal; the first non-digit ends it, no digit at all gives 0,
// and values wrap modulo 2^32 into a signed 32-bit result. Never fails.
std::int32_t ParseNumber(std::string_view text);

// An address as a marks file and the lister's options take it: as ParseNumber reads numbers
// ($hexadecimal, %binary, decimal), but the whole field must be the number, with no sign or
// blank, and it must lie in 0..65535. False for anything else.
bool ParseWholeAddress(std::string_view field, std::int32_t &address);

// How the messages that quote a field show it: in single quotes where every byte is a
// printable character; otherwise the first byte that is not, by its value ("byte $EF"), which
// a terminal would show as nothing or as some other character.
std::string QuotedField(std::string_view field);

inline constexpr const char *MessageCaption = "Kelvane";
inline constexpr const char *StartAddressTitle = "Starting Address";
inline constexpr const char *StartAddressPrompt = "input address($ for hex)";
inline constexpr const char *StartAddressDefault = "0000";

// The loader's two questions to the user, answered by dialogs in the window and by options and
// standard error on the command line.
struct LoaderDialogs {
    // Shows a one-line text input; returns the confirmed text, empty when the user cancelled.
    std::function<std::string(std::string_view title, std::string_view prompt, std::string_view defaultText)> askText;
    // Tells the user of a failure: a fixed phrase ending in a colon and the path, or "Cancelled".
    std::function<void(const std::string &message)> showMessage;
};

// Places the file's bytes into the address space and sets the loaded range. On any failure
// it reports through `dialogs` and returns false with the state exactly as it was; nothing is
// ever written outside the 64 KiB image.
bool LoadProgramFile(ProgramState &state, const std::string &path, const LoaderDialogs &dialogs);
