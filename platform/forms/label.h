// Windowless labels: text drawn on their container's surface.
#pragma once

#include "platform/forms/font.h"

#include <cstdint>
#include <string>

namespace forms {

class Canvas;
class Container;

struct LabelSettings {
    std::string caption;
    float left = 0; // in the container's scale units
    float top = 0;
    float width = 0;
    float height = 0;
    Font font;
    std::uint32_t fore_color = 0x000000;
    std::uint32_t back_color = 0xFFFFFF;
    bool transparent = true; // the container shows around the letters
    bool auto_size = true;   // the label takes the size of its caption
    bool visible = true;
};

class Label {
  public:
    Label(Container& container, const LabelSettings& settings);

    const std::string& Caption() const { return s_.caption; }
    float Left() const { return s_.left; }
    float Top() const { return s_.top; }
    // With automatic sizing, the size of the caption in its font.
    float Width() const;
    float Height() const;
    const Font& font() const { return s_.font; }
    std::uint32_t ForeColor() const { return s_.fore_color; }

    void paint(Canvas& canvas, const Container& container) const;

  private:
    Container& container_;
    LabelSettings s_;
};

} // namespace forms
