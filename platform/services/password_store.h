// The store of the screen-saver password: a salted yescrypt hash, never the password, in a
// file of the user's configuration folder that only the user may read and write.
#pragma once

#include "platform/services/secret_text.h"

#include <string>

namespace platform::services {

inline constexpr const char* kPasswordFileName = "screensaver-password";

// $XDG_CONFIG_HOME/tobrenza when that variable holds an absolute path, else
// ~/.config/tobrenza; empty when the user has no home folder.
std::string password_folder();

class StoredPassword {
  public:
    // Reads the store: no file means no password. A file or folder that cannot be read, is
    // not what it should be (a link, a folder others may write in) or holds no valid hash
    // counts as a password that nothing matches, so that a damaged store never lets anyone
    // through.
    static StoredPassword read();

    bool is_set() const { return state_ != State::none; }
    bool matches(const SecretText& password) const;

  private:
    enum class State { none, hashed, unreadable };
    State state_ = State::none;
    std::string hash_;
};

// Stores the hash of `password` in place of the one stored, in one step: a crash leaves the
// old file or the new one, never part of one. An empty password removes the stored one.
// False when nothing could be stored; the store is then as it was.
bool store_password(const SecretText& password);

} // namespace platform::services
