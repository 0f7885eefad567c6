/*
 * Hands out each embedded image as a Blob whose pointer is the image's start symbol and whose size
 * is the distance from that symbol to its end symbol.
 */
#include "assets/assets.h"

// Declares two C-linkage symbols per image, its first byte and the byte just past its last; the
// link step must supply both.
#define DECLARE(name)                                                                              \
    extern "C" const unsigned char name##_data[];                                                  \
    extern "C" const unsigned char name##_end[];

DECLARE(tobrenza_panorama_large)
DECLARE(tobrenza_panorama_small)
DECLARE(tobrenza_banner_medium)
DECLARE(tobrenza_banner_low)
DECLARE(tobrenza_help_panel)
DECLARE(tobrenza_icon)

namespace assets {

#define BLOB(function, name)                                                                       \
    Blob function() {                                                                              \
        return {name##_data, static_cast<std::size_t>(name##_end - name##_data)};                  \
    }

BLOB(panorama_large, tobrenza_panorama_large)
BLOB(panorama_small, tobrenza_panorama_small)
BLOB(banner_medium, tobrenza_banner_medium)
BLOB(banner_low, tobrenza_banner_low)
BLOB(help_panel, tobrenza_help_panel)
BLOB(icon, tobrenza_icon)

} // namespace assets
