// The stored images embedded into the program.
#pragma once

#include <cstddef>

namespace assets {

struct Blob {
    const unsigned char* data;
    std::size_t size;
};

Blob panorama_large(); // 2048×2048 baseline JPEG
Blob panorama_small(); // 1024×1024 baseline JPEG
Blob banner_medium();  // 610×80 baseline JPEG: the medium-quality notice
Blob banner_low();     // 610×80 baseline JPEG: the low-quality notice
Blob help_panel();     // 650×286 progressive JPEG: the key map
Blob icon();           // 48×48 binary PPM: a computer screen

} // namespace assets
