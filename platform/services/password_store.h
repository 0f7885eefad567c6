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
// in, or the path to it, or that there is no place for it at all.
enum class StoreDamage {
    none,
    no_place,              // no home folder, so no configuration folder
    folder_link,           // a symbolic link in the folder's place
    folder_not_a_folder,   // something else in the folder's place
    folder_of_another,     // the folder belongs to another user
    folder_open_to_others, // others may write in the folder
    folder_closed,         // the user's folder, but its mode keeps the user out of it
    parent_closed,         // a folder above it cannot be entered
    parent_not_a_folder,   // a file or anything else but a folder stands in its path
    path_too_long,         // its path is longer than the system allows
    folder_unreadable,     // the folder cannot be opened, for another reason
    file_link,             // a symbolic link in the file's place
    file_not_plain,        // a folder, a device or a pipe in the file's place
    file_of_another,       // the file belongs to another user
    file_open_to_others,   // others may write in the file
    file_unreadable,       // the file cannot be read
    file_too_big,          // larger than any hash
    file_empty,            // no bytes at all
    file_not_a_hash,       // bytes that are not a password hash
};

// What is wrong with a store, and for a fault in the path above its folder, the part of the
// path at fault.
struct StoreFault {
    StoreDamage damage = StoreDamage::none;
    std::string at;
    bool operator==(const StoreFault&) const = default;
};

class StoredPassword {
  public:
    // Reads the store: no file means no password. A file or folder that cannot be read, is
    // not what it should be (a link, another user's, one that others may write) or holds no
    // valid hash counts as a password that nothing matches, so that a damaged store never
    // lets anyone through; damage() and fault() tell what is wrong with it.
    static StoredPassword read();

    bool is_set() const { return state_ != State::none; }
    bool matches(const SecretText& password) const;
    StoreDamage damage() const { return fault_.damage; }
    const StoreFault& fault() const { return fault_; }
    // Whether two reads found the same store: no password in both, the same hash, or the
    // same damage.
    bool same_as(const StoredPassword& other) const;

  private:
    friend struct StoreReader; // reads the store into one
    enum class State { none, hashed, unreadable };
    State state_ = State::none;
    StoreFault fault_;
    std::string hash_;
};

// The store's file: password_folder() + "/" + kPasswordFileName; empty when there is no
// folder for it.
std::string password_file();

// Stores the hash of `password` in place of the one stored, in one step: a crash leaves the
// old file or the new one, never part of one, and the temporary file of a change that was
// ended before its rename is removed by the next one. An empty password removes the stored
// one. False when nothing could be stored; the store is then as it was.
bool store_password(const SecretText& password);

// How a change of the stored password went.
enum class StoreChange {
    stored,  // the new password is stored (or, when empty, none is)
    changed, // the store no longer holds what was checked: nothing is written
    damaged, // the store cannot be trusted now: nothing is written
    busy,    // another program holds the store's lock: nothing is written
    failed,  // it could not be written; the store is as it was
};

// Stores `password` as store_password() does, but only while the store still holds what
// `checked` read from it. The store is read again and replaced under a lock on its folder,
// so that of two changes made at once, the later one sees the earlier one; a lock that
// another program keeps for more than a moment makes the change busy. `fault` tells what is
// wrong with a store that cannot be trusted.
StoreChange change_stored_password(const StoredPassword& checked, const SecretText& password,
                                   StoreFault& fault);

} // namespace platform::services
