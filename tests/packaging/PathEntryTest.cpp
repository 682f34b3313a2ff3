// The installer's PATH edits: the folder goes on once, comes off again, and the value is then
// what it was before, character for character, whatever else the user keeps in it.
#include "PathEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Written without a trailing backslash. The tables below spell this path out again in their
// literals, so a change here has to be made there too.
const std::wstring Folder = L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane";

TEST(PathEntry, AddingAndTakingOutAgainGivesBackTheValueAsItWas)
{
    // A separator already at the end stays at the end: "C:\a;" becomes "C:\a;" + folder + ";",
    // while "C:\a" becomes "C:\a;" + folder. That difference lets removal tell the two apart and
    // give back the right one. Variables such as %SystemRoot% stay unexpanded, and empty entries
    // between two semicolons are kept.
    const struct {
        const wchar_t *before;
        const wchar_t *added;
    } cases[] = {
        {L"", L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane"},
        {L"C:\\a", L"C:\\a;C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane"},
        {L"C:\\a;", L"C:\\a;C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane;"},
        {L";", L";C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane;"},
        {L"%SystemRoot%\\x;;C:\\b", L"%SystemRoot%\\x;;C:\\b;C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane"},
        // Only the whole name counts: a folder whose name starts like ours, or holds ours.
        {L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane2;C:\\Users\\Ann\\AppData\\Local\\Programs",
         L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane2;C:\\Users\\Ann\\AppData\\Local\\Programs;"
         L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane"},
    };
    // The steps share one string, so their order matters: each call starts from what the one
    // before it left.
    for (const auto &c : cases) {
        std::wstring path = c.before;
        EXPECT_TRUE(AddPathEntry(path, Folder)) << c.before;
        EXPECT_EQ(path, c.added);
        EXPECT_TRUE(HasPathEntry(path, Folder)) << c.added;
        // False means nothing was changed, which the unchanged value then confirms.
        EXPECT_FALSE(AddPathEntry(path, Folder)) << "added twice to " << c.before;
        EXPECT_EQ(path, c.added);
        EXPECT_TRUE(RemovePathEntry(path, Folder)) << c.added;
        EXPECT_EQ(path, c.before);
        EXPECT_FALSE(RemovePathEntry(path, Folder)) << "taken out of " << c.before;
        EXPECT_EQ(path, c.before);
    }
}

TEST(PathEntry, TheFolderIsKnownInAnySpellingWindowsTakesForIt)
{
    // Letter case, one closing backslash and surrounding quotes make no difference to the match.
    for (const wchar_t *entry : {L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane",
                                 L"c:\\users\\ann\\appdata\\local\\programs\\KELVANE",
                                 L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane\\",
                                 L"\"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane\""}) {
        std::wstring path = std::wstring(L"C:\\a;") + entry;
        EXPECT_TRUE(HasPathEntry(path, Folder)) << entry;
        EXPECT_FALSE(AddPathEntry(path, Folder)) << entry;
    }
    // The empty entry between the two semicolons must not match.
    EXPECT_FALSE(HasPathEntry(L"C:\\a;;C:\\b", Folder));
    std::wstring path = L"C:\\a";
    EXPECT_FALSE(AddPathEntry(path, L"")) << "an empty folder is no entry";
    EXPECT_FALSE(AddPathEntry(path, L"\\")) << "nor a bare backslash";
    // Checked once for both refused calls, since either could have appended something.
    EXPECT_EQ(path, L"C:\\a");
}

// The user may move the entry, or add the folder once more by hand, after installing.
TEST(PathEntry, TakingOutRemovesTheLastEntryNamingTheFolderWithOneSeparator)
{
    // One separator goes with the entry, wherever it stands. In the last row four semicolons
    // become three, so the user's empty entries survive. With the folder listed twice, the earlier
    // entry stays.
    const struct {
        const wchar_t *before;
        const wchar_t *after;
    } cases[] = {
        {L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane;C:\\a", L"C:\\a"},
        {L"C:\\a;C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane;C:\\b", L"C:\\a;C:\\b"},
        {L"C:\\a;c:\\users\\ann\\appdata\\local\\programs\\kelvane\\", L"C:\\a"},
        {L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane;C:\\a;C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane",
         L"C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane;C:\\a"},
        {L"C:\\a;;C:\\Users\\Ann\\AppData\\Local\\Programs\\Kelvane;;", L"C:\\a;;;"},
    };
    for (const auto &c : cases) {
        std::wstring path = c.before;
        // True says that an entry was taken out, not that none is left: in the fourth row the
        // folder is still there afterwards.
        EXPECT_TRUE(RemovePathEntry(path, Folder)) << c.before;
        EXPECT_EQ(path, c.after);
    }
}

} // namespace
