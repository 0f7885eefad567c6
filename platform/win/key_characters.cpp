#include "platform/win/message_loop.h"

#include <X11/keysym.h>

namespace platform::win {
namespace {

bool printable(char32_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
}

} // namespace

char32_t character_of(unsigned long keysym) {
    // Latin-1 keysyms are their own code points; keysyms above 0x1000000 carry one.
    if (keysym < 0x100) return printable(static_cast<char32_t>(keysym)) ? keysym : 0;
    if (keysym >= 0x1000000 && keysym <= 0x110FFFF) {
        auto c = static_cast<char32_t>(keysym - 0x1000000);
        return printable(c) ? c : 0;
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return U'0' + static_cast<char32_t>(keysym - XK_KP_0);
    switch (keysym) {
    // The Turkish letters that a Turkish keyboard types through the older Latin keysyms.
    case XK_gbreve:
        return U'\u011F';
    case XK_Gbreve:
        return U'\u011E';
    case XK_idotless:
        return U'\u0131';
    case XK_Iabovedot:
        return U'\u0130';
    case XK_scedilla:
        return U'\u015F';
    case XK_Scedilla:
        return U'\u015E';
    case XK_EuroSign:
        return U'\u20AC';
    // The keypad's characters, with Num Lock on.
    case XK_KP_Space:
        return U' ';
    case XK_KP_Multiply:
        return U'*';
    case XK_KP_Add:
        return U'+';
    case XK_KP_Separator:
        return U',';
    case XK_KP_Subtract:
        return U'-';
    case XK_KP_Decimal:
        return U'.';
    case XK_KP_Divide:
        return U'/';
    case XK_KP_Equal:
        return U'=';
    default:
        return 0;
    }
}

} // namespace platform::win
