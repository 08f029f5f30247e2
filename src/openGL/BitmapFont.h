#pragma once
// One line of text in the 2-D overlay with an installed font. At load time
// every printable character (32 .. 126) is rendered once, measured by
// trimming its empty columns, and packed into one atlas texture of 16 x 16
// cells whose alpha is the glyph's coverage; one display list per character
// draws its textured quad and advances the pen. Printing draws the same quads
// as one vertex array (one bind and one draw per string: a display list per
// character costs a draw call each, which software renderers feel). Needs a
// current OpenGL context from load to dispose.

#include "utils/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class FontRasterizer;
}

// The metrics the layout uses, in pixels (ascent + descent is the cell height).
struct TextMetrics {
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int averageCharWidth = 0;
};

class BitmapFont {
public:
    enum Face { COURIER_NEW = 0, ARIAL, TIMES_NEW_ROMAN, SYMBOL, MS_SANS_SERIF, PAPYRUS, ROCKWELL, COPPERPLATE_GOTHIC_LIGHT };
    static constexpr int faceCount = 8;
    enum Attribute { BOLD = 1, ITALIC = 2, UNDERLINE = 4, STRIKE_OUT = 8 };
    enum HorizontalAlign { LEFT = 0, CENTRE = 1, RIGHT = 2 };
    enum VerticalAlign { TOP = 0, MIDDLE = 1, BASELINE = 2 };
    static constexpr int firstChar = 32;
    static constexpr int lastChar = 126;
    static constexpr int listCount = 96;  // characters 32 .. 127

    // The face-name table and the installed family each name is drawn with.
    // Null for an index outside the table.
    static const char* faceName(int face);
    static const char* installedFamily(int face);
    // Em height in pixels for a height in points at 96 pixels per inch.
    static int pointsToPixels(int points);

    // The measuring rule for one rendered cell of W x H coverage bytes (row 0
    // on top, the pen at column M): the left offset is the glyph's overhang
    // left of the pen (0 or negative); the width runs from there to the last
    // inked column, raised to the spacing when it is not above it.
    static void measureCell(const std::uint8_t* coverage, int W, int H, int M, int spacing, int& leftOffset,
                            int& glyphWidth);
    struct InkBox {
        int firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
    };
    static InkBox findInk(const std::uint8_t* coverage, int stride, int W, int H);
    static void widthFromInk(const InkBox& ink, int W, int M, int spacing, int& leftOffset, int& glyphWidth);

    BitmapFont();
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Builds the font: height and width in points (width 0 = the face's own
    // proportions), attributes from the Attribute bits. False with a log line
    // when the face is outside the table or no installed font can be opened.
    bool load(int face, int height, int width, int attributes, bool fixed);
    // Builds the atlas and the display lists; run by load, and by print when
    // still needed.
    void initialize();
    void setAlignment(int horizontal, int vertical);
    // Draws `length` characters of `text` with the pen at (x, y) in overlay
    // pixels. Characters outside 32 .. 126 are skipped: no quad, no advance.
    void print(int x, int y, const char* text, int length);
    // print in two halves, for many strings in one colour: queue adds a
    // string's quads, flush draws everything queued in one call (and leaves
    // texturing off, blending on, as print does).
    void queue(int x, int y, const char* text, int length);
    void flush();
    // Width in pixels `print` aligns by (0 for length < 1).
    int textWidth(const char* text, int length) const;
    void dispose();

    int face = 0;
    int height = 0;
    int width = 0;
    bool fixed = false;
    int glyphWidth[256] = {};
    int leftOffset[256] = {};
    int spacing = 0;
    std::uint32_t listBase = 0;
    std::uint32_t texture = 0;
    Point3D<float> scale{1.0f, 1.0f, 1.0f};
    TextMetrics metrics;
    int horizontalAlignment = LEFT;
    int verticalAlignment = BASELINE;
    bool initialized = false;
    bool loaded = false;

    // Atlas geometry of the last initialize: cell width W, cell height H
    // and the left margin M of the pen inside a cell.
    int cellWidth = 0;
    int cellHeight = 0;
    int cellMargin = 0;

    // Texture corners of each character's quad (s0, t0, s1, t1), as its
    // display list draws it.
    float glyphTexture[256][4] = {};
    // False for characters whose cell holds no ink (the space): printing
    // advances over them without drawing a quad.
    bool glyphInked[256] = {};
    // Rows of each cell, from its top, that hold ink (first, one past the
    // last): printing draws only that part of the quad.
    int glyphInkRows[256][2] = {};

private:
    bool openFace(platform::FontRasterizer& rasterizer) const;
    // Open from load until the atlas is built.
    std::unique_ptr<platform::FontRasterizer> rasterizer;
    int attributes = 0;
    int pixelWidth = 0;  // em width asked of the rasteriser, 0 = natural
    // Quads queued for the next flush: x, y, s, t per corner.
    std::vector<float> quads;
    int queuedStrings = 0;
};
