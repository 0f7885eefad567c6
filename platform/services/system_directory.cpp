// GetSystemDirectoryA: the folder that installed screen savers go into.
#include "platform/services/kernel32.h"
#include "platform/services/user_folders.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string system_directory() {
    const char* chosen = std::getenv("TOBRENZA_SYSTEM_DIR");
    std::string dir = chosen && chosen[0] != '\0'
                          ? std::string(chosen)
                          : platform::services::user_folder("XDG_DATA_HOME", ".local/share",
                                                            "tobrenza/screensavers");
    // Like the system's answer, the folder has no separator at its end.
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

} // namespace

UINT GetSystemDirectoryA(char* buffer, UINT size) {
    std::string dir = system_directory();
    if (dir.empty()) return 0;
    if (!buffer || dir.size() >= size) return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}
