// A stand-in for GDI32.DLL's two private-font services: it counts the calls and passes them
// on to the real ones, so the tests see how often the display font steps call each.
#define NOGDI // the real declarations would clash with these definitions
#include <windows.h>

namespace {

LONG Adds = 0;
LONG Removes = 0;

FARPROC Real(const char *name)
{
    return ::GetProcAddress(::GetModuleHandleA("GDI32.DLL"), name);
}

} // namespace

extern "C" {

__declspec(dllexport) HANDLE WINAPI AddFontMemResourceEx(PVOID block, DWORD length, PVOID reserved, DWORD *count)
{
    ++Adds;
    using Function = HANDLE(WINAPI *)(PVOID, DWORD, PVOID, DWORD *);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(Real("AddFontMemResourceEx")))(block, length, reserved, count);
}

__declspec(dllexport) BOOL WINAPI RemoveFontMemResourceEx(HANDLE handle)
{
    ++Removes;
    using Function = BOOL(WINAPI *)(HANDLE);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(Real("RemoveFontMemResourceEx")))(handle);
}

__declspec(dllexport) LONG CountedAdds()
{
    return Adds;
}

__declspec(dllexport) LONG CountedRemoves()
{
    return Removes;
}
}
