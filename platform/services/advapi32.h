// The registry functions of the platform that the program calls. The registry is read from
// the user's registry file (see registry_file.h); nothing here writes to it.
#pragma once

#include "platform/services/error_codes.h"
#include "platform/win/types.h"

// A key handle: one of the predefined root keys, or a key opened by RegOpenKeyExA.
using HKEY = std::int32_t;
using REGSAM = DWORD;

// The predefined root keys.
inline constexpr HKEY HKEY_CLASSES_ROOT = static_cast<HKEY>(0x80000000u);
inline constexpr HKEY HKEY_CURRENT_USER = static_cast<HKEY>(0x80000001u);
inline constexpr HKEY HKEY_LOCAL_MACHINE = static_cast<HKEY>(0x80000002u);
inline constexpr HKEY HKEY_USERS = static_cast<HKEY>(0x80000003u);
inline constexpr HKEY HKEY_PERFORMANCE_DATA = static_cast<HKEY>(0x80000004u);
inline constexpr HKEY HKEY_CURRENT_CONFIG = static_cast<HKEY>(0x80000005u);
inline constexpr HKEY HKEY_DYN_DATA = static_cast<HKEY>(0x80000006u);

// Access right: read the key's values and subkeys.
inline constexpr REGSAM KEY_READ = 0x20019;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Opens a key below `root` (a root key or an opened key); an empty or null path opens
// `root` itself. Paths use backslashes and ignore case. ERROR_FILE_NOT_FOUND when the key
// does not exist.
LONG RegOpenKeyExA(HKEY root, const char* sub_key, DWORD options, REGSAM access, HKEY* result);
// Reads a value of an opened key; a null or empty name is the key's default value. With
// `data` null only the type and size are answered; a buffer smaller than the data gives
// ERROR_MORE_DATA and the size needed. Each value answers the type it is stored with. REG_SZ
// data includes its terminating zero; REG_DWORD data is 4 bytes, the least significant first;
// texts are UTF-8, and data of other types comes as it is stored. `reserved` must be null.
LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* data_size);
// Closes an opened key; a root key or an unknown handle is left alone.
LONG RegCloseKey(HKEY key);
