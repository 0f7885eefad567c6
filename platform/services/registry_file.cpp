/*
 * Locates the user's registry file under the XDG config folder and reads it whole, handing the
 * bytes to parse_registry_text. Key paths and value names are canonicalised to lower case so that
 * lookups ignore case. Any failure along the way (no home folder, an open error, a file that is
 * not plain or is too large) yields no keys rather than an error.
 */
#include "platform/services/registry_file.h"

#include "platform/forms/file_io.h"
#include "platform/services/user_folders.h"

#include <cctype>
#include <fcntl.h>
#include <unistd.h>

namespace platform::services {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string registry_file_path() {
    return user_folder("XDG_CONFIG_HOME", ".config", "tobrenza/registry.reg");
}

std::string canonical_value_name(std::string_view name) {
    return lower(name);
}

// Splits at each backslash and keeps only non-empty parts, so leading, doubled or trailing
// backslashes leave no trace, and a path of only backslashes gives "".
std::string canonical_key_path(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        std::size_t end = path.find('\\');
        std::string_view part = path.substr(0, end);
        if (!part.empty()) out += (out.empty() ? "" : "\\") + lower(part);
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    }
    return out;
}

RegistryKeys read_registry_file() {
    std::string path = registry_file_path();
    if (path.empty()) return {};
    // O_NONBLOCK: a FIFO in the file's place must not hang the read; only a plain file counts.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string bytes;
    bool ok = forms::read_plain_file(fd, bytes, kMaxRegistryFileSize) == forms::FileRead::read;
    ::close(fd);
    if (!ok) return {};
    return parse_registry_text(bytes);
}

} // namespace platform::services
