// Drawing on a window of ours: fills, stored pictures, text and borders, in pixels.
#pragma once

#include "platform/forms/font.h"
#include "platform/forms/picture.h"
#include "platform/win/types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace forms {

struct TextSize {
    int width = 0;
    int height = 0;
};

class Canvas {
  public:
    explicit Canvas(HWND window);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void fill(int x, int y, int width, int height, std::uint32_t rgb);
    // Draws the picture at its own size with its top-left corner at (x, y), cut off at
    // the clip rectangle's edges.
    void picture(const StdPicture& picture, int x, int y, int clip_width, int clip_height);
    // Text whose cell's top-left corner is at (x, y).
    void text(const std::string& utf8, const Font& font, int x, int y, std::uint32_t rgb);
    static TextSize measure(const std::string& utf8, const Font& font);
    // A sunken frame of the given thickness inside the rectangle.
    void sunken_border(int x, int y, int width, int height, int thickness);
    void ellipse(int x, int y, int width, int height, std::uint32_t rgb);
    void line(int x1, int y1, int x2, int y2, int thickness, std::uint32_t rgb);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace forms
