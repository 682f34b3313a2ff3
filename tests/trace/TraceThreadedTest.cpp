// The tracer on indirect-threaded code, on a Forth of a few bytes: NEXT, three words (a literal
// that prints itself, BRANCH and BYE), two headers after the words' last JMPs, and a word list
// that runs them.

#include "TraceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// NEXT is `ldy #1 / lda (ip),y / sta w+1 / dey / lda (ip),y / sta w / inc ip / inc ip` and then
// `jump`, twelve bytes at $C017 that go through the code field at W.
std::vector<std::uint8_t> Forth(const std::vector<std::uint8_t> &jump)
{
    std::vector<std::uint8_t> bytes = {
        0xA9, 0x56, 0x85, 0xFA, // C000 LDA #<cold / STA ip
        0xA9, 0xC0, 0x85, 0xFB, // C004 LDA #>cold / STA ip+1
        0xA0, 0x01, 0xB1, 0xFA, // C008 NEXT: LDY #1 / LDA (ip),Y
        0x85, 0xFE, 0x88,       // C00C STA w+1 / DEY
        0xB1, 0xFA, 0x85, 0xFD, // C00F LDA (ip),Y / STA w
        0xE6, 0xFA, 0xE6, 0xFA, // C013 INC ip / INC ip
    };
    for (const std::uint8_t byte : jump)
        bytes.push_back(byte);
    for (const std::uint8_t byte : std::vector<std::uint8_t>{
             0xA0, 0x00, 0xB1, 0xFA,       // C023 the literal's code: LDY #0 / LDA (ip),Y
             0x20, 0xD2, 0xFF,             // C027 JSR CHROUT
             0xE6, 0xFA, 0xE6, 0xFA,       // C02A INC ip / INC ip: past the literal
             0x4C, 0x08, 0xC0,             // C02E JMP NEXT
             0x00, 0x00, 0x86,             // C031 BRANCH's header: no link, the length
             0x42, 0x52, 0x41, 0x4E, 0x43, 0x48, // C034 "BRANCH"
             0x3C, 0xC0,                   // C03A its code field
             0xA0, 0x01, 0xB1, 0xFA, 0xAA, // C03C LDY #1 / LDA (ip),Y / TAX
             0x88, 0xB1, 0xFA,             // C041 DEY / LDA (ip),Y
             0x85, 0xFA, 0x86, 0xFB,       // C044 STA ip / STX ip+1
             0x4C, 0x08, 0xC0,             // C048 JMP NEXT
             0x31, 0xC0, 0x83,             // C04B BYE's header: the link to BRANCH's, the length
             0x42, 0x59, 0x45,             // C04E "BYE"
             0x53, 0xC0, 0x60,             // C051 its code field, RTS
             0x23, 0xC0,                   // C054 the literal's code field
             0x54, 0xC0, 0x48, 0x00,       // C056 cold: the literal 'H',
             0x3A, 0xC0, 0x60, 0xC0,       // C05A BRANCH to C060,
             0xFF, 0xFF,                   // C05E (never run)
             0x51, 0xC0,                   // C060 BYE
         })
        bytes.push_back(byte);
    return bytes;
}

// The other jumps fill NEXT's twelve bytes with NOPs after them.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> jump)
{
    jump.resize(12, 0xEA);
    return jump;
}

bool Has(const std::vector<std::int32_t> &list, std::int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

TEST(Tracer, FollowsTheWordListsOfIndirectThreadedCode)
{
    // Through the code field: W loaded into V by (W),Y and JMP (V), or a JMP to W-1, where the
    // program keeps the opcode of JMP (indirect). The headers are data either way.
    const std::vector<std::uint8_t> throughV = {0xB1, 0xFD, 0x85, 0xF7, 0xC8, 0xB1, 0xFD, 0x85, 0xF8, 0x6C, 0xF7, 0x00};
    for (const auto &jump : {throughV, Padded({0x4C, 0xFC, 0x00})}) {
        auto state = Program(0xC000, Forth(jump));
        const TraceFindings findings = TraceProgram(*state, {{0xC000}, {}, {}, {}, {}});
        const std::string text = Text(*state);
        SCOPED_TRACE(text);
        // Each code field's code, the literal's reached by no path; its JMP is followed by a header.
        EXPECT_NE(text.find("C023 LDY #$00\n"), std::string::npos);
        EXPECT_NE(text.find("C048 JMP $C008\nC04B DEFW C031\nC04D DEFB $83\nC04E DEFB $42; B\n"), std::string::npos);
        EXPECT_NE(text.find("C051 DEFW C053\nC053 RTS\n"), std::string::npos);
        // The cells: the literal's own a number, BRANCH's an address; the bytes it jumps over
        // stay bytes.
        EXPECT_NE(text.find("C054 DEFW C023\nC056 DEFW C054\nC058 DEFW 0048\nC05A DEFW C03A\nC05C DEFW C060\n"
                            "C05E DEFB $FF\nC05F DEFB $FF\nC060 DEFW C051\n"),
                  std::string::npos);
        for (const std::int32_t pointer : {0xC04B, 0xC056, 0xC05A, 0xC05C, 0xC060})
            EXPECT_TRUE(Has(findings.dataPointers, pointer)) << Hex4(pointer);
        EXPECT_FALSE(Has(findings.dataPointers, 0xC058)) << "the literal";
        EXPECT_FALSE(Has(findings.dataPointers, 0xC031)) << "the first header's null link";
        ASSERT_EQ(findings.headerNames.size(), 2u);
        EXPECT_EQ(findings.headerNames[0].start, 0xC034);
        EXPECT_EQ(findings.headerNames[0].end, 0xC03A);
        EXPECT_EQ(findings.headerNames[1].start, 0xC04E);
        EXPECT_EQ(findings.headerNames[1].end, 0xC051);
        int fields = 0;
        for (const TraceCodePointer &pointer : findings.codePointers)
            fields += (pointer.low == 0xC03A && pointer.target == 0xC03C) || (pointer.low == 0xC051 && pointer.target == 0xC053) ||
                      (pointer.low == 0xC054 && pointer.target == 0xC023);
        EXPECT_EQ(fields, 3);
    }
}

TEST(Tracer, AJumpThatDoesNotGoThroughACodeFieldIsNoNext)
{
    // JMP (W) with W the cell goes to the code field's address as code, and a JMP to the byte
    // before IP to a JMP (indirect) through IP: nothing says the cells name code fields, so no
    // word list is walked and no header found.
    for (const auto &jump : {Padded({0x6C, 0xFD, 0x00}), Padded({0x4C, 0xF9, 0x00})}) {
        auto state = Program(0xC000, Forth(jump));
        const TraceFindings findings = TraceProgram(*state, {{0xC000}, {}, {}, {}, {}});
        EXPECT_TRUE(findings.headerNames.empty()) << Text(*state);
    }
}
