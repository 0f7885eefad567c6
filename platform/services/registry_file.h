// The user's registry file: a text file in the registry editor's export format, read afresh
// whenever a key is opened (internal to platform/).
//
//   REGEDIT4                                   (or "Windows Registry Editor Version 5.00";
//                                               optional, first line only)
//   ; a comment
//   [HKEY_CURRENT_USER\Control Panel\Desktop]
//   "ScreenSaveUsePassword"=dword:00000001
//   "Name"="text with \\ and \" escaped"
//   @="the key's default value"
#pragma once

#include "platform/win/types.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> data; // REG_SZ with its terminating zero; REG_DWORD in 4 bytes
};

// A key's values by name in lower case; "" is the default value.
using RegistryValues = std::map<std::string, RegistryValue>;
// Keys by their canonical path (see canonical_key_path), each named in the file.
using RegistryKeys = std::map<std::string, RegistryValues>;

// The predefined root keys' names as a canonical path starts, in the order of their handles
// from HKEY_CLASSES_ROOT to HKEY_DYN_DATA.
inline constexpr std::array<std::string_view, 7> kRootKeyNames = {
    "hkey_classes_root",     "hkey_current_user",   "hkey_local_machine", "hkey_users",
    "hkey_performance_data", "hkey_current_config", "hkey_dyn_data"};

// $XDG_CONFIG_HOME/tobrenza/registry.reg, else $HOME/.config/tobrenza/registry.reg.
std::string registry_file_path();

// A key path in lower case with its parts joined by single backslashes, empty parts left
// out: "HKEY_CURRENT_USER\\Control Panel\\" becomes "hkey_current_user\\control panel".
std::string canonical_key_path(std::string_view path);

// A value name as the keys hold it: in lower case.
std::string canonical_value_name(std::string_view name);

// The keys of a registry text; std::nullopt when any line of it is malformed.
std::optional<RegistryKeys> parse_registry_text(std::string_view text);

// The keys of the user's registry file; none when the file is missing, unreadable or
// malformed. Reading makes and changes nothing.
RegistryKeys read_registry_file();

} // namespace platform::services
