// Password hashes: yescrypt with a fresh random salt, through the system's crypt library.
#pragma once

#include "platform/services/secret_text.h"

#include <string>

namespace platform::services {

// The hash of a password with a new salt ("$y$..."); empty when none could be made.
std::string hash_password(const SecretText& password);
// Whether a stored text has the form of such a hash.
bool is_password_hash(const std::string& text);
// Whether the password gives the hash.
bool hash_matches(const SecretText& password, const std::string& hash);

} // namespace platform::services
