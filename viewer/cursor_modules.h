// The cursor modules: the sampled cursor point that mouse look works on, and small
// helpers to read, move, hide and show the cursor.
#pragma once

#include "platform/win/types.h"

#include <cstdint>

namespace fare {
// The cursor position in screen pixels as last sampled by read_cursor_pos.
extern POINT cursor_point;
void read_cursor_pos();
void move_cursor_to(std::int32_t x, std::int32_t y);
} // namespace fare

namespace fare_ogren {
extern POINT probe_point;
extern std::int32_t probe_result;
std::int32_t cursor_x();
std::int32_t cursor_y();
} // namespace fare_ogren

namespace fare_goster_gizle {
void cursor_hide();
void cursor_show();
} // namespace fare_goster_gizle
