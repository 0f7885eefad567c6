// File operations of the forms toolkit: file numbers, deleting files, making and removing
// folders, binary reads and writes at a file's current position, and copying a file.
//
// Every operation but FileCopy works on the last two parts of its path without following a
// symbolic link: the folder that holds the file or folder is opened with O_NOFOLLOW and must
// belong to the user and be writable by no one else, and the file itself is never opened
// through a link. A link planted there makes the operation fail instead of writing somewhere
// else. These operations do not throw; each tells whether it succeeded.
#pragma once

#include <cstddef>
#include <string>

namespace forms {

// The user's private runtime folder: $XDG_RUNTIME_DIR when it is a folder of the user's
// that no one else can write, else such a folder made (mode 0700) under the system's
// temporary folder: tobrenza-<uid>, or a fresh tobrenza-<uid>-XXXXXX when that name is
// held by anything but such a folder. Empty when none can be had.
std::string private_runtime_folder();
// Removes the folder that private_runtime_folder() made in place of $XDG_RUNTIME_DIR once
// it is empty again, so that nothing is left behind; the user's own runtime folder stays.
void release_private_runtime_folder(const std::string& folder);

// The lowest file number from 1 to 255 that no open file holds; 0 when all are taken.
int FreeFile();

// Deletes a file (a symbolic link in the file's place is deleted, not what it points to).
bool Kill(const std::string& path);
// Makes a folder only its owner may use.
bool MkDir(const std::string& path);
// Removes an empty folder.
bool RmDir(const std::string& path);

// Opens an existing file for reading from offset 0 under the given file number.
bool OpenForReading(const std::string& path, int file_number);
// Creates a new file (owner-only rights) for writing under the given file number; fails
// when anything, a link included, already has that name.
bool OpenForWriting(const std::string& path, int file_number);
// Reads up to `count` bytes at the current position; answers how many were read (fewer at
// the end of the file, 0 when the number is not open).
std::size_t Get(int file_number, void* buffer, std::size_t count);
// The length in bytes of the file under the number; -1 when the number is not open.
long long LOF(int file_number);
// Writes `count` bytes at the current position; false when not all were written.
bool Put(int file_number, const void* data, std::size_t count);
// Closes the file under the number; false when the number was not open.
bool Close(int file_number);

// Copies a file, replacing any file at `target` and giving the copy the source's permission
// bits (read, write and run). The copy is written to a new file in the target's folder and
// renamed over `target` once complete, so a failed copy leaves the target as it was and no
// part of a file behind. Throws std::runtime_error naming the file on any failure.
void FileCopy(const std::string& source, const std::string& target);

} // namespace forms
