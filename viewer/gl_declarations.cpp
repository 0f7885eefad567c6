/*
 * Defines the tour timer's record of the first active window.
 */
#include "viewer/gl_declarations.h"

namespace gl_deklarace {

std::int32_t first_active_window = 0;

} // namespace gl_deklarace
