// The user's base folders by the XDG rules (internal to platform/).
#pragma once

#include <string>

namespace platform::services {

// The user's home folder: $HOME when it is an absolute path, else the user database's entry;
// empty when neither gives one.
std::string home_folder();

// `$variable` when the variable holds an absolute path, else `<home>/home_default`; empty
// when there is no home folder either.
std::string user_base_folder(const char* variable, const char* home_default);

// `user_base_folder(variable, home_default) + "/" + relative`; empty when there is no base.
std::string user_folder(const char* variable, const char* home_default,
                        const std::string& relative);

} // namespace platform::services
