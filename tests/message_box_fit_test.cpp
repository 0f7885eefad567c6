// Message boxes with prompts too wide or too tall for the screen, where no window manager
// runs: the whole screen is the room they have.
#include "tests/message_box_fit.h"

namespace testsupport {
namespace {

class MessageBoxFit : public testing::TestWithParam<FitCase> {};

TEST_P(MessageBoxFit, StaysOnTheScreenAndKeepsTheWholePrompt) {
    XvfbServer& server = in_process_display();
    XClient x(server);
    ASSERT_EQ(work_area(x), (Rect{0, 0, server.width(), server.height()}));
    expect_box_fits(server, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Prompts, MessageBoxFit, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testsupport
