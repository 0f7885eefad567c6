/*
 * Finds the user's home and XDG base folders: home_folder prefers $HOME and falls back to the
 * password database, and each base folder uses its variable or a folder under home. An empty
 * string means no folder and passes up through each layer unchanged.
 */
#include "platform/services/user_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform::services {

std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return "";
    return found->pw_dir;
}

std::string user_base_folder(const char* variable, const char* home_default) {
    // A relative XDG path is invalid and is ignored, as the XDG rules ask.
    const char* base = std::getenv(variable);
    if (base && base[0] == '/') return base;
    std::string home = home_folder();
    return home.empty() ? "" : home + "/" + home_default;
}

std::string user_folder(const char* variable, const char* home_default,
                        const std::string& relative) {
    std::string base = user_base_folder(variable, home_default);
    return base.empty() ? "" : base + "/" + relative;
}

} // namespace platform::services
