#pragma once
// Temporary folders and file names for the tests, the same on POSIX and under Windows.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// The standard library's path for one of the program's 8-bit paths: the bytes themselves on
// POSIX, UTF-8 on Windows (as the program reads its paths there).
inline std::filesystem::path FsPath(const std::string &path)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

// A fresh folder in the system's temporary folder ($TMPDIR on POSIX) named `stem` and six
// random letters, as a path with forward slashes; empty when none can be made.
inline std::string MakeTempFolder(const std::string &stem)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        for (int i = 0; i < 6; ++i)
            name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        const std::filesystem::path folder = base / name;
        if (std::filesystem::create_directory(folder, error)) {
            const std::u8string text = folder.generic_u8string();
            return std::string(text.begin(), text.end());
        }
    }
    return {};
}

// A fresh folder for each test, removed with everything in it afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempFolder("kelvane-files-");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(FsPath(dir), error);
    }

    std::string dir;
};
