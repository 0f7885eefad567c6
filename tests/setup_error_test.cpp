// The boxes that end a failed OpenGL set-up.
#include "tests/box_watch.h"
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "viewer/gl_init.h"

#include <algorithm>
#include <stdexcept>

using namespace testsupport;

namespace {

// The boxes are seen through a BoxWatch on the title "Tobrenza Sanal Tur", created before the
// error is reported so that it sees the box.
TEST(SetupErrorBox, ApplicationTitleNoIconAndFailureStatus) {
    XvfbServer& server = in_process_display();
    XClient client(server);
    BoxWatch watch(client, "Tobrenza Sanal Tur");
    try {
        viewer::report_setup_error();
    } catch (const ProcessEnded& end) {
        EXPECT_NE(end.status, 0);
    }
    const BoxSeen& seen = watch.seen();
    EXPECT_EQ(seen.boxes, 1);
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), viewer::setup_error_prompt()),
              seen.texts.end());
    // rfind with position 0 compares only at the start, so it returns 0 exactly when the prompt
    // begins with this prefix.
    EXPECT_EQ(viewer::setup_error_prompt().rfind("Hata Oluştu - ", 0), 0u);
    EXPECT_NE(viewer::setup_error_prompt().find(" Telefona bildire bildirebilirsiniz?"),
              std::string::npos);
    EXPECT_EQ(std::count(seen.kinds.begin(), seen.kinds.end(), "StopIcon"), 0);
    EXPECT_EQ(std::count(seen.kinds.begin(), seen.kinds.end(), "Button"), 1);
}

TEST(PixelFormatIndex, LargerThanASignedSixteenBitIntegerIsASetupFailure) {
    EXPECT_EQ(viewer::pixel_format_index(0), 0);
    EXPECT_EQ(viewer::pixel_format_index(1), 1);
    EXPECT_EQ(viewer::pixel_format_index(32767), 32767);
    // 32767 is the largest signed 16-bit value, so 32768 is the first index that must throw.
    EXPECT_THROW(viewer::pixel_format_index(32768), std::overflow_error);
    EXPECT_THROW(viewer::pixel_format_index(1 << 20), std::overflow_error);
}

} // namespace
