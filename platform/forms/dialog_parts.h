// The parts of our modal dialogs (internal to platform/): child windows that bear their
// texts as captions and their kinds as classes, like the controls of a dialog, so that each
// can be told apart from outside; and the look of their push buttons.
#pragma once

#include "platform/forms/font.h"
#include "platform/win/types.h"

#include <cstdint>
#include <string>

namespace forms {

// The dialogs' face colour.
inline constexpr std::uint32_t kDialogFace = 0xF0F0F0;

// A shown child window of `parent` with the dialog face, served by `proc` for `owner`.
HWND dialog_part(HWND parent, int x, int y, int width, int height, const std::string& caption,
                 const char* kind, WNDPROC proc, void* owner);

// Paints a push button's face with its caption centred.
void paint_push_button(HWND button, const std::string& caption, const Font& font);

} // namespace forms
