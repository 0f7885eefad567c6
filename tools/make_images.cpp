// Paints the pictures the program ships with and writes them as binary PPM files into the
// folder given on the command line; tools/make-images.sh turns them into the JPEG files
// under assets/.
#include "images.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    try {
        using namespace tools;
        const Image panorama = render_panorama(2048);
        write_ppm(panorama, out + "panorama-2048.ppm");
        write_ppm(downsample_half(panorama), out + "panorama-1024.ppm");
        write_ppm(make_banner(Quality::medium), out + "banner-medium.ppm");
        write_ppm(make_banner(Quality::low), out + "banner-low.ppm");
        write_ppm(make_help_panel(), out + "help-panel.ppm");
        write_ppm(make_icon(), out + "icon-48.ppm");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_images: %s\n", e.what());
        return 1;
    }
    return 0;
}
