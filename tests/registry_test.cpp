// The registry over the user's registry file, and the shell's reading of the screen-saver
// password setting through it.
#include "platform/services/advapi32.h"
#include "shell/registry_query.h"
#include "tests/bmp_fixture.h"
#include "tests/support/process.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

const char* const kDesktop = "Control Panel\\Desktop";
const char* const kUsePassword = "ScreenSaveUsePassword";

// A registry file with one line under the user's desktop key.
std::string desktop(const std::string& line) {
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" + line + "\n";
}

// The registry file in a private config folder ($XDG_CONFIG_HOME).
class RegistryFile : public testing::Test {
  protected:
    TempDir config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};

    std::string path() const { return config.file("tobrenza/registry.reg"); }
    void store(const std::string& text) const {
        fs::create_directories(config.file("tobrenza"));
        write_file(path(), text);
    }
    static std::string password_text() {
        return shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, kUsePassword);
    }
};

// --- what the shell reads ---

struct StoredCase {
    const char* name;
    std::optional<std::string> file; // std::nullopt: no file
    std::string text;
    std::int16_t enabled;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

const StoredCase kStoredCases[] = {
    {"dword_1", desktop("\"ScreenSaveUsePassword\"=dword:00000001"), "001", -1},
    {"dword_0", desktop("\"ScreenSaveUsePassword\"=dword:00000000"), "000", 0},
    {"dword_7", desktop("\"ScreenSaveUsePassword\"=dword:00000007"), "007", -1},
    {"dword_250", desktop("\"ScreenSaveUsePassword\"=dword:000000fa"), "250", -1},
    // the formatted number is cut to three characters
    {"dword_1000", desktop("\"ScreenSaveUsePassword\"=dword:000003e8"), "100", -1},
    {"dword_largest", desktop("\"ScreenSaveUsePassword\"=dword:ffffffff"), "429", -1},
    {"string_1", desktop("\"ScreenSaveUsePassword\"=\"1\""), "1", -1},
    {"string_0", desktop("\"ScreenSaveUsePassword\"=\"0\""), "0", 0},
    {"string_abc", desktop("\"ScreenSaveUsePassword\"=\"abc\""), "abc", 0},
    {"string_empty", desktop("\"ScreenSaveUsePassword\"=\"\""), "", 0},
    {"string_escapes", desktop(R"("ScreenSaveUsePassword"="2\\x\"y")"), R"(2\x"y)", -1},
    // 254 bytes and the terminating zero fill the 255 bytes; one more does not fit
    {"string_254_bytes", desktop("\"ScreenSaveUsePassword\"=\"" + std::string(254, '9') + "\""),
     std::string(254, '9'), -1},
    {"string_255_bytes", desktop("\"ScreenSaveUsePassword\"=\"" + std::string(255, '9') + "\""), "",
     0},
    {"value_missing", desktop("\"ScreenSaveActive\"=\"1\""), "", 0},
    {"key_missing", "[HKEY_CURRENT_USER\\Control Panel\\Colors]\n\"ScreenSaveUsePassword\"=\"1\"\n",
     "", 0},
    {"under_another_root",
     "[HKEY_LOCAL_MACHINE\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=\"1\"\n", "", 0},
    {"empty_file", "", "", 0},
    {"no_file", std::nullopt, "", 0},
};

class StoredSetting : public RegistryFile, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSetting, ReadsAsTextAndAsTheSwitch) {
    if (GetParam().file) store(*GetParam().file);
    EXPECT_EQ(password_text(), GetParam().text);
    EXPECT_EQ(shell::saver_password_enabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredSetting, testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that differ only in form read alike; a file with any malformed line reads as empty.
struct FormCase {
    const char* name;
    std::string file;
    bool readable;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kSetting = "\"ScreenSaveUsePassword\"=\"1\"\n";

const FormCase kFormCases[] = {
    {"no_header", "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" + kSetting, true},
    {"version_5_header_crlf_bom",
     "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
     "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"ScreenSaveUsePassword\"=\"1\"\r\n",
     true},
    {"comments_and_blanks",
     "; settings\nREGEDIT4\n\n  ; the desktop\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\n" +
         kSetting,
     true},
    {"other_case", "[hkey_current_user\\CONTROL PANEL\\desktop]\n\"screensaveusepassword\"=\"1\"\n",
     true},
    {"blanks_around_equals",
     "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\" = \"1\"  \n", true},
    {"key_named_twice",
     "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=\"0\"\n"
     "[HKEY_USERS\\x]\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" +
         kSetting,
     true},
    {"value_before_any_key", "\"x\"=\"1\"\n" + desktop(kSetting), false},
    {"unknown_root", desktop(kSetting) + "[HKEY_NOWHERE\\x]\n", false},
    {"key_deletion", desktop(kSetting) + "[-HKEY_CURRENT_USER\\x]\n", false},
    {"unclosed_key", desktop(kSetting) + "[HKEY_CURRENT_USER\\x\n", false},
    {"header_not_first", desktop(kSetting) + "REGEDIT4\n", false},
    {"unknown_escape", desktop(kSetting) + "\"x\"=\"a\\nb\"\n", false},
    {"unclosed_string", desktop(kSetting) + "\"x\"=\"ab\n", false},
    {"text_after_value", desktop(kSetting) + "\"x\"=\"ab\" junk\n", false},
    {"dword_too_long", desktop(kSetting) + "\"x\"=dword:000000001\n", false},
    {"dword_not_hex", desktop(kSetting) + "\"x\"=dword:0000000g\n", false},
    {"dword_empty", desktop(kSetting) + "\"x\"=dword:\n", false},
    {"binary_value", desktop(kSetting) + "\"x\"=hex:01,02\n", false},
    {"value_deletion", desktop(kSetting) + "\"x\"=-\n", false},
    {"no_equals", desktop(kSetting) + "\"x\"\n", false},
};

class FileForm : public RegistryFile, public testing::WithParamInterface<FormCase> {};

TEST_P(FileForm, WellFormedFilesReadAlikeAndAMalformedOneReadsAsEmpty) {
    store(GetParam().file);
    EXPECT_EQ(password_text(), GetParam().readable ? "1" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FileForm, testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryFile, OnlyThePredefinedRootKeysAreAskedFor) {
    store(desktop(kSetting) +
          "[HKEY_CLASSES_ROOT\\k]\n\"v\"=\"first\"\n[HKEY_DYN_DATA\\k]\n\"v\"=\"last\"\n");
    EXPECT_EQ(shell::query_registry_string(HKEY_CLASSES_ROOT, "k", "v"), "first");
    EXPECT_EQ(shell::query_registry_string(HKEY_DYN_DATA, "k", "v"), "last");

    // An opened key would answer, so an empty text shows that the registry was not asked.
    HKEY opened = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &opened), ERROR_SUCCESS);
    const std::int32_t others[] = {opened, 1, 0, -1, HKEY_DYN_DATA + 1, 2147483647};
    for (std::int32_t root : others)
        EXPECT_EQ(shell::query_registry_string(root, "", kUsePassword), "") << root;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(opened, kUsePassword, nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    RegCloseKey(opened);
}

TEST_F(RegistryFile, EveryPathClosesItsKey) {
    store(desktop("\"long\"=\"" + std::string(300, 'x') + "\"\n" + kSetting));
    // Far more reads than there are handles: a key left open would soon use them all up.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, kUsePassword), "1");
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, "long"), "");
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, "none"), "");
    }
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryFile, ReadingNeitherMakesNorChangesTheFile) {
    EXPECT_EQ(shell::saver_password_enabled(), 0);
    EXPECT_TRUE(fs::is_empty(config.path()));

    const std::string text = desktop(kSetting) + "; a comment\n";
    store(text);
    fs::file_time_type written = fs::last_write_time(path());
    EXPECT_EQ(shell::saver_password_enabled(), -1);
    EXPECT_EQ(read_text(path()), text);
    EXPECT_EQ(fs::last_write_time(path()), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(config.file("tobrenza")), {}), 1);
}

// --- where the file is ---

TEST(RegistryLocation, XdgConfigHomeWhenAbsoluteElseTheHomeConfigFolder) {
    TempDir home, config;
    ScopedEnv home_env("HOME", home.path().c_str());
    for (const std::string& folder : {config.path(), home.file(".config")}) {
        fs::create_directories(folder + "/tobrenza");
        write_file(folder + "/tobrenza/registry.reg",
                   desktop("\"ScreenSaveUsePassword\"=\"" + folder + "\""));
    }
    const std::pair<const char*, std::string> cases[] = {
        {config.path().c_str(), config.path()},
        {nullptr, home.file(".config")},
        {"", home.file(".config")},
        {"relative/config", home.file(".config")},
    };
    for (const auto& [xdg, folder] : cases) {
        ScopedEnv xdg_env("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, kUsePassword), folder)
            << (xdg ? xdg : "unset");
    }
}

// --- the registry functions ---

class RegistryApi : public RegistryFile {
  protected:
    void SetUp() override {
        // "Control Panel Extra" sorts between "Control Panel" and the key below it.
        store("[HKEY_CURRENT_USER\\Control Panel Extra]\n"
              "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
              "@=\"default\"\n\"Text\"=\"abc\"\n\"Number\"=dword:12345678\n");
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "control panel\\DESKTOP", 0, KEY_READ, &key),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(key); }
    HKEY key = 0;
};

TEST_F(RegistryApi, ValuesComeWithTheirTypeAndSizeAndASmallBufferAsksForMore) {
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u); // with the terminating zero

    std::vector<BYTE> data(8, '*');
    size = 3;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, data.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data, std::vector<BYTE>(8, '*'));
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(data, (std::vector<BYTE>{'a', 'b', 'c', 0, '*', '*', '*', '*'}));

    size = 8;
    EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + 4),
              (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));

    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        size = 8;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(std::string(data.begin(), data.begin() + size), std::string("default", 8));
    }

    size = 8;
    EXPECT_EQ(RegQueryValueExA(key, "none", nullptr, &type, data.data(), &size),
              ERROR_FILE_NOT_FOUND);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", &reserved, &type, data.data(), &size),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, data.data(), nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryApi, KeysOpenByPathAndByParentAndAMissingOneIsNotFound) {
    struct OpenCase {
        HKEY root;
        const char* path;
        LONG result;
    };
    const OpenCase cases[] = {
        {HKEY_CURRENT_USER, "Control Panel", ERROR_SUCCESS}, // only named by a key below it
        {HKEY_CURRENT_USER, "Control Panel\\Desktop\\", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, nullptr, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Control Panel\\Desk", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, "Control Panel\\Desktop\\More", ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "Control Panel\\Desktop", ERROR_FILE_NOT_FOUND},
        {key, "", ERROR_SUCCESS},
        {key, "More", ERROR_FILE_NOT_FOUND},
        {12345, "", ERROR_INVALID_HANDLE},
    };
    for (const OpenCase& c : cases) {
        HKEY opened = -7;
        EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, &opened), c.result)
            << c.root << " " << (c.path ? c.path : "null");
        EXPECT_EQ(opened != 0, c.result == ERROR_SUCCESS);
        RegCloseKey(opened);
    }

    // A key opened through another holds the same values.
    HKEY again = 0;
    ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &again), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(again, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    RegCloseKey(again);
}

TEST_F(RegistryApi, AnOpenedKeyKeepsWhatTheFileHeldWhenItWasOpened) {
    store(desktop("\"Text\"=\"changed\""));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);

    HKEY fresh = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &fresh), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(fresh, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    RegCloseKey(fresh);
}

TEST_F(RegistryApi, HandlesRunOutAndComeBackAndClosingAnUnknownOneIsHarmless) {
    std::vector<HKEY> keys;
    HKEY opened = 0;
    LONG result = ERROR_SUCCESS;
    while ((result = RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &opened)) ==
               ERROR_SUCCESS &&
           keys.size() < 1000)
        keys.push_back(opened);
    EXPECT_EQ(result, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(opened, 0);
    for (HKEY k : keys) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(keys.front()), ERROR_INVALID_HANDLE); // closed twice
    EXPECT_EQ(RegCloseKey(0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
}

} // namespace
} // namespace testsupport
