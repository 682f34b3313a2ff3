// Engine bugs found by the robustness work, each shown by the test that failed before its fix.

#include "RobustSupport.h"

namespace robust {
namespace {

// Directories of /proc and /sys report size 0; they are still folders, not empty files.
TEST_F(RobustTest, DirectoryOfSizeZeroIsErrorReadNotEmptyFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "/proc and /sys are Linux's";
#else
    const char *folder = nullptr;
    for (const char *candidate : {"/proc/sys", "/proc/self/net", "/sys/kernel"}) {
        struct stat info {};
        if (::stat(candidate, &info) == 0 && S_ISDIR(info.st_mode) && info.st_size == 0) {
            folder = candidate;
            break;
        }
    }
    if (folder == nullptr)
        GTEST_SKIP() << "no folder of size 0 on this machine (/proc and /sys not mounted)";
    ASSERT_EQ(::symlink(folder, Path("kernel.prg").c_str()), 0);
    EXPECT_FALSE(Load(Path("kernel.prg")));
    ExpectFailure("Error read:" + Path("kernel.prg"));
#endif
}

// The longest name a folder takes: the temporary file beside it must not need a longer one.
TEST_F(WriterTest, LongestFileNameCanBeSaved)
{
#ifdef _WIN32
    const long longest = 255; // characters in one name, whatever the path's length
#else
    const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
#endif
    if (longest <= 8 || longest > 4096)
        GTEST_SKIP() << "no usable NAME_MAX for the temporary folder";
    const std::string name = Path(std::string(static_cast<std::size_t>(longest) - 4, 'n') + ".lst");
    EXPECT_TRUE(Save(name, rows));
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(ReadWhole(name), ListingText(rows, true));
    EXPECT_EQ(Entries(dir).size(), 1u);
}

} // namespace
} // namespace robust
