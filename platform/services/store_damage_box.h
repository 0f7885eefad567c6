// The stop box that tells the user why the password store cannot be used and how to mend it.
#pragma once

#include "platform/services/password_store.h"

#include <string>

namespace platform::services {

// Names the file that keeps the password from being changed, says why, and how to get out:
// the file and its folder are left as they are, for the user to mend.
void report_damaged_store(const StoreFault& fault);

// `path` as one word for a POSIX shell, whatever it holds: in single quotes, each single
// quote in it written as '\''.
std::string shell_word(const std::string& path);

// `text` as it may be shown among other lines: control characters and bytes that are not
// UTF-8 as visible escapes (\n, \t, \x1B, \u0085), so that a name cannot start a line of
// its own.
std::string shown(const std::string& text);

} // namespace platform::services
