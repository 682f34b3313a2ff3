#pragma once
// The display font's steps on Win32, with no Qt: GDI registers the font library that the
// program carries (FontBlock.h) for this process only, and the list gets the face "teletext"
// at 14 points. Every failure is silent and leaves the list in a usable font.

#include "DisplayFontSize.h"

#include <windows.h>

// What the shell keeps of the display font from start-up to its clean-up.
struct DisplayFontState {
    HANDLE handle = nullptr; // the private registration (DisplayFontHandle); null for none
    DWORD count = 0;         // fonts the registration reported; nothing reads it
    HFONT font = nullptr;    // the font object given to the list; deleted after the list is gone
};

// Where the two services are looked up by name at run time, never bound at load time. Tests
// name a library or an entry point that is not there, or one that counts the calls.
struct GdiFontServices {
    const char *library = "GDI32.DLL";
    const char *add = "AddFontMemResourceEx";
    const char *remove = "RemoveFontMemResourceEx";
};

// Registers the font block, creates the font object and gives it to `listingView` (none when
// null). Where the library cannot be opened, nothing is registered and no font is made.
void InstallDisplayFont(DisplayFontState &state, HWND listingView, const GdiFontServices &services = {});

// Ends the registration once; later calls, and calls with no registration, do nothing.
void RemoveDisplayFont(DisplayFontState &state, const GdiFontServices &services = {});

// The font object of the request: the character height of 14 points at `verticalDpi` (without
// internal leading), the face's own width, weight 400, any character set. Null for a
// resolution that is not positive, or when GDI refuses.
HFONT CreateDisplayFont(int verticalDpi);

// Deletes the font object, once the list that uses it is destroyed.
void DeleteDisplayFont(DisplayFontState &state);
