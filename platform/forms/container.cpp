/*
 * Converts between a container's scale units and whole pixels, multiplying or dividing by the
 * screen's twips per pixel for the axis unless the mode is pixels, and paints its labels.
 */
#include "platform/forms/container.h"

#include "platform/forms/label.h"
#include "platform/forms/screen.h"

#include <cmath>

namespace forms {

int round_to_pixels(double value) {
    return static_cast<int>(std::nearbyint(value));
}

float Container::to_scale(int pixels, bool horizontal) const {
    if (scale_mode() == ScaleMode::Pixels) return static_cast<float>(pixels);
    float tpp = horizontal ? Screen.TwipsPerPixelX() : Screen.TwipsPerPixelY();
    return static_cast<float>(pixels * static_cast<double>(tpp));
}

int Container::to_pixels(float value, bool horizontal) const {
    if (scale_mode() == ScaleMode::Pixels) return round_to_pixels(value);
    float tpp = horizontal ? Screen.TwipsPerPixelX() : Screen.TwipsPerPixelY();
    // At 15 twips per pixel, 1440 twips gives 96 pixels.
    return round_to_pixels(static_cast<double>(value) / tpp);
}

void Container::paint_labels(Canvas& canvas) const {
    for (const Label* label : labels_) label->paint(canvas, *this);
}

} // namespace forms
