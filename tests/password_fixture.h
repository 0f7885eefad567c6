// Shared by the tests of the screen-saver password: a private configuration folder for the
// store, and passwords as the store takes them.
#pragma once

#include "platform/services/password_store.h"
#include "tests/support/process.h"
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace testsupport {

// A password typed character by character.
struct Typed : platform::services::SecretText {
    explicit Typed(std::u32string_view text) {
        for (char32_t c : text) append(c);
    }
};

// Writes `bytes` as the whole of the file at `path`.
inline void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives a file or folder to a user other than this process's; false when not allowed (only
// root may).
inline bool give_to_another_user(const std::string& path) {
    return chown(path.c_str(), geteuid() == 65534 ? 65533 : 65534, static_cast<gid_t>(-1)) == 0;
}

// A private configuration folder ($XDG_CONFIG_HOME, not made yet) for this process and for
// the programs it starts, and the store's file inside it.
struct PrivateConfig {

    // What the file holds; nullopt when it cannot be read.
    std::optional<std::string> file_bytes() const {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir home;
    const std::string config = home.file("config");
    const std::string folder = config + "/tobrenza";
    const std::string file = folder + "/screensaver-password";
    ScopedEnv config_env{"XDG_CONFIG_HOME", config.c_str()};
};

// `text` with {folder}, {file} and {config} replaced by the paths of `config`.
inline std::string with_paths(std::string text, const PrivateConfig& config) {
    const std::pair<std::string, const std::string*> names[] = {
        {"{folder}", &config.folder}, {"{file}", &config.file}, {"{config}", &config.config}};
    for (const auto& [name, path] : names)
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), *path);
    return text;
}

} // namespace testsupport
