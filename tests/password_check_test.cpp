// The check of the screen-saver password, in process: the dialog is answered through XTEST
// from the test's own connection, by a timer that ticks inside the dialog's message loop.
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include "platform/services/password.h"
#include "platform/win/message_loop.h"
#include "tests/password_fixture.h"

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace testsupport;

namespace {

// Runs VerifyScreenSavePwd in this process against a private store and an in-process display, and
// answers its dialog from inside that call. answer_dialog arms a 20 ms timer first, and the
// timer's callback runs while the dialog's message loop is running. The callback waits for the one
// dialog captioned kCaption, records its parts and runs the case's answer. Each CheckCase pairs an
// answer with the result VerifyScreenSavePwd must return. The answer is made of typed keys, clicks
// or changes to the store while the dialog is open.
const std::string kCaption = "Parola";

struct Seen {
    std::vector<std::string> texts; // captions of the dialog's parts
    std::vector<std::string> kinds; // their classes
};

// The focus counts as inside when it is on the dialog or on one of its direct children, such as
// the edit field; deeper descendants are not checked.
bool focus_inside(XClient& x, Window dialog) {
    Window focus = x.focused_window();
    return focus == dialog || x.parent(focus) == dialog;
}

// Once the dialog shows and holds the focus, notes its parts and answers it with `answer`.
void answer_dialog(XClient& x, Seen& seen, std::function<void(Window)> answer) {
    // The id is static so the callback can name it without a capture and kill its own timer; each
    // call of answer_dialog overwrites it. The callback holds x and seen by reference, so both
    // must outlive the timer.
    static platform::win::TimerId id = 0;
    id = platform::win::set_timer(20, [&x, &seen, answer] {
        auto found = x.find_window_by_caption(kCaption);
        // Polling goes on every 20 ms while there are zero or several such windows, or the dialog
        // is unmapped or lacks the focus, so no key is sent before the dialog can take it.
        if (found.size() != 1 || !x.is_viewable(found[0]) || !focus_inside(x, found[0])) return;
        // The timer is killed before answering, so a later tick cannot answer the same dialog a
        // second time.
        platform::win::kill_timer(id);
        for (Window c : x.children(found[0])) {
            // A part with no caption or class is recorded as "", which keeps texts and kinds
            // aligned by index.
            seen.texts.push_back(x.caption(c).value_or(""));
            seen.kinds.push_back(x.wm_class(c).value_or(WmClass{}).class_name);
        }
        answer(found[0]);
    });
}

void type(XClient& x, const std::string& text) {
    // Each byte is passed as a keysym; for printable ASCII the keysym equals the character code,
    // so 'D' presses XK_D.
    for (char c : text) x.press_key(static_cast<unsigned char>(c));
}

// With no stored password the call returns TRUE, so no timer is armed; the check must not create
// the configuration folder.
TEST(VerifyScreenSavePwd, NoPasswordSetAnswersTrueWithoutADialog) {
    in_process_display();
    PrivateConfig config;
    EXPECT_EQ(VerifyScreenSavePwd(0), TRUE);
    EXPECT_FALSE(std::filesystem::exists(config.config)) << "nothing written";
}

struct CheckCase {
    const char* name;
    std::function<void(XClient&, Window)> answer;
    BOOL result;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class PasswordCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(PasswordCheck, OneAttemptThatMustMatch) {
    XvfbServer& server = in_process_display();
    PrivateConfig config;
    ASSERT_TRUE(platform::services::store_password(Typed(U"Dogru7!")));
    XClient x(server);
    Seen seen;
    // GetParam is read inside the callback, when the dialog is already open.
    answer_dialog(x, seen, [&x](Window dialog) { GetParam().answer(x, dialog); });
    EXPECT_EQ(VerifyScreenSavePwd(0), GetParam().result);
    EXPECT_TRUE(x.find_window_by_caption(kCaption).empty()) << "the dialog is gone";

    // Parts are compared in child order: label, empty edit field, then the OK and Cancel buttons.
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"Parola:", "", "Tamam", "İptal"}));
    EXPECT_EQ(seen.kinds, (std::vector<std::string>{"Static", "Edit", "Button", "Button"}));
}

// Clicks the dialog's part whose caption is `text`.
void click_on(XClient& x, Window dialog, const std::string& text) {
    // The centre of every part with that caption is clicked, so two parts sharing a caption would
    // both be clicked.
    for (Window c : x.children(dialog))
        if (x.caption(c) == text) {
            auto g = x.geometry(c);
            x.move_pointer(g->x + g->w / 2, g->y + g->h / 2);
            x.click();
        }
}

// Types the text, then presses the key.
std::function<void(XClient&, Window)> typed_then(std::string text, KeySym key) {
    return [text, key](XClient& x, Window) {
        type(x, text);
        x.press_key(key);
    };
}

// Types the text, then clicks the button.
std::function<void(XClient&, Window)> typed_then_click(std::string text, std::string button) {
    return [text, button](XClient& x, Window dialog) {
        type(x, text);
        click_on(x, dialog, button);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PasswordCheck,
    testing::Values(CheckCase{"Right", typed_then("Dogru7!", XK_Return), TRUE},
                    CheckCase{"Wrong", typed_then("dogru7!", XK_Return), FALSE},
                    CheckCase{"Shorter", typed_then("Dogru7", XK_Return), FALSE},
                    CheckCase{"Empty", typed_then("", XK_Return), FALSE},
                    CheckCase{"RightAfterABackspace",
                              [](XClient& x, Window) {
                                  // "Dogru77" minus one Backspace is "Dogru7", and adding "!"
                                  // gives the stored "Dogru7!".
                                  type(x, "Dogru77");
                                  x.press_key(XK_BackSpace);
                                  type(x, "!");
                                  x.press_key(XK_Return);
                              },
                              TRUE},
                    CheckCase{"RightByTheOkButton", typed_then_click("Dogru7!", "Tamam"), TRUE},
                    CheckCase{"RightThenEscape", typed_then("Dogru7!", XK_Escape), FALSE},
                    // What comes after Enter, in the same batch of events, changes nothing.
                    CheckCase{"RightEnterThenMoreTyping",
                              [](XClient& x, Window) {
                                  type(x, "Dogru7!");
                                  x.press_key(XK_Return);
                                  type(x, "x");
                              },
                              TRUE},
                    CheckCase{"RightEnterThenEscape",
                              [](XClient& x, Window dialog) {
                                  type(x, "Dogru7!");
                                  x.press_key(XK_Return);
                                  x.press_key(XK_Escape);
                                  // Neither Escape nor the close request after Enter changes the
                                  // TRUE already decided.
                                  x.send_wm_delete(dialog);
                              },
                              TRUE},
                    CheckCase{"WrongEnterThenRight",
                              [](XClient& x, Window) {
                                  type(x, "dogru7!");
                                  x.press_key(XK_Return);
                                  // Seven Backspaces clear "dogru7!" after the first Enter, yet
                                  // the result stays FALSE: only the first attempt counts.
                                  for (int i = 0; i < 7; ++i) x.press_key(XK_BackSpace);
                                  type(x, "Dogru7!");
                              },
                              FALSE},
                    // Checked against the store as it is at Enter.
                    CheckCase{"RightButChangedMeanwhile",
                              [](XClient& x, Window) {
                                  // The store now holds "Yeni8" before anything is typed, so the
                                  // stored "Dogru7!" no longer matches.
                                  ASSERT_TRUE(platform::services::store_password(Typed(U"Yeni8")));
                                  type(x, "Dogru7!");
                                  x.press_key(XK_Return);
                              },
                              FALSE},
                    CheckCase{"TheOneSetMeanwhile",
                              [](XClient& x, Window) {
                                  ASSERT_TRUE(platform::services::store_password(Typed(U"Yeni8")));
                                  type(x, "Yeni8");
                                  x.press_key(XK_Return);
                              },
                              TRUE},
                    CheckCase{"RightButDamagedMeanwhile",
                              [](XClient& x, Window) {
                                  // The file is overwritten with text that is not a hash, so even
                                  // the right password fails.
                                  std::ofstream(platform::services::password_file()) << "bozuk\n";
                                  type(x, "Dogru7!");
                                  x.press_key(XK_Return);
                              },
                              FALSE},
                    CheckCase{"RightThenCancelButton", typed_then_click("Dogru7!", "İptal"), FALSE},
                    CheckCase{"RightThenClosed",
                              [](XClient& x, Window dialog) {
                                  type(x, "Dogru7!");
                                  // Closing through the window manager without Enter is answered
                                  // like Cancel.
                                  x.send_wm_delete(dialog);
                              },
                              FALSE}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

} // namespace
