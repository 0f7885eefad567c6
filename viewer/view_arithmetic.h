// The arithmetic of the view state's steps: a single-precision value moved by a step taken
// in double precision, and the field of view moved within its bounds.
#pragma once

#include <cmath>
#include <cstdint>

namespace viewer {

// The narrowest and widest field of view, in degrees.
inline constexpr std::int32_t kMinFov = 60;
inline constexpr std::int32_t kMaxFov = 120;

// `value + step`, worked out in double precision and rounded once to single precision.
inline float add_single(float value, double step) {
    return static_cast<float>(static_cast<double>(value) + step);
}

// The field of view moved by `step` degrees and rounded to a whole degree (halves to even).
// A widening step stops at the widest view and a narrowing step at the narrowest; a step
// never pulls a field of view that is outside the bounds on its other side back in.
inline std::int32_t step_fov(std::int32_t fov, double step) {
    auto moved = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(fov) + step));
    if (step > 0 && moved > kMaxFov) return kMaxFov;
    if (step < 0 && moved < kMinFov) return kMinFov;
    return moved;
}

} // namespace viewer
