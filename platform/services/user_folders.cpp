#include "platform/services/user_folders.h"

#include <cstdlib>

namespace platform::services {

std::string user_folder(const char* variable, const char* home_default,
                        const std::string& relative) {
    // A relative XDG path is invalid and is ignored, as the XDG rules ask.
    const char* base = std::getenv(variable);
    if (base && base[0] == '/') return std::string(base) + "/" + relative;
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/" + home_default + "/" + relative;
    return "";
}

} // namespace platform::services
