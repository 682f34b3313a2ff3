// The resources of every Windows executable, read back from the built programs beside this
// test: the icon (32 x 32 in 256 colours, 16 x 16 in 32-bit colour), the version information
// and the manifest with its three requests.

#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The programs built, as "kelvane-list,kelvane", each beside this test.
std::vector<std::wstring> Programs()
{
    wchar_t self[MAX_PATH];
    const std::wstring path(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    std::vector<std::wstring> programs;
    std::stringstream names(KELVANE_PROGRAMS);
    for (std::string name; std::getline(names, name, ',');)
        programs.push_back(folder + std::wstring(name.begin(), name.end()) + L".exe");
    return programs;
}

std::string Narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

// The wide form of a predefined resource type (RT_ICON and the rest are narrow here).
const wchar_t *WideType(const char *type)
{
    return MAKEINTRESOURCEW(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(type)));
}

// The bytes of one resource, empty when there is none.
std::string ResourceBytes(HMODULE module, const wchar_t *type, const wchar_t *name)
{
    const HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr)
        return {};
    const HGLOBAL loaded = ::LoadResource(module, found);
    return std::string(static_cast<const char *>(::LockResource(loaded)), ::SizeofResource(module, found));
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Each built program, opened for its resources only, for `check` to look at.
template <typename Check> void ForEachProgram(Check check)
{
    for (const std::wstring &program : Programs()) {
        SCOPED_TRACE(Narrow(program));
        const HMODULE module =
            ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        check(program, module);
        ::FreeLibrary(module);
    }
}

TEST(Resources, IconIs32PixelsIn256ColoursAnd16PixelsIn32BitColour)
{
    ForEachProgram([](const std::wstring &, HMODULE module) {
        const std::string group = ResourceBytes(module, WideType(RT_GROUP_ICON), MAKEINTRESOURCEW(1));
        ASSERT_GE(group.size(), 6u) << "no icon 1";
        const WORD count = *reinterpret_cast<const WORD *>(group.data() + 4);
        ASSERT_EQ(count, 2);
        ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
        const auto *entries = reinterpret_cast<const IconGroupEntry *>(group.data() + 6);
        EXPECT_EQ(entries[0].width, 32);
        EXPECT_EQ(entries[0].height, 32);
        EXPECT_EQ(entries[0].bitCount, 8);
        EXPECT_EQ(entries[1].width, 16);
        EXPECT_EQ(entries[1].height, 16);
        EXPECT_EQ(entries[1].bitCount, 32);

        // Windows finds and makes an icon of each size from them.
        for (const int size : {32, 16}) {
            const HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << size;
            ICONINFO info {};
            ASSERT_TRUE(::GetIconInfo(icon, &info));
            BITMAP mask {};
            ::GetObjectW(info.hbmMask, sizeof mask, &mask);
            EXPECT_EQ(mask.bmWidth, size);
            if (info.hbmColor != nullptr)
                ::DeleteObject(info.hbmColor);
            ::DeleteObject(info.hbmMask);
            ::DestroyIcon(icon);
        }
    });
}

TEST(Resources, ManifestAsksForCommonControls6PerMonitorDpiAndUtf8)
{
    ForEachProgram([](const std::wstring &, HMODULE module) {
        const std::string manifest = ResourceBytes(module, WideType(RT_MANIFEST), MAKEINTRESOURCEW(1));
        ASSERT_FALSE(manifest.empty()) << "no manifest";
        for (const char *wanted :
            {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "publicKeyToken=\"6595b64144ccf1df\"",
                ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>", ">UTF-8</activeCodePage>"})
            EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
    });
}

// This test program carries the same script: its process runs in UTF-8 and gets the
// side-by-side common controls of version 6, not the system folder's version 5.
TEST(Resources, ManifestTakesEffectInTheProcess)
{
    EXPECT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8));
    const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH];
    std::wstring loaded(path, ::GetModuleFileNameW(controls, path, MAX_PATH));
    for (wchar_t &c : loaded)
        c = static_cast<wchar_t>(::towlower(c));
    EXPECT_NE(loaded.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos)
        << Narrow(loaded);
    ::FreeLibrary(controls);
}

TEST(Resources, VersionInformationNamesTheRelease)
{
    ForEachProgram([](const std::wstring &program, HMODULE) {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::vector<char> data(size);
        ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, data.data()));
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
        const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
            std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." + std::to_string(HIWORD(fixed->dwFileVersionLS));
        EXPECT_EQ(version, KELVANE_VERSION);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        for (const wchar_t *field : {L"ProductVersion", L"FileVersion"}) {
            wchar_t *text = nullptr;
            ASSERT_TRUE(::VerQueryValueW(data.data(), (std::wstring(L"\\StringFileInfo\\040904B0\\") + field).c_str(),
                reinterpret_cast<void **>(&text), &length));
            EXPECT_EQ(Narrow(text), KELVANE_VERSION) << Narrow(field);
        }
        wchar_t *product = nullptr;
        ASSERT_TRUE(::VerQueryValueW(
            data.data(), L"\\StringFileInfo\\040904B0\\ProductName", reinterpret_cast<void **>(&product), &length));
        EXPECT_EQ(Narrow(product), "Kelvane");
    });
}

} // namespace
