// Anti-aliased UTF-8 text drawn with FreeType.
#pragma once

#include "image.h"

#include <string>
#include <string_view>

typedef struct FT_FaceRec_* FT_Face;

namespace tools {

class Font {
  public:
    Font(const std::string& path, int pixel_size);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Draws text with its baseline at y, starting at x; returns the x where the next text
    // would start.
    int draw(Image& img, int x, int y, std::string_view utf8, Rgb colour) const;
    int width(std::string_view utf8) const;
    int ascent() const;

  private:
    int layout(Image* img, int x, int y, std::string_view utf8, Rgb colour) const;
    FT_Face face_ = nullptr;
};

inline constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

} // namespace tools
