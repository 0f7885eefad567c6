#include "platform/services/password_hash.h"

#include <crypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform::services {
namespace {

constexpr char kYescrypt[] = "$y$";
// A whole yescrypt hash: "$y$", its parameters, "$", its salt, "$" and 43 characters of hash.
constexpr std::size_t kYescryptFields = 5;
constexpr std::size_t kYescryptHashLength = 43;

// The hash of the password with the given setting; the library's working memory, which
// held the password, is wiped before it is freed.
std::string crypt_with(const SecretText& password, const char* setting) {
    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_r(password.c_str(), setting, data.get());
    std::string hash = out && out[0] != '*' ? out : "";
    explicit_bzero(data.get(), sizeof *data);
    return hash;
}

} // namespace

std::string hash_password(const SecretText& password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: the library takes them from the system.
    if (!crypt_gensalt_rn(kYescrypt, 0, nullptr, 0, setting, sizeof setting)) return "";
    return crypt_with(password, setting);
}

bool is_password_hash(const std::string& text) {
    auto hash_character = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '/' || c == '$';
    };
    // The salt's check passes a setting alone, so the hash after it is checked here: a file
    // cut short holds no hash.
    return text.size() < CRYPT_OUTPUT_SIZE && text.rfind(kYescrypt, 0) == 0 &&
           std::all_of(text.begin(), text.end(), hash_character) &&
           static_cast<std::size_t>(std::count(text.begin(), text.end(), '$')) ==
               kYescryptFields - 1 &&
           text.size() - text.rfind('$') - 1 == kYescryptHashLength &&
           crypt_checksalt(text.c_str()) == CRYPT_SALT_OK;
}

bool hash_matches(const SecretText& password, const std::string& hash) {
    if (!is_password_hash(hash)) return false;
    std::string computed = crypt_with(password, hash.c_str());
    return !computed.empty() &&
           equal_in_constant_time(computed.data(), computed.size(), hash.data(), hash.size());
}

} // namespace platform::services
