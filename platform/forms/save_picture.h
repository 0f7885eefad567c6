// Saving a stored picture to a file as a Windows BMP.
#pragma once

#include "platform/forms/large_buffer.h"
#include "platform/forms/picture.h"

#include <cstdint>
#include <string>

namespace forms {

// Writes the picture to a new file (see OpenForWriting) as a Windows BMP: file header,
// 40-byte info header, no colour table, uncompressed 24 bits per pixel in the order blue,
// green, red, rows from the bottom of the image up, each padded to a multiple of 4 bytes.
// Pixels decoded for the save alone are let go again afterwards. False on any failure, lack
// of memory included, and then no file, not even part of one, is left at `path`.
bool SavePicture(const StdPicture& picture, const std::string& path);
// The same, building the file's bytes in `image`, which keeps them afterwards: a caller that
// reads the file back can read it into that memory, already in use, instead of fresh pages.
bool SavePicture(const StdPicture& picture, const std::string& path, LargeBuffer& image);

} // namespace forms
