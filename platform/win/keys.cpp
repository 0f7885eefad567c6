#include "platform/win/message_loop.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace platform::win {
namespace {

// Keys named by what they do, wherever the layout puts them.
int code_of_symbol(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F24) return VK_F1 + static_cast<int>(keysym - XK_F1);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<int>(keysym - XK_KP_0);
    switch (keysym) {
    case XK_Cancel:
    case XK_Break: // Ctrl+Pause
        return VK_CANCEL;
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Clear:
    case XK_KP_Begin: // keypad 5 without Num Lock
        return VK_CLEAR;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_ISO_Level3_Shift: // AltGr, the right Alt of most layouts
    case XK_Mode_switch:
        return VK_MENU;
    case XK_Pause:
        return VK_PAUSE;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior:
        return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
        return VK_NEXT;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    case XK_Select:
        return VK_SELECT;
    case XK_Execute:
        return VK_EXECUTE;
    case XK_Print:
    case XK_Sys_Req: // Alt+Print
        return VK_SNAPSHOT;
    case XK_Insert:
    case XK_KP_Insert:
        return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_Help:
        return VK_HELP;
    case XK_Super_L:
        return VK_LWIN;
    case XK_Super_R:
        return VK_RWIN;
    case XK_Menu:
        return VK_APPS;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
    case XK_KP_Separator: // the same key, on layouts whose decimal sign is a comma
        return VK_DECIMAL;
    case XK_KP_Divide:
        return VK_DIVIDE;
    case XK_Num_Lock:
        return VK_NUMLOCK;
    case XK_Scroll_Lock:
        return VK_SCROLL;
    default:
        return 0;
    }
}

// The browser, sound and launch keys of multimedia keyboards.
int code_of_media_key(unsigned long keysym) {
    static constexpr std::array<std::pair<unsigned long, int>, 20> kMediaKeys{{
        {XF86XK_Back, VK_BROWSER_BACK},
        {XF86XK_Forward, VK_BROWSER_FORWARD},
        {XF86XK_Refresh, VK_BROWSER_REFRESH},
        {XF86XK_Stop, VK_BROWSER_STOP},
        {XF86XK_Search, VK_BROWSER_SEARCH},
        {XF86XK_Favorites, VK_BROWSER_FAVORITES},
        {XF86XK_HomePage, VK_BROWSER_HOME},
        {XF86XK_AudioMute, VK_VOLUME_MUTE},
        {XF86XK_AudioLowerVolume, VK_VOLUME_DOWN},
        {XF86XK_AudioRaiseVolume, VK_VOLUME_UP},
        {XF86XK_AudioNext, VK_MEDIA_NEXT_TRACK},
        {XF86XK_AudioPrev, VK_MEDIA_PREV_TRACK},
        {XF86XK_AudioStop, VK_MEDIA_STOP},
        {XF86XK_AudioPlay, VK_MEDIA_PLAY_PAUSE},
        {XF86XK_AudioPause, VK_MEDIA_PLAY_PAUSE},
        {XF86XK_Mail, VK_LAUNCH_MAIL},
        {XF86XK_AudioMedia, VK_LAUNCH_MEDIA_SELECT},
        {XF86XK_MyComputer, VK_LAUNCH_APP1},
        {XF86XK_Calculator, VK_LAUNCH_APP2},
        {XF86XK_Sleep, VK_SLEEP},
    }};
    for (auto [sym, vk] : kMediaKeys)
        if (sym == keysym) return vk;
    return 0;
}

// The rows of the main block on the US layout, each from its first key's X keycode. The
// main block's keycodes are the PC scan codes plus 8 with both the evdev and the older
// keycode sets, so a key is known by its place whatever the layout puts on it.
struct KeyRow {
    unsigned first_keycode;
    std::array<int, 13> codes; // 0 past the row's end
};
constexpr std::array<KeyRow, 4> kMainBlock{{
    {10, {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS}},
    {24, {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6}},
    {38, {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, VK_OEM_3}},
    {51, {VK_OEM_5, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2}},
}};
constexpr unsigned kIsoExtraKeycode = 94; // the <> key left of Z

int code_of_position(unsigned keycode) {
    if (keycode == kIsoExtraKeycode) return VK_OEM_102;
    for (const KeyRow& row : kMainBlock)
        if (keycode >= row.first_keycode && keycode - row.first_keycode < row.codes.size())
            if (int vk = row.codes[keycode - row.first_keycode]) return vk;
    return 0;
}

// Punctuation on a key outside the main block takes the code of its US key.
int code_of_punctuation(unsigned long keysym) {
    switch (keysym) {
    case XK_semicolon:
        return VK_OEM_1;
    case XK_equal:
        return VK_OEM_PLUS;
    case XK_comma:
        return VK_OEM_COMMA;
    case XK_minus:
        return VK_OEM_MINUS;
    case XK_period:
        return VK_OEM_PERIOD;
    case XK_slash:
        return VK_OEM_2;
    case XK_grave:
        return VK_OEM_3;
    case XK_bracketleft:
        return VK_OEM_4;
    case XK_backslash:
        return VK_OEM_5;
    case XK_bracketright:
        return VK_OEM_6;
    case XK_apostrophe:
        return VK_OEM_7;
    case XK_less:
        return VK_OEM_102;
    default:
        return 0;
    }
}

} // namespace

int virtual_key_of(unsigned long keysym, unsigned keycode) {
    if (int vk = code_of_symbol(keysym)) return vk;
    if (int vk = code_of_media_key(keysym)) return vk;
    // Punctuation and national letters take the code of the key they are on.
    if (int vk = code_of_position(keycode)) return vk;
    if (int vk = code_of_punctuation(keysym)) return vk;
    return VK_NONE;
}

} // namespace platform::win
