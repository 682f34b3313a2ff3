#pragma once
// The engine speaks 8-bit text; Windows speaks UTF-16. Texts cross as Latin-1 so that every
// byte 0 to 255 comes back unchanged; paths (and messages, which end in one) cross as UTF-8,
// the form the file functions take, so any name a user can make survives the trip.

#include <string>
#include <string_view>

std::wstring FromEngineText(std::string_view text);
// A character with no Latin-1 byte becomes "?", one per character (not per UTF-16 unit).
std::string ToEngineText(std::wstring_view text);

std::wstring FromEnginePath(std::string_view path);
std::string ToEnginePath(std::wstring_view path);
