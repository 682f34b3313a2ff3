// The operand directive where the edit shows it matters: a number that equals an address of the
// program, written as the label of that address, moves with the edit and the program prints
// another number; said to be a number, it stays, in every format.

#include "EditRun.h"

#include "Assemble.h"
#include "TestPrograms.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using OperandFormEdit = TempFolderTest;

TEST_F(OperandFormEdit, ANumberThatEqualsAnAddressStaysWhereTheLabelWouldMove)
{
    EditProgram edit;
    edit.name = "numberword";
    edit.file = dir + "/numberword.prg";
    ASSERT_TRUE(BuildTestProgram(Build::AcmePrg, edit.name, std::string(PROJECT_ROOT) + "/tests/edit/programs/numberword.a",
                                 edit.file, dir));
    const EditOriginal original = RunOriginal(edit);
    ASSERT_TRUE(original.fault.empty()) << original.fault;
    ASSERT_EQ(original.run.printed, "0812\r");
    // The word at $080D, the count, marked a word: taken for an address.
    const std::string marks = dir + "/numberword.marks";
    edit.listerOptions = {"--marks", marks};
    std::ofstream(marks, std::ios::binary) << "word $080D\n";
    for (const SourceFormat format : AllFormats)
        EXPECT_NE(RunEdited(edit, original, format, dir).fault.find("print"), std::string::npos)
            << SourceFormatName(format) << ": the count written as a label should move with the edit, and print another number";
    std::ofstream(marks, std::ios::binary) << "word $080D\noperand $080D hex\n";
    for (const SourceFormat format : AllFormats) {
        const EditOutcome outcome = RunEdited(edit, original, format, dir);
        EXPECT_TRUE(outcome.fault.empty()) << SourceFormatName(format) << ": " << outcome.fault << "\n" << outcome.source;
    }
}
