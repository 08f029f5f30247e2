#pragma once
// Font rasterising: finds an installed face by family name (through the
// system's font matching, so a missing family falls back to the closest
// installed one), sizes it in pixels and renders single characters as 8-bit
// coverage bitmaps with their metrics. Used by the bitmap fonts when they
// build their atlases. Main thread only; every object owns its face, and the
// font library behind them is shared and lives until the process ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FontRequest {
    std::string family;        // family name to match, e.g. "Liberation Sans"
    int pixelHeight = 16;      // em height in pixels (the character height, without leading)
    int pixelWidth = 0;        // em width in pixels; 0 keeps the face's own proportions
    bool bold = false;
    bool italic = false;
};

// Text metrics in whole pixels at the requested size. The cell height is
// ascent + descent; internal leading is the part of it above the em height.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

// One rendered character. Row 0 of `coverage` is the glyph's top row; each
// byte is 0 (empty) .. 255 (fully covered). `left` is the distance from the
// pen to the bitmap's first column, `top` from the baseline up to its first
// row; `advance` is the pen step in pixels.
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;
};

class FontRasterizer {
public:
    FontRasterizer();
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // Matches and opens a face at the requested size. False with the reason
    // in errorText() when no face can be found or opened.
    bool open(const FontRequest& request);
    void close();
    bool isOpen() const;

    const FontMetrics& metrics() const { return m_metrics; }
    // File and family of the face actually opened.
    const std::string& fileName() const { return m_file; }
    const std::string& familyName() const { return m_family; }
    const std::string& errorText() const { return m_error; }

    // Renders one character code (Latin-1). False when the face cannot
    // render it; a character without ink (the space) gives an empty bitmap.
    bool render(unsigned char code, GlyphBitmap& out);

private:
    struct Face;
    std::unique_ptr<Face> m_face;
    FontMetrics m_metrics;
    std::string m_file;
    std::string m_family;
    std::string m_error;
};

} // namespace platform
