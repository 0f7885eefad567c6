/*
 * Holds the embedded icon as one function-local static picture, built on the first call.
 */
#include "viewer/program_icon.h"

#include "assets/assets.h"

namespace viewer {

const forms::StdPicture& program_icon() {
    static const forms::StdPicture icon(assets::icon().data, assets::icon().size);
    return icon;
}

} // namespace viewer
