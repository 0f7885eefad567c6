// The user's registry file: a text file in the registry editor's export format, read afresh
// whenever a key is opened (internal to platform/).
//
//   Windows Registry Editor Version 5.00       (or REGEDIT4; the first line that is not
//                                               blank or a comment; optional)
//   ; a comment
//   [HKEY_CURRENT_USER\Control Panel\Desktop]  opens the key, making it and its parents
//   "ScreenSaveUsePassword"=dword:00000001
//   "Name"="text with \\ and \" escaped"
//   @="the key's default value"
//   "Data"=hex:01,02,03                        REG_BINARY
//   "Path"=hex(2):25,00,41,00,\                type 2, continued on the next line
//     00,00
//   "Old"=-                                    deletes the value
//   [-HKEY_CURRENT_USER\Control Panel\Old]     deletes the key and every key below it
//
// The lines take effect in their order. A line that cannot be read is skipped and the rest
// still counts; values below a key line that cannot be read, or below a deletion, are
// skipped with it. The file may be UTF-8 (with or without a byte-order mark) or UTF-16LE
// with its byte-order mark; texts are held in UTF-8. In a version-5 file the data of
// hex(1), hex(2) and hex(7) values is UTF-16LE and is held in UTF-8, as the ANSI functions
// answer it; in other files it is taken as it is.
#pragma once

#include "platform/win/types.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

// A larger registry file is not read at all: it reads as no keys.
inline constexpr std::size_t kMaxRegistryFileSize = 4 * 1024 * 1024;

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> data; // REG_SZ with its terminating zero; REG_DWORD in 4 bytes
};

// A key's values by name in lower case; "" is the default value.
using RegistryValues = std::map<std::string, RegistryValue>;
// Keys by their canonical path (see canonical_key_path). A key exists when it is here or a
// key below it is.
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

// The keys of a registry file's bytes.
RegistryKeys parse_registry_text(std::string_view bytes);

// The keys of the user's registry file; none when the file is missing, unreadable or larger
// than kMaxRegistryFileSize. Reading makes and changes nothing.
RegistryKeys read_registry_file();

} // namespace platform::services
