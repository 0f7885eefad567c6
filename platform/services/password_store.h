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

// What is wrong with a store that cannot be trusted: the file itself, or the folder it lies
// in, or that there is no place for it at all.
enum class StoreDamage {
    none,
    no_place,              // no home folder, so no configuration folder
    folder_link,           // a symbolic link in the folder's place
    folder_not_a_folder,   // something else in the folder's place
    folder_of_another,     // the folder belongs to another user
    folder_open_to_others, // others may write in the folder
    folder_unreadable,     // the folder cannot be opened
    file_link,             // a symbolic link in the file's place
    file_not_plain,        // a folder, a device or a pipe in the file's place
    file_unreadable,       // the file cannot be read
    file_too_big,          // larger than any hash
    file_empty,            // no bytes at all
    file_not_a_hash,       // bytes that are not a password hash
};

class StoredPassword {
  public:
    // Reads the store: no file means no password. A file or folder that cannot be read, is
    // not what it should be (a link, a folder others may write in) or holds no valid hash
    // counts as a password that nothing matches, so that a damaged store never lets anyone
    // through; damage() tells what is wrong with it.
    static StoredPassword read();

    bool is_set() const { return state_ != State::none; }
    bool matches(const SecretText& password) const;
    StoreDamage damage() const { return damage_; }
    // Whether two reads found the same store: no password in both, the same hash, or the
    // same damage.
    bool same_as(const StoredPassword& other) const;

  private:
    friend struct StoreReader; // reads the store into one
    enum class State { none, hashed, unreadable };
    State state_ = State::none;
    StoreDamage damage_ = StoreDamage::none;
    std::string hash_;
};

// The store's file: password_folder() + "/" + kPasswordFileName; empty when there is no
// folder for it.
std::string password_file();

// Stores the hash of `password` in place of the one stored, in one step: a crash leaves the
// old file or the new one, never part of one. An empty password removes the stored one.
// False when nothing could be stored; the store is then as it was.
bool store_password(const SecretText& password);

// How a change of the stored password went.
enum class StoreChange {
    stored,  // the new password is stored (or, when empty, none is)
    changed, // the store no longer holds what was checked: nothing is written
    damaged, // the store cannot be trusted now: nothing is written
    failed,  // it could not be written; the store is as it was
};

// Stores `password` as store_password() does, but only while the store still holds what
// `checked` read from it. The store is read again and replaced under a lock on its folder,
// so that of two changes made at once, the later one sees the earlier one. `damage` tells
// what is wrong with a store that cannot be trusted.
StoreChange change_stored_password(const StoredPassword& checked, const SecretText& password,
                                   StoreDamage& damage);

} // namespace platform::services
