// Marks files: every directive, every kind of bad line, reading from the disk, and saving and
// reading back on random programs under random marks, to the same listing and the same source.

#include "Listing.h"
#include "ListingWriter.h"
#include "MarksFile.h"
#include "MarksOperands.h"
#include "SourceWriter.h"
#include "Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "TempFolder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// The marks of $C000 to $C007 as letters: c code, b byte, w word.
std::string MarksOfC000(const MarkMap &marks)
{
    // A mark that is neither Code nor Byte prints as w.
    std::string letters;
    for (std::size_t at = 0xC000; at < 0xC008; ++at)
        letters += marks[at] == MarkKind::Code ? 'c' : marks[at] == MarkKind::Byte ? 'b' : 'w';
    return letters;
}

// The map goes on the heap, as it has a place for each of the 65536 addresses. Filling it with one
// kind gives a known ground, on which a test sees just the addresses that the directives changed.
std::unique_ptr<MarkMap> FilledMarks(MarkKind kind)
{
    auto marks = std::make_unique<MarkMap>();
    marks->fill(kind);
    return marks;
}

} // namespace

// Each case lays its text over a map filled with one kind and reads $C000 to $C007 back as
// letters. The filling differs from the kind the first directive sets, so both the reach of the
// directive and its untouched neighbours are visible.
TEST(MarksFile, CodeByteAndWordDirectivesMarkAsThePopupDoes)
{
    struct Case {
        MarkKind before;
        const char *text;
        const char *after;
    };
    // A word marks its first address w and its second b. A range of words goes in steps of two,
    // and a word starting on the last address still takes the byte after it: $C000-$C004 marks
    // words at $C000, $C002 and $C004, so $C005 turns b just as with $C000-$C005. A later
    // directive wins, even over half a word: code $C001 after word $C000 leaves wc. 49154 and
    // %1100000000000010 are both $C002.
    const Case cases[] = {
        {MarkKind::Byte, "code $C000", "cbbbbbbb"},
        {MarkKind::Byte, "code $C001-$C003", "bcccbbbb"},
        {MarkKind::Code, "byte 49154", "ccbccccc"},
        {MarkKind::Code, "byte %1100000000000010", "ccbccccc"},
        {MarkKind::Code, "word $C000", "wbcccccc"},
        {MarkKind::Code, "word $C000-$C005", "wbwbwbcc"},
        {MarkKind::Code, "word $C000-$C004", "wbwbwbcc"},
        {MarkKind::Byte, "CODE $c001", "bcbbbbbb"},
        {MarkKind::Code, "  byte\t$C002   # the border colour", "ccbccccc"},
        {MarkKind::Code, "byte $C002\r\n", "ccbccccc"},
        {MarkKind::Code, "word $C000\ncode $C001", "wccccccc"},
        {MarkKind::Code, "byte $C000-$C007\ncode $C003", "bbbcbbbb"},
        {MarkKind::Byte, "# code $C000\n\n   \n\t# another comment", "bbbbbbbb"},
        {MarkKind::Byte, "", "bbbbbbbb"},
    };
    for (const Case &c : cases) {
        // A new MarksFile for each case, since ParseMarks adds to what the one passed in already
        // holds.
        MarksFile file;
        std::string error;
        ASSERT_TRUE(ParseMarks(c.text, "m", file, error)) << c.text << ": " << error;
        auto marks = FilledMarks(c.before);
        ApplyMarks(file, *marks);
        EXPECT_EQ(MarksOfC000(*marks), c.after) << c.text;
    }
}

// These directives mark no bytes, so the test looks at how their lines are cut up. A remark runs
// to the end of its line, # included, while a label or an entry may have a comment after it.
TEST(MarksFile, RemarkLabelAndEntryDirectives)
{
    MarksFile file;
    std::string error;
    ASSERT_TRUE(ParseMarks("remark $C000 black background\n"
                           "remark $C002  two blanks and # no comment\r\n"
                           "label $C000 start # a comment\n"
                           "label 49155 _loop2\n"
                           "entry $C000\n"
                           "entry 2061 # SYS\n"
                           "remark $C000 the start\n",
                           "game.marks", file, error))
        << error;
    // Both remarks for $C000 are kept, in the order of their lines; choosing the later one is left
    // to saving.
    ASSERT_EQ(file.remarks.size(), 3u);
    EXPECT_EQ(file.remarks[0].text, "black background");
    EXPECT_EQ(file.remarks[1].address, 0xC002);
    // One blank parts the address from the text and is dropped, the second belongs to the remark.
    // The carriage return at the end of the line is dropped too.
    EXPECT_EQ(file.remarks[1].text, " two blanks and # no comment");
    EXPECT_EQ(file.remarks[2].text, "the start");
    EXPECT_EQ(file.remarks[2].source.file, "game.marks");
    EXPECT_EQ(file.remarks[2].source.line, 7);
    ASSERT_EQ(file.labels.size(), 2u);
    EXPECT_EQ(file.labels[0].address, 0xC000);
    EXPECT_EQ(file.labels[0].name, "start");
    EXPECT_EQ(file.labels[1].address, 0xC003);
    EXPECT_EQ(file.labels[1].name, "_loop2");
    EXPECT_EQ(file.entries, (std::vector<std::int32_t>{0xC000, 2061}));
    EXPECT_TRUE(file.marks.empty());
}

// Each kind of the tracer's findings reads into its fields and is saved as it was written.
TEST(MarksFile, FindingDirectivesReadIntoTheTracersFindingsAndSaveAsWritten)
{
    // Written in address order, as MarksText saves, so that the same string can be expected whole
    // in the saved text.
    const std::string findings = "table split $C000-$C003 $C004-$C007 rts from 1\n"
                                 "pointer code $C008 $C00C to $C123 loads-only\n"
                                 "pointer data $C010\n"
                                 "table words $C012-$C017 rts\n"
                                 "inline $C020-$C025 text\n"
                                 "skip $C030 2\n"
                                 "relocated $C040-$C05F at $0900\n"
                                 "handler $C060 in $0314\n"
                                 "handler $C070 by $E45C\n";
    MarksFile file;
    std::string error;
    ASSERT_TRUE(ParseMarks("basic $0801-$080C\n" + findings + "text screen $C080-$C08F end $FF # a comment\n", "m", file, error)) << error;
    const TraceFindings &f = file.findings;
    ASSERT_EQ(f.splitTables.size(), 1u);
    EXPECT_EQ(f.splitTables[0].low, 0xC000);
    EXPECT_EQ(f.splitTables[0].high, 0xC004);
    // Four low bytes, $C000 to $C003, make four entries. The bias of 1 comes from rts, because the
    // 6502's RTS goes on at the pulled address plus one; indexFrom comes from the number after
    // from.
    EXPECT_EQ(f.splitTables[0].count, 4);
    EXPECT_EQ(f.splitTables[0].bias, 1);
    EXPECT_EQ(f.splitTables[0].indexFrom, 1);
    ASSERT_EQ(f.codePointers.size(), 1u);
    EXPECT_EQ(f.codePointers[0].high, 0xC00C);
    EXPECT_EQ(f.codePointers[0].target, 0xC123);
    EXPECT_TRUE(f.codePointers[0].loadsOnly);
    EXPECT_EQ(f.dataPointers, std::vector<std::int32_t>{0xC010});
    ASSERT_EQ(f.wordTables.size(), 1u);
    // $C012 to $C017 is six bytes, so three words.
    EXPECT_EQ(f.wordTables[0].count, 3);
    ASSERT_EQ(f.inlineData.size(), 1u);
    // Inline data is kept by the JSR in front of it: three bytes back from $C020 is $C01D. The end
    // is exclusive, one past $C025.
    EXPECT_EQ(f.inlineData[0].call, 0xC01D);
    EXPECT_EQ(f.inlineData[0].end, 0xC026);
    ASSERT_EQ(f.bitSkips.size(), 1u);
    EXPECT_EQ(f.bitSkips[0].skipped, 2);
    ASSERT_EQ(f.relocatedBlocks.size(), 1u);
    // The directive names both ends, so the length is $C05F - $C040 + 1 = $20.
    EXPECT_EQ(f.relocatedBlocks[0].length, 0x20);
    EXPECT_EQ(f.relocatedBlocks[0].run, 0x0900);
    ASSERT_EQ(f.handlers.size(), 2u);
    // A handler given with in VECTOR is no ROM call, one given with by ROUTINE is.
    EXPECT_FALSE(f.handlers[0].romCall);
    EXPECT_TRUE(f.handlers[1].romCall);
    ASSERT_EQ(file.basic.size(), 1u);
    ASSERT_EQ(file.marks.size(), 1u);
    EXPECT_TRUE(file.marks[0].screen);
    EXPECT_EQ(file.marks[0].end, 0xFF);

    auto marks = FilledMarks(MarkKind::Byte);
    ApplyMarks(file, *marks);
    // The range ends before $C090, hence byte $C000-$C08F. The basic directive lies below the
    // range and is saved all the same, while the comment after end $FF is not kept.
    const std::string saved = MarksText(*marks, {0xC000, 0xC090}, file, {nullptr, file.findings, {}, {}, file.basic, {}});
    EXPECT_EQ(saved, "# Kelvane marks: marks, text, findings, entries, labels, remarks; in address order\n"
                     "basic $0801-$080C\n"
                     "byte $C000-$C08F\n" + findings + "text screen $C080-$C08F end $FF\n");
}

// Operand directives read with their forms, targets and offsets, and are saved as written, one
// for each address: the later of two wins.
TEST(MarksFile, OperandDirectivesReadAndSaveAsWritten)
{
    // The forms with a target show an address with an offset, a bare name and a name with a
    // negative offset. No label directive here defines msg, so reading must accept a name it has
    // not met.
    const std::string forms = "operand $C000 hex\n"
                              "operand $C002 decimal\n"
                              "operand $C004 binary\n"
                              "operand $C006 char\n"
                              "operand $C008 label $C100+2\n"
                              "operand $C00A low msg\n"
                              "operand $C00C high msg-1\n";
    MarksFile file;
    std::string error;
    // The char line in front speaks for $C000 first, and the hex line that follows it replaces it.
    ASSERT_TRUE(ParseMarks("operand $C000 char\n" + forms + "# the end\n", "forms.marks", file, error)) << error;
    const std::vector<MarksOperandForm> inForce = LastOperandForms(file);
    // Eight directives were read, but only seven addresses have a form.
    ASSERT_EQ(inForce.size(), 7u);
    EXPECT_EQ(inForce[0].form, OperandForm::Hex);
    EXPECT_EQ(inForce[4].target, 0xC100);
    EXPECT_EQ(inForce[4].offset, 2);
    EXPECT_EQ(inForce[6].targetName, "msg");
    EXPECT_EQ(inForce[6].offset, -1);
    // The seventh line of forms is the eighth of the text, behind the extra char line.
    EXPECT_EQ(inForce[6].source.line, 8);
    auto marks = FilledMarks(MarkKind::Code);
    EXPECT_EQ(MarksText(*marks, {0xC000, 0xC010}, file), "# Kelvane marks: marks, text, findings, entries, labels, remarks; in address order\n"
                                                         "code $C000-$C00F\n" + forms);
}

// Puts each bad line third in a text that is good otherwise and expects the exact message, with
// the file's name and the line number in front.
TEST(MarksFile, EveryBadLineNamesItsFileLineAndWhatIsWrong)
{
    struct Case {
        const char *line;
        const char *message;
    };
    // Some cases turn on arithmetic: a size of 2 at $FFFF passes the end of memory, $C000-$C002 is
    // a word and a half, data at $0001 leaves no room for the three bytes of a JSR, and $100 bytes
    // run at $FF80 would reach $1007F. A literal is split after a hex escape where a hex digit
    // follows, as the escape would otherwise take that digit too.
    const Case cases[] = {
        {"coed $C000", "unknown directive 'coed' (code, byte, word, text, number, remark, comment, label, entry, basic, operand, not, align, table, pointer, inline, skip, relocated or handler)"},
        {"code", "code needs an address"},
        {"word # comment", "word needs an address"},
        {"code C000", "'C000' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"code $10000", "'$10000' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"code 65536", "'65536' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"code %12", "'%12' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"code $", "'$' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"code 12AB", "'12AB' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"byte $C010-", "'$C010-' is no address or range (ADDR or FIRST-LAST, each 0 to 65535: decimal, $hexadecimal or %binary)"},
        {"byte $C010-$C00F", "the range $C010-$C00F ends before it starts"},
        {"byte $C000 $C001", "unexpected '$C001' after the address"},
        {"entry $C000-$C001", "entry takes a single address, not a range"},
        {"remark $C000-$C001 text", "remark takes a single address, not a range"},
        {"remark $C000", "remark needs a text after the address"},
        {"remark $C000 ", "remark needs a text after the address"},
        {"label $C000", "label needs a name after the address"},
        {"label $C000 1st", "'1st' is no label name (a letter or _, then letters, digits or _)"},
        {"label $C000 a-b", "'a-b' is no label name (a letter or _, then letters, digits or _)"},
        {"label $C000 start 2 extra", "unexpected 'extra' after the label's size"},
        {"label $FFFF top 2", "'2' is no size (1 to the end of memory) after the label name"},
        {"comment $C000", "comment needs a text after the address"},
        {"label $C000 start extra", "'extra' is no size (1 to the end of memory) after the label name"},
        {"label $C001 start", "the label start already names $C000"},
        {"text screen", "text needs an address"},
        {"text $C000-$C00F end $100", "end needs the byte that ends the text (0 to 255) after it"},
        {"text ebcdic $C000-$C00F", "'ebcdic' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"text apple $C000-$C00F zero high", "unexpected 'high' after the text's end (end BYTE, zero or high, once)"},
        {"text $C000-$C00F counted", "unexpected 'counted' after the address (length, end BYTE, zero or high may follow)"},
        {"not", "not needs code or entry"},
        {"not data $C000", "not needs code or entry, not 'data'"},
        {"not code", "not code needs FIRST-LAST, the bytes"},
        {"not code $C010-$C00F", "not code: the range $C010-$C00F ends before it starts"},
        {"not entry $C000-$C001", "not entry: '$C000-$C001' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"not entry $C000 $C001", "not entry: unexpected '$C001' after the address"},
        {"align", "align needs an address"},
        {"align $C080", "align: $C080 is no page's first byte ($xx00)"},
        {"number $C000 $C001", "unexpected '$C001' after the address"},
        {"basic $0801-$0800", "the range $0801-$0800 ends before it starts"},
        // The tracer's findings: the directive, then what is wrong with which field.
        {"table bytes $C000-$C00F", "table needs words or split, not 'bytes'"},
        {"table words", "table words: needs FIRST-LAST, the words"},
        {"table words $C000-$C002", "table words: the words $C000-$C002 end in half a word"},
        {"table words $C000-$C00F rts from", "table words: from needs a number (0 to 65535) after it"},
        {"table words $C000-$C00F back", "table words: unexpected 'back' (rts, from may follow)"},
        {"table split $C000-$C003 $C004-$C006", "table split: the low bytes $C000-$C003 and the high bytes $C004-$C006 are not as many"},
        {"pointer code $C000 $C005 $C009", "pointer code: needs to TARGET after the high byte"},
        {"pointer code $FFFF to $C000", "pointer code: a word at $FFFF has no high byte; give HIGH"},
        {"pointer data $C0000", "pointer data: '$C0000' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"inline $0001-$0004", "inline: no JSR fits before $0001"},
        {"skip $C000 3", "skip: needs the bytes skipped after the address: 1 (BIT zero page) or 2 (BIT absolute)"},
        {"relocated $C000-$C0FF at $FF80", "relocated: the block run at $FF80 passes the top of memory"},
        {"handler $C000 at $0314", "handler: needs in VECTOR or by ROUTINE after the address"},
        // An operand's form: the directive, then what is wrong with which field.
        {"operand", "operand: needs ADDR, the item's address"},
        {"operand C000 hex", "operand: 'C000' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"operand $C000", "operand: needs hex, decimal, binary, char, label TARGET, low TARGET or high TARGET after the address"},
        {"operand $C000 octal", "operand: 'octal' is no form; hex, decimal, binary, char, label TARGET, low TARGET or high TARGET after the address"},
        {"operand $C000 label", "operand: label needs TARGET, an address or a name, with +N or -N if need be"},
        {"operand $C000 low $C0000", "operand: '$C0000' is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"operand $C000 high msg+x", "operand: '+x' is no offset (+N or -N, N 0 to 65535)"},
        {"operand $C000 hex $C001", "operand: unexpected '$C001' after the form"},
        // Bytes a terminal would not show are named by their value; a byte-order mark is one
        // anywhere but at the start of the file.
        {"\xEF\xBB\xBF" "code $C000", "unknown directive byte $EF (code, byte, word, text, number, remark, comment, label, entry, basic, operand, not, align, table, pointer, inline, skip, relocated or handler)"},
        {"code $C0\xE9" "0", "byte $E9 is no address (0 to 65535: decimal, $hexadecimal or %binary)"},
        {"label $C000 st\xC3\xA4rt", "byte $C3 is no label name (a letter or _, then letters, digits or _)"},
        {"byte $C000 \x01", "unexpected byte $01 after the address"},
        {"label $C000 start \x7F", "byte $7F is no size (1 to the end of memory) after the label name"},
    };
    for (const Case &c : cases) {
        MarksFile file;
        std::string error;
        EXPECT_FALSE(ParseMarks(std::string("label $C000 start\n# two\n") + c.line + "\ncode $C000\n", "work/game.marks", file, error)) << c.line;
        EXPECT_EQ(error, std::string("work/game.marks:3: ") + c.message) << c.line;
    }
}

// A byte-order mark, as some editors write before UTF-8 text, is skipped at the start.
TEST(MarksFile, AByteOrderMarkAtTheStartIsSkipped)
{
    MarksFile file;
    std::string error;
    ASSERT_TRUE(ParseMarks("\xEF\xBB\xBF" "label $C000 start\ncode $C000\n", "bom.marks", file, error)) << error;
    ASSERT_EQ(file.labels.size(), 1u);
    EXPECT_EQ(file.labels[0].name, "start");
    // A second text read into the same file adds to it, and its own byte-order mark is skipped
    // too.
    ASSERT_TRUE(ParseMarks("\xEF\xBB\xBF" "code $C001\n", "bom.marks", file, error)) << error;
    // One mark from each text: code $C000 and code $C001.
    EXPECT_EQ(file.marks.size(), 2u);
}

// Many labels, each name taken once: every one is checked against those in force, at once.
TEST(MarksFile, ManyLabelsAreReadAndATakenNameIsFoundAmongThem)
{
    // One label at each of the 65536 addresses. A check that went through all the earlier labels
    // for each new one would take some two thousand million comparisons.
    std::string text;
    for (int address = 0; address < 0x10000; ++address)
        text += "label " + std::to_string(address) + " n" + std::to_string(address) + "\n";
    text += "label 0 renamed\nlabel 1 n0\nlabel 2 n0\n"; // n0 is free once 0 is renamed, then taken by 1
    MarksFile file;
    std::string error;
    EXPECT_FALSE(ParseMarks(text, "many.marks", file, error));
    EXPECT_EQ(error, "many.marks:65539: the label n0 already names $0001");
    // What was read before the bad line stays in the file, replaced labels included: the first
    // 65536 and the two good ones after them.
    EXPECT_EQ(file.labels.size(), 0x10000u + 2);
}

// The marks of many directives, however they overlap, are those of each applied in turn by
// the mark command, as the window would; words ending at the top of memory included.
TEST(MarksFile, DirectivesMarkAsTheMarkCommandAppliedInTurn)
{
    // A fixed seed gives the same rounds on each run, so the round a failure names can be
    // repeated.
    std::mt19937 random(1981);
    for (int round = 0; round < 200; ++round) {
        MarksFile file;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            const auto kind = static_cast<MarkKind>(random() % 3);
            const bool nearTop = random() % 3 == 0;
            // Starts crowd into $0000-$00FF or $FFF0-$FFFF, so that up to 40 ranges of at most 24
            // addresses overlap often. The end is then held at $FFFF.
            const std::int32_t first = nearTop ? 0xFFF0 + static_cast<std::int32_t>(random() % 16) : static_cast<std::int32_t>(random() % 0x100);
            const std::int32_t last = std::min<std::int32_t>(0xFFFF, first + static_cast<std::int32_t>(random() % 24));
            // Put in directly and not through ParseMarks, so the test is of ApplyMarks alone.
            file.marks.push_back({kind, first, last});
        }
        auto applied = std::make_unique<MarkMap>();
        auto expected = std::make_unique<MarkMap>();
        ApplyMarks(file, *applied);
        // The slow way to the same marks: one SetMark for each item, directive by directive. Words
        // go on by two, so the last may start on range.last and reach past it.
        for (const MarksRange &range : file.marks)
            for (std::int32_t address = range.first; address <= range.last; address += range.kind == MarkKind::Word ? 2 : 1)
                SetMark(*expected, address, range.kind);
        // The whole maps are compared, so a mark set outside the ranges would show as well.
        ASSERT_TRUE(*applied == *expected) << "round " << round;
    }
}

namespace {

// A temporary folder for one test. The destructor removes it with all it holds, also when a failed
// ASSERT returns from the test early.
struct Folder {
    std::string path = MakeTempFolder("kelvane-marks-");
    ~Folder() { std::filesystem::remove_all(FsPath(path)); }
};

} // namespace

// Reading fails in two ways: what cannot be read gives a message with the path alone, and a file
// that reads but holds a bad line gives the path, the line and what is wrong there.
TEST(MarksFile, ReadsFilesAndPipesAndRefusesWhatCannotBeRead)
{
    Folder folder;
    const std::string file = folder.path + "/game.marks";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(file, std::ios::binary) << "byte $C002\nlabel $C000 start\n";
    MarksFile marks;
    std::string error;
    ASSERT_TRUE(ReadMarksFile(file, marks, error)) << error;
    EXPECT_EQ(marks.marks.size(), 1u);
    EXPECT_EQ(marks.labels.size(), 1u);

    // The folder is a case of its own: some systems let a program open one and fail only when it
    // reads, which must not pass for an empty file.
    for (const std::string &bad : {folder.path + "/missing.marks", folder.path, std::string()}) {
        MarksFile none;
        EXPECT_FALSE(ReadMarksFile(bad, none, error)) << bad;
        EXPECT_EQ(error, "Error read:" + bad);
    }
    std::ofstream(file, std::ios::binary) << "byte $C002\ncode $C000\nword\n";
    EXPECT_FALSE(ReadMarksFile(file, marks, error));
    EXPECT_EQ(error, file + ":3: word needs an address");
}

// A pipe has no size to ask for and cannot be wound back, so the reader has to go on until the
// writer closes it.
TEST(MarksFile, ReadsAPipeToItsEnd)
{
#ifdef _WIN32
    GTEST_SKIP() << "a named pipe is made by mkfifo, which Windows lacks";
#else
    Folder folder;
    std::string error;
    // A pipe, as a shell's <(...) gives, is read to its end.
    const std::string pipe = folder.path + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a named pipe waits until its other end is opened too, so the writer needs a thread
    // of its own; in a single thread the test would hang.
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << "entry $C000\n"; });
    MarksFile piped;
    // EXPECT and not ASSERT: returning here would destroy a thread that is not yet joined, which
    // ends the whole test program.
    EXPECT_TRUE(ReadMarksFile(pipe, piped, error)) << error;
    writer.join();
    EXPECT_EQ(piped.entries, std::vector<std::int32_t>{0xC000});
#endif
}

namespace {

// Gives two states a common text, so that they can be compared by what a listing shows of them.
std::string ListingOf(const ProgramState &state)
{
    Listing rows;
    BuildListingRows(state, rows);
    return ListingText(rows, true);
}

// The 64tass source of the state, with the marks file's labels as names.
std::string SourceOf(const ProgramState &state, const MarksFile &marks)
{
    // The names come from the marks file and not from the state, so comparing two sources also
    // checks that the labels came through saving and reading.
    SourceNames names;
    std::string problem;
    for (const MarksLabel &label : LastLabels(marks))
        AddSourceName(names, label.address, label.name, problem);
    SourceOptions options;
    options.format = SourceFormat::Tass64;
    return SourceText(state, names, {}, options);
}

} // namespace

// Saves the marks of a random program, reads them back into a new state with the same bytes, and
// compares the marks, the listing, the source and a second saving with the first.
TEST(MarksFile, SavedMarksReadBackToTheSameMarksAndListingOnRandomPrograms)
{
    std::mt19937 random(1977);
    for (int round = 0; round < 200; ++round) {
        auto state = std::make_unique<ProgramState>();
        for (auto &byte : state->addressSpace)
            byte = static_cast<std::uint8_t>(random());
        // Ranges of every size, the whole space and ranges that end at the top among them.
        std::int32_t start = static_cast<std::int32_t>(random() % AddressSpaceSize);
        // The end is exclusive: it may be $10000, or equal to the start, which makes an empty
        // range.
        std::int32_t end = start + static_cast<std::int32_t>(random() % (AddressSpaceSize - start + 1));
        // Of ten rounds, one takes the whole space and the next ends at the top wherever it
        // starts, as chance would seldom give either.
        if (round % 10 == 0)
            start = 0, end = AddressSpaceSize;
        if (round % 10 == 1)
            end = AddressSpaceSize;
        state->range = {start, end};
        // Every third round begins with the tracer's marks, the others with those of a new state;
        // the random marks then go on top.
        if (round % 3 == 0)
            TraceProgram(*state, {});
        const int markCount = static_cast<int>(random() % 2000);
        for (int i = 0; i < markCount; ++i) {
            // In the rounds that reach the top, each fiftieth mark falls on $FFFF, where a word
            // has no second byte in memory. The + 1 keeps the divisor above zero for an empty
            // range.
            const std::int32_t address = round % 10 < 2 && i % 50 == 0 ? 0xFFFF : start + static_cast<std::int32_t>(random() % static_cast<unsigned>(end - start + 1));
            SetMark(state->markMap, address, static_cast<MarkKind>(random() % 3));
        }
        // Holds what the mark map cannot: entries, a label and a remark. Its list of marks stays
        // empty, because MarksText takes the marks from the map.
        MarksFile given;
        given.entries = {start, 0xFFFF};
        given.labels = {{start, "start", 1, {}}};
        // A leading blank, a #, a tab and a byte above $7F are what saving or reading could most
        // easily lose from a remark.
        given.remarks = {{start, " a remark # with\ttabs and \xA0 8-bit text", {}}};

        const std::string text = MarksText(state->markMap, state->range, given);
        MarksFile read;
        std::string error;
        ASSERT_TRUE(ParseMarks(text, "saved", read, error)) << error;
        // Only the bytes and the range are copied, so the marks can come from nowhere but the text
        // just read.
        auto again = std::make_unique<ProgramState>();
        again->addressSpace = state->addressSpace;
        again->range = state->range;
        ApplyMarks(read, again->markMap);
        // Marks outside the range are not compared. The check stops at the first difference and
        // shows the beginning of the saved text with it.
        for (std::int32_t at = start; at < end; ++at)
            ASSERT_EQ(again->markMap[static_cast<std::size_t>(at)], state->markMap[static_cast<std::size_t>(at)])
                << "round " << round << " at $" << Hex4(at) << "\n" << text.substr(0, 2000);
        EXPECT_EQ(ListingOf(*again), ListingOf(*state)) << "round " << round;
        EXPECT_EQ(SourceOf(*again, read), SourceOf(*state, given)) << "round " << round;
        // Saving what was read must give the first text again, which also covers the entries and
        // the remark.
        EXPECT_EQ(MarksText(again->markMap, again->range, read), text) << "round " << round;
    }
}

// Fixes the layout of a saved file on a small map made by hand, then writes that text to the disk
// and reads it back byte for byte.
TEST(MarksFile, SavesRunsAsRangesWithTheEntriesLabelsAndRemarksGivenInAddressOrder)
{
    auto state = std::make_unique<ProgramState>();
    state->range = {0xC000, 0xC010};
    for (std::int32_t at = 0xC004; at < 0xC008; ++at)
        SetMark(state->markMap, at, MarkKind::Byte);
    // Three words, then code over the second byte of the last one: $C008-$C00B stay whole, while
    // the word at $C00C keeps only its first byte.
    SetMark(state->markMap, 0xC008, MarkKind::Word);
    SetMark(state->markMap, 0xC00A, MarkKind::Word);
    SetMark(state->markMap, 0xC00C, MarkKind::Word);
    SetMark(state->markMap, 0xC00D, MarkKind::Code);
    MarksFile given;
    std::string error;
    // 49152 is $C000 once more. Of the doubled directives the entry is saved once, and the later
    // label and the later remark win.
    ASSERT_TRUE(ParseMarks("entry $C000\nentry 49152\nlabel $C000 start\nlabel $C000 begin\nremark $C000 old\nremark $C000 init\n",
                           "m", given, error));
    // At one address the marks come first, then the entry, the label and the remark. The cut word
    // has a line of its own, and the order matters for it: read back, word $C00C marks $C00D as a
    // byte, and the code line after it takes that address back.
    const std::string expected = "# Kelvane marks: marks, text, findings, entries, labels, remarks; in address order\n"
                                 "code $C000-$C003\n"
                                 "entry $C000\n"
                                 "label $C000 begin\n"
                                 "remark $C000 init\n"
                                 "byte $C004-$C007\n"
                                 "word $C008-$C00B\n"
                                 "word $C00C\n"
                                 "code $C00D-$C00F\n";
    EXPECT_EQ(MarksText(state->markMap, state->range, given), expected);

    Folder folder;
    std::string message;
    // Keeps the message of a failed save; it has to be still empty after a good one.
    auto show = [&](const std::string &m) { message = m; };
    ASSERT_TRUE(SaveMarksFile(folder.path + "/game.marks", expected, show));
    // Read as binary, so that a line end changed in writing would show.
    std::ifstream in(folder.path + "/game.marks", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), expected);
    EXPECT_EQ(message, "");
    // A folder cannot be written as a file. The failed save must also leave it in place, which a
    // save that first removed its target would not.
    EXPECT_FALSE(SaveMarksFile(folder.path, expected, show));
    EXPECT_EQ(message, "Error write:" + folder.path);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path));
}
