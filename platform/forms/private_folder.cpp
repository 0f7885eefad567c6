// The one judge of whether a folder can be trusted with the user's files.
#include "platform/forms/file_io.h"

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
    if (st.st_uid != ::geteuid()) return FolderFault::of_another;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return FolderFault::open_to_others;
    return FolderFault::none;
}

// Why a folder could not be opened: a second look at its place, without following a link.
FolderFault open_failure(const std::string& path, int error) {
    if (error == ENOENT) return FolderFault::missing;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? FolderFault::missing : FolderFault::unreadable;
    FolderFault fault = fault_of(st);
    return fault == FolderFault::none ? FolderFault::unreadable : fault;
}

} // namespace

int open_private_folder(const std::string& path, FolderFault* fault) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    FolderFault why = FolderFault::unreadable;
    struct stat st {};
    if (fd < 0)
        why = open_failure(path, errno);
    else if (::fstat(fd, &st) == 0)
        why = fault_of(st);
    if (fault) *fault = why;
    if (why == FolderFault::none) return fd;
    if (fd >= 0) ::close(fd);
    errno = why == FolderFault::missing ? ENOENT : EACCES;
    return -1;
}

} // namespace forms
