// The operand directive through the lister: a name as its target is resolved among the names of
// the run and saved as its address, a name nobody gives ends the run, and a form that does not
// fit its item is a warning and left out.

#include "Lister.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Runs the lister on a five-byte program under a marks file made for the case, and checks the exit
// code, the errors, the output and the saved marks. SetUp writes the program before each test;
// List then writes the marks, builds the arguments and hands back the exit code. Saved marks are
// read back from the folder with ReadAll, and the tests look in them for whole lines.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OperandForms : public TempFolderTest {
protected:
    // lda $C004 / rts / a data byte at $C004, read at $C000.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::ofstream(dir + "/program.bin", std::ios::binary) << std::string("\xAD\x04\xC0\x60\x41", 5);
    }

    // Writes the marks file anew at each call, so a test may call it in a loop. The temporary
    // stream closes at the end of its statement, so the marks are on disk before the lister opens
    // them. An empty `save` leaves --save-marks out.
    int List(const std::string &marks, std::string &out, std::string &err, const std::string &save = {})
    {
        std::ofstream(dir + "/forms.marks", std::ios::binary) << marks;
        std::vector<std::string> args = {"--start", "$C000", "--marks", dir + "/forms.marks", "--format", "ca65"};
        if (!save.empty())
            args.insert(args.end(), {"--save-marks", save});
        args.push_back(dir + "/program.bin");
        return RunLister(args, out, err);
    }
};

} // namespace

TEST_F(OperandForms, ANameIsResolvedAndSavedAsItsAddress)
{
    std::string out, err;
    ASSERT_EQ(List("byte $C004\nlabel $C004 letter\noperand $C000 label letter\noperand $C004 char\n", out, err,
                   dir + "/saved.marks"),
              0)
        << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("\n\tlda letter\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t.byte 'A'\n"), std::string::npos) << out;
    const std::string saved = ReadAll(dir + "/saved.marks");
    // The marks gave the name letter to $C004, so the saved form holds that address and no longer
    // depends on the label.
    EXPECT_NE(saved.find("\noperand $C000 label $C004\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\noperand $C004 char\n"), std::string::npos) << saved;
}

TEST_F(OperandForms, ANameNobodyGivesEndsTheRunNamingItsLine)
{
    std::string out, err;
    EXPECT_EQ(List("byte $C004\noperand $C000 label nowhere\n", out, err), 1);
    EXPECT_EQ(err, dir + "/forms.marks:2: operand: no label or name nowhere\n");
    EXPECT_EQ(out, "");
}

TEST_F(OperandForms, AFormThatDoesNotFitIsAWarningAndLeftOut)
{
    struct Case {
        const char *line;
        const char *warning;
    };
    // $C001 lies inside the three bytes of lda, $C003 is the rts, and $D000 is past the program.
    // In the last case $4100-1 is $40FF, whose high byte is $40, while the data byte is $41.
    const Case cases[] = {
        {"operand $C000 label $C005", "it gives $C005, not the operand's $C004"},
        {"operand $C000 char", "a character or a half needs an immediate or a data byte at $C000"},
        {"operand $C003 hex", "the item at $C003 has no operand"},
        {"operand $C001 hex", "no row starts at $C001"},
        {"operand $D000 hex", "no row starts at $D000"},
        {"operand $C004 high $4100-1", "it gives $40, not the operand's $41"},
    };
    // The output under the byte mark alone is the measure: a form left out must change nothing in
    // it.
    std::string plain, err;
    ASSERT_EQ(List("byte $C004\n", plain, err), 0) << err;
    for (const Case &c : cases) {
        std::string out;
        err.clear();
        EXPECT_EQ(List(std::string("byte $C004\n") + c.line + "\n", out, err), 0) << c.line;
        EXPECT_EQ(err, dir + "/forms.marks:2: warning: operand: " + c.warning + "; the form is left out\n") << c.line;
        EXPECT_EQ(out, plain) << c.line;
    }
}
