#pragma once

#include <cstdint>

class QByteArray;
class QWidget;

// Registers the embedded "teletext" face for this process only, requests it
// at 14 points for the display's resolution and gives it to the list. Every
// failure is silent and leaves the list in a usable font.
void InstallDisplayFont(QWidget *listingView);

// Ends the registration that InstallDisplayFont made, once; does nothing
// where there is none.
void RemoveDisplayFont();

// The character height in pixels of 14 points at the given vertical dots per
// inch, halves going up; 0 where the resolution is unknown (not positive).
int DisplayFontPixelHeight(int verticalDpi);

// How the font is registered and unregistered. Tests swap these to make the
// registration fail or to count removals.
struct DisplayFontServices {
    std::uintptr_t (*add)(const QByteArray &fontBlock); // the handle, 0 for none
    void (*remove)(std::uintptr_t handle);
};

DisplayFontServices PlatformDisplayFontServices();
void SetDisplayFontServices(const DisplayFontServices &services);
