// The registry functions over the user's registry file. An opened key keeps the values that
// the file held when it was opened; handles come from a small table.
#include "platform/services/advapi32.h"
#include "platform/services/registry_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace platform::services {
namespace {

struct OpenKey {
    std::string path;
    RegistryValues values;
};

// Opened keys; the handle of slot i is i + 1.
std::array<std::optional<OpenKey>, 64> g_keys;

bool is_root(HKEY key) {
    return key >= HKEY_CLASSES_ROOT && key <= HKEY_DYN_DATA;
}

OpenKey* opened(HKEY key) {
    if (key < 1 || key > static_cast<HKEY>(g_keys.size()) || !g_keys[key - 1]) return nullptr;
    return &*g_keys[key - 1];
}

// The key's path; std::nullopt for a handle that names no key.
std::optional<std::string> path_of(HKEY key) {
    if (is_root(key)) return std::string(kRootKeyNames[key - HKEY_CLASSES_ROOT]);
    if (OpenKey* k = opened(key)) return k->path;
    return std::nullopt;
}

// A key exists when the file names it or a key below it; a root key always exists.
bool exists(const RegistryKeys& keys, const std::string& path) {
    if (path.find('\\') == std::string::npos || keys.contains(path)) return true;
    // The keys below it sort together, right from the path and a backslash.
    std::string parent = path + "\\";
    auto below = keys.lower_bound(parent);
    return below != keys.end() && below->first.starts_with(parent);
}

} // namespace
} // namespace platform::services

LONG RegOpenKeyExA(HKEY root, const char* sub_key, DWORD /*options*/, REGSAM /*access*/,
                   HKEY* result) {
    using namespace platform::services;
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    std::optional<std::string> base = path_of(root);
    if (!base) return ERROR_INVALID_HANDLE;
    std::string path = canonical_key_path(*base + "\\" + (sub_key ? sub_key : ""));
    RegistryKeys keys = read_registry_file();
    if (!exists(keys, path)) return ERROR_FILE_NOT_FOUND;
    for (std::size_t i = 0; i < g_keys.size(); ++i) {
        if (g_keys[i]) continue;
        auto found = keys.find(path);
        g_keys[i] = OpenKey{path, found == keys.end() ? RegistryValues{} : found->second};
        *result = static_cast<HKEY>(i + 1);
        return ERROR_SUCCESS;
    }
    return ERROR_NOT_ENOUGH_MEMORY;
}

LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* data_size) {
    using namespace platform::services;
    if (reserved || (data && !data_size)) return ERROR_INVALID_PARAMETER;
    RegistryValues root_values;
    const RegistryValues* values = nullptr;
    if (OpenKey* k = opened(key)) {
        values = &k->values;
    } else if (is_root(key)) {
        RegistryKeys keys = read_registry_file();
        auto found = keys.find(*path_of(key));
        if (found != keys.end()) root_values = found->second;
        values = &root_values;
    } else {
        return ERROR_INVALID_HANDLE;
    }

    auto found = values->find(canonical_value_name(value_name ? value_name : ""));
    if (found == values->end()) return ERROR_FILE_NOT_FOUND;
    const RegistryValue& value = found->second;
    if (type) *type = value.type;
    if (!data_size) return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(value.data.size());
    DWORD room = *data_size;
    *data_size = needed;
    if (!data) return ERROR_SUCCESS;
    if (room < needed) return ERROR_MORE_DATA;
    std::copy(value.data.begin(), value.data.end(), data);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    using namespace platform::services;
    if (is_root(key)) return ERROR_SUCCESS;
    if (!opened(key)) return ERROR_INVALID_HANDLE;
    g_keys[key - 1].reset();
    return ERROR_SUCCESS;
}
