// What forms and picture boxes share: a window, a scale, and windowless labels on it.
#pragma once

#include "platform/win/types.h"

#include <vector>

namespace forms {

class Canvas;
class Label;

enum class ScaleMode { Twips = 1, Pixels = 3 };

class Container {
  public:
    virtual ~Container() = default;
    virtual HWND hWnd() const = 0;
    virtual ScaleMode scale_mode() const = 0;
    // Width of the border inside the window, in pixels; the inner area starts there.
    virtual int border_pixels() const { return 0; }

    // Conversions between this container's scale units and pixels.
    float to_scale(int pixels, bool horizontal) const;
    int to_pixels(float value, bool horizontal) const;

    void add_label(Label* label) { labels_.push_back(label); }
    void paint_labels(Canvas& canvas) const;
    bool has_labels() const { return !labels_.empty(); }

  private:
    std::vector<Label*> labels_;
};

// A value in scale units to whole pixels: the nearest, a half to the even neighbour.
int round_to_pixels(double value);

} // namespace forms
