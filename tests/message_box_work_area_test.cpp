// Message boxes with prompts too wide or too tall for the screen, under a window manager that
// keeps part of the screen for its taskbar: the box, with its frame, stays out of that part.
#include "tests/message_box_fit.h"

namespace testsupport {
namespace {

class MessageBoxInWorkArea : public testing::TestWithParam<FitCase> {};

TEST_P(MessageBoxInWorkArea, StaysInsideTheWorkAreaWithItsFrame) {
    XvfbServer& server = in_process_display({1280, 1024, true, WindowManager::icewm});
    ASSERT_EQ(server.options().window_manager, WindowManager::icewm)
        << "the process's display was started without a window manager";
    XClient x(server);
    const Rect area = work_area(x);
    ASSERT_LT(area.h, server.height()) << "icewm keeps no room for its taskbar";
    expect_box_fits(server, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Prompts, MessageBoxInWorkArea, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testsupport
