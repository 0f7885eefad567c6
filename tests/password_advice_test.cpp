// The stop box of a password store that cannot be used, as the user reads and follows it: a
// command it advises does what it says whatever the paths hold, a planted name cannot forge
// a line of it, a path that no command can mend gets no command, and the box fits the screen.
#include "platform/services/password_hash.h"
#include "tests/password_dialog_fixture.h"

#include <filesystem>
#include <sys/stat.h>

using namespace testsupport;
namespace fs = std::filesystem;
using platform::services::StoredPassword;

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
const std::string kAdvisedCommand = "için şu komutu çalıştırın:\n";

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class StopBox : public PasswordDialogTest {
  protected:
    StopBox() : PasswordDialogTest(false) {}

    // Starts /A on the store at `config` (the configuration folder), waits for its stop box,
    // and tells the box's text; the box is checked to lie on the screen, and closed.
    std::string stop_box_text(const std::string& config) {
        ScopedEnv config_env("XDG_CONFIG_HOME", config.c_str());
        start();
        auto box = x_.wait_for_window(kBoxTitle, kPatience);
        EXPECT_EQ(box.size(), 1u) << "no message box\n" << run_->stderr_text();
        if (box.size() != 1 || !x_.wait_viewable(box[0])) return "(no box)";
        std::vector<std::string> texts = parts(box[0], "Static");
        if (auto g = x_.geometry(box[0]))
            EXPECT_TRUE(g->x >= 0 && g->y >= 0 && g->x + g->w <= kScreenWidth &&
                        g->y + g->h <= kScreenHeight)
                << "the box lies off the screen: " << g->w << "x" << g->h << " at " << g->x << ","
                << g->y;
        else
            ADD_FAILURE() << "the box has no geometry";
        EXPECT_TRUE(focus_comes_to(box[0]));
        x_.press_key(XK_Return);
        expect_exit();
        return texts.size() == 1 ? texts[0] : "(no text)";
    }

    // A configuration folder named `name` in the test's home, with a store that holds a good
    // hash in a folder that others may write in.
    std::string open_store(const std::string& name) {
        std::string config = config_.home.file(name);
        fs::create_directories(config + "/tobrenza");
        put(config + "/tobrenza/screensaver-password",
            platform::services::hash_password(Typed(U"dogru")) + "\n");
        chmod((config + "/tobrenza").c_str(), 0777);
        return config;
    }
};

// Configuration folders whose names a shell would take apart, or run, without quotes.
const char* const kAwkwardNames[] = {
    "iki kelime", "x;touch PWNED;y", "$(touch PWNED)", "`touch PWNED`",
    "it's",       "çift\"tırnak",    "satır\nsonu",    "-rf",
    "*",
};

class AdvisedCommand : public StopBox, public testing::WithParamInterface<const char*> {};

TEST_P(AdvisedCommand, DoesWhatItSaysToTheFolderItNamesAndNothingElse) {
    const std::string config = open_store(GetParam());
    const std::string folder = config + "/tobrenza";
    std::string text = stop_box_text(config);

    // The file is named on a line of its own, a line feed in its path shown as \n.
    std::string file = folder + "/screensaver-password";
    for (std::size_t at; (at = file.find('\n')) != std::string::npos;) file.replace(at, 1, "\\n");
    EXPECT_EQ(text.rfind("Parola dosyası kullanılamıyor:\n" + file + "\n\n", 0), 0u) << text;

    std::size_t at = text.find(kAdvisedCommand);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string command = text.substr(at + kAdvisedCommand.size());
    const std::string scratch = config_.home.file("scratch");
    fs::create_directory(scratch);
    RunResult ran = run_and_wait(
        SpawnOptions{
            .program = "/bin/sh", .args = {"-c", command}, .cwd = scratch, .as_a_user = true},
        kPatience);
    EXPECT_EQ(ran.status, 0) << command << "\n" << ran.err;
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << command;
    for (const auto& entry : fs::recursive_directory_iterator(config_.home.path()))
        EXPECT_NE(entry.path().filename(), "PWNED") << "the advice ran a command: " << command;

    // Once followed, the advice lets the password be changed.
    ScopedEnv config_env("XDG_CONFIG_HOME", config.c_str());
    open();
    fill_in({"dogru", "yeni", "yeni"});
    expect_exit();
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"yeni")));
}

INSTANTIATE_TEST_SUITE_P(Names, AdvisedCommand, testing::ValuesIn(kAwkwardNames),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

TEST_F(StopBox, ANamePlantedInTheStoresPlaceCannotForgeALine) {
    const std::string config = config_.home.file("config");
    const std::string in_place = config + "/tobrenza/screensaver-password";
    fs::create_directories(in_place);
    chmod((config + "/tobrenza").c_str(), 0700);
    put(in_place + "/a\nNeden: sahte", "");
    put(in_place + "/b\x1b[2Jc", "");
    put(in_place + "/d\xff\xc2\x85", "");
    std::string text = stop_box_text(config);

    EXPECT_EQ(count("\n" + text, "\nNeden:"), 1u) << text;
    for (const char* name : {"a\\nNeden: sahte", "b\\x1B[2Jc", "d\\xFF\\u0085"})
        EXPECT_NE(text.find(name), std::string::npos) << name << " is not shown\n" << text;
}

TEST_F(StopBox, APathLongerThanTheSystemAllowsIsNamedWithoutACommand) {
    std::string config = config_.home.path();
    while (config.size() <= 4200) config += "/" + std::string(200, 'k');
    std::string text = stop_box_text(config);
    EXPECT_NE(text.find("Neden: yolu sistemin izin verdiğinden uzun."), std::string::npos) << text;
    EXPECT_EQ(text.find("chmod"), std::string::npos) << text;
}

// Boxes with long names and paths in them, which must still fit on the screen.
TEST_F(StopBox, NamesEachPathOnceAndFitsTheScreen) {
    // Three long names in a folder in the store's place.
    const std::string config = config_.home.file("config");
    const std::string in_place = config + "/tobrenza/screensaver-password";
    fs::create_directories(in_place);
    chmod((config + "/tobrenza").c_str(), 0700);
    for (char c : {'x', 'y', 'z'}) put(in_place + "/" + std::string(201, c), "");
    std::string text = stop_box_text(config);
    EXPECT_NE(text.find(std::string(201, 'z')), std::string::npos) << text;

    // A configuration path of 4,000 characters, whose folder others may write in.
    std::string name = "uzun";
    while (config_.home.path().size() + name.size() < 4000) name += "/" + std::string(200, 'u');
    const std::string long_config = open_store(name);
    text = stop_box_text(long_config);
    const std::string folder = long_config + "/tobrenza";
    EXPECT_EQ(count(text, folder + "/screensaver-password"), 1u);
    EXPECT_EQ(count(text, folder), 2u) << "the folder is named again beside its file";
}

} // namespace
