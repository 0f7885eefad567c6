// The one judge of whether a folder can be trusted with the user's files.
#include "platform/forms/file_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace forms {
namespace {

// What is wrong with the thing that `st` describes, taken as a folder of the user's.
FolderFault fault_of(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return FolderFault::link;
    if (!S_ISDIR(st.st_mode)) return FolderFault::not_a_folder;
    return ownership_fault(st);
}

// Which folder above `path` keeps it from being reached: each part of the path, the whole
// last, is looked at in turn from the top, following links as the path itself does.
FolderFault fault_above(const std::string& path, std::string* fault_at) {
    std::string above = "/"; // the last part that could be looked at
    for (std::string::size_type end = 0; end < path.size();) {
        end = std::min(path.find('/', end + 1), path.size());
        std::string part = path.substr(0, end);
        if (part.back() == '/') continue; // a doubled slash
        struct stat st {};
        if (::stat(part.c_str(), &st) != 0) {
            if (errno == ENOENT) return FolderFault::missing;
            if (errno == ENAMETOOLONG) return FolderFault::too_long;
            if (errno != EACCES) return FolderFault::unreadable;
            if (fault_at) *fault_at = above;
            return FolderFault::parent_closed;
        }
        if (end < path.size() && !S_ISDIR(st.st_mode)) {
            if (fault_at) *fault_at = part;
            return FolderFault::parent_not_a_folder;
        }
        above = part;
    }
    return FolderFault::unreadable;
}

// Why a folder could not be opened: a second look at its place, without following a link,
// and where that fails too, at the folders above it.
FolderFault open_failure(const std::string& path, int error, std::string* fault_at) {
    if (error == ENOENT) return FolderFault::missing;
    if (error == ENAMETOOLONG) return FolderFault::too_long;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fault_above(path, fault_at);
    FolderFault fault = fault_of(st);
    if (fault != FolderFault::none) return fault;
    return (st.st_mode & (S_IRUSR | S_IXUSR)) != (S_IRUSR | S_IXUSR) ? FolderFault::closed_to_owner
                                                                     : FolderFault::unreadable;
}

} // namespace

FolderFault ownership_fault(const struct stat& st) {
    if (st.st_uid != ::geteuid()) return FolderFault::of_another;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return FolderFault::open_to_others;
    return FolderFault::none;
}

int open_private_folder(const std::string& path, FolderFault* fault, std::string* fault_at) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    FolderFault why = FolderFault::unreadable;
    struct stat st {};
    if (fd < 0)
        why = open_failure(path, errno, fault_at);
    else if (::fstat(fd, &st) == 0)
        why = fault_of(st);
    // Opened, but the user may not enter it: nothing in it could be read or written.
    if (why == FolderFault::none && ::faccessat(fd, ".", X_OK, AT_EACCESS) != 0)
        why = FolderFault::closed_to_owner;
    if (fault) *fault = why;
    if (why == FolderFault::none) return fd;
    if (fd >= 0) ::close(fd);
    errno = why == FolderFault::missing ? ENOENT : EACCES;
    return -1;
}

} // namespace forms
