// The user's base folders by the XDG rules (internal to platform/).
#pragma once

#include <string>

namespace platform::services {

// `$variable/relative` when the variable holds an absolute path, else
// `$HOME/home_default/relative`; empty when neither is set.
std::string user_folder(const char* variable, const char* home_default,
                        const std::string& relative);

} // namespace platform::services
