// Atari programs as a user gets them: a binary load file of several segments, alone and on a
// DOS 2 disk, and a boot disk's sectors, written as source that every assembler rebuilds byte
// for byte: the whole file, every segment's header with it, in the file's order.

#include "AtariImages.h"
#include "Assemble.h"

#include "Lister.h"

#include "../cli/ListerProcess.h"

#include <string>
#include <vector>

namespace {

using AtariFiles = SourceFolderTest;

std::string Text(const AtariBytes &bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

// The source of `args` in every format, each assembled: the bytes must be `expected`; `has`
// a line the source must hold in every format but its spelling of the directive.
void ExpectRebuilt(const std::vector<std::string> &args, const AtariBytes &expected, const std::string &dir,
                   const std::string &what, const std::string &has = {})
{
    for (const SourceFormat format : AllFormats) {
        std::vector<std::string> withFormat = {"--format", std::string(SourceFormatName(format))};
        withFormat.insert(withFormat.end(), args.begin(), args.end());
        std::string out, err;
        ASSERT_EQ(RunLister(withFormat, out, err), 0) << what << ": " << err;
        const Assembled assembled = Assemble(format, out, dir);
        EXPECT_TRUE(assembled.ok) << what << " (" << SourceFormatName(format) << "): " << assembled.log << "\n" << out;
        EXPECT_EQ(assembled.bytes, Text(expected)) << what << " (" << SourceFormatName(format) << ")\n" << out;
        if (!has.empty()) {
            EXPECT_NE(out.find(has), std::string::npos) << what << " (" << SourceFormatName(format) << ")\n" << out;
        }
    }
}

TEST_F(AtariFiles, EverySegmentOfABinaryLoadFileIsRebuiltInTheFilesOrder)
{
    const AtariBytes four = FourSegments();
    const std::string xex = WriteBytes(dir + "/four.xex", four);
    // RUNAD's segment holds the label of the program's start, by its name.
    ExpectRebuilt({"--all-segments", xex}, four, dir, "four.xex", "RUNAD");
    ExpectRebuilt({"--all-segments", "--trace", xex}, four, dir, "four.xex traced");
    // A segment the file cuts short keeps its header's last address.
    AtariBytes cut = four;
    cut.resize(cut.size() - 1);
    ExpectRebuilt({"--all-segments", WriteBytes(dir + "/cut.xex", cut)}, cut, dir, "cut.xex");
    // Two segments side by side in memory, an instruction across their edge, and a gap between
    // them and a third whose address the code stores to.
    const AtariBytes touching = Joined({XexSegmentBytes(0x2000, {0xEA, 0xAD}, true), XexSegmentBytes(0x2002, {0x00, 0x40, 0x8D, 0x00, 0x30, 0x60}),
                                        XexSegmentBytes(0x4000, {0x11, 0x22})});
    ExpectRebuilt({"--all-segments", "--trace", WriteBytes(dir + "/touching.xex", touching)}, touching, dir, "touching.xex",
                  "L3000 = $3000");
}

TEST_F(AtariFiles, ABinaryFileOfADos2DiskAndABootDiskAreRebuilt)
{
    for (const std::size_t size : {128u, 256u}) {
        const AtariDisk disk(true, size);
        const std::string atr = WriteBytes(dir + "/dos" + std::to_string(size) + ".atr", disk.bytes);
        ExpectRebuilt({"--all-segments", "--trace", atr}, FourSegments(), dir, atr);
        ExpectRebuilt({"--file", "game.xex", atr}, {0xA9, 0x01, 0x20, 0x06, 0x20, 0x60, 0x85, 0x80, 0x60}, dir, atr + " first");
    }
    AtariDisk boot(false, 128, 40);
    const AtariBytes sectors(boot.bytes.begin() + 16, boot.bytes.begin() + 16 + 256);
    const std::string atr = WriteBytes(dir + "/boot.atr", boot.bytes);
    ExpectRebuilt({"--trace", atr}, sectors, dir, "boot.atr");
}

} // namespace
