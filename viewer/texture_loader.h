// Loading the panorama texture: which stored image, where the temporary file goes, and the
// upload of the pixels read back from it.
#pragma once

#include "viewer/bmp_reader.h"

#include <cstdint>
#include <string>

namespace forms {
class PictureBox;
}

namespace viewer {

class Form1;

// The picture box whose image becomes the texture, and the banner that says its quality.
struct PanoramaChoice {
    forms::PictureBox* picture;
    forms::PictureBox* banner;
};

// The small image and the low-quality banner for a largest texture size of exactly 1024;
// the large image and the medium-quality banner for every other answer, 0 included.
PanoramaChoice choose_panorama(Form1& form, std::int32_t max_texture_size);

// The temporary folder "quendol" and its file "marvilet.com", kept in the user's private
// runtime folder. Both empty when there is no such folder, so that every file operation on
// them fails.
struct TextureFilePaths {
    std::string runtime; // the private folder that holds the temporary folder
    std::string folder;
    std::string file;
};
TextureFilePaths texture_file_paths();

// Uploads the bitmap's pixels as level 0 of the bound 2D texture, its first row the
// image's bottom row. Uploads nothing when the bitmap holds no pixels.
void upload_panorama(const Bitmap& bitmap);

} // namespace viewer
