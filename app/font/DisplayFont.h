#pragma once
// The display font's steps through Qt (on Linux); GdiDisplayFont.h has the Win32 ones.

#include "DisplayFontSize.h"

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

// How the font is registered and unregistered. Tests swap these to make the
// registration fail or to count removals.
struct DisplayFontServices {
    std::uintptr_t (*add)(const QByteArray &fontBlock); // the handle, 0 for none
    void (*remove)(std::uintptr_t handle);
};

DisplayFontServices PlatformDisplayFontServices();
void SetDisplayFontServices(const DisplayFontServices &services);
