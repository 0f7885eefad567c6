#include "shell/registry_query.h"

#include "platform/services/advapi32.h"
#include "shell/entry.h"

#include <cstdio>

namespace shell {
namespace {

constexpr DWORD kBufferSize = 255;

// The number in a REG_DWORD's first four bytes, the least significant first, with all its
// digits and at least three of them.
std::string formatted_dword(const std::string& buffer) {
    auto c = [&](int k) { return static_cast<std::int32_t>(static_cast<BYTE>(buffer[k])); };
    std::int32_t low = c(0) + 256 * c(1) + 65536 * c(2);
    float value = static_cast<float>(low + 16777216.0 * c(3));
    char text[32];
    std::snprintf(text, sizeof text, "%03.0f", static_cast<double>(value));
    return text;
}

} // namespace

std::string query_registry_string(std::int32_t root_key, const std::string& key_path,
                                  const std::string& value_name) {
    if (root_key < HKEY_CLASSES_ROOT || root_key > HKEY_DYN_DATA) return "";
    HKEY key = 0;
    if (RegOpenKeyExA(root_key, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";

    std::string buffer(kBufferSize, ' ');
    DWORD size = kBufferSize;
    DWORD type = 0;
    std::string answer;
    if (RegQueryValueExA(key, value_name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS) {
        if (type == REG_DWORD) buffer = formatted_dword(buffer);
        // The data without its last byte: a string's terminating zero. Data of no bytes at
        // all reads as the empty text.
        if (size > 0) answer = buffer.substr(0, size - 1);
    }
    RegCloseKey(key);
    return answer;
}

std::int16_t saver_password_enabled() {
    std::string text =
        query_registry_string(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveUsePassword");
    return numeric_value(text) != 0 ? -1 : 0;
}

} // namespace shell
