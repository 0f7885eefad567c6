#include "platform/services/password_store.h"

#include "platform/forms/file_io.h"
#include "platform/services/password_hash.h"
#include "platform/services/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::services {
namespace {

// Longer than any hash; a larger file is not ours.
constexpr std::size_t kMaxFileSize = 1024;

std::string config_home() {
    return user_base_folder("XDG_CONFIG_HOME", ".config");
}

enum class Folder { missing, unusable };

// The folder, kept only when it is private to the user; on failure, why not.
int open_folder(const std::string& path, Folder& failure) {
    int fd = forms::open_private_folder(path);
    if (fd < 0) failure = errno == ENOENT ? Folder::missing : Folder::unusable;
    return fd;
}

// The folder for writing, made (owner only) when it or the configuration folder is missing.
int open_folder_for_writing() {
    std::string folder = password_folder();
    if (folder.empty()) return -1;
    ::mkdir(config_home().c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    Folder failure;
    return open_folder(folder, failure);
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

// Why a folder that open_private_folder() refused cannot be used. It looks again, without
// following a link, only to tell the user; the refusal itself has already been made.
StoreDamage folder_damage(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return StoreDamage::folder_unreadable;
    if (S_ISLNK(st.st_mode)) return StoreDamage::folder_link;
    if (!S_ISDIR(st.st_mode)) return StoreDamage::folder_not_a_folder;
    if (st.st_uid != ::geteuid()) return StoreDamage::folder_of_another;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return StoreDamage::folder_open_to_others;
    return StoreDamage::folder_unreadable;
}

// Reads the stored file's text without following a link in the folder's or the file's place:
// StoreDamage::none with the text, or what keeps it from being read. `missing` tells that
// there is no file (and so no password).
StoreDamage read_store(std::string& text, bool& missing) {
    missing = false;
    std::string path = password_folder();
    if (path.empty()) return StoreDamage::no_place;
    Folder failure = Folder::unusable;
    int folder = open_folder(path, failure);
    if (folder < 0) {
        missing = failure == Folder::missing;
        return missing ? StoreDamage::none : folder_damage(path);
    }
    int fd = ::openat(folder, kPasswordFileName,
                      O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    int error = errno;
    ::close(folder);
    if (fd < 0) {
        missing = error == ENOENT;
        if (missing) return StoreDamage::none;
        return error == ELOOP ? StoreDamage::file_link : StoreDamage::file_unreadable;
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

} // namespace

std::string password_folder() {
    std::string config = config_home();
    return config.empty() ? "" : config + "/tobrenza";
}

std::string password_file() {
    std::string folder = password_folder();
    return folder.empty() ? "" : folder + "/" + kPasswordFileName;
}

bool damage_in_folder(StoreDamage damage) {
    switch (damage) {
    case StoreDamage::no_place:
    case StoreDamage::folder_link:
    case StoreDamage::folder_not_a_folder:
    case StoreDamage::folder_of_another:
    case StoreDamage::folder_open_to_others:
    case StoreDamage::folder_unreadable:
        return true;
    default:
        return false;
    }
}

StoredPassword StoredPassword::read() {
    StoredPassword stored;
    std::string text;
    bool missing = false;
    stored.damage_ = read_store(text, missing);
    if (missing) return stored;
    if (stored.damage_ == StoreDamage::none) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.empty())
            stored.damage_ = StoreDamage::file_empty;
        else if (!is_password_hash(text))
            stored.damage_ = StoreDamage::file_not_a_hash;
    }
    stored.state_ = stored.damage_ == StoreDamage::none ? State::hashed : State::unreadable;
    if (stored.state_ == State::hashed) stored.hash_ = text;
    return stored;
}

bool StoredPassword::matches(const SecretText& password) const {
    return state_ == State::hashed && hash_matches(password, hash_);
}

bool store_password(const SecretText& password) {
    std::string hash;
    if (!password.empty()) {
        hash = hash_password(password);
        if (hash.empty()) return false;
    }
    int folder = open_folder_for_writing();
    if (folder < 0) return false;
    bool stored = password.empty() ? remove_file(folder) : replace_file(folder, hash + "\n");
    ::close(folder);
    return stored;
}

} // namespace platform::services
