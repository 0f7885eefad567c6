/*
 * Draws a label's caption on its container's surface, measuring the caption when the label sizes
 * itself and converting between the container's scale units and pixels.
 */
#include "platform/forms/label.h"

#include "platform/forms/canvas.h"
#include "platform/forms/container.h"

namespace forms {

Label::Label(Container& container, const LabelSettings& settings)
    : container_(container), s_(settings) {
    // Registering with the container lets the container paint the label.
    container_.add_label(this);
}

float Label::Width() const {
    if (!s_.auto_size) return s_.width;
    // The caption's pixel size is converted to the container's scale units, so Width and Height
    // always answer in those units.
    return container_.to_scale(Canvas::measure(s_.caption, s_.font).width, true);
}

float Label::Height() const {
    if (!s_.auto_size) return s_.height;
    return container_.to_scale(Canvas::measure(s_.caption, s_.font).height, false);
}

void Label::paint(Canvas& canvas, const Container& container) const {
    if (!s_.visible) return;
    // Positions are offset by the container's border so that 0, 0 is the inner corner.
    int x = container.border_pixels() + container.to_pixels(s_.left, true);
    int y = container.border_pixels() + container.to_pixels(s_.top, false);
    if (!s_.transparent)
        canvas.fill(x, y, container.to_pixels(Width(), true), container.to_pixels(Height(), false),
                    s_.back_color);
    canvas.text(s_.caption, s_.font, x, y, s_.fore_color);
}

} // namespace forms
