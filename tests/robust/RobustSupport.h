/*
 * Checks refused loads by comparison: SetUp opens a program and keeps a copy of its state and
 * listing text, Load runs the loader with its dialogs answered by the test, and ExpectFailure
 * compares what is left with that copy. The comparison holds only while no load in the same test
 * has succeeded, because a success changes state and rows but not the copy. WriterTest builds on
 * the same fixture, so its tests can save the rows that SetUp listed.
 */
#pragma once
// Helpers shared by the robustness tests: a temporary folder removed afterwards, a program
// state that already holds a listed program, and one load attempt with its dialogs recorded.

#include "Listing.h"
#include "ListingWriter.h"
#include "ProgramLoader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace robust {

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWhole(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT needs a function returning void, and it leaves only this helper: the calling test
    // runs on.
    ASSERT_TRUE(out.good()) << path;
}

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    // 0xFF becomes the single byte FF and 0x00 is kept, since the string counts its length instead
    // of stopping at a zero.
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> Entries(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so tests can compare the names with a fixed list only after
    // sorting.
    std::sort(names.begin(), names.end());
    return names;
}

class RobustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempFolder("kelvane-robust.");
        ASSERT_FALSE(dir.empty());

        // The program already open: $1000-$1005 listed, a mark, a selection.
        for (std::size_t i = 0; i < state.addressSpace.size(); ++i)
            state.addressSpace[i] = static_cast<std::uint8_t>(i * 13 + 1);
        const std::uint8_t program[] = {0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x60};
        std::copy(std::begin(program), std::end(program), state.addressSpace.begin() + 0x1000);
        // Outside the listed range, so it shows only once a load covers $2000: 65536 one-byte
        // instructions then give 65535 rows, as the word takes two bytes.
        SetMark(state.markMap, 0x2000, MarkKind::Word);
        state.range = {0x1000, 0x1006};
        state.selectedAddress = 0x1002;
        BuildListingRows(state, rows);
        // Copied last, when range, mark and selection are all set.
        before = state;
        rowsBefore = ListingText(rows, true);
    }

    void TearDown() override
    {
        std::error_code error;
        // A folder without owner write and search permission could not be emptied.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(dir, error);
    }

    std::string Path(const std::string &name) const { return dir + "/" + name; }

    // LoadAndList: load, and rebuild the listing only on success.
    bool Load(const std::string &path, const std::string &answer = "0000")
    {
        // Cleared on each call, so the counts describe the latest load only; state carries over
        // from one load to the next.
        messages.clear();
        asked = 0;
        LoaderDialogs dialogs;
        dialogs.askText = [&](std::string_view, std::string_view, std::string_view) {
            ++asked;
            // Runs while the loader waits for its answer, which lets a test cut, grow or delete
            // the file in mid-load.
            if (duringDialog)
                duringDialog();
            return answer;
        };
        dialogs.showMessage = [&](const std::string &message) { messages.push_back(message); };
        const bool ok = LoadProgramFile(state, path, dialogs);
        if (ok)
            BuildListingRows(state, rows);
        return ok;
    }

    // The state and the listing are exactly those of the program open before.
    void ExpectNothingChanged() const
    {
        EXPECT_EQ(state.range.RangeStart, before.range.RangeStart);
        EXPECT_EQ(state.range.RangeEnd, before.range.RangeEnd);
        EXPECT_EQ(state.selectedAddress, before.selectedAddress);
        EXPECT_TRUE(state.addressSpace == before.addressSpace) << "the image changed";
        EXPECT_TRUE(state.markMap == before.markMap) << "the marks changed";
        EXPECT_EQ(ListingText(rows, true), rowsBefore) << "the listing changed";
    }

    void ExpectFailure(const std::string &message) const
    {
        // Stops here when there is no message, before messages[0] is read.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], message);
        ExpectNothingChanged();
    }

    std::string dir;
    ProgramState state;
    ProgramState before;
    Listing rows;
    std::string rowsBefore;
    std::vector<std::string> messages;
    int asked = 0;
    std::function<void()> duringDialog;
};

// Saving, with the messages recorded and an optional small disk of its own.
class WriterTest : public RobustTest {
protected:
    bool Save(const std::string &chosen, const Listing &listing, bool includeBytes = true)
    {
        messages.clear();
        return SaveListingFile(chosen, listing, includeBytes, [&](const std::string &m) { messages.push_back(m); });
    }
#ifndef _WIN32
    void TearDown() override
    {
        // A mounted folder cannot be removed, so the unmount comes before the base TearDown;
        // MNT_DETACH works even if something in it is still open.
        if (!mountPoint.empty())
            ::umount2(mountPoint.c_str(), MNT_DETACH);
        RobustTest::TearDown();
    }
    // A small tmpfs of its own; empty text when mounting is not permitted here.
    std::string MountSmallDisk(const char *options)
    {
        const std::string point = Path("disk");
        if (::mkdir(point.c_str(), 0755) != 0)
            return {};
        if (::mount("tmpfs", point.c_str(), "tmpfs", 0, options) != 0) {
            mountError = std::strerror(errno);
            return {};
        }
        // Set only after the mount succeeded, so TearDown never unmounts a plain folder.
        mountPoint = point;
        return point;
    }
#endif
    std::string mountPoint;
    std::string mountError;
};

} // namespace robust
