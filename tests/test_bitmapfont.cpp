/*
 * Tests BitmapFont in two layers: pure helpers (point-to-pixel conversion, the face table, the
 * rasteriser's metrics and its refusal of bad sizes, and cell measurement on hand-drawn bytes)
 * and, under a GL context from GLTest, loading faces, reading back the glyph atlas and drawing
 * text. The drawing tests set up a 2D projection with draw::setup2D, print, then call litBox to
 * read the back buffer. Each step that reuses the buffer clears it first so earlier ink is not
 * counted. Metrics tests check that averages, spacing and text widths follow from the measured
 * glyph widths.
 */
#include "openGL/BitmapFont.h"
#include "openGL/DrawUtils.h"
#include "platform/FontRasterizer.h"
#include "support/GLTest.h"
#include "support/TestUtil.h"

#include <cstring>
#include <vector>

namespace {

constexpr int W = testsupport::glWindowWidth;
constexpr int H = testsupport::glWindowHeight;

// Measures the whole C string, so callers can pass literals without counting bytes.
int width(const BitmapFont& font, const char* text) {
    return font.textWidth(text, static_cast<int>(std::strlen(text)));
}

// Bounding box of the lit pixels (any channel above `threshold`), in overlay
// coordinates (y downwards). False when nothing is lit.
struct Box {
    // Edges start inverted so the first lit pixel sets all four at once; with count 0 they stay
    // inverted.
    int left = W, right = -1, top = H, bottom = -1;
    int count = 0;
};
// Reads the whole back buffer; pack alignment 1 keeps rows exactly W * 4 bytes, matching the
// indexing below.
Box litBox(int threshold = 40) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(W) * H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Box box;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * W + x) * 4];
            // Alpha is ignored; only the colour channels decide whether a pixel is lit.
            if (p[0] > threshold || p[1] > threshold || p[2] > threshold) {
                // glReadPixels returns rows bottom first, so buffer row 0 becomes overlay row H -
                // 1.
                const int oy = H - 1 - y;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, oy);
                box.bottom = std::max(box.bottom, oy);
                ++box.count;
            }
        }
    return box;
}

} // namespace

// Pixels are points * 96 / 72 rounded to nearest: 10 gives 13.33 and so 13, 14 gives 18.67 and so
// 19, 80 gives 106.67 and so 107.
TEST(BitmapFontFaces, PointsBecomePixelsAt96PerInch) {
    const struct {
        int points, pixels;
    } cases[] = {{10, 13}, {14, 19}, {18, 24}, {24, 32}, {40, 53}, {60, 80}, {80, 107}, {120, 160}};
    for (const auto& c : cases) EXPECT_EQ(BitmapFont::pointsToPixels(c.points), c.pixels) << c.points << " points";
}

// Index 8 lies past the table and -1 before it; both give null.
TEST(BitmapFontFaces, TheTableNamesMapToInstalledMetricTwins) {
    EXPECT_STREQ(BitmapFont::faceName(0), "Courier New");
    EXPECT_STREQ(BitmapFont::faceName(7), "Copperplate Gothic Light");
    EXPECT_EQ(BitmapFont::faceName(8), nullptr);
    EXPECT_EQ(BitmapFont::installedFamily(-1), nullptr);
    // The metric twins share the Windows faces' ascent and descent (font
    // units of 2048 per em: Courier New 1705 / 615, Arial 1854 / 434, Times
    // New Roman 1825 / 443); at 20 pixels per em they round as below.
    const struct {
        int face;
        const char* family;
        int ascent, descent, leading;
    } cases[] = {{0, "Liberation Mono", 17, 6, 3}, {1, "Liberation Sans", 18, 4, 2}, {2, "Liberation Serif", 18, 4, 2}};
    for (const auto& c : cases) {
        platform::FontRasterizer r;
        platform::FontRequest request;
        request.family = BitmapFont::installedFamily(c.face);
        request.pixelHeight = 20;
        ASSERT_TRUE(r.open(request)) << r.errorText();
        // Checking the family name confirms the requested substitute opened rather than some
        // fallback face.
        EXPECT_EQ(r.familyName(), c.family) << "fonts-liberation must be installed";
        EXPECT_EQ(r.metrics().ascent, c.ascent) << c.family;
        EXPECT_EQ(r.metrics().descent, c.descent) << c.family;
        EXPECT_EQ(r.metrics().internalLeading, c.leading) << c.family;
        EXPECT_GT(r.metrics().averageCharWidth, 0);
    }
}

// A pixel height of 0 must fail open with a message, and a rasteriser whose open failed must also
// refuse to render.
TEST(BitmapFontFaces, RasterizerRefusesSillySizes) {
    platform::FontRasterizer r;
    platform::FontRequest request;
    request.family = "Liberation Sans";
    request.pixelHeight = 0;
    EXPECT_FALSE(r.open(request));
    EXPECT_FALSE(r.errorText().empty());
    platform::GlyphBitmap glyph;
    EXPECT_FALSE(r.render('A', glyph)) << "a closed rasteriser renders nothing";
}

TEST(BitmapFontMeasure, TrimmedColumnsGiveOffsetAndWidth) {
    // Cells 12 x 3 with the pen at column 3 and a spacing of 2; '#' is ink.
    const struct {
        const char* rows[3];
        int left, width;
        const char* what;
    } cases[] = {
        {{"   ###      ", "   ###      ", "            "}, 0, 3, "ink from the pen"},
        {{"     ##     ", "            ", "            "}, 0, 4, "a left bearing counts into the width"},
        {{" #####      ", "            ", "   #        "}, -2, 5, "an overhang left of the pen"},
        {{"   #        ", "            ", "            "}, 0, 2, "narrower than the spacing: the spacing"},
        {{"    #       ", "            ", "            "}, 0, 2, "as wide as the spacing: the spacing"},
        {{"            ", "            ", "            "}, 0, 2, "no ink (the space)"},
        {{"############", "            ", "            "}, -3, 12, "the whole cell"},
    };
    // The expected results follow left = min(0, leftmost ink - pen) and width = max(spacing,
    // rightmost ink - min(pen, leftmost ink) + 1). For " #####" ink spans columns 1..5, so left =
    // 1 - 3 = -2 and width = 5 - 1 + 1 = 5; for "     ##" width = 6 - 3 + 1 = 4.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> cell;
        for (const char* row : c.rows)
            for (int x = 0; x < 12; ++x) cell.push_back(row[x] == '#' ? 200 : 0);
        // The 99s show that measureCell wrote both outputs, even where the answer is 0.
        int left = 99, w = 99;
        BitmapFont::measureCell(cell.data(), 12, 3, 3, 2, left, w);
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
    }
}

using BitmapFontGL = GLTest;

TEST_F(BitmapFontGL, ProportionalMetricsFollowTheMeasuredGlyphs) {
    BitmapFont font;
    ASSERT_TRUE(font.load(BitmapFont::ARIAL, 40, 0, BitmapFont::BOLD, false));
    EXPECT_TRUE(font.initialized);
    EXPECT_GT(font.metrics.ascent, font.metrics.internalLeading);
    // The cell height is exactly ascent plus descent, with no extra padding.
    EXPECT_EQ(font.metrics.ascent + font.metrics.descent, font.cellHeight);

    int sum = 0;
    for (int c = 33; c <= 126; ++c) {
        EXPECT_GT(font.glyphWidth[c], 0) << char(c);
        EXPECT_LE(font.leftOffset[c], 0) << char(c);
        sum += font.glyphWidth[c];
    }
    // The average uses integer division over the 94 characters 33..126. For example, a sum of 1880
    // gives a = 20, a space of 13 and a spacing of 5.
    const int a = sum / 94;
    EXPECT_EQ(font.metrics.averageCharWidth, a);
    EXPECT_EQ(font.glyphWidth[' '], 2 * a / 3);
    EXPECT_EQ(font.spacing, a / 4);
    EXPECT_GT(font.glyphWidth['W'], font.glyphWidth['i']);
    // The space advances 2/3 of the average plus the spacing.
    EXPECT_EQ(width(font, "H H") - width(font, "HH"), font.glyphWidth[' '] + font.spacing);
    // Spacing comes between adjacent glyphs only, not after the last.
    EXPECT_EQ(width(font, "HW"), font.glyphWidth['H'] + font.spacing + font.glyphWidth['W']);
}

// The last load argument set to true makes every character's advance the widest glyph width, the
// space included.
TEST_F(BitmapFontGL, FixedPitchGivesEveryCharacterTheWidestAdvance) {
    BitmapFont font;
    ASSERT_TRUE(font.load(BitmapFont::COURIER_NEW, 10, 0, 0, true));
    int widest = 0;
    for (int c = 32; c <= 126; ++c) widest = std::max(widest, font.glyphWidth[c]);
    for (int c = 32; c <= 126; ++c) EXPECT_EQ(font.glyphWidth[c], widest) << char(c);
    EXPECT_EQ(font.metrics.averageCharWidth, widest);
    EXPECT_EQ(font.spacing, widest / 4);
    EXPECT_EQ(width(font, "i"), width(font, "W"));
    // Three glyphs have two gaps: 3 * widest + 2 * spacing.
    EXPECT_EQ(width(font, "iii"), 2 * font.spacing + 3 * widest);
}

TEST_F(BitmapFontGL, WidthAppliesTheFaceScaledToTheRequestedAverage) {
    BitmapFont natural, wide;
    ASSERT_TRUE(natural.load(BitmapFont::TIMES_NEW_ROMAN, 30, 0, BitmapFont::BOLD, false));
    // A width of 60 points against 0 for the natural face. The unchanged ascent shows that only
    // the horizontal scale moves.
    ASSERT_TRUE(wide.load(BitmapFont::TIMES_NEW_ROMAN, 30, 60, BitmapFont::BOLD, false));
    EXPECT_EQ(wide.metrics.ascent, natural.metrics.ascent);
    // Twice the width in points: the letters come out about twice as wide.
    const double ratio = static_cast<double>(wide.glyphWidth['M']) / natural.glyphWidth['M'];
    // Loose bounds allow for rounding in the glyph widths and in the average they are scaled to.
    EXPECT_GT(ratio, 1.6);
    EXPECT_LT(ratio, 2.4);
}

TEST_F(BitmapFontGL, UnknownFaceIsRefusedWithALogLine) {
    testsupport::LogCapture capture;
    BitmapFont font;
    // Face 9 is past the table; the capture lets the log line be checked.
    EXPECT_FALSE(font.load(9, 10, 0, 0, false));
    EXPECT_FALSE(font.loaded);
    EXPECT_TRUE(capture.contains("BitmapFont::load(): no face 9"));
    // Printing with a font that failed to load must leave no GL error.
    font.print(10, 10, "x", 1);  // not loaded: nothing happens
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BitmapFontGL, AtlasAlphaIsGlyphCoverageAndTheGlyphlessCellIsOpaqueBlack) {
    BitmapFont font;
    ASSERT_TRUE(font.load(BitmapFont::ARIAL, 10, 0, 0, false));
    glBindTexture(GL_TEXTURE_2D, font.texture);
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    // The atlas is a 16 x 16 grid of cells indexed by character code.
    ASSERT_EQ(tw, 16 * font.cellWidth);
    ASSERT_EQ(th, 16 * font.cellHeight);
    // Only the band of cell rows 2 .. 7 (characters 32 .. 127) is uploaded.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(tw) * th * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads texture level 0 back as tightly packed RGBA.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    auto cell = [&](int c, int& opaqueBlack, int& clear, int& inked) {
        opaqueBlack = clear = inked = 0;
        const int x0 = (c % 16) * font.cellWidth;
        // Texture row 0 is the bottom, so character rows count down from the top: 'H' (72) lies in
        // column 8, row 4.
        const int y0 = th - (c / 16 + 1) * font.cellHeight;
        for (int y = y0; y < y0 + font.cellHeight; ++y)
            for (int x = x0; x < x0 + font.cellWidth; ++x) {
                const std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * tw + x) * 4];
                if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255) ++opaqueBlack;
                if (p[3] == 0) ++clear;
                if (p[3] > 128) ++inked;
            }
    };
    const int area = font.cellWidth * font.cellHeight;
    int black, clear, inked;
    cell(127, black, clear, inked);
    // Code 127 lies inside the uploaded band but has no glyph, so its cell keeps the opaque black
    // fill.
    EXPECT_EQ(black, area) << "127 has no glyph: its cell stays opaque black";
    cell(' ', black, clear, inked);
    EXPECT_EQ(clear, area) << "the space cell is fully transparent";
    cell('H', black, clear, inked);
    EXPECT_EQ(black, 0);
    EXPECT_GT(inked, 10);
    // An 'H' has some strongly inked texels, no opaque black, and mostly transparent background.
    EXPECT_GT(clear, area / 2);
}

TEST_F(BitmapFontGL, PrintedTextLeavesColourOnlyWhereItsGlyphsAre) {
    BitmapFont font;
    ASSERT_TRUE(font.load(BitmapFont::ARIAL, 24, 0, BitmapFont::BOLD, false));
    draw::setup2D(W, H);
    glColor3f(1, 1, 1);
    // The pen sits on the baseline at x = 20, y = 100.
    font.print(20, 100, "HHH", 3);
    glDisable(GL_BLEND);
    const Box box = litBox();
    ASSERT_GT(box.count, 50);
    // Left-aligned on the baseline: the ink sits above y = 100, starting at
    // the pen, as wide as the measured text.
    EXPECT_GE(box.left, 20);
    EXPECT_LE(box.left, 22);
    EXPECT_LE(box.bottom, 100);
    EXPECT_GE(box.top, 100 - font.metrics.ascent);
    // The width is compared with textWidth within 2 pixels, for anti-aliased edges.
    EXPECT_NEAR(box.right + 1 - box.left, width(font, "HHH"), 2);
    // Anti-aliased: some pixels are partly covered.
    int partial = 0;
    for (int x = box.left; x <= box.right; ++x)
        for (int y = box.top; y <= box.bottom; ++y) {
            // readPixel takes bottom-up rows, so the overlay y is flipped back.
            const auto p = testsupport::readPixel(x, H - 1 - y);
            // Red between 20 and 235 means only partly covered, given white text on black.
            if (p[0] > 20 && p[0] < 235) ++partial;
        }
    EXPECT_GT(partial, 0);
}

TEST_F(BitmapFontGL, AlignmentsPlaceTheTextAroundThePen) {
    BitmapFont font;
    ASSERT_TRUE(font.load(BitmapFont::ARIAL, 24, 0, BitmapFont::BOLD, false));
    draw::setup2D(W, H);
    glColor3f(1, 1, 1);

    // Right: the last glyph ends at the pen ("H" has no left overhang).
    ASSERT_EQ(font.leftOffset['H'], 0);
    font.setAlignment(BitmapFont::RIGHT, BitmapFont::BASELINE);
    font.print(200, 100, "HH", 2);
    Box box = litBox();
    // With RIGHT alignment the last inked column must end 1 to 3 pixels left of the pen at x =
    // 200.
    EXPECT_LE(box.right, 199);
    EXPECT_GE(box.right, 197);

    // Centre and top: centred on the pen, the tops of capitals near the pen's y.
    glClear(GL_COLOR_BUFFER_BIT);
    font.setAlignment(BitmapFont::CENTRE, BitmapFont::TOP);
    font.print(128, 50, "HH", 2);
    box = litBox();
    // With CENTRE alignment the midpoint of the inked span must lie within 2 pixels of the pen.
    EXPECT_NEAR((box.left + box.right + 1) / 2.0, 128.0, 2.0);
    EXPECT_GE(box.top, 50 - 1);
    // With TOP alignment capitals start below the internal leading, so their top may sit up to
    // that much, plus 4, below the pen's y.
    EXPECT_LE(box.top, 50 + font.metrics.internalLeading + 4);

    // An empty string draws nothing and measures 0.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(font.textWidth("", 0), 0);
    // A negative length measures as 0.
    EXPECT_EQ(font.textWidth("abc", -1), 0);
    font.print(128, 128, "", 0);
    EXPECT_EQ(litBox().count, 0);
    glDisable(GL_BLEND);
}

TEST_F(BitmapFontGL, CharactersOutsideThePrintableRangeDrawNothing) {
    BitmapFont font;
    ASSERT_TRUE(font.load(BitmapFont::ARIAL, 18, 0, 0, false));
    // Characters with no glyph add neither a width nor a spacing.
    EXPECT_EQ(width(font, "A\x01\x7f\xff" "B"), width(font, "AB"));
    draw::setup2D(W, H);
    glColor3f(1, 1, 1);
    const char odd[] = "\x01\x1f\x7f\x80\xff";
    // Control codes, 127 and high bytes all fall outside 32..126, so nothing is drawn.
    font.print(40, 100, odd, 5);
    EXPECT_EQ(litBox().count, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDisable(GL_BLEND);
}

TEST_F(BitmapFontGL, DisposeFreesTheListsAndALoadBuildsThemAgain) {
    BitmapFont font;
    ASSERT_TRUE(font.load(BitmapFont::COURIER_NEW, 12, 0, 0, false));
    const GLuint base = font.listBase;
    // Display lists are numbered from listBase for character 32, so 'A' is listBase + 33.
    EXPECT_TRUE(glIsList(base + 'A' - 32));
    font.dispose();
    // Dispose deletes the lists and resets listBase to 0.
    EXPECT_EQ(font.listBase, 0u);
    EXPECT_FALSE(glIsList(base + 'A' - 32));
    font.print(10, 10, "A", 1);  // disposed: nothing to draw with
    ASSERT_TRUE(font.load(BitmapFont::COURIER_NEW, 12, 0, 0, false));
    // A fresh load builds a new list range after dispose.
    EXPECT_TRUE(glIsList(font.listBase + 'A' - 32));
}
