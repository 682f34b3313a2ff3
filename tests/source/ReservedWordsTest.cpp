// Names the writer gives out must be names to the real assembler: every word of one to three
// letters and each assembler's documented functions, operators, registers and keywords, in
// every case, is made valid by the writer's rules and then written as a label of an
// instruction (and in a list of words), as a zero-page address and as a constant, the way the writer writes each; the
// source must assemble back to exactly the bytes it stands for. Many names go into one source
// file, and the files are assembled side by side, so the sweep takes seconds.
//
// One row per assembler: its format and the words its manual documents beyond the short ones.
// The lines of each use are the writer's own, taken from the source of a small program, so a
// new assembler needs only its row here and its commands in Assemble.h.

#include "Assemble.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

struct SweptAssembler {
    SourceFormat format;
    // Words that the manual names: functions, operators, types, constants and keywords that
    // stand without a leading "." or "!", and the directives, which do not, as words alone.
    std::vector<std::string> documentedWords;
    // Names to one source file, at seven bytes of code each from $1000: xa holds all of its input
    // at once in a room of fixed size.
    std::size_t namesPerFile = 8192;
};

const SweptAssembler Swept[] = {
    // ca65's functions, operators and control commands all begin with "."; its registers and
    // address-size prefixes (a, x, y, s, z, f) are short words; the longer words are its names
    // of address sizes.
    {SourceFormat::Ca65, {"near", "far", "abs", "zeropage", "absolute", "direct", "long", "dword"}},
    {SourceFormat::Acme,
     {"is_number", "is_list", "is_string", "len", "sin", "cos", "tan", "arcsin", "arccos", "arctan", "address", "addr", "int",
      "float", "not", "div", "mod", "asl", "lsl", "asr", "lsr", "and", "xor", "or", "else", "eor",
      // its pseudo opcodes, without their "!"
     "address", "al", "align", "as", "be", "binary", "cbm", "convtab", "cpu", "do", "endoffile", "error", "fill",
     "for", "hex", "if", "ifdef", "ifndef", "initmem", "le", "macro", "pet", "pseudopc", "raw", "realpc", "rl", "rs",
     "scr", "scrxor", "serious", "set", "skip", "source", "subzone", "symbollist", "text", "to", "warn", "while",
     "xor", "zone", "byte", "word"}},
    {SourceFormat::Tass64,
     {"abs",   "acos",  "addr",  "all",   "any",   "asin",  "atan",  "atan2", "binary", "byte", "cbrt", "ceil",
      "char",  "cos",   "cosh",  "deg",   "dint",  "dword", "exp",   "floor", "format", "frac", "hypot", "len",
      "lint",  "log",   "log10", "long",  "pow",   "rad",   "random", "range", "repr",  "round", "rta",  "sign",
      "sin",   "sinh",  "sint",  "size",  "sort",  "sqrt",  "tan",   "tanh",  "trunc", "word", "address", "bits",
      "bool",  "bytes", "code",  "dict",  "float", "gap",   "int",   "list",  "str",   "tuple", "type", "true",
      "false", "pi",    "in",    "x",
      // its directives, without their "."
     "addr", "al", "align", "as", "assert", "autsiz", "bend", "bfor", "binary", "binclude", "block", "break",
     "breakif", "brept", "bwhile", "byte", "case", "cdef", "cerror", "char", "check", "comment", "continue",
     "continueif", "cpu", "cwarn", "databank", "default", "dint", "dpage", "dsection", "dstruct", "dunion", "dword",
     "edef", "else", "elsif", "enc", "encode", "end", "endblock", "endc", "endcomment", "endencode", "endf",
     "endfor", "endfunction", "endif", "endlogical", "endm", "endmacro", "endn", "endnamespace", "endp", "endpage",
     "endproc", "endrept", "ends", "endsection", "endsegment", "endstruct", "endswitch", "endu", "endunion", "endv",
     "endvirtual", "endweak", "endwhile", "endwith", "eor", "error", "fi", "fill", "for", "function", "goto", "here",
     "hidemac", "if", "ifeq", "ifmi", "ifne", "ifpl", "include", "lbl", "lint", "logical", "long", "macro", "mansiz",
     "namespace", "next", "null", "offs", "option", "page", "pend", "proc", "proff", "pron", "ptext", "rept", "rta",
     "section", "seed", "segment", "send", "sfunction", "shift", "shiftl", "showmac", "sint", "struct", "switch",
     "tdef", "text", "union", "var", "virtual", "warn", "weak", "while", "with", "word", "xl", "xs"}},
    // dasm's directives and their forms that stand without a leading "." (a name in the first
    // column is a label, whatever it spells).
    {SourceFormat::Dasm,
     {"processor", "org", "rorg", "rend", "seg", "hex", "err", "include", "incbin", "incdir", "equ", "eqm", "set",
      "setstr", "mac", "macro", "endm", "mexit", "if", "ifconst", "ifnconst", "else", "endif", "eif", "repeat", "repend",
      "subroutine", "echo", "list", "trace", "align", "end", "byte", "word", "long", "res", "dc", "ds", "dv"}},
    // xa's pseudo-ops without their ".", and the words of its preprocessor without their "#".
    {SourceFormat::Xa,
     {"byt", "asc", "aasc", "word", "dsb", "bin", "text", "data", "bss", "zero", "align", "fopt", "include", "define",
      "ifdef", "ifndef", "else", "endif", "echo", "print", "printdef", "iflused", "ifldef"},
     4096},
};

// Every word of one to three letters, and the documented ones, in lower case.
std::vector<std::string> BaseWords(const SweptAssembler &assembler)
{
    std::set<std::string> words(assembler.documentedWords.begin(), assembler.documentedWords.end());
    std::string word;
    const auto add = [&](auto &self, int length) -> void {
        if (!word.empty())
            words.insert(word);
        if (length == 3)
            return;
        for (char c = 'a'; c <= 'z'; ++c) {
            word.push_back(c);
            self(self, length + 1);
            word.pop_back();
        }
    };
    add(add, 0);
    return {words.begin(), words.end()};
}

// The `pattern`th spelling of `word`: each bit puts one of its first three letters in upper
// case; the patterns past its letters repeat, and give nothing.
bool Spelling(const std::string &word, unsigned pattern, std::string &spelled)
{
    const std::size_t letters = std::min<std::size_t>(word.size(), 3);
    if (pattern >= 1U << letters)
        return false;
    spelled = word;
    for (std::size_t i = 0; i < letters; ++i)
        if (pattern >> i & 1)
            spelled[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[i])));
    return true;
}

// The writer's own lines for each use of a name, taken from the source of a small program
// that has one of each, with the name in it to be replaced.
struct Templates {
    std::vector<std::string> header; // up to the definitions
    std::string zeroPageDefinition, constantDefinition;
    std::vector<std::string> origin; // between the definitions and the code
    std::string labelLine, jumpLine, zeroPageUse, constantUse;
    std::string wordListLine; // the label twice in a list of words, where ",x" or ",y" could be read as an index
};

constexpr const char *LabelMark = "qqlabel";
constexpr const char *ZeroPageMark = "qqzero";
constexpr const char *ConstantMark = "qqconst";

Templates TemplatesOf(SourceFormat format)
{
    auto state = std::make_unique<ProgramState>();
    const std::uint8_t program[] = {0x4C, 0x00, 0x10, 0xA5, 0x12, 0xAD, 0xBC, 0x0A, 0x00, 0x10, 0x00, 0x10};
    std::copy(std::begin(program), std::end(program), state->addressSpace.begin() + 0x1000);
    state->range = {0x1000, 0x10000}; // room for every line the sweep writes
    SourceNames names;
    std::string problem;
    AddSourceName(names, 0x1000, LabelMark, problem);
    AddSourceName(names, 0x0012, ZeroPageMark, problem);
    AddSourceName(names, 0x0ABC, ConstantMark, problem);
    SetMark(state->markMap, 0x1008, MarkKind::Word);
    SetMark(state->markMap, 0x100A, MarkKind::Word);
    SourceOptions options;
    options.format = format;
    std::istringstream source(SourceText(*state, names, {}, options));
    Templates t;
    std::string line;
    int stage = 0;
    while (std::getline(source, line)) {
        const bool zeroPage = line.find(ZeroPageMark) != std::string::npos;
        const bool constant = line.find(ConstantMark) != std::string::npos;
        const bool label = line.find(LabelMark) != std::string::npos;
        if (label && line.find(LabelMark) != line.rfind(LabelMark)) {
            t.wordListLine = line;
            break;
        }
        if (stage == 0 && !zeroPage && !constant) {
            t.header.push_back(line);
        } else if (stage <= 1 && (zeroPage || constant)) {
            stage = 1;
            (zeroPage ? t.zeroPageDefinition : t.constantDefinition) = line;
        } else if (stage <= 2 && !label) {
            stage = 2;
            t.origin.push_back(line);
        } else if (label && t.labelLine.empty()) {
            stage = 3;
            t.labelLine = line;
        } else if (label) {
            t.jumpLine = line;
        } else if (zeroPage) {
            t.zeroPageUse = line;
        } else if (constant) {
            t.constantUse = line;
        }
    }
    return t;
}

std::string Replace(std::string text, const std::string &what, const std::string &with)
{
    const std::size_t at = text.find(what);
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

enum class Role { Label, ZeroPage, Constant };
const char *RoleName(Role role)
{
    return role == Role::Label ? "label" : role == Role::ZeroPage ? "zero-page address" : "constant";
}

// One source file: names in one role, each line of it with the name it holds.
struct SweepFile {
    Role role;
    std::vector<std::string> names;
    std::string source;
    std::string bytes;
    std::vector<std::size_t> nameOfLine; // index + 1, 0 for none
    std::vector<std::size_t> nameAtOffset;
};

SweepFile MakeFile(const Templates &t, Role role, std::vector<std::string> names)
{
    SweepFile file{role, std::move(names), {}, {}, {}, {}};
    const auto add = [&file](const std::string &line, std::size_t name) {
        file.source += line;
        file.source += '\n';
        file.nameOfLine.push_back(name);
    };
    for (const std::string &line : t.header)
        add(line, 0);
    for (std::size_t i = 0; i < file.names.size() && role != Role::Label; ++i) {
        const unsigned value = role == Role::ZeroPage ? i & 0xFF : 0x100 + static_cast<unsigned>(i);
        char digits[8];
        std::snprintf(digits, sizeof digits, role == Role::ZeroPage ? "$%02X" : "$%04X", value);
        const std::string &definition = role == Role::ZeroPage ? t.zeroPageDefinition : t.constantDefinition;
        add(Replace(Replace(definition, role == Role::ZeroPage ? ZeroPageMark : ConstantMark, file.names[i]),
                    role == Role::ZeroPage ? "$12" : "$0ABC", digits),
            i + 1);
    }
    for (const std::string &line : t.origin)
        add(line, 0);
    for (std::size_t i = 0; i < file.names.size(); ++i) {
        const std::string &name = file.names[i];
        const std::size_t offset = file.bytes.size();
        if (role == Role::Label) {
            add(Replace(t.labelLine, LabelMark, name), i + 1);
            add(Replace(t.jumpLine, LabelMark, name), i + 1);
            add(Replace(Replace(t.wordListLine, LabelMark, name), LabelMark, name), i + 1);
            const unsigned address = 0x1000 + static_cast<unsigned>(offset);
            const char low = static_cast<char>(address & 0xFF), high = static_cast<char>(address >> 8);
            file.bytes += {'\x4C', low, high, low, high, low, high};
        } else if (role == Role::ZeroPage) {
            add(Replace(t.zeroPageUse, ZeroPageMark, name), i + 1);
            file.bytes += {'\xA5', static_cast<char>(i & 0xFF)};
        } else {
            add(Replace(t.constantUse, ConstantMark, name), i + 1);
            const unsigned value = 0x100 + static_cast<unsigned>(i);
            file.bytes += {'\xAD', static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        }
        file.nameAtOffset.resize(file.bytes.size(), i);
    }
    return file;
}

// The names a failed run's messages point at, by the line numbers they give for the file.
std::set<std::size_t> NamesInMessages(const SweepFile &file, const std::string &log)
{
    // ca65, 64tass "src.s:12", ACME "src.a, line 12", dasm "src.asm (12)", xa "src.xa:line 12".
    static const std::regex lineNumber(R"(src\.[a-z]+(?::line |:|, line | ?\()(\d+))");
    std::set<std::size_t> named;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), lineNumber); match != std::sregex_iterator(); ++match) {
        const std::size_t line = std::stoul((*match)[1].str());
        if (line >= 1 && line <= file.nameOfLine.size() && file.nameOfLine[line - 1] != 0)
            named.insert(file.nameOfLine[line - 1] - 1);
    }
    return named;
}

// The files of one assembler: the words made valid by the writer's rules, a spelling of each
// word to a file so that no two names of a file are alike in any case, at most as many names as
// fit in memory's room after $1000.
std::vector<SweepFile> SweepFiles(const SweptAssembler &assembler)
{
    const std::size_t NamesPerFile = assembler.namesPerFile;
    const Templates t = TemplatesOf(assembler.format);
    const std::vector<std::string> words = BaseWords(assembler);
    std::vector<SweepFile> files;
    for (unsigned pattern = 0; pattern < 8; ++pattern) {
        std::vector<std::string> spelled;
        std::string spelling;
        for (const std::string &word : words)
            if (Spelling(word, pattern, spelling))
                spelled.push_back(spelling);
        for (std::size_t from = 0; from < spelled.size(); from += NamesPerFile) {
            SourceNames given;
            std::string problem;
            const std::size_t to = std::min(spelled.size(), from + NamesPerFile);
            for (std::size_t i = from; i < to; ++i)
                AddSourceName(given, static_cast<std::int32_t>(i - from), spelled[i], problem);
            std::vector<std::string> names;
            for (const SourceName &name : ValidSourceNames(given, assembler.format))
                names.push_back(name.name);
            for (const Role role : {Role::Label, Role::ZeroPage, Role::Constant})
                files.push_back(MakeFile(t, role, names));
        }
    }
    return files;
}

class ReservedWords : public SourceFolderTest {};

TEST_F(ReservedWords, EveryShortAndDocumentedWordInEveryCaseIsANameTheAssemblerTakes)
{
    std::vector<std::pair<SourceFormat, SweepFile>> jobs;
    for (const SweptAssembler &assembler : Swept)
        for (SweepFile &file : SweepFiles(assembler))
            jobs.push_back({assembler.format, std::move(file)});
    ASSERT_GT(jobs.size(), 3 * 40u);

    // What each assembler refused, by role: the names, for one message per assembler.
    std::map<std::string, std::set<std::string>> refused;
    std::vector<std::string> wrongBytes;
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    const auto work = [&](unsigned worker) {
        const std::string folder = dir + "/" + std::to_string(worker);
        std::filesystem::create_directory(FsPath(folder));
        for (std::size_t job = next++; job < jobs.size(); job = next++) {
            const auto &[format, file] = jobs[job];
            const Assembled assembled = Assemble(format, file.source, folder);
            if (assembled.ok && assembled.bytes == file.bytes)
                continue;
            const std::string where = std::string(SourceFormatName(format)) + ", " + RoleName(file.role);
            // KELVANE_SWEEP_KEEP=FOLDER keeps each failed file and its messages there.
            if (std::getenv("KELVANE_SWEEP_KEEP"))
                WriteWholeFile(std::string(std::getenv("KELVANE_SWEEP_KEEP")) + "/" + std::to_string(job) + "." + where + ".src", file.source + "\n;;;;\n" + assembled.log);
            std::lock_guard<std::mutex> guard(lock);
            if (!assembled.ok) {
                const std::set<std::size_t> named = NamesInMessages(file, assembled.log);
                for (const std::size_t name : named)
                    refused[where].insert(file.names[name]);
                if (named.empty())
                    wrongBytes.push_back(where + ": " + assembled.log.substr(0, 400));
                continue;
            }
            std::size_t at = 0;
            while (at < file.bytes.size() && at < assembled.bytes.size() && file.bytes[at] == assembled.bytes[at])
                ++at;
            wrongBytes.push_back(where + ": " + (at < file.nameAtOffset.size() ? file.names[file.nameAtOffset[at]] : "the end") +
                                 " gives other bytes");
        }
    };
    const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1U, 8U);
    std::vector<std::thread> threads;
    for (unsigned worker = 0; worker < workers; ++worker)
        threads.emplace_back(work, worker);
    for (std::thread &thread : threads)
        thread.join();

    for (const auto &[where, names] : refused) {
        std::string list;
        for (const std::string &name : names)
            list += " " + name;
        ADD_FAILURE() << where << " refuses" << list;
    }
    for (const std::string &wrong : wrongBytes)
        ADD_FAILURE() << wrong;
}

} // namespace
