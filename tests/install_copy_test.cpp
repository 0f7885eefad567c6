// Installing the program as a screen saver: the system directory, the toolkit's file copy
// and the copy of the program file into the system directory.
#include "platform/forms/files.h"
#include "platform/forms/screen.h"
#include "platform/services/kernel32.h"
#include "tests/bmp_fixture.h"
#include "tests/support/process.h"
#include "tests/support/scoped_env.h"
#include "tests/viewer_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Asks GetSystemDirectoryA with a 4096-byte buffer. The call answers the path's length when it
// fits and the size needed when it does not (see the size test below), so an answer of 4096 or
// more gives an empty string instead of reading a buffer that was never filled.
std::string system_directory() {
    char buffer[4096];
    UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
    return n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// Runs `action` and answers the message of the std::runtime_error that it throws.
template <typename Action> std::string runtime_error_of(Action action) {
    // Any other exception type passes through to the caller. When nothing is thrown, the test is
    // marked failed and the empty string is returned, so a caller's find for a non-empty text also
    // gives npos.
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no std::runtime_error";
    return "";
}

// --- the system directory ---

TEST(SystemDirectory, ChosenByTheEnvironment) {
    // HOME points into a fresh temp folder, so the fallback answers fall inside it and the check
    // after the loop can see that nothing was created there.
    TempDir home;
    ScopedEnv home_env("HOME", home.path().c_str());
    struct Case {
        const char* system_dir;
        const char* data_home;
        std::string answer;
    };
    // Per the expected answers, a non-empty TOBRENZA_SYSTEM_DIR wins, with trailing slashes
    // dropped. An empty or unset one falls to XDG_DATA_HOME plus tobrenza/screensavers. An unset
    // or relative XDG_DATA_HOME falls to $HOME/.local/share.
    const Case cases[] = {
        {"/opt/savers", "/data", "/opt/savers"},
        {"/opt/savers//", nullptr, "/opt/savers"},
        {"", "/data", "/data/tobrenza/screensavers"},
        {nullptr, "/data", "/data/tobrenza/screensavers"},
        {nullptr, nullptr, home.file(".local/share/tobrenza/screensavers")},
        {nullptr, "relative", home.file(".local/share/tobrenza/screensavers")},
    };
    for (const Case& c : cases) {
        // The guards live in the loop body, so each one is destroyed at the end of its iteration,
        // before the next case sets its own values.
        ScopedEnv system_env("TOBRENZA_SYSTEM_DIR", c.system_dir);
        ScopedEnv data_env("XDG_DATA_HOME", c.data_home);
        EXPECT_EQ(system_directory(), c.answer) << (c.system_dir ? c.system_dir : "unset") << ", "
                                                << (c.data_home ? c.data_home : "unset");
    }
    EXPECT_FALSE(fs::exists(home.file(".local"))); // named, not made

    // From here both variables are given nullptr (printed as unset above), leaving only the home
    // fallback. The HOME guard below then removes that source too.
    ScopedEnv system_env("TOBRENZA_SYSTEM_DIR", nullptr);
    ScopedEnv data_env("XDG_DATA_HOME", nullptr);
    // Without $HOME the user database names the home folder.
    ScopedEnv no_home("HOME", nullptr);
    // The expected folder is read from the password database for the effective user id. The
    // assertion stops the test when there is no entry or no home field.
    const passwd* user = getpwuid(geteuid());
    ASSERT_TRUE(user && user->pw_dir);
    EXPECT_EQ(system_directory(),
              std::string(user->pw_dir) + "/.local/share/tobrenza/screensavers");
}

// "/opt/savers" has 11 characters. A size of 12 or more gets the path and its terminating zero,
// and answers 11. A size of 11 or less leaves the buffer untouched and answers 12, the size
// including the zero. The '*' after the zero shows nothing is written past the terminator.
TEST(SystemDirectory, AnswersTheLengthWhenItFitsElseTheSizeNeeded) {
    ScopedEnv system_env("TOBRENZA_SYSTEM_DIR", "/opt/savers"); // 11 characters
    struct Case {
        UINT size;
        UINT answer;
        std::string buffer;
    };
    const Case cases[] = {
        {64, 11, std::string("/opt/savers\0*", 13)},
        {12, 11, std::string("/opt/savers\0*", 13)},
        {11, 12, std::string(13, '*')},
        {1, 12, std::string(13, '*')},
        {0, 12, std::string(13, '*')},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh 64-byte buffer but passes only c.size, so any write beyond the
        // given size would show in the 13 bytes compared.
        std::string buffer(64, '*');
        EXPECT_EQ(GetSystemDirectoryA(buffer.data(), c.size), c.answer) << c.size;
        EXPECT_EQ(buffer.substr(0, 13), c.buffer) << c.size;
    }
    // A null buffer with size 0 is a pure size query and answers 12.
    EXPECT_EQ(GetSystemDirectoryA(nullptr, 0), 12u);
}

// --- the file copy ---

class FileCopyTest : public testing::Test {
  protected:
    // Source and target live in separate temp folders, so files_in(to) counts only what the copy
    // leaves behind.
    TempDir from, to;
    std::string source() const { return from.file("x.exe"); }
    std::string target() const { return to.file("x.scr"); }
    // Bytes enough to take more than one read, in a pattern that shows any slip.
    static std::string contents() {
        // Byte i is i*7 + i/251, truncated to char: byte 1 is 7, and byte 251 is 1758 cut to its
        // low byte. The i/251 term shifts the pattern every 251 bytes, so a block copied at a
        // wrong offset does not match by chance.
        std::string s(200000, '\0');
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + i / 251);
        return s;
    }
    std::size_t files_in(const TempDir& dir) const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), {}));
    }
};

TEST_F(FileCopyTest, ReplacesTheTargetWithTheSourcesBytesAndRights) {
    write_file(source(), contents());
    // The target starts longer than the source and with another mode. A copy that only wrote over
    // it in place would leave a tail of 'o' and the old rights.
    write_file(target(), std::string(300000, 'o'));
    chmod(target().c_str(), 0600);
    // The second copy replaces the first one's result, so the target's mode must come from the
    // source each time.
    for (mode_t mode : {0755u, 0640u}) {
        chmod(source().c_str(), mode);
        forms::FileCopy(source(), target());
        EXPECT_EQ(read_text(target()), contents());
        EXPECT_EQ(mode_of(target()), mode);
    }
    EXPECT_EQ(files_in(to), 1u); // no file of the copy's own is left
}

// The target is a symlink to a file in another folder. After the copy, the link itself is a
// regular file, and the file it pointed to is unchanged.
TEST_F(FileCopyTest, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    TempDir elsewhere;
    write_file(source(), "program");
    write_file(elsewhere.file("theirs"), "theirs");
    fs::create_symlink(elsewhere.file("theirs"), target());
    forms::FileCopy(source(), target());
    EXPECT_FALSE(fs::is_symlink(target()));
    EXPECT_EQ(read_text(target()), "program");
    EXPECT_EQ(read_text(elsewhere.file("theirs")), "theirs");
}

// Each case must throw a std::runtime_error whose message contains the path involved. A missing
// source also carries the "File not found: " prefix.
TEST_F(FileCopyTest, AFailedCopyThrowsNamingTheFileAndLeavesTheTargetAsItWas) {
    write_file(target(), "before");
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        std::string message;
    };
    write_file(source(), "program");
    fs::create_directory(from.file("folder"));
    fs::create_directory(to.file("folder"));
    const Case cases[] = {
        {"missing source", from.file("none.exe"), target(),
         "File not found: " + from.file("none.exe")},
        {"folder as source", from.file("folder"), target(), from.file("folder")},
        {"missing target folder", source(), to.file("none/x.scr"), to.file("none/x.scr")},
        {"folder as target", source(), to.file("folder"), to.file("folder")},
    };
    for (const Case& c : cases) {
        std::string message = runtime_error_of([&] { forms::FileCopy(c.source, c.target); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
    EXPECT_EQ(read_text(target()), "before");
    // The folder holds x.scr and the "folder" subdirectory, so 2 means no temporary file survived
    // any of the failures.
    EXPECT_EQ(files_in(to), 2u); // the target and the folder: no part of a copy is left
}

// --- the installation copy ---

// The program file and the system directory in fixture folders.
class InstallCopy : public testing::Test {
  protected:
    void SetUp() override { in_process_display(); }
    // Clears the program-file override so a later test does not inherit the path set by install.
    void TearDown() override { forms::App.set_program_file_for_testing(""); }

    // Runs the installation copy with the program file at `program`.
    void install(const std::string& program) {
        // Per the tests below, the copy reads the program file with a .exe extension and writes
        // x.scr into the system directory.
        forms::App.set_program_file_for_testing(program);
        viewer::Form1::instance().ekran_koruyucu_yap();
    }

    // system must be declared before system_env, because the member initializer reads
    // system.path() and members are built in declaration order.
    TempDir tools, system;
    ScopedEnv system_env{"TOBRENZA_SYSTEM_DIR", system.path().c_str()};
};

// The old x.scr is replaced, the 0755 mode comes across, and the source file stays in place.
TEST_F(InstallCopy, CopiesTheProgramIntoTheSystemDirectoryAsAScreenSaver) {
    write_file(tools.file("x.exe"), "new program");
    chmod(tools.file("x.exe").c_str(), 0755);
    write_file(system.file("x.scr"), "old program");
    install(tools.file("x.exe"));
    EXPECT_EQ(read_text(system.file("x.scr")), "new program");
    EXPECT_EQ(mode_of(system.file("x.scr")), 0755u);
    EXPECT_EQ(read_text(tools.file("x.exe")), "new program");
}

TEST_F(InstallCopy, FailuresReachTheCaller) {
    // A program file without the .exe extension: the source that is copied does not exist.
    write_file(tools.file("x.bin"), "program");
    // Given x.bin, the error names x.exe, the file that was looked for, and nothing is written to
    // the system directory.
    EXPECT_NE(runtime_error_of([&] { install(tools.file("x.bin")); }).find(tools.file("x.exe")),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(system.path()));

    write_file(tools.file("x.exe"), "program");
    std::string missing = system.file("savers");
    // The system directory is named but does not exist. The install throws naming it and does not
    // create it.
    ScopedEnv missing_dir("TOBRENZA_SYSTEM_DIR", missing.c_str());
    EXPECT_NE(runtime_error_of([&] { install(tools.file("x.exe")); }).find(missing),
              std::string::npos);
    EXPECT_FALSE(fs::exists(missing));

    // 144 characters fit the system's buffer; 145 do not.
    ASSERT_LT(system.path().size(), 140u);
    std::string longest = system.path() + "/" + std::string(143 - system.path().size(), 'd');
    ASSERT_EQ(longest.size(), 144u);
    fs::create_directory(longest);
    ScopedEnv longest_dir("TOBRENZA_SYSTEM_DIR", longest.c_str());
    install(tools.file("x.exe"));
    EXPECT_EQ(read_text(longest + "/x.scr"), "program");

    // One more character makes 145. The install then throws a message containing 144 and writes
    // nothing into the folder.
    std::string too_long = longest + "e";
    fs::create_directory(too_long);
    ScopedEnv too_long_dir("TOBRENZA_SYSTEM_DIR", too_long.c_str());
    EXPECT_NE(runtime_error_of([&] { install(tools.file("x.exe")); }).find("144"),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(too_long));
}

} // namespace
} // namespace testsupport
