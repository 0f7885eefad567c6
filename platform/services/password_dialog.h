// The modal dialog that asks for passwords: labelled fields that show an asterisk for each
// typed character, and the buttons Tamam (OK) and İptal (Cancel).
#pragma once

#include "platform/services/secret_text.h"
#include "platform/win/types.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::services {

struct PasswordField {
    std::string label;
    SecretText* text;
};

// Shows the dialog, centred on the screen and owned by `owner` when that window exists, and
// runs the message loop until it ends. Tab and Shift+Tab move between the fields, Enter is
// OK, Esc and the close button cancel. On OK, `accept` decides: true ends the dialog; false
// keeps it open (`accept` has told the user why and cleared what is to be typed again; the
// first empty field takes the focus). Answers true when the dialog ended with OK.
bool ask_passwords(const std::string& caption, HWND owner, const std::vector<PasswordField>& fields,
                   const std::function<bool()>& accept);

} // namespace platform::services
