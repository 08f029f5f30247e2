#include "openGL/BitmapFont.h"

#include "openGL/GL.h"
#include "platform/FontRasterizer.h"
#include "utils/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const Logger fontLog("BitmapFont");

constexpr const char* faceNames[BitmapFont::faceCount] = {
    "Courier New", "Arial", "Times New Roman", "Symbol",
    "MS Sans Serif", "Papyrus", "Rockwell", "Copperplate Gothic Light",
};

// Installed faces drawn for the names above. The first three are made to
// the same metrics as the faces they stand for; the others have no free
// metric twin, so each gets the family closest in look among the same set:
// serif for the decorative serif faces, sans for the plain sans ones. The
// symbol face is only ever asked for letters and digits here.
constexpr const char* installedFamilies[BitmapFont::faceCount] = {
    "Liberation Mono",  "Liberation Sans",  "Liberation Serif", "Liberation Serif",
    "Liberation Sans",  "Liberation Serif", "Liberation Serif", "Liberation Sans",
};

constexpr int pointTenths = 10;          // heights and widths go in as tenths of a point
constexpr double pixelsPerInch = 96.0;   // logical pixels per inch of the display
constexpr double pointsPerInch = 72.0;
constexpr int cellsPerRow = 16;

constexpr std::uint32_t opaqueBlack = 0xFF000000u;  // R, G, B = 0, A = 255 in memory order


// A point size in tenths of a point to logical pixels, rounded (tenths kept).
long tenthsToDevice(int tenths) { return std::lround(tenths * pixelsPerInch / pointsPerInch); }

bool isPrintable(unsigned char c) { return c >= BitmapFont::firstChar && c <= BitmapFont::lastChar; }

std::uint32_t whiteWithAlpha(std::uint8_t alpha) {
    return 0x00FFFFFFu | (static_cast<std::uint32_t>(alpha) << 24);
}

} // namespace

const char* BitmapFont::faceName(int index) {
    return index >= 0 && index < faceCount ? faceNames[index] : nullptr;
}

const char* BitmapFont::installedFamily(int index) {
    return index >= 0 && index < faceCount ? installedFamilies[index] : nullptr;
}

int BitmapFont::pointsToPixels(int points) {
    const long device = tenthsToDevice(points * pointTenths);
    return static_cast<int>(std::labs(device) / static_cast<double>(pointTenths) + 0.5);
}

void BitmapFont::measureCell(const std::uint8_t* coverage, int W, int H, int M, int spacing, int& left,
                             int& widthOut) {
    const InkBox ink = findInk(coverage, W, W, H);
    widthFromInk(ink, W, M, spacing, left, widthOut);
}

// The first and one-past-last inked column and row of a W x H block of
// coverage bytes `stride` apart; an empty box (begin = end = 0) when no byte
// is inked.
BitmapFont::InkBox BitmapFont::findInk(const std::uint8_t* coverage, int stride, int W, int H) {
    InkBox box{W, 0, H, 0};
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = coverage + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < W; ++x) {
            if (row[x] == 0) continue;
            box.firstColumn = std::min(box.firstColumn, x);
            box.endColumn = std::max(box.endColumn, x + 1);
            box.firstRow = std::min(box.firstRow, y);
            box.endRow = y + 1;
        }
    }
    if (box.endColumn == 0) box = InkBox{};
    return box;
}

void BitmapFont::widthFromInk(const InkBox& ink, int W, int M, int spacing, int& left, int& widthOut) {
    const bool inked = ink.endColumn > ink.firstColumn;
    const int leading = inked ? ink.firstColumn : W;
    const int trailing = inked ? W - ink.endColumn : W;
    left = -M + leading;
    if (left > 0) left = 0;
    widthOut = W - M - trailing - left;
    if (widthOut <= spacing) widthOut = spacing;
}

BitmapFont::BitmapFont() = default;

BitmapFont::~BitmapFont() { dispose(); }

bool BitmapFont::openFace(platform::FontRasterizer& r) const {
    platform::FontRequest request;
    request.family = installedFamilies[face];
    request.pixelHeight = pointsToPixels(height);
    request.pixelWidth = pixelWidth;
    request.bold = (attributes & BOLD) != 0;
    request.italic = (attributes & ITALIC) != 0;
    return r.open(request);
}

bool BitmapFont::load(int faceIndex, int heightPoints, int widthPoints, int attributeBits, bool fixedPitch) {
    if (faceIndex < 0 || faceIndex >= faceCount) {
        fontLog.error("BitmapFont::load(): no face %d\n", faceIndex);
        return false;
    }
    dispose();
    loaded = false;
    initialized = false;
    face = faceIndex;
    height = heightPoints;
    width = widthPoints;
    fixed = fixedPitch;
    attributes = attributeBits;
    pixelWidth = 0;

    rasterizer = std::make_unique<platform::FontRasterizer>();
    if (!openFace(*rasterizer)) {
        fontLog.error("BitmapFont::load(): %s@%d: %s\n", faceNames[face], height, rasterizer->errorText().c_str());
        rasterizer.reset();
        return false;
    }
    if (width != 0) {
        // A width narrows or widens the face: its average character width
        // becomes the requested width scaled like the height.
        const long pointX = std::labs(tenthsToDevice(width * pointTenths));
        const long pointY = std::labs(tenthsToDevice(height * pointTenths));
        const int average = rasterizer->metrics().averageCharWidth;
        const int wanted = pointY > 0 ? static_cast<int>(average * static_cast<double>(pointX) / pointY + 0.5) : 0;
        if (wanted > 0 && average > 0) {
            pixelWidth = std::max(1, static_cast<int>(std::lround(
                                         static_cast<double>(pointsToPixels(height)) * wanted / average)));
            if (!openFace(*rasterizer)) {
                fontLog.error("BitmapFont::load(): %s@%d/%d: %s\n", faceNames[face], height, width,
                          rasterizer->errorText().c_str());
                rasterizer.reset();
                return false;
            }
        }
    }
    const platform::FontMetrics& m = rasterizer->metrics();
    metrics.ascent = m.ascent;
    metrics.descent = m.descent;
    metrics.internalLeading = m.internalLeading;
    metrics.averageCharWidth = std::max(1, m.averageCharWidth);

    listBase = glGenLists(listCount);
    loaded = true;
    initialize();
    return true;
}

void BitmapFont::initialize() {
    if (!loaded) return;
    if (!rasterizer) {
        rasterizer = std::make_unique<platform::FontRasterizer>();
        if (!openFace(*rasterizer)) {
            fontLog.error("BitmapFont::initialize(): %s: %s\n", faceNames[face], rasterizer->errorText().c_str());
            rasterizer.reset();
            loaded = false;
            return;
        }
    }

    int a = metrics.averageCharWidth;
    const int W = 3 * a;
    const int M = W / 4;
    const int H = metrics.ascent + metrics.descent;
    spacing = a / 4;
    for (int c = 0; c < 256; ++c) {
        glyphWidth[c] = W;
        leftOffset[c] = -M;
    }

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (W < 1 || H < 1 || cellsPerRow * W > maxSize || cellsPerRow * H > maxSize) {
        fontLog.error("BitmapFont::initialize(): %s@%d: atlas %d x %d does not fit a texture of %d\n", faceNames[face],
                  height, cellsPerRow * W, cellsPerRow * H, static_cast<int>(maxSize));
        rasterizer.reset();
        loaded = false;
        return;
    }
    cellWidth = W;
    cellHeight = H;
    cellMargin = M;

    // Atlas row 0 is the bottom of the texture, as OpenGL takes it. Only the
    // cell rows holding characters 32 .. 126 are ever sampled, so only their
    // cells are built and uploaded, one at a time: the big fonts' atlases run
    // to tens of megabytes, and filling the rest cost most of the start-up.
    const int atlasWidth = cellsPerRow * W;
    const int atlasHeight = cellsPerRow * H;
    if (texture != 0) glDeleteTextures(1, &texture);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlasWidth, atlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    // One cell's texels, bottom row first as the texture takes them; only
    // the box the glyph's bitmap covers is written over the transparent white.
    std::vector<std::uint32_t> cell(static_cast<std::size_t>(W) * H);
    platform::GlyphBitmap glyph;
    for (int c = firstChar; c <= lastChar; ++c) {
        std::fill(cell.begin(), cell.end(), whiteWithAlpha(0));
        InkBox ink;
        if (rasterizer->render(static_cast<unsigned char>(c), glyph) && glyph.width > 0 && glyph.rows > 0) {
            // The pen stands at column M on the baseline, `ascent` rows down;
            // the part of the bitmap outside the cell is cut off.
            const int x0 = M + glyph.left;
            const int y0 = metrics.ascent - glyph.top;
            const int colBegin = std::max(0, -x0), colEnd = std::min(glyph.width, W - x0);
            const int rowBegin = std::max(0, -y0), rowEnd = std::min(glyph.rows, H - y0);
            if (colBegin < colEnd && rowBegin < rowEnd) {
                const std::uint8_t* first = glyph.coverage.data() + static_cast<std::size_t>(rowBegin) * glyph.width + colBegin;
                ink = findInk(first, glyph.width, colEnd - colBegin, rowEnd - rowBegin);
                if (ink.endColumn > 0) {
                    // From the bitmap's corner to the cell's rows (0 = top) and columns.
                    ink.firstColumn += x0 + colBegin;
                    ink.endColumn += x0 + colBegin;
                    ink.firstRow += y0 + rowBegin;
                    ink.endRow += y0 + rowBegin;
                }
                for (int row = rowBegin; row < rowEnd; ++row) {
                    const std::uint8_t* in = glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width;
                    std::uint32_t* out = &cell[static_cast<std::size_t>(H - 1 - (y0 + row)) * W + x0];
                    for (int col = colBegin; col < colEnd; ++col) out[col] = whiteWithAlpha(in[col]);
                }
            }
        }
        widthFromInk(ink, W, M, spacing, leftOffset[c], glyphWidth[c]);
        glyphInked[c] = ink.endRow > ink.firstRow;
        glyphInkRows[c][0] = glyphInked[c] ? ink.firstRow : 0;
        glyphInkRows[c][1] = glyphInked[c] ? ink.endRow : 0;

        const int column = (c % cellsPerRow) * W;
        const int bottom = atlasHeight - ((c / cellsPerRow) + 1) * H;
        glTexSubImage2D(GL_TEXTURE_2D, 0, column, bottom, W, H, GL_RGBA, GL_UNSIGNED_BYTE, cell.data());
    }
    // The last cell of the band has no character: it stays opaque black.
    constexpr int glyphless = lastChar + 1;
    std::fill(cell.begin(), cell.end(), opaqueBlack);
    glTexSubImage2D(GL_TEXTURE_2D, 0, (glyphless % cellsPerRow) * W, atlasHeight - ((glyphless / cellsPerRow) + 1) * H,
                    W, H, GL_RGBA, GL_UNSIGNED_BYTE, cell.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    rasterizer.reset();

    if (!fixed) {
        int sum = 0;
        for (int c = firstChar + 1; c <= lastChar; ++c) sum += glyphWidth[c];
        a = sum / (lastChar - firstChar);
        metrics.averageCharWidth = a;
        glyphWidth[' '] = 2 * a / 3;
        spacing = a / 4;
    } else {
        int widest = 0;
        int leftmost = 0;
        for (int c = firstChar; c <= lastChar; ++c) {
            widest = std::max(widest, glyphWidth[c]);
            leftmost = std::min(leftmost, leftOffset[c]);
        }
        for (int c = firstChar; c <= lastChar; ++c) {
            glyphWidth[c] = widest;
            leftOffset[c] = leftmost;
        }
        metrics.averageCharWidth = widest;
        spacing = widest / 4;
    }

    fontLog.debug("BitmapFont::initialize(): %s@%d/%d-%d/%d: texture: [%d x %d]\n", faceNames[face], height, width, -M, W,
              atlasWidth, atlasHeight);

    const float cellW = static_cast<float>(W);
    const float cells = static_cast<float>(cellsPerRow);
    for (int c = firstChar; c <= lastChar; ++c) {
        const float ox = static_cast<float>(leftOffset[c]);
        const float w = static_cast<float>(glyphWidth[c]);
        const float s0 = ((ox + static_cast<float>(M)) / cellW) / cells + static_cast<float>(c % cellsPerRow) / cells;
        const float t0 = 1.0f - static_cast<float>((c / cellsPerRow) + 1) / cells;
        const float s1 = s0 + (w / cellW) / cells;
        const float t1 = t0 + 1.0f / cells;
        glyphTexture[c][0] = s0;
        glyphTexture[c][1] = t0;
        glyphTexture[c][2] = s1;
        glyphTexture[c][3] = t1;
        glNewList(listBase + static_cast<GLuint>(c - firstChar), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(s0, t0);
        glVertex2f(ox, static_cast<float>(metrics.descent));
        glTexCoord2f(s1, t0);
        glVertex2f(ox + w, static_cast<float>(metrics.descent));
        glTexCoord2f(s1, t1);
        glVertex2f(ox + w, static_cast<float>(-metrics.ascent));
        glTexCoord2f(s0, t1);
        glVertex2f(ox, static_cast<float>(-metrics.ascent));
        glEnd();
        glTranslatef(static_cast<float>(spacing) + w, 0.0f, 0.0f);
        glEndList();
    }
    // Character 127 has no glyph: its list stays empty.
    glNewList(listBase + static_cast<GLuint>(listCount - 1), GL_COMPILE);
    glEndList();
    initialized = true;
}

void BitmapFont::setAlignment(int horizontal, int vertical) {
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
}

int BitmapFont::textWidth(const char* text, int length) const {
    if (!text || length < 1) return 0;
    int count = 0;
    int total = 0;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isPrintable(c)) continue;
        if (!fixed) total += glyphWidth[c] + (count > 0 ? spacing : 0);
        ++count;
    }
    if (fixed && count > 0) total = (count - 1) * spacing + count * glyphWidth[' '];
    return total;
}

void BitmapFont::print(int x, int y, const char* text, int length) {
    queue(x, y, text, length);
    flush();
}

void BitmapFont::queue(int x, int y, const char* text, int length) {
    if (!loaded) return;
    if (!initialized) initialize();
    if (!initialized || !text || length < 1) return;
    ++queuedStrings;

    const int textW = textWidth(text, length);
    if (horizontalAlignment == CENTRE)
        x -= textW / 2;
    else if (horizontalAlignment == RIGHT)
        x -= textW;
    if (verticalAlignment == TOP)
        y += metrics.ascent - metrics.internalLeading;
    else if (verticalAlignment == MIDDLE)
        y += (metrics.ascent - metrics.internalLeading) / 2;

    // The quads the display lists hold, pen step included, for the
    // printable characters only, moved to (x, y); the font's scale applies
    // when they are drawn.
    float pen = static_cast<float>(x);
    const float top = static_cast<float>(y - metrics.ascent);
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isPrintable(c)) continue;
        const float x0 = pen + static_cast<float>(leftOffset[c]);
        const float x1 = x0 + static_cast<float>(glyphWidth[c]);
        pen += static_cast<float>(spacing + glyphWidth[c]);
        if (!glyphInked[c]) continue;  // nothing to see, only the advance
        // Only the rows with ink: the rest of the cell is transparent.
        const float* t = glyphTexture[c];
        const float rowT = (t[3] - t[1]) / static_cast<float>(cellHeight);
        const float y0 = top + static_cast<float>(glyphInkRows[c][0]);
        const float y1 = top + static_cast<float>(glyphInkRows[c][1]);
        const float ty0 = t[3] - rowT * static_cast<float>(glyphInkRows[c][0]);
        const float ty1 = t[3] - rowT * static_cast<float>(glyphInkRows[c][1]);
        const float corners[16] = {x0, y1, t[0], ty1, x1, y1, t[2], ty1, x1, y0, t[2], ty0, x0, y0, t[0], ty0};
        quads.insert(quads.end(), corners, corners + 16);
    }
}

void BitmapFont::flush() {
    // Nothing queued leaves the state alone; a queued string without ink
    // (spaces) still sets it, as printing always has.
    if (queuedStrings == 0) return;
    queuedStrings = 0;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScalef(scale.x, scale.y, scale.z);
    if (!quads.empty()) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        if (gl::glBindBuffer_) glBindBuffer(GL_ARRAY_BUFFER, 0);  // client arrays, not a buffer
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        constexpr GLsizei stride = 4 * sizeof(float);
        glVertexPointer(2, GL_FLOAT, stride, quads.data());
        glTexCoordPointer(2, GL_FLOAT, stride, quads.data() + 2);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() / 4));
        glPopClientAttrib();
    }
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    quads.clear();
}

void BitmapFont::dispose() {
    if (listBase != 0) {
        glDeleteLists(listBase, listCount);
        listBase = 0;
    }
    if (texture != 0) {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
    rasterizer.reset();
    initialized = false;
    loaded = false;
}
