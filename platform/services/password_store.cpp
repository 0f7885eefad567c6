#include "platform/services/password_store.h"

#include "platform/forms/file_io.h"
#include "platform/services/password_hash.h"
#include "platform/services/user_folders.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::services {

// Reads the store, from its path or from its folder already opened.
struct StoreReader {
    static StoredPassword damaged(StoreDamage damage) {
        StoredPassword stored;
        stored.state_ = StoredPassword::State::unreadable;
        stored.damage_ = damage;
        return stored;
    }
    static StoredPassword in_folder(int folder);
};

namespace {

// Longer than any hash; a larger file is not ours.
constexpr std::size_t kMaxFileSize = 1024;

std::string config_home() {
    return user_base_folder("XDG_CONFIG_HOME", ".config");
}

StoreDamage folder_damage(forms::FolderFault fault) {
    switch (fault) {
    case forms::FolderFault::link:
        return StoreDamage::folder_link;
    case forms::FolderFault::not_a_folder:
        return StoreDamage::folder_not_a_folder;
    case forms::FolderFault::of_another:
        return StoreDamage::folder_of_another;
    case forms::FolderFault::open_to_others:
        return StoreDamage::folder_open_to_others;
    default:
        return StoreDamage::folder_unreadable;
    }
}

// Reads the stored file's text from its folder without following a link in the file's
// place: StoreDamage::none with the text, or what keeps it from being read. `missing` tells
// that there is no file (and so no password).
StoreDamage read_file(int folder, std::string& text, bool& missing) {
    int fd = ::openat(folder, kPasswordFileName,
                      O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    missing = fd < 0 && errno == ENOENT;
    if (fd < 0) {
        if (missing) return StoreDamage::none;
        return errno == ELOOP ? StoreDamage::file_link : StoreDamage::file_unreadable;
    }
    forms::FileRead read = forms::read_plain_file(fd, text, kMaxFileSize);
    ::close(fd);
    switch (read) {
    case forms::FileRead::read:
        return StoreDamage::none;
    case forms::FileRead::not_plain:
        return StoreDamage::file_not_plain;
    case forms::FileRead::too_big:
        return StoreDamage::file_too_big;
    default:
        return StoreDamage::file_unreadable;
    }
}

// Writes the text to a new file beside the stored one and renames it over that one.
bool replace_file(int folder, const std::string& text) {
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = std::string(".") + kPasswordFileName + "." + std::to_string(::getpid()) + "." +
               std::to_string(++counter);
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool written = ::fchmod(fd, 0600) == 0 && forms::write_all(fd, text.data(), text.size()) &&
                   ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::renameat(folder, temp.c_str(), folder, kPasswordFileName) != 0) {
        ::unlinkat(folder, temp.c_str(), 0);
        return false;
    }
    ::fsync(folder); // the rename itself reaches the disk
    return true;
}

bool remove_file(int folder) {
    if (::unlinkat(folder, kPasswordFileName, 0) != 0 && errno != ENOENT) return false;
    ::fsync(folder);
    return true;
}

// Stores the hash (none when empty). With `checked`, only while the store holds what it read:
// the folder is locked from the second read to the replacement, so that no other change
// comes between. Where the file system cannot lock a folder, the second read alone guards.
StoreChange write_store(const StoredPassword* checked, const std::string& hash,
                        StoreDamage& damage) {
    damage = StoreDamage::none;
    std::string path = password_folder();
    if (path.empty()) {
        damage = StoreDamage::no_place;
        return StoreChange::damaged;
    }
    // Made owner-only when it or the configuration folder is missing.
    ::mkdir(config_home().c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    forms::FolderFault fault = forms::FolderFault::none;
    int folder = forms::open_private_folder(path, &fault);
    if (folder < 0) {
        if (fault == forms::FolderFault::missing)
            return checked && checked->is_set() ? StoreChange::changed : StoreChange::failed;
        damage = folder_damage(fault);
        return StoreChange::damaged;
    }
    while (::flock(folder, LOCK_EX) != 0 && errno == EINTR) {
    }
    StoreChange result = StoreChange::failed;
    StoredPassword now = checked ? StoreReader::in_folder(folder) : StoredPassword{};
    if (checked && now.damage() != StoreDamage::none) {
        damage = now.damage();
        result = StoreChange::damaged;
    } else if (checked && !now.same_as(*checked)) {
        result = StoreChange::changed;
    } else if (hash.empty() ? remove_file(folder) : replace_file(folder, hash + "\n")) {
        result = StoreChange::stored;
    }
    ::close(folder); // and with it the lock
    return result;
}

// The hash to store for a password: empty for none; false when none could be made.
bool hash_for(const SecretText& password, std::string& hash) {
    if (password.empty()) return true;
    hash = hash_password(password);
    return !hash.empty();
}

} // namespace

StoredPassword StoreReader::in_folder(int folder) {
    StoredPassword stored;
    std::string text;
    bool missing = false;
    stored.damage_ = read_file(folder, text, missing);
    if (missing) return stored;
    if (stored.damage_ == StoreDamage::none) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.empty())
            stored.damage_ = StoreDamage::file_empty;
        else if (!is_password_hash(text))
            stored.damage_ = StoreDamage::file_not_a_hash;
    }
    using State = StoredPassword::State;
    stored.state_ = stored.damage_ == StoreDamage::none ? State::hashed : State::unreadable;
    if (stored.state_ == State::hashed) stored.hash_ = text;
    return stored;
}

std::string password_folder() {
    std::string config = config_home();
    return config.empty() ? "" : config + "/tobrenza";
}

std::string password_file() {
    std::string folder = password_folder();
    return folder.empty() ? "" : folder + "/" + kPasswordFileName;
}

StoredPassword StoredPassword::read() {
    std::string path = password_folder();
    if (path.empty()) return StoreReader::damaged(StoreDamage::no_place);
    forms::FolderFault fault = forms::FolderFault::none;
    int folder = forms::open_private_folder(path, &fault);
    if (folder < 0)
        return fault == forms::FolderFault::missing ? StoredPassword{}
                                                    : StoreReader::damaged(folder_damage(fault));
    StoredPassword stored = StoreReader::in_folder(folder);
    ::close(folder);
    return stored;
}

bool StoredPassword::matches(const SecretText& password) const {
    return state_ == State::hashed && hash_matches(password, hash_);
}

bool StoredPassword::same_as(const StoredPassword& other) const {
    return state_ == other.state_ && damage_ == other.damage_ && hash_ == other.hash_;
}

bool store_password(const SecretText& password) {
    std::string hash;
    StoreDamage damage;
    return hash_for(password, hash) && write_store(nullptr, hash, damage) == StoreChange::stored;
}

StoreChange change_stored_password(const StoredPassword& checked, const SecretText& password,
                                   StoreDamage& damage) {
    damage = StoreDamage::none;
    std::string hash;
    if (!hash_for(password, hash)) return StoreChange::failed;
    return write_store(&checked, hash, damage);
}

} // namespace platform::services
