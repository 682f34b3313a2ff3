#include "GdiDisplayFont.h"

#include "FontBlock.h"

namespace {

using AddFontMemResourceExFunction = HANDLE(WINAPI *)(PVOID, DWORD, PVOID, DWORD *);
using RemoveFontMemResourceExFunction = BOOL(WINAPI *)(HANDLE);

// An entry point by name, as the function type it has; null when the library lacks it.
template <typename Function>
Function EntryPoint(HMODULE library, const char *name)
{
    // Through the generic function type, which any function pointer may be cast from and to.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
}

// The vertical resolution of the whole display, 0 where it cannot be read.
int ScreenDpi()
{
    const HDC screen = ::GetDC(nullptr);
    if (screen == nullptr)
        return 0;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace

HFONT CreateDisplayFont(int verticalDpi)
{
    const int pixelHeight = DisplayFontPixelHeight(verticalDpi);
    if (pixelHeight <= 0)
        return nullptr;
    // A negative height asks for the character height, internal leading left out.
    return ::CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"teletext");
}

void InstallDisplayFont(DisplayFontState &state, HWND listingView, const GdiFontServices &services)
{
    state.handle = nullptr;
    const HMODULE library = ::LoadLibraryA(services.library);
    if (library == nullptr)
        return; // the list keeps the default GUI font it was created with
    if (const auto add = EntryPoint<AddFontMemResourceExFunction>(library, services.add)) {
        state.handle = add(const_cast<std::uint8_t *>(DisplayFontBlock),
                           static_cast<DWORD>(DisplayFontBlockEnd - DisplayFontBlock), nullptr, &state.count);
    }
    // Requested even when the registration failed: the face name then finds whatever font
    // GDI matches to it.
    state.font = CreateDisplayFont(ScreenDpi());
    if (state.font != nullptr && listingView != nullptr)
        ::SendMessageW(listingView, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), TRUE);
    ::FreeLibrary(library);
}

void RemoveDisplayFont(DisplayFontState &state, const GdiFontServices &services)
{
    const HANDLE handle = state.handle;
    state.handle = nullptr;
    if (handle == nullptr)
        return;
    const HMODULE library = ::LoadLibraryA(services.library);
    if (library == nullptr)
        return; // the registration ends with the process anyway
    if (const auto remove = EntryPoint<RemoveFontMemResourceExFunction>(library, services.remove))
        remove(handle);
    ::FreeLibrary(library);
}

void DeleteDisplayFont(DisplayFontState &state)
{
    if (state.font != nullptr)
        ::DeleteObject(state.font);
    state.font = nullptr;
}
