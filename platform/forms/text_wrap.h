// Laying a text out in lines for a space of a given width and height: lines wrapped at blanks,
// words too wide broken after slashes or shortened in the middle, and lines too many left out
// in the middle.
#pragma once

#include "platform/forms/font.h"

#include <string>
#include <vector>

namespace forms {

// The lines in which `text` is drawn in `font` at most `max_width` pixels wide. A line feed
// (after an optional carriage return) starts a new line. A line too wide breaks at blanks; a
// word too wide for a line of its own breaks after a '/' where it can, and a piece of it that
// still does not fit is shortened in the middle with "…", cut between characters. A line that
// fits stays as it is.
std::vector<std::string> wrap_text(const std::string& text, const Font& font, int max_width);

// At most `max_lines` (at least one) of `lines`: where there are more, as many of the first and
// of the last as fit stay, and one line "…" stands for those between them.
std::vector<std::string> keep_lines(std::vector<std::string> lines, int max_lines);

} // namespace forms
