#include "platform/services/password_store.h"

#include "platform/forms/file_io.h"
#include "platform/services/password_hash.h"
#include "platform/services/user_folders.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::services {

// Reads the store, from its path or from its folder already opened.
struct StoreReader {
    static StoredPassword damaged(StoreFault fault) {
        StoredPassword stored;
        stored.state_ = StoredPassword::State::unreadable;
        stored.fault_ = std::move(fault);
        return stored;
    }
    static StoredPassword in_folder(int folder);
};

namespace {

// Longer than any hash; a larger file is not ours.
constexpr std::size_t kMaxFileSize = 1024;

// How long a change waits for another program to free the store's lock. Another change
// holds it for milliseconds; a program that holds it longer is not writing the password.
constexpr auto kLockPatience = std::chrono::seconds(2);

// The temporary files that a change writes before renaming one over the store:
// ".screensaver-password.<process>.<count>".
std::string temporary_prefix() {
    return std::string(".") + kPasswordFileName + ".";
}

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
    case forms::FolderFault::closed_to_owner:
        return StoreDamage::folder_closed;
    case forms::FolderFault::parent_closed:
        return StoreDamage::parent_closed;
    case forms::FolderFault::parent_not_a_folder:
        return StoreDamage::parent_not_a_folder;
    case forms::FolderFault::too_long:
        return StoreDamage::path_too_long;
    default:
        return StoreDamage::folder_unreadable;
    }
}

// Opens the store's folder as one the user's files can be trusted to; -1 where it is missing
// (`fault` then tells no damage) or cannot be trusted (`fault` tells why).
int open_store_folder(const std::string& path, StoreFault& fault) {
    forms::FolderFault folder_fault = forms::FolderFault::none;
    std::string at;
    int folder = forms::open_private_folder(path, &folder_fault, &at);
    fault = {};
    if (folder < 0 && folder_fault != forms::FolderFault::missing)
        fault = {folder_damage(folder_fault), at};
    return folder;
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
    // A file that is another's, or that others may write, may hold a password they chose.
    struct stat st {};
    const forms::FolderFault owner = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                                         ? forms::ownership_fault(st)
                                         : forms::FolderFault::none;
    if (owner != forms::FolderFault::none) {
        ::close(fd);
        return owner == forms::FolderFault::of_another ? StoreDamage::file_of_another
                                                       : StoreDamage::file_open_to_others;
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
        temp = temporary_prefix() + std::to_string(::getpid()) + "." + std::to_string(++counter);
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

// Whether `name` is one of the temporary files that replace_file() writes.
bool is_temporary(const std::string& name) {
    const std::string prefix = temporary_prefix();
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    std::string::size_type dot = name.find('.', prefix.size());
    auto digits = [&name](std::string::size_type from, std::string::size_type to) {
        return to > from && name.find_first_not_of("0123456789", from) >= to;
    };
    return dot != std::string::npos && digits(prefix.size(), dot) && digits(dot + 1, name.size());
}

// Removes the temporary files of earlier changes that were ended before their rename (a
// logout, a kill). Called under the lock, while no other change is writing one.
void remove_leftovers(int folder) {
    int fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return;
    }
    std::vector<std::string> leftovers;
    while (dirent* entry = ::readdir(dir))
        if (is_temporary(entry->d_name)) leftovers.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : leftovers) ::unlinkat(folder, name.c_str(), 0);
}

enum class Lock { held, busy, unsupported };

// Locks the folder, waiting a moment at most for another program to free it.
Lock lock_folder(int folder) {
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0) return Lock::held;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Lock::unsupported;
        if (std::chrono::steady_clock::now() >= deadline) return Lock::busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Stores the hash (none when empty). With `checked`, only while the store holds what it read:
// the folder is locked from the second read to the replacement, so that no other change
// comes between. Where the file system cannot lock a folder, the second read alone guards.
StoreChange write_store(const StoredPassword* checked, const std::string& hash, StoreFault& fault) {
    fault = {};
    std::string path = password_folder();
    if (path.empty()) {
        fault.damage = StoreDamage::no_place;
        return StoreChange::damaged;
    }
    // Made owner-only when it or the configuration folder is missing.
    ::mkdir(config_home().c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    int folder = open_store_folder(path, fault);
    if (folder < 0) {
        if (fault.damage != StoreDamage::none) return StoreChange::damaged;
        return checked && checked->is_set() ? StoreChange::changed : StoreChange::failed;
    }
    const Lock lock = lock_folder(folder);
    if (lock == Lock::busy) {
        ::close(folder);
        return StoreChange::busy;
    }
    StoreChange result = StoreChange::failed;
    StoredPassword now = checked ? StoreReader::in_folder(folder) : StoredPassword{};
    if (checked && now.damage() != StoreDamage::none) {
        fault = now.fault();
        result = StoreChange::damaged;
    } else if (checked && !now.same_as(*checked)) {
        result = StoreChange::changed;
    } else {
        if (lock == Lock::held) remove_leftovers(folder);
        if (hash.empty() ? remove_file(folder) : replace_file(folder, hash + "\n"))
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
    StoreDamage& damage = stored.fault_.damage;
    damage = read_file(folder, text, missing);
    if (missing) return stored;
    if (damage == StoreDamage::none) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.empty())
            damage = StoreDamage::file_empty;
        else if (!is_password_hash(text))
            damage = StoreDamage::file_not_a_hash;
    }
    using State = StoredPassword::State;
    stored.state_ = damage == StoreDamage::none ? State::hashed : State::unreadable;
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
    if (path.empty()) return StoreReader::damaged({StoreDamage::no_place, ""});
    StoreFault fault;
    int folder = open_store_folder(path, fault);
    if (folder < 0)
        return fault.damage == StoreDamage::none ? StoredPassword{} : StoreReader::damaged(fault);
    StoredPassword stored = StoreReader::in_folder(folder);
    ::close(folder);
    return stored;
}

bool StoredPassword::matches(const SecretText& password) const {
    return state_ == State::hashed && hash_matches(password, hash_);
}

bool StoredPassword::same_as(const StoredPassword& other) const {
    return state_ == other.state_ && fault_ == other.fault_ && hash_ == other.hash_;
}

bool store_password(const SecretText& password) {
    std::string hash;
    StoreFault fault;
    return hash_for(password, hash) && write_store(nullptr, hash, fault) == StoreChange::stored;
}

StoreChange change_stored_password(const StoredPassword& checked, const SecretText& password,
                                   StoreFault& fault) {
    fault = {};
    std::string hash;
    if (!hash_for(password, hash)) return StoreChange::failed;
    return write_store(&checked, hash, fault);
}

} // namespace platform::services
