/*
 * Finds an installed scalable font through fontconfig, opens it with FreeType at a pixel size and
 * renders single character codes into 8-bit grey coverage bitmaps. One FreeType library and
 * fontconfig setup serve the whole process and are created on the first open. Each FontRasterizer
 * owns one face through Face. open works out Windows-style metrics (ascent, descent, average and
 * maximum width, internal leading), falling back step by step when the font lacks data. render
 * needs a successful open first.
 */
#include "platform/FontRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// One FreeType library for the process, made on first use.
struct Library {
    // Null when FreeType fails to start; open checks this and fontconfigReady before any font
    // work.
    FT_Library ft = nullptr;
    bool fontconfigReady = false;
    Library() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
        fontconfigReady = FcInit() == FcTrue;
    }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

Library& library() {
    // Built on the first call and destroyed at process exit.
    static Library instance;
    return instance;
}

// Rounds to the nearest pixel: 1854 units at 16 pixels in a 2048-unit em is 14.48, which gives 14.
int scaled(long fontUnits, int pixelsPerEm, int unitsPerEm) {
    return static_cast<int>(std::lround(static_cast<double>(fontUnits) * pixelsPerEm / unitsPerEm));
}

// The average character width as the font tables of the classic Windows
// faces state it: the advances of the lower-case letters and the space,
// weighted by how often they occur in English text (weights per 1000).
// Newer builds of free faces store a plain average over all their glyphs
// instead, which is wider; weighting keeps their metrics those of the faces
// they stand in for.
int weightedAverageWidth(FT_Face face) {
    static constexpr int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                        56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166};
    double sum = 0.0;
    // The weights add up to 1000, so dividing by 1000 below gives the weighted mean; if every
    // glyph advanced 8 pixels, the result would be 8.
    for (int i = 0; i < 27; ++i) {
        const FT_ULong code = i < 26 ? static_cast<FT_ULong>('a' + i) : ' ';
        // One letter that fails to load makes the result 0, which open treats as no weighted
        // width.
        if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP) != 0) return 0;
        // linearHoriAdvance is the unhinted advance in pixels as 16.16 fixed point.
        sum += weights[i] * (static_cast<double>(face->glyph->linearHoriAdvance) / 65536.0);
    }
    return static_cast<int>(std::lround(sum / 1000.0));
}

// 26.6 fixed point to whole pixels, rounded up (FreeType's own size metrics).
int ceil26(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

bool matchFont(const FontRequest& request, std::string& file, int& index, std::string& family, std::string& error) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        error = "out of memory";
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration and default substitutions fill in aliases and unset properties, which
    // FcFontMatch expects before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The closest font is returned, which may be of another family; family reports the one
    // actually chosen.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        error = "no installed font matches '" + request.family + "'";
        return false;
    }
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    int faceIndex = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (ok) {
        // These strings point into match, so they are copied before match is destroyed.
        file = reinterpret_cast<const char*>(path);
        // The index picks a face within a collection file; it is 0 when the match does not give
        // one.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
        index = faceIndex;
        family = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name
                     ? reinterpret_cast<const char*>(name)
                     : request.family;
    } else {
        error = "the font matched for '" + request.family + "' has no file";
    }
    FcPatternDestroy(match);
    return ok;
}

} // namespace

struct FontRasterizer::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

FontRasterizer::FontRasterizer() = default;
FontRasterizer::~FontRasterizer() = default;

bool FontRasterizer::isOpen() const { return m_face && m_face->face; }

void FontRasterizer::close() {
    m_face.reset();
    m_metrics = FontMetrics{};
    m_file.clear();
    m_family.clear();
}

bool FontRasterizer::open(const FontRequest& request) {
    // Starts closed, so every failure below leaves the rasterizer closed with only m_error set.
    close();
    m_error.clear();
    Library& lib = library();
    if (!lib.ft) {
        m_error = "the font library could not be started";
        return false;
    }
    if (!lib.fontconfigReady) {
        m_error = "the font configuration could not be read";
        return false;
    }
    // A width of 0 means the height is used for both; for example, 0 by 16 sizes the face at 16 by
    // 16.
    if (request.pixelHeight < 1 || request.pixelHeight > 4096 || request.pixelWidth < 0 || request.pixelWidth > 4096) {
        m_error = "font size out of range";
        return false;
    }
    int index = 0;
    std::string file, family;
    if (!matchFont(request, file, index, family, m_error)) return false;

    // Until it is moved into m_face at the end, this owner frees the FT face on every early
    // return.
    auto face = std::make_unique<Face>();
    if (FT_New_Face(lib.ft, file.c_str(), index, &face->face) != 0 || !face->face) {
        // Cleared so the Face destructor does not call FT_Done_Face on a face that failed to open.
        face->face = nullptr;
        m_error = "cannot open the font file '" + file + "'";
        return false;
    }
    FT_Face f = face->face;
    // A Unicode charmap lets FT_Load_Char take character codes; the result is ignored, so the
    // face's default map stays if it has none.
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    const int ppemY = request.pixelHeight;
    const int ppemX = request.pixelWidth > 0 ? request.pixelWidth : request.pixelHeight;
    if (FT_Set_Pixel_Sizes(f, static_cast<FT_UInt>(ppemX), static_cast<FT_UInt>(ppemY)) != 0) {
        m_error = "the font '" + file + "' cannot be sized";
        return false;
    }

    // The Windows metrics of the face where it has them: the ascent and
    // descent that clip the glyphs and the average width of its letters.
    FontMetrics m;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    const int upem = f->units_per_EM > 0 ? f->units_per_EM : 0;
    // The table is used only when present, with a usable version and a non-zero total height.
    if (os2 && upem > 0 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        // For example, a win ascent of 1854 and descent of 434 in a 2048-unit em at 16 pixels give
        // 14 and 3, so the internal leading is 14 + 3 - 16 = 1.
        m.ascent = scaled(os2->usWinAscent, ppemY, upem);
        m.descent = scaled(os2->usWinDescent, ppemY, upem);
        m.averageCharWidth = weightedAverageWidth(f);
        if (m.averageCharWidth < 1) m.averageCharWidth = scaled(os2->xAvgCharWidth, ppemX, upem);
    } else {
        m.ascent = ceil26(f->size->metrics.ascender);
        m.descent = ceil26(-f->size->metrics.descender);
    }
    // The face's bounding box spans all its glyphs, in font units.
    if (upem > 0) m.maxCharWidth = scaled(f->bbox.xMax - f->bbox.xMin, ppemX, upem);
    if (m.maxCharWidth < 1) m.maxCharWidth = ceil26(f->size->metrics.max_advance);
    if (m.averageCharWidth < 1) {
        // No table: the width of 'x', as older systems measured it.
        if (FT_Load_Char(f, 'x', FT_LOAD_DEFAULT) == 0) m.averageCharWidth = ceil26(f->glyph->advance.x);
        // The last fallback is half the width's pixel size, and at least 1.
        if (m.averageCharWidth < 1) m.averageCharWidth = ppemX / 2 > 0 ? ppemX / 2 : 1;
    }
    if (m.ascent < 1) m.ascent = ppemY;
    if (m.descent < 0) m.descent = 0;
    m.internalLeading = m.ascent + m.descent - ppemY;
    if (m.internalLeading < 0) m.internalLeading = 0;

    // The results are committed only after every step has succeeded.
    m_face = std::move(face);
    m_metrics = m;
    m_file = file;
    m_family = family;
    return true;
}

bool FontRasterizer::render(unsigned char code, GlyphBitmap& out) {
    // Reset first, so a failed call leaves an empty bitmap.
    out = GlyphBitmap{};
    if (!isOpen()) return false;
    FT_Face f = m_face->face;
    // The code is taken as a code point from 0 to 255 in the selected charmap.
    if (FT_Load_Char(f, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // The advance is rounded to the nearest pixel: 600 in 26.6 is 9.375, which gives 9.
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Blank glyphs such as the space succeed with an advance and no pixels.
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer) return true;
    // Only 8-bit grey bitmaps are copied; any other pixel mode fails.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    // The coverage holds exactly width bytes per row, dropping any padding in the pitch, with row
    // 0 at the top.
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.rows);
    const int pitch = bitmap.pitch;
    for (int row = 0; row < out.rows; ++row) {
        // A negative pitch means the rows are stored bottom-up.
        const unsigned char* source =
            pitch >= 0 ? bitmap.buffer + row * pitch : bitmap.buffer + (out.rows - 1 - row) * (-pitch);
        std::memcpy(&out.coverage[static_cast<std::size_t>(row) * out.width], source, static_cast<std::size_t>(out.width));
    }
    return true;
}

} // namespace platform
