#pragma once
// The display font's request, the same for every toolkit: the face at 14 points.

constexpr int DisplayFontPoints = 14;

// The character height in pixels of 14 points at the given vertical dots per inch, halves
// going up; 0 where the resolution is unknown (not positive).
constexpr int DisplayFontPixelHeight(int verticalDpi)
{
    return verticalDpi <= 0 ? 0 : (DisplayFontPoints * verticalDpi + 36) / 72;
}
