// Reading the user's settings from the registry.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// A registry value as text: a string value without its terminating zero, a number as its
// first three digits (zero-padded: 1 reads as "001"). Empty for a root key other than the
// seven predefined ones, a key that cannot be opened and a value that cannot be read into
// 255 bytes.
std::string query_registry_string(std::int32_t root_key, const std::string& key_path,
                                  const std::string& value_name);

// -1 when the user's desktop settings ask for a screen-saver password, else 0 (also when
// the setting is missing).
std::int16_t saver_password_enabled();

} // namespace shell
