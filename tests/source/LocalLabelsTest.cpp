// Labels that only their own routine uses are written in each assembler's local form, and a
// label that anything else reaches stays global. Each fixture is made by ACME, its source
// written for ca65 (and for dasm and xa, whose scopes the source opens and closes itself) and
// compared, and assembled back by all five assemblers.

#include "Assemble.h"

#include <string_view>

namespace {

using LocalLabelSource = SourceFolderTest;

struct Case {
    const char *what;
    const char *acme;             // the fixture at $C000; a word mark at its label `data`
    const char *name = nullptr;   // a name given to the label `named`, as a label file gives it
    const char *ca65;             // the source after the origin
    const char *dasm = nullptr;   // the same for dasm and xa, where the case shows their scopes
    const char *xa = nullptr;
};

const Case Cases[] = {
    {"a loop and a skip inside a routine are local, the routines' own labels not",
     "\tjsr main\n\trts\nmain\tldx #3\nloop\tdex\n\tbne loop\n\tjsr sub\n\trts\n"
     "sub\tldy #0\n\tbeq skip\n\tiny\nskip\trts\n",
     nullptr,
     "\tjsr LC004\n\trts\n\nLC004:\n\tldx #$03\n@LC006:\n\tdex\n\tbne @LC006\n\tjsr LC00D\n\trts\n\n"
     "LC00D:\n\tldy #$00\n\tbeq @LC012\n\tiny\n@LC012:\n\trts\n\n",
     "\tjsr LC004\n\trts\n\nLC004\n\tsubroutine\n\tldx #$03\n.LC006\n\tdex\n\tbne .LC006\n\tjsr LC00D\n\trts\n\n"
     "LC00D\n\tsubroutine\n\tldy #$00\n\tbeq .LC012\n\tiny\n.LC012\n\trts\n\n",
     "\tjsr LC004\n\trts\n\nLC004:\n\t.(\n\tldx #$03\nLC006:\n\tdex\n\tbne LC006\n\tjsr LC00D\n\trts\n\n"
     "\t.)\nLC00D:\n\t.(\n\tldy #$00\n\tbeq LC012\n\tiny\nLC012:\n\trts\n\n\t.)\n"},
    {"a branch from another routine keeps its target global, and a use across that label then too",
     "\tjsr one\n\tjsr two\n\trts\none\tldx #0\nagain\tinx\nmid\tcpx #5\n\tbne again\n\trts\n"
     "two\tldx #0\n\tbeq mid\n\trts\n",
     nullptr,
     "\tjsr LC007\n\tjsr LC00F\n\trts\n\nLC007:\n\tldx #$00\nLC009:\n\tinx\nLC00A:\n\tcpx #$05\n\tbne LC009\n\trts\n\n"
     "LC00F:\n\tldx #$00\n\tbeq LC00A\n\trts\n\n"},
    {"a data word, a given name, a JSR and an indirect JMP keep a label global",
     "\tjsr go\n\trts\ngo\tldx #0\nword\tinx\nnamed\tinx\n\tbne word\n\tbne named\n\tjsr called\n\tjmp (vector)\n"
     "called\trts\nvector\tnop\n\trts\ndata\t!word word\n",
     "counted",
     "\tjsr LC004\n\trts\n\nLC004:\n\tldx #$00\nLC006:\n\tinx\ncounted:\n\tinx\n\tbne LC006\n\tbne counted\n"
     "\tjsr LC012\n\tjmp (LC013)\n\nLC012:\n\trts\n\nLC013:\n\tnop\n\trts\n\n\t.word LC006\n"},
    {"a loop before any global label stays global, as ca65 takes a local only after one",
     "\tldx #3\nloop\tdex\n\tbne loop\n\trts\n",
     nullptr,
     "\tldx #$03\nLC002:\n\tdex\n\tbne LC002\n\trts\n\n"},
};

// The source after its origin line.
std::string AfterOrigin(const std::string &text, SourceFormat format)
{
    const std::string_view origin = format == SourceFormat::Dasm ? "\n\torg $" : format == SourceFormat::Xa ? "\n\t* = $" : "\n\t.org $";
    const std::size_t at = text.find(origin);
    return at == std::string::npos ? "(no origin)\n" + text : text.substr(text.find('\n', at + 1) + 1);
}

} // namespace

TEST_F(LocalLabelSource, LabelsOnlyTheirRoutineUsesAreLocal)
{
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.what);
        const auto state = ProgramFromAcme(0xC000, c.acme, dir);
        ASSERT_NE(state, nullptr);
        const std::string symbols = ReadWholeFile(dir + "/fixture.sym");
        const auto addressOf = [&symbols](const std::string &label) {
            const std::size_t at = symbols.find("\t" + label + "\t= $");
            return at == std::string::npos ? -1 : std::stoi(symbols.substr(at + label.size() + 5, 4), nullptr, 16);
        };
        if (addressOf("data") >= 0)
            SetMark(state->markMap, addressOf("data"), MarkKind::Word);
        SourceNames names;
        std::string problem;
        if (c.name != nullptr) {
            ASSERT_TRUE(AddSourceName(names, addressOf("named"), c.name, problem)) << problem;
        }
        SourceOptions options;
        const std::pair<SourceFormat, const char *> expected[] = {
            {SourceFormat::Ca65, c.ca65}, {SourceFormat::Dasm, c.dasm}, {SourceFormat::Xa, c.xa}};
        for (const auto &[format, body] : expected) {
            options.format = format;
            if (body != nullptr) {
                EXPECT_EQ(AfterOrigin(SourceText(*state, names, {}, options), format), body) << SourceFormatName(format);
            }
        }
        for (SourceFormat format : AllFormats) {
            options.format = format;
            ExpectRoundTripUnder(*state, names, options, dir, c.what);
        }
    }
}
