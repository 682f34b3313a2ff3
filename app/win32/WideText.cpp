/*
 * Converts engine bytes to UTF-16 and back: texts unit by unit, paths by a measuring call and then
 * a converting one.
 */
#include "WideText.h"

#include <windows.h>

std::wstring FromEngineText(std::string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    // By way of unsigned char, since a signed 0xE9 would widen to 0xFFE9.
    for (const char byte : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    return wide;
}

std::string ToEngineText(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const wchar_t unit = text[at];
        if (unit <= 0xFF) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        // The two halves of a surrogate pair are one character.
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
            ++at;
        // Reached once for the pair D83D DE00, and once for a lone half.
        out.push_back('?');
    }
    return out;
}

std::wstring FromEnginePath(std::string_view path)
{
    // A length of zero is an error to the Windows call, so empty input is answered here.
    if (path.empty())
        return {};
    const int size = static_cast<int>(path.size());
    // No terminator is counted, because the size is given explicitly.
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), length);
    return wide;
}

std::string ToEnginePath(std::wstring_view path)
{
    if (path.empty())
        return {};
    const int size = static_cast<int>(path.size());
    // Measured in bytes: "é" is one unit but needs two.
    const int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}
