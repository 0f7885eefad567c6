// Shared by the end-to-end tests of the password change (/A): the program started on a
// private X server with a private configuration folder, its dialog and message boxes found by
// caption, read by their parts' texts and answered through XTEST.
#pragma once

#include "tests/password_fixture.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <X11/keysym.h>

#include <algorithm>

namespace testsupport {

inline const std::string kCaption = "Parola Değiştir";
inline const std::string kBoxTitle = "Tobrenza Sanal Tur";

class PasswordDialogTest : public testing::Test {
  protected:
    explicit PasswordDialogTest(bool window_manager)
        : server_(XvfbOptions{.width = 1280,
                              .height = 1024,
                              .window_manager =
                                  window_manager ? WindowManager::openbox : WindowManager::none}),
          x_(server_) {}

    // Starts /A with the given text after the switch and waits until the dialog shows and
    // holds the focus.
    void open(const std::string& owner = "") {
        start(owner);
        auto found = x_.wait_for_window(kCaption, kPatience);
        ASSERT_EQ(found.size(), 1u) << run_->stderr_text();
        dialog_ = found[0];
        ASSERT_TRUE(x_.wait_viewable(dialog_));
        ASSERT_TRUE(focus_comes_to(dialog_));
    }

    // Starts /A with the given text after the switch.
    void start(const std::string& owner = "") { run_.emplace(program(owner)); }

    // Another /A beside the one started, and its dialog once it shows; the focus is given to
    // it, as a user's click would.
    Window open_another(std::optional<ProgramRun>& run) {
        run.emplace(program(""));
        std::vector<Window> found;
        wait_until([&] { return (found = x_.find_window_by_caption(kCaption)).size() == 2; },
                   kPatience);
        auto other =
            std::find_if(found.begin(), found.end(), [&](Window w) { return w != dialog_; });
        if (found.size() != 2 || other == found.end() || !x_.wait_viewable(*other)) return 0;
        give_focus(*other);
        return *other;
    }

    // Gives the focus to a dialog, as a window manager does on a click, and waits for it.
    void give_focus(Window w) {
        x_.set_focus(w);
        EXPECT_TRUE(focus_comes_to(w));
    }

    bool focus_comes_to(Window w) {
        return wait_until(
            [&] {
                Window focus = x_.focused_window();
                return focus == w || x_.parent(focus) == w;
            },
            kPatience);
    }

    // The captions of the window's parts that are of the given class.
    std::vector<std::string> parts(Window w, const std::string& kind) {
        std::vector<std::string> texts;
        for (Window c : x_.children(w))
            if (x_.wm_class(c).value_or(WmClass{}).class_name == kind)
                texts.push_back(x_.caption(c).value_or(""));
        return texts;
    }

    void type(const std::string& text) {
        for (char c : text) x_.press_key(static_cast<unsigned char>(c));
    }

    // Types each text into its field, Tab between them.
    void type_fields(const std::vector<std::string>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) x_.press_key(XK_Tab);
            type(texts[i]);
        }
    }

    // Types each text into its field, then presses Enter.
    void fill_in(const std::vector<std::string>& texts) {
        type_fields(texts);
        x_.press_key(XK_Return);
    }

    // Waits for a message box, tells its text, and closes it with Enter; "(no box)" when the
    // program ends, or the time runs out, without one.
    std::string box_text() {
        std::vector<Window> found;
        wait_until(
            [&] {
                found = x_.find_window_by_caption(kBoxTitle);
                return found.size() == 1 || !run_->running();
            },
            kPatience);
        if (found.size() != 1 || !focus_comes_to(found[0])) return "(no box)";
        std::vector<std::string> texts = parts(found[0], "Static");
        x_.press_key(XK_Return);
        EXPECT_TRUE(x_.wait_until_gone(kBoxTitle));
        return texts.empty() ? "" : texts[0];
    }

    // The text of an error box after which the dialog stays, with the focus back in it.
    std::string error_box() {
        std::string text = box_text();
        EXPECT_TRUE(focus_comes_to(dialog_)) << "the dialog takes the focus back";
        return text;
    }

    void expect_exit() {
        auto status = run_->wait_exit(kPatience);
        ASSERT_TRUE(status) << "the password change did not end the process";
        EXPECT_EQ(*status, 0) << run_->stderr_text();
        EXPECT_TRUE(x_.find_window_by_caption(kCaption).empty());
    }

    PrivateConfig config_;
    XvfbServer server_;
    XClient x_;
    std::optional<ProgramRun> run_;
    Window dialog_ = 0;

  private:
    // The program runs as a user's would, also in a test run as root: rights on the store's
    // files and folders bind it.
    ProgramRun program(const std::string& owner) {
        Env env = server_.env();
        env["HOME"] = config_.home.path();
        std::vector<std::string> args{"/A"};
        if (!owner.empty()) args.push_back(owner);
        return ProgramRun(SpawnOptions{
            .program = default_program(), .args = args, .env = env, .as_a_user = true});
    }
};

} // namespace testsupport
