// The parts of our modal dialogs (internal to platform/): child windows that bear their
// texts as captions and their kinds as classes, like the controls of a dialog, so that each
// can be told apart from outside; and the look of their push buttons.
#pragma once

#include "platform/forms/canvas.h"
#include "platform/forms/font.h"
#include "platform/win/types.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace forms {

// The dialogs' face colour.
inline constexpr std::uint32_t kDialogFace = 0xF0F0F0;

// A shown child window of `parent` with the dialog face, served by `proc` for `owner`.
HWND dialog_part(HWND parent, int x, int y, int width, int height, const std::string& caption,
                 const char* kind, WNDPROC proc, void* owner);

// A length of a dialog's layout, given in pixels at 96 dpi, at the screen's logical
// resolution: the same at 96 dpi, twice as long at 192, as the dialog's texts grow.
int dialog_length(int pixels_at_96_dpi);

// The size of push buttons that each hold one of the captions with room around it: 88×26
// pixels at 96 dpi, as much longer as the resolution or a long caption asks.
TextSize push_button_size(std::initializer_list<std::string> captions, const Font& font);

// Paints a push button's face with its caption centred.
void paint_push_button(HWND button, const std::string& caption, const Font& font);

} // namespace forms
