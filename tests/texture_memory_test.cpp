// The viewer started while the memory for the panorama's file cannot be had: it comes up
// without the panorama, with no error box, and leaves no temporary file or folder behind.
#include "tests/box_watch.h"
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/forms/large_buffer.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

TEST(TextureMemoryRefused, TheViewerComesUpWithoutThePanoramaAndWithoutAnErrorBox) {
    if (viewer::Form1::exists()) GTEST_SKIP() << "the viewer was started by an earlier test";
    XClient client(in_process_display());
    BoxWatch watch(client, "Tobrenza Sanal Tur");
    forms::refuse_large_allocations_for_testing(1, 2048u * 2048 * 3);
    try {
        shown_viewer();
    } catch (const ProcessEnded& end) {
        ADD_FAILURE() << "the set-up ended the program with status " << end.status;
    }
    forms::refuse_large_allocations_for_testing(0, 0);
    EXPECT_EQ(watch.seen().boxes, 0) << "the set-up error box came";

    viewer::Form1& form = viewer::Form1::instance();
    if (form.Timer2.Enabled()) {
        EXPECT_TRUE(form.Foto_Orta_Mesaj.Visible());
    }
    ASSERT_EQ(form.texture_names.size(), 1u);
    GLint bound = 0, width = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(bound, form.texture_names[0]);
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(fs::exists(private_runtime_dir() + "/quendol")) << "temporary folder left behind";

    // The sphere is drawn, white without its panorama, above the banner.
    const int w = client.screen_width(), above_banner = client.screen_height() / 2 - 40;
    EXPECT_TRUE(pump_until([&] {
        Image img = client.grab(0, 0, w, above_banner);
        return img.count_unlike(img.bounds(), RGB{255, 255, 255}, 12) == 0;
    })) << "no white sphere on the screen";
}

} // namespace
} // namespace testsupport
