#pragma once
// The window tests run on an X server with no window manager. Told so, Wine draws the frames
// itself and gives the focus itself instead of waiting for a manager that never answers. The
// setting is Wine's own and means nothing to Windows.

#include <windows.h>

inline void DrawFramesWithoutAWindowManager()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"N"), 2 * sizeof(wchar_t));
    RegCloseKey(key);
}
