#pragma once
// The Win32 front end: the main window, its report list over the shell's rows, the File menu
// and its accelerators, drops, the common dialogs, the text input and the message boxes (those
// three in Win32Dialogs.h) and the popup, turning the window's messages into the shell's commands.

#include "FrontEnd.h"

#include <windows.h>

FrontEnd Win32FrontEnd(HINSTANCE instance);

// What the front end made; valid between StartUp and ShutDown.
HWND MainWindowHandle();
HWND ListingHandle();
HMENU MarkPopupHandle();
HACCEL AcceleratorTable();

// Menu and accelerator identifiers are the command numbers moved past 0, which a popup
// returns for "nothing chosen".
constexpr WORD CommandIdBase = 100;
