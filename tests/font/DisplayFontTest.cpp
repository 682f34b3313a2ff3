// The display font as the list gets it: registration, the request, the
// removal at shutdown and the glyphs on screen.

#include "DisplayFont.h"
#include "GlyphSource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QScreen>
#include <QTreeWidget>

#include <vector>

namespace {

// Counts the TestRemove calls. As a global it outlives the fixture, so SetUp() resets it.
int Removals = 0;
// Makes TestAdd return 0, the handle value that means no registration took place.
bool FailRegistration = false;

std::uintptr_t TestAdd(const QByteArray &fontBlock)
{
    return FailRegistration ? 0 : PlatformDisplayFontServices().add(fontBlock);
}

void TestRemove(std::uintptr_t handle)
{
    ++Removals;
    PlatformDisplayFontServices().remove(handle);
}

TEST(DisplayFontPixelHeight, IsFourteenPointsHalvesGoingUp)
{
    const struct {
        int dpi;
        int pixels;
    } cases[] = {{96, 19}, {120, 23}, {144, 28}, {72, 14}, {18, 4}, {0, 0}, {-96, 0}};
    // The height is 14 * dpi / 72, rounded: 96 dpi gives 18.67 and so 19, and 18 dpi gives exactly
    // 3.5 and so 4. Zero and negative dpi give 0.
    for (const auto &c : cases) {
        EXPECT_EQ(DisplayFontPixelHeight(c.dpi), c.pixels) << c.dpi << " dpi";
    }
}

// Puts the counting services in place before each test and the platform's own back afterwards. The
// view is a widget member, so main() must have created the QApplication before a fixture is built.
class DisplayFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        Removals = 0;
        FailRegistration = false;
        SetDisplayFontServices({TestAdd, TestRemove});
        view.setColumnCount(4);
        view.setHeaderLabels({"Adr", "Byte", "Code", "Remark"});
        view.setRootIsDecorated(false);
    }

    void TearDown() override
    {
        // Removal comes before the services are switched back, so a font is removed through the
        // same pair that added it. After a test that already removed it, this call does nothing.
        RemoveDisplayFont();
        SetDisplayFontServices(PlatformDisplayFontServices());
    }

    static int ExpectedPixelHeight()
    {
        return DisplayFontPixelHeight(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    }

    QTreeWidget view;
};

TEST_F(DisplayFont, ListGetsTheRegisteredFixedPitchFace)
{
    InstallDisplayFont(&view);
    EXPECT_TRUE(QFontDatabase::families().contains("teletext"));
    const QFont font = view.font();
    EXPECT_EQ(font.family(), "teletext");
    // This is the requested size, which depends on the screen: 19 at 96 dpi. The raster face has
    // one size only, hence the 10 for the matched font below.
    EXPECT_EQ(font.pixelSize(), ExpectedPixelHeight());
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
    // QFont holds what was asked for; QFontInfo tells which font was really found.
    const QFontInfo matched(font);
    EXPECT_EQ(matched.family(), "teletext");
    EXPECT_TRUE(matched.fixedPitch());
    EXPECT_EQ(matched.pixelSize(), 10) << "the raster face at its own size";
}

TEST_F(DisplayFont, RemovalEndsTheRegistrationOnce)
{
    InstallDisplayFont(&view);
    RemoveDisplayFont();
    RemoveDisplayFont();
    // The second call must not reach the service with a handle that is already gone.
    EXPECT_EQ(Removals, 1);
    EXPECT_FALSE(QFontDatabase::families().contains("teletext"));
}

TEST_F(DisplayFont, FailedRegistrationStillRequestsTheFaceAndRemovesNothing)
{
    // Must be set before InstallDisplayFont(), which is when TestAdd runs.
    FailRegistration = true;
    InstallDisplayFont(&view);
    EXPECT_EQ(view.font().family(), "teletext");
    EXPECT_EQ(view.font().pixelSize(), ExpectedPixelHeight());
    // The request still names the face, but with nothing registered the match falls to some other
    // font.
    EXPECT_NE(QFontInfo(view.font()).family(), "teletext");
    RemoveDisplayFont();
    EXPECT_EQ(Removals, 0);
}

bool Dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Whether the text's glyphs stand side by side somewhere in the image, each
// 6 x 10 cell matching the glyph source pixel for pixel.
bool ShowsGlyphs(const QImage &image, const QByteArray &latin1, const GlyphCells &cells)
{
    const int width = GlyphCellWidth * static_cast<int>(latin1.size());
    // Tries each position where the whole text fits, since the exact place of the text within a
    // cell depends on the widget style.
    for (int top = 0; top + GlyphCellHeight <= image.height(); ++top) {
        for (int left = 0; left + width <= image.width(); ++left) {
            bool same = true;
            for (int x = 0; x < width && same; ++x) {
                // Without the cast, a byte such as E9 could be negative where char is signed and
                // index outside the table. x / GlyphCellWidth picks the character, x %
                // GlyphCellWidth its column.
                const GlyphCell &cell = cells[static_cast<unsigned char>(latin1[x / GlyphCellWidth])];
                for (int y = 0; y < GlyphCellHeight && same; ++y) {
                    // The leftmost pixel is the top bit: column 0 tests 0x80 and column 5 tests
                    // 0x04.
                    const bool ink = (cell[static_cast<std::size_t>(y)] & (0x80 >> (x % GlyphCellWidth))) != 0;
                    // Ink and background must both agree, so a dark area does not pass for a thin
                    // glyph.
                    same = Dark(image, left + x, top + y) == ink;
                }
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(DisplayFont, ListDrawsEveryCharacterFromTheFace)
{
    GlyphCells cells;
    std::string error;
    ASSERT_TRUE(ReadGlyphSource(KELVANE_FONT_BDF, cells, error)) << error;
    QByteArray printable;
    for (int code = 32; code <= 126; ++code) {
        printable += static_cast<char>(code);
    }
    const QByteArray dataRow = "DEFB $7F; \x7F";
    const QByteArray remark = "caf\xE9";
    // The tree takes ownership of the items, so they are not deleted here.
    view.addTopLevelItem(new QTreeWidgetItem({"1000", "7F", QString::fromLatin1(dataRow), QString::fromLatin1(remark)}));
    view.addTopLevelItem(new QTreeWidgetItem({"1001", "", "", QString::fromLatin1(printable)}));
    // The columns add up to 980 of the 1000 pixels. The longest text, 95 characters of 6 pixels,
    // needs 570 and fits in the 640 of the last column without being cut short.
    view.setColumnWidth(0, 60);
    view.setColumnWidth(1, 120);
    view.setColumnWidth(2, 160);
    view.setColumnWidth(3, 640);
    view.resize(1000, 120);
    InstallDisplayFont(&view);
    // grab() renders the widget into a pixmap without its being shown on screen.
    const QImage image = view.grab().toImage();

    EXPECT_TRUE(ShowsGlyphs(image, dataRow, cells)) << "the solid block after DEFB $7F";
    EXPECT_TRUE(ShowsGlyphs(image, remark, cells)) << "the substitute glyph for the accented letter";
    EXPECT_TRUE(ShowsGlyphs(image, printable, cells)) << "printable ASCII";
    EXPECT_FALSE(ShowsGlyphs(image, "caf?", cells)) << "a plain question mark instead of the substitute";
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // test discovery needs no display
    }
    // Widgets and the font database need the application object, so it exists before any test
    // runs.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
