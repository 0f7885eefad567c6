// The toolkit's dialogs at several screen resolutions: their texts grow with the resolution,
// and so do their buttons and fields, which hold their texts with room around them; at
// 96 dpi they keep their standard sizes.
#include "tests/password_fixture.h"
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace testsupport {
namespace {

struct Dialog {
    const char* name;
    std::string mode;
    std::string caption;
    bool glx; // without OpenGL, the saver shows its fatal error box
};

void PrintTo(const Dialog& d, std::ostream* os) {
    *os << d.name;
}

const Dialog kDialogs[] = {
    {"PasswordDialog", "/A", "Parola Değiştir", true},
    {"MessageBox", "/S", "Fatal Error In Tobrenza Sanal Tur", false},
};

// A part of the dialog, in the dialog's own pixels.
struct Part {
    std::string kind;
    Rect place;
};

// The smallest rectangle that holds the dark pixels (the letters) inside `r`'s one-pixel frame.
Rect letters(const Image& image, Rect r) {
    // The box starts inverted, so if no pixel is dark the result has width -r.w and height -r.h.
    // That makes ASSERT_GT(ink.w, 0) report a missing caption.
    int x0 = r.x + r.w, y0 = r.y + r.h, x1 = r.x - 1, y1 = r.y - 1;
    for (int y = r.y + 1; y < r.y + r.h - 1; ++y)
        for (int x = r.x + 1; x < r.x + r.w - 1; ++x)
            if (image.pixel(x, y).r < 100) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class DialogAtResolution : public testing::TestWithParam<std::tuple<Dialog, int>> {};

TEST_P(DialogAtResolution, ButtonsAndFieldsHoldTheirTexts) {
    const auto& [dialog, dpi] = GetParam();
    PrivateConfig config;
    // The message box case runs without GLX, which makes the program show its fatal error box.
    XvfbServer server(XvfbOptions{.width = 1280, .height = 1024, .glx = dialog.glx});
    XClient x(server);
    // The resolution is set before the program is started.
    x.set_dpi(dpi);
    Env env = server.env();
    // HOME points at a private configuration, so the run neither reads nor writes the user's own.
    env["HOME"] = config.home.path();
    ProgramRun program({dialog.mode}, env);
    auto found = x.wait_for_window(dialog.caption);
    ASSERT_EQ(found.size(), 1u) << program.stderr_text();
    ASSERT_TRUE(x.wait_viewable(found[0]));
    const Image image = x.painted(found[0]);
    auto area = x.geometry(found[0]);
    ASSERT_TRUE(area);

    std::vector<Part> parts;
    int text_height = 0;
    for (Window c : x.children(found[0])) {
        auto g = x.geometry(c);
        ASSERT_TRUE(g);
        Part part{x.wm_class(c).value_or(WmClass{}).class_name,
                  {g->x - area->x, g->y - area->y, g->w, g->h}};
        EXPECT_GE(part.place.x, 0);
        EXPECT_GE(part.place.y, 0);
        EXPECT_LE(part.place.x + part.place.w, area->w) << part.kind << " sticks out";
        EXPECT_LE(part.place.y + part.place.h, area->h) << part.kind << " sticks out";
        // The tallest static text is the yardstick for the height of the fields.
        if (part.kind == "Static") text_height = std::max(text_height, g->h);
        parts.push_back(part);
    }
    ASSERT_GT(text_height, 0);

    // 120 dpi gives 1.25 and 192 dpi gives 2. At 96 dpi the scale is 1, and the fixed sizes are
    // checked as well.
    const double scale = dpi / 96.0;
    int buttons = 0;
    for (const Part& part : parts) {
        SCOPED_TRACE(part.kind + " at " + std::to_string(part.place.x) + "," +
                     std::to_string(part.place.y));
        if (part.kind == "Edit") {
            if (dpi == 96) {
                EXPECT_EQ(part.place, (Rect{part.place.x, part.place.y, 200, 24}));
            }
            // At 192 dpi a field must be at least 12 pixels taller than the tallest text.
            EXPECT_GE(part.place.h, text_height + 6 * scale) << "the field is lower than its text";
        }
        if (part.kind != "Button") continue;
        ++buttons;
        if (dpi == 96) {
            EXPECT_EQ(part.place, (Rect{part.place.x, part.place.y, 88, 26}));
        }
        const Rect r = part.place, ink = letters(image, r);
        ASSERT_GT(ink.w, 0) << "no caption";
        // The margins scale with the resolution. At 120 dpi the caption needs 12.5 pixels on each
        // side and 3.75 above and below, so the integer gaps must be 13 and 4.
        EXPECT_GE(ink.x - r.x, 10 * scale) << "the caption reaches the button's left edge";
        EXPECT_GE(r.x + r.w - (ink.x + ink.w), 10 * scale) << "and its right edge";
        EXPECT_GE(ink.y - r.y, 3 * scale) << "the caption reaches the button's top";
        EXPECT_GE(r.y + r.h - (ink.y + ink.h), 3 * scale) << "and its bottom";
    }
    EXPECT_GE(buttons, 1);
}

INSTANTIATE_TEST_SUITE_P(Dpi, DialogAtResolution,
                         testing::Combine(testing::ValuesIn(kDialogs),
                                          testing::Values(96, 120, 192)),
                         [](const auto& info) {
                             // Test names join the dialog and the dpi, for example
                             // PasswordDialog_120.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace testsupport
