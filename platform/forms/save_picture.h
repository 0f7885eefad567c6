// Saving a stored picture to a file as a Windows BMP.
#pragma once

#include "platform/forms/picture.h"

#include <string>

namespace forms {

// Writes the picture to a new file (see OpenForWriting) as a Windows BMP: file header,
// 40-byte info header, no colour table, uncompressed 24 bits per pixel in the order blue,
// green, red, rows from the bottom of the image up, each padded to a multiple of 4 bytes.
// Pixels decoded for the save alone are let go again afterwards. False on any failure.
bool SavePicture(const StdPicture& picture, const std::string& path);

} // namespace forms
