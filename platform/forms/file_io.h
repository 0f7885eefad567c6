// Descriptor-level file helpers that the platform's file operations share (internal to
// platform/).
#pragma once

#include <cstddef>
#include <string>

struct stat;

namespace forms {

// Why a folder cannot be trusted with the user's files.
enum class FolderFault {
    none,                // it can: a folder of the user's that no one else may write in
    missing,             // nothing has its name
    link,                // a symbolic link in its place
    not_a_folder,        // a file or anything else but a folder in its place
    of_another,          // it belongs to another user
    open_to_others,      // others may write in it
    closed_to_owner,     // the user's own, but its mode keeps the user from reading or entering it
    parent_closed,       // a folder above it cannot be entered
    parent_not_a_folder, // a file or anything else but a folder stands in its path
    too_long,            // its path is longer than the system allows
    unreadable,          // it cannot be opened or looked at, for another reason
};

// Opens a folder without following a link in its place, and keeps it only when it belongs
// to the user and no one else may write in it: nothing in it can then be planted by others.
// -1 otherwise, with errno ENOENT when the folder is missing (else EACCES), and `fault`,
// when given, says why. For a fault above the folder (parent_closed, parent_not_a_folder),
// `fault_at`, when given, names the part of the path at fault.
int open_private_folder(const std::string& path, FolderFault* fault = nullptr,
                        std::string* fault_at = nullptr);

// Whether what `st` describes belongs to the user and no one else may write in it: none,
// of_another or open_to_others.
FolderFault ownership_fault(const struct stat& st);

// How reading a whole file went.
enum class FileRead {
    read,       // every byte is in the text
    unreadable, // its state or a read failed
    not_plain,  // a folder, a device or a pipe
    too_big,    // more than the limit, at the start or as it was read
};

// Reads the whole of a plain file from its descriptor into `text`. `text` never grows much
// beyond `limit`, and a file that is larger than it at the start is not read at all.
FileRead read_plain_file(int fd, std::string& text, std::size_t limit);

// Writes all of `count` bytes; false on a failure. A file-size limit that the write would
// pass makes it fail (the process ignores SIGXFSZ from the first write on).
bool write_all(int fd, const char* data, std::size_t count);

} // namespace forms
