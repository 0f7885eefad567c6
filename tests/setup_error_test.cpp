// The boxes that end a failed OpenGL set-up.
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/win/message_loop.h"
#include "viewer/gl_init.h"

#include <algorithm>
#include <stdexcept>

using namespace testsupport;

namespace {

struct BoxSeen {
    std::vector<std::string> texts;
    std::vector<std::string> kinds;
    int boxes = 0;
};

// While the box is open, a timer looks at it from another connection and closes it.
void look_and_close(XClient& client, const std::string& title, BoxSeen& seen) {
    static platform::win::TimerId id = 0;
    id = platform::win::set_timer(50, [&client, &seen, title] {
        auto found = client.find_window_by_caption(title);
        if (found.empty() || !client.is_viewable(found[0])) return;
        platform::win::kill_timer(id);
        seen.boxes = static_cast<int>(found.size());
        for (Window c : client.children(found[0])) {
            seen.texts.push_back(client.caption(c).value_or(""));
            seen.kinds.push_back(client.wm_class(c).value_or(WmClass{}).class_name);
        }
        client.send_wm_delete(found[0]);
    });
}

TEST(SetupErrorBox, ApplicationTitleNoIconAndFailureStatus) {
    XvfbServer& server = in_process_display();
    XClient client(server);
    BoxSeen seen;
    try {
        look_and_close(client, "Tobrenza Sanal Tur", seen);
        viewer::report_setup_error();
    } catch (const ProcessEnded& end) {
        EXPECT_NE(end.status, 0);
    }
    EXPECT_EQ(seen.boxes, 1);
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), viewer::setup_error_prompt()),
              seen.texts.end());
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
    EXPECT_THROW(viewer::pixel_format_index(32768), std::overflow_error);
    EXPECT_THROW(viewer::pixel_format_index(1 << 20), std::overflow_error);
}

} // namespace
