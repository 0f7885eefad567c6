// Fonts of labels and message boxes.
#pragma once

#include <string>

namespace forms {

inline constexpr int kTurkishCharset = 162;

struct Font {
    std::string name = "Sans";
    float size_pt = 8.25f;
    bool bold = false;
    bool italic = false;
    int charset = 0; // texts are UTF-8 here; the character set asks the face to hold its letters
};

} // namespace forms
