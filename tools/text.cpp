/*
 * Lays out and draws UTF-8 text with FreeType. draw and width share one layout pass, which renders
 * and blends glyphs only when given an image, so a measured width matches the drawn advance. One
 * FreeType library is started on first use and shared by every Font. Each Font owns a face sized
 * in pixels and frees it when destroyed.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <stdexcept>

namespace tools {
namespace {

FT_Library library() {
    // If start-up throws, the static stays uninitialised and the next call tries again.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType would not start");
        return l;
    }();
    return lib;
}

// Next code point of a UTF-8 string; malformed bytes come out as U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return std::uint8_t(s[k]); };
    // The lead byte is consumed even when malformed, so the caller's loop always advances.
    const std::uint8_t b = byte(i++);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) return b;
    if ((b & 0xe0) == 0xc0) {
        extra = 1;
        cp = b & 0x1f;
    } else if ((b & 0xf0) == 0xe0) {
        extra = 2;
        cp = b & 0x0f;
    } else if ((b & 0xf8) == 0xf0) {
        extra = 3;
        cp = b & 0x07;
    } else {
        return 0xfffd;
    }
    for (; extra > 0; --extra) {
        // A cut-off sequence yields U+FFFD and leaves i at the offending byte, so that byte is
        // decoded next.
        if (i >= s.size() || (byte(i) & 0xc0) != 0x80) return 0xfffd;
        // For example, 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i++) & 0x3f);
    }
    return cp;
}

} // namespace

Font::Font(const std::string& path, int pixel_size) {
    if (FT_New_Face(library(), path.c_str(), 0, &face_) != 0)
        throw std::runtime_error("cannot open font " + path);
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixel_size));
}

Font::~Font() {
    FT_Done_Face(face_);
}

int Font::draw(Image& img, int x, int y, std::string_view utf8, Rgb colour) const {
    return layout(&img, x, y, utf8, colour);
}

int Font::width(std::string_view utf8) const {
    return layout(nullptr, 0, 0, utf8, {});
}

int Font::ascent() const {
    return int(face_->size->metrics.ascender >> 6);
}

// Pen positions are kept in 1/64 pixel so that spacing stays even over a line; each glyph
// is placed at the nearest whole pixel, where light hinting keeps its stems sharp.
int Font::layout(Image* img, int x, int y, std::string_view utf8, Rgb colour) const {
    long pen = long(x) * 64;
    FT_UInt previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const FT_UInt glyph = FT_Get_Char_Index(face_, next_code_point(utf8, i));
        // Glyph index 0 means no glyph in the face, and it gets no kerning.
        if (previous && glyph && FT_HAS_KERNING(face_)) {
            FT_Vector k;
            FT_Get_Kerning(face_, previous, glyph, FT_KERNING_UNFITTED, &k);
            pen += k.x;
        }
        const FT_Int32 flags = FT_LOAD_TARGET_LIGHT | (img ? FT_LOAD_RENDER : 0);
        // A glyph that fails to load adds no advance and leaves previous unchanged.
        if (FT_Load_Glyph(face_, glyph, flags) != 0) continue;
        const FT_GlyphSlot slot = face_->glyph;
        if (img) {
            const FT_Bitmap& bm = slot->bitmap;
            // Adding 32 before the shift rounds to the nearest pixel; a pen of 100/64 gives 132 >>
            // 6 = 2.
            const int left = int((pen + 32) >> 6) + slot->bitmap_left;
            const int top = y - slot->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row)
                for (unsigned col = 0; col < bm.width; ++col) {
                    const std::uint8_t cover = bm.buffer[row * bm.pitch + col];
                    img->blend(left + int(col), top + int(row), colour, cover / 255.0f);
                }
        }
        pen += slot->advance.x;
        previous = glyph;
    }
    return int((pen + 32) >> 6);
}

} // namespace tools
