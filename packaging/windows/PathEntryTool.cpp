// pathentry.exe: the installer's and the uninstaller's hand on the PATH value in the registry.
//   pathentry add|remove user|system FOLDER
// Exit code 0 when the value changed, 1 when there was nothing to do (the folder already on it,
// or not on it), 2 on an error, with a message. The value keeps its registry type (REG_SZ or
// REG_EXPAND_SZ, read without expanding), whatever its length: an installer that reads the
// value into a fixed buffer cuts a long PATH short when it writes it back.
#include "PathEntry.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct PathValue {
    DWORD type = REG_EXPAND_SZ;
    std::wstring text;
};

bool ReadPath(HKEY key, PathValue &value)
{
    for (;;) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND) {
            value = {};
            return true;
        }
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return false;
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE *>(text.data()), &got);
        if (status == ERROR_MORE_DATA)
            continue; // grown meanwhile
        if (status != ERROR_SUCCESS)
            return false;
        text.resize(got / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        value.type = type;
        value.text = text;
        return true;
    }
}

bool WritePath(HKEY key, const PathValue &value)
{
    // A value that the installer made holds nothing once its folder is taken out again.
    if (value.text.empty())
        return RegDeleteValueW(key, L"Path") == ERROR_SUCCESS;
    const DWORD size = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, L"Path", 0, value.type, reinterpret_cast<const BYTE *>(value.text.c_str()), size) ==
           ERROR_SUCCESS;
}

int Fail(const wchar_t *what)
{
    std::fwprintf(stderr, L"pathentry: %ls\n", what);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 4)
        return Fail(L"usage: pathentry add|remove user|system FOLDER");
    const std::wstring action = argv[1];
    const std::wstring scope = argv[2];
    const std::wstring folder = argv[3];
    if ((action != L"add" && action != L"remove") || (scope != L"user" && scope != L"system") || folder.empty())
        return Fail(L"usage: pathentry add|remove user|system FOLDER");

    HKEY root = scope == L"user" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const wchar_t *name =
        scope == L"user" ? L"Environment" : L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, name, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return Fail(L"cannot open the environment's registry key");

    PathValue value;
    int result = 1;
    if (!ReadPath(key, value)) {
        result = Fail(L"cannot read the PATH value");
    } else {
        const bool changed = action == L"add" ? AddPathEntry(value.text, folder) : RemovePathEntry(value.text, folder);
        if (changed)
            result = WritePath(key, value) ? 0 : Fail(L"cannot write the PATH value");
    }
    RegCloseKey(key);

    // Explorer, and the programs it starts from then on, read the environment anew.
    if (result == 0) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                            SMTO_ABORTIFHUNG, 5000, &ignored);
    }
    return result;
}
