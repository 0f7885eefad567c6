// The registry over the user's registry file, and the shell's reading of the screen-saver
// password setting through it.
#include "platform/services/advapi32.h"
#include "platform/services/registry_file.h"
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
#include <string_view>
#include <vector>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// The key path is relative to HKEY_CURRENT_USER and matches what the shell reads; the backslash is
// the registry's separator, not a file-system one.
const char* const kDesktop = "Control Panel\\Desktop";
const char* const kUsePassword = "ScreenSaveUsePassword";

// A registry file with one line under the user's desktop key.
std::string desktop(const std::string& line) {
    // The header and an empty line come first, then the key line, so `line` always lands under the
    // desktop key. For example, desktop("\"x\"=\"1\"") makes a file whose only value is x under
    // that key.
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" + line + "\n";
}

// The value ends with its own newline, so it can follow other lines directly.
const std::string kSetting = "\"ScreenSaveUsePassword\"=\"1\"\n";

// A registry file that sets the password setting to "1" after the given lines.
std::string setting_after(const std::string& lines) {
    // The key line and the setting come after `lines`, so any deletion, unreadable key or stray
    // value in `lines` has already been met when the setting is made. Whatever reading `lines`
    // leaves behind is then what the test sees.
    return "REGEDIT4\n\n" + lines + "\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" + kSetting;
}

// A text as a file in UTF-16LE with its byte-order mark, as registry exports are written.
std::string utf16_file(std::u16string_view text) {
    // The UTF-16LE byte-order mark comes first. Each code unit follows low byte first, so u'A'
    // becomes 0x41 then 0x00. Characters beyond U+FFFF already arrive as two surrogate units in a
    // std::u16string_view and are written as they are.
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The registry file in a private config folder ($XDG_CONFIG_HOME).
class RegistryFile : public testing::Test {
  protected:
    // Members are built in the order they are declared, so the folder exists before
    // XDG_CONFIG_HOME points at it. They are destroyed in reverse, so the variable is restored
    // before the folder goes.
    TempDir config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};

    // The file the registry reads lies under XDG_CONFIG_HOME; RegistryLocation checks this rule
    // below.
    std::string path() const { return config.file("tobrenza/registry.reg"); }
    void store(const std::string& text) const {
        // A fresh TempDir is empty (ReadingNeitherMakesNorChangesTheFile checks this), so the
        // tobrenza folder has to be made before writing.
        fs::create_directories(config.file("tobrenza"));
        write_file(path(), text);
    }
    // This asks for the same key and value that the shell's password switch reads, so the text and
    // the switch can be checked side by side.
    static std::string password_text() {
        return shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, kUsePassword);
    }
};

// --- what the shell reads ---

struct StoredCase {
    const char* name;
    // With std::nullopt nothing is stored, and the config folder stays empty.
    std::optional<std::string> file; // std::nullopt: no file
    std::string text;
    // This is the shell's switch: -1 when the password is on, 0 when it is off.
    std::int16_t enabled;
};

// This lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

// A DWORD reads as its decimal number, padded to three digits and cut to three. For example, 1000
// gives "1000", cut to "100", and 0xffffffff gives "4294967295", cut to "429". The switch follows
// the text's leading number: "007", "100" and "2\x\"y" turn it on, while "000", "0", "abc" and ""
// leave it off.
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
    // other types: each keeps its type, and the text is the data's first (size - 1) bytes
    {"dword_as_hex4", desktop("\"ScreenSaveUsePassword\"=hex(4):01,00,00,00"), "001", -1},
    {"expand_string_1_version_5",
     "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
     "\"ScreenSaveUsePassword\"=hex(2):31,00,\\\n  00,00\n",
     "1", -1},
    {"binary_12", desktop("\"ScreenSaveUsePassword\"=hex:31,32,00"), "12", -1},
    {"dword_1_in_utf16_file",
     utf16_file(u"Windows Registry Editor Version 5.00\r\n\r\n"
                u"[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                u"\"ScreenSaveUsePassword\"=dword:00000001\r\n\r\n"),
     "001", -1},
    // deletions take effect in the order of the lines
    {"value_deleted", desktop(kSetting + "\"ScreenSaveUsePassword\"=-"), "", 0},
    {"key_deleted", desktop(kSetting) + "[-HKEY_CURRENT_USER\\Control Panel]\n", "", 0},
    {"key_deleted_then_set", setting_after("[-HKEY_CURRENT_USER\\Control Panel\\Desktop]"), "1",
     -1},
    {"value_missing", desktop("\"ScreenSaveActive\"=\"1\""), "", 0},
    {"key_missing", "[HKEY_CURRENT_USER\\Control Panel\\Colors]\n\"ScreenSaveUsePassword\"=\"1\"\n",
     "", 0},
    {"under_another_root",
     "[HKEY_LOCAL_MACHINE\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=\"1\"\n", "", 0},
    {"empty_file", "", "", 0},
    {"no_file", std::nullopt, "", 0},
};

// This runs the shared file fixture once for each entry of kStoredCases.
class StoredSetting : public RegistryFile, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSetting, ReadsAsTextAndAsTheSwitch) {
    // Without a file the query must still answer: an empty text and the switch off.
    if (GetParam().file) store(*GetParam().file);
    EXPECT_EQ(password_text(), GetParam().text);
    EXPECT_EQ(shell::saver_password_enabled(), GetParam().enabled);
}

// Each instance is named after its case, so failures read as Cases/StoredSetting/dword_1 and so
// on.
INSTANTIATE_TEST_SUITE_P(Cases, StoredSetting, testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that differ only in form read alike, whatever else they hold. A line that cannot be
// read is skipped and the lines after it still count, except the values below a key line that
// cannot be read or below a deletion: they are skipped with it.
struct FormCase {
    const char* name;
    std::string file;
    std::string text;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case but the last two ends with the setting "1" under the desktop key. Those two put it
// below a key line that opens no key, so the value belongs to nothing and reads as "".
const FormCase kFormCases[] = {
    {"no_header", "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" + kSetting, "1"},
    {"version_5_header_crlf_bom",
     "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
     "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n\"ScreenSaveUsePassword\"=\"1\"\r\n",
     "1"},
    {"version_5_utf16_bom",
     utf16_file(u"Windows Registry Editor Version 5.00\r\n\r\n"
                u"[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                u"\"Wallpaper\"=\"C:\\\\Resimler\\\\\u00e7i\u00e7ek.bmp\"\r\n"
                u"\"ScreenSaveUsePassword\"=\"1\"\r\n\r\n"),
     "1"},
    {"comments_and_blanks",
     "; settings\nREGEDIT4\n\n  ; the desktop\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\n" +
         kSetting,
     "1"},
    {"other_case", "[hkey_current_user\\CONTROL PANEL\\desktop]\n\"screensaveusepassword\"=\"1\"\n",
     "1"},
    {"blanks_around_equals",
     "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\" = \"1\"  \n", "1"},
    {"key_named_twice",
     "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=\"0\"\n"
     "[HKEY_USERS\\x]\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" +
         kSetting,
     "1"},
    // other forms of value and key beside the setting
    {"binary_value", desktop("\"x\"=hex:01,02\n" + kSetting), "1"},
    {"continued_value",
     desktop("\"x\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,\\\n"
             "  74,00,25,00,00,00\n" +
             kSetting),
     "1"},
    {"typed_values",
     desktop("@=hex(0):\n\"m\"=hex(7):61,00,00,00,00,00\n\"q\"=hex(b):01,00,00,00,00,00,00,00\n" +
             kSetting),
     "1"},
    {"value_deletion", desktop("\"x\"=-\n" + kSetting), "1"},
    {"key_deletion", setting_after("[-HKEY_CURRENT_USER\\x]"), "1"},
    // lines that cannot be read amid good ones
    {"value_before_any_key", setting_after("\"x\"=\"1\""), "1"},
    {"unknown_root", setting_after("[HKEY_NOWHERE\\x]"), "1"},
    {"unclosed_key", setting_after("[HKEY_CURRENT_USER\\x"), "1"},
    {"root_key_deletion", setting_after("[-HKEY_CURRENT_USER]"), "1"},
    {"header_not_first", desktop("REGEDIT4\n" + kSetting), "1"},
    {"unknown_escape", desktop("\"x\"=\"a\\nb\"\n" + kSetting), "1"},
    {"unclosed_string", desktop("\"x\"=\"ab\n" + kSetting), "1"},
    {"text_after_value", desktop("\"x\"=\"ab\" junk\n" + kSetting), "1"},
    {"dword_too_long", desktop("\"x\"=dword:000000001\n" + kSetting), "1"},
    {"dword_not_hex", desktop("\"x\"=dword:0000000g\n" + kSetting), "1"},
    {"dword_empty", desktop("\"x\"=dword:\n" + kSetting), "1"},
    {"hex_byte_not_hex", desktop("\"x\"=hex:0g\n" + kSetting), "1"},
    {"hex_byte_too_long", desktop("\"x\"=hex:123\n" + kSetting), "1"},
    {"hex_byte_missing", desktop("\"x\"=hex:01,,02\n" + kSetting), "1"},
    {"hex_type_not_hex", desktop("\"x\"=hex(x):00\n" + kSetting), "1"},
    {"hex_type_unclosed", desktop("\"x\"=hex(2:00\n" + kSetting), "1"},
    {"continuation_missing", desktop("\"x\"=hex:01,\\\n" + kSetting), "1"},
    {"unknown_data", desktop("\"x\"=qword:1\n" + kSetting), "1"},
    {"no_equals", desktop("\"x\"\n" + kSetting), "1"},
    {"nul_bytes", desktop(std::string(3, '\0') + "\n" + kSetting), "1"},
    // the values below a key that is not opened belong to no key
    {"values_below_an_unreadable_key", desktop("[HKEY_NOWHERE\\x]\n" + kSetting), ""},
    {"values_below_a_deletion", desktop("[-HKEY_CURRENT_USER\\x]\n" + kSetting), ""},
};

// This runs the same fixture for each entry of kFormCases.
class FileForm : public RegistryFile, public testing::WithParamInterface<FormCase> {};

TEST_P(FileForm, ReadsAlikeAndSkipsOnlyTheLinesThatCannotBeRead) {
    store(GetParam().file);
    EXPECT_EQ(password_text(), GetParam().text);
    // Every non-empty expected text here is "1", so a non-empty text means the switch reads -1.
    EXPECT_EQ(shell::saver_password_enabled(), GetParam().text.empty() ? 0 : -1);
}

// Instances are named after their cases, as for StoredSetting.
INSTANTIATE_TEST_SUITE_P(Cases, FileForm, testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two different limits meet here: the file's size limit and, further down, the sparse file that
// must be refused before it is read.
TEST_F(RegistryFile, AFileOverTheSizeLimitReadsAsNoKeys) {
    const std::string setting = desktop("\"ScreenSaveUsePassword\"=dword:00000001");
    // Padded by a comment to the limit exactly, it still reads.
    const std::string at_limit =
        setting + ";" +
        std::string(platform::services::kMaxRegistryFileSize - setting.size() - 2, 'x') + "\n";
    ASSERT_EQ(at_limit.size(), platform::services::kMaxRegistryFileSize);
    store(at_limit);
    EXPECT_EQ(password_text(), "001");

    // One byte past the limit, the whole file reads as holding no keys, not just as lacking this
    // value.
    store(at_limit + "\n");
    EXPECT_EQ(password_text(), "");
    EXPECT_EQ(shell::saver_password_enabled(), 0);

    // A sparse file of 4 GiB is refused before it is read (reading it would take seconds and
    // more memory than the process may have).
    store(setting);
    // Growing the file leaves its bytes unwritten, so it stays sparse. Only the reported size says
    // 4 GiB, and that size alone must cause the refusal.
    fs::resize_file(path(), std::uintmax_t{4} << 30);
    EXPECT_EQ(password_text(), "");
    HKEY key = 0;
    // The key itself is not found, so the file was not partly read.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryFile, OnlyThePredefinedRootKeysAreAskedFor) {
    // HKEY_CLASSES_ROOT and HKEY_DYN_DATA bound the predefined roots that the test expects the
    // shell to accept. The values "first" and "last" only label them.
    store(desktop(kSetting) +
          "[HKEY_CLASSES_ROOT\\k]\n\"v\"=\"first\"\n[HKEY_DYN_DATA\\k]\n\"v\"=\"last\"\n");
    EXPECT_EQ(shell::query_registry_string(HKEY_CLASSES_ROOT, "k", "v"), "first");
    EXPECT_EQ(shell::query_registry_string(HKEY_DYN_DATA, "k", "v"), "last");

    // An opened key would answer, so an empty text shows that the registry was not asked.
    HKEY opened = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &opened), ERROR_SUCCESS);
    // `opened` is a live handle that RegOpenKeyExA would accept as a parent. An empty answer for
    // it therefore shows that the shell rejects any root outside the predefined ones before it
    // calls the registry. The other entries are small numbers, the value just past HKEY_DYN_DATA,
    // and the largest int32.
    const std::int32_t others[] = {opened, 1, 0, -1, HKEY_DYN_DATA + 1, 2147483647};
    for (std::int32_t root : others)
        EXPECT_EQ(shell::query_registry_string(root, "", kUsePassword), "") << root;
    DWORD size = 0;
    // The opened key still answers here, so the empty texts above did not come from a failing
    // registry.
    EXPECT_EQ(RegQueryValueExA(opened, kUsePassword, nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    RegCloseKey(opened);
}

TEST_F(RegistryFile, EveryPathClosesItsKey) {
    // The 300-byte value is larger than the shell's buffer, so "long" takes the too-small path and
    // "none" takes the not-found path. Each path must still close the key.
    store(desktop("\"long\"=\"" + std::string(300, 'x') + "\"\n" + kSetting));
    // Far more reads than there are handles: a key left open would soon use them all up.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, kUsePassword), "1");
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, "long"), "");
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, "none"), "");
    }
    HKEY key = 0;
    // If any of the 300 reads had leaked a handle, this open would have failed once the handles
    // ran out.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryFile, ReadingNeitherMakesNorChangesTheFile) {
    // A read with no file must leave the config folder empty; it must not create the tobrenza
    // folder or a default file.
    EXPECT_EQ(shell::saver_password_enabled(), 0);
    EXPECT_TRUE(fs::is_empty(config.path()));

    const std::string text = desktop(kSetting) + "; a comment\n";
    store(text);
    // The time is taken right after writing, so any rewrite during the read would change it.
    fs::file_time_type written = fs::last_write_time(path());
    EXPECT_EQ(shell::saver_password_enabled(), -1);
    EXPECT_EQ(read_text(path()), text);
    EXPECT_EQ(fs::last_write_time(path()), written);
    // The one entry is the registry file itself, so the read leaves no temporary or backup file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(config.file("tobrenza")), {}), 1);
}

// --- where the file is ---

TEST(RegistryLocation, XdgConfigHomeWhenAbsoluteElseTheHomeConfigFolder) {
    // HOME is set for the whole test, so every case can fall back to a known folder.
    TempDir home, config;
    ScopedEnv home_env("HOME", home.path().c_str());
    for (const std::string& folder : {config.path(), home.file(".config")}) {
        fs::create_directories(folder + "/tobrenza");
        // Each folder's file stores that folder's own path as the value, so the answer names the
        // folder that was read.
        write_file(folder + "/tobrenza/registry.reg",
                   desktop("\"ScreenSaveUsePassword\"=\"" + folder + "\""));
    }
    // Only an absolute XDG_CONFIG_HOME is used. Leaving it unset, setting it empty or giving it a
    // relative path all fall back to $HOME/.config.
    const std::pair<const char*, std::string> cases[] = {
        {config.path().c_str(), config.path()},
        {nullptr, home.file(".config")},
        {"", home.file(".config")},
        {"relative/config", home.file(".config")},
    };
    for (const auto& [xdg, folder] : cases) {
        // The variable is set inside the loop body, so each case's value is undone before the next
        // case is set.
        ScopedEnv xdg_env("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(shell::query_registry_string(HKEY_CURRENT_USER, kDesktop, kUsePassword), folder)
            << (xdg ? xdg : "unset");
    }
}

// --- the registry functions ---

class RegistryApi : public RegistryFile {
  protected:
    // All of RegistryApi's tests share this file and the key opened in SetUp.
    void SetUp() override {
        // "Control Panel Extra" sorts between "Control Panel" and the key below it.
        store("[HKEY_CURRENT_USER\\Control Panel Extra]\n"
              "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
              "@=\"default\"\n\"Text\"=\"abc\"\n\"Number\"=dword:12345678\n");
        // The path is given in other cases than the file's, so key names compare without regard to
        // case.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "control panel\\DESKTOP", 0, KEY_READ, &key),
                  ERROR_SUCCESS);
    }
    // The fixture's key stays open through every test and is closed only here.
    void TearDown() override { RegCloseKey(key); }
    HKEY key = 0;
};

TEST_F(RegistryApi, ValuesComeWithTheirTypeAndSizeAndASmallBufferAsksForMore) {
    DWORD type = 0, size = 0;
    // With no buffer, the call still reports the needed size: the three letters of "abc" plus the
    // terminating zero make 4.
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u); // with the terminating zero

    std::vector<BYTE> data(8, '*');
    size = 3;
    // A size of 3 is too small. The call fails with ERROR_MORE_DATA, sets size to the 4 it needs
    // and leaves every byte of the buffer as it was.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, data.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data, std::vector<BYTE>(8, '*'));
    // Size now holds the 4 written back by the failed call, so the retry fits exactly and the
    // bytes past the zero stay '*'.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(data, (std::vector<BYTE>{'a', 'b', 'c', 0, '*', '*', '*', '*'}));

    size = 8;
    // The DWORD 0x12345678 comes back low byte first.
    EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + 4),
              (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));

    // An empty name and a null name both select the key's default value, written "@" in the file.
    // std::string("default", 8) takes the terminating zero into the compared bytes.
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        size = 8;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(std::string(data.begin(), data.begin() + size), std::string("default", 8));
    }

    size = 8;
    EXPECT_EQ(RegQueryValueExA(key, "none", nullptr, &type, data.data(), &size),
              ERROR_FILE_NOT_FOUND);
    DWORD reserved = 0;
    // A non-null reserved pointer is rejected, and so is data passed without a size pointer.
    EXPECT_EQ(RegQueryValueExA(key, "Text", &reserved, &type, data.data(), &size),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, data.data(), nullptr),
              ERROR_INVALID_PARAMETER);
}

// Each value answers the type that it is stored with and its data: texts in UTF-8, the data
// of other types as it is written.
struct TypeCase {
    const char* name;
    // Every case builds its file with regedit4 or version5, or writes the same key by hand, so the
    // value to open is always v under HKEY_CURRENT_USER\k.
    std::string file; // with the value "v" under HKEY_CURRENT_USER\k
    DWORD type;
    std::vector<BYTE> data;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

// The REGEDIT4 form uses LF line ends, while version5 below uses CRLF as well as the version-5
// header.
std::string regedit4(const std::string& lines) {
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\k]\n" + lines + "\n";
}

std::string version5(const std::string& lines) {
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\k]\r\n" + lines +
           "\r\n";
}

// Hex bytes may be upper or lower case and may have blanks after the commas. A type number the
// reader does not know (0x100000) keeps that number and its bytes. In a version-5 file, hex text
// types are UTF-16LE and are turned into UTF-8, so the 8 bytes of "%A%" with its zero become 4. A
// backslash continues a hex list on the next line, which may start with spaces or a tab.
const TypeCase kTypeCases[] = {
    {"string", regedit4("\"v\"=\"abc\""), REG_SZ, {'a', 'b', 'c', 0}},
    {"dword", regedit4("\"v\"=dword:12345678"), REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
    {"binary", regedit4("\"v\"=hex:01,FF, 7f"), REG_BINARY, {0x01, 0xff, 0x7f}},
    {"binary_empty", regedit4("\"v\"=hex:"), REG_BINARY, {}},
    {"none", version5("\"v\"=hex(0):"), REG_NONE, {}},
    {"dword_as_hex", version5("\"v\"=hex(4):01,02,03,04"), REG_DWORD, {1, 2, 3, 4}},
    {"qword",
     version5("\"v\"=hex(b):01,02,03,04,05,06,07,08"),
     REG_QWORD,
     {1, 2, 3, 4, 5, 6, 7, 8}},
    {"type_of_its_own", version5("\"v\"=hex(100000):2a"), 0x100000, {0x2a}},
    // text types: in a version-5 file UTF-16LE, in a REGEDIT4 file as they are
    {"expand_string_regedit4",
     regedit4("\"v\"=hex(2):25,41,25,00"),
     REG_EXPAND_SZ,
     {'%', 'A', '%', 0}},
    {"expand_string_version_5_continued",
     version5("\"v\"=hex(2):25,00,41,00,\\\r\n  25,00,\\\r\n\t00,00"),
     REG_EXPAND_SZ,
     {'%', 'A', '%', 0}},
    {"multi_string_version_5",
     version5("\"v\"=hex(7):61,00,00,00,62,00,00,00,00,00"),
     REG_MULTI_SZ,
     {'a', 0, 'b', 0, 0}},
    // c with cedilla, then U+1F600 as a pair of surrogates
    {"string_as_hex_version_5",
     version5("\"v\"=hex(1):e7,00,3d,d8,00,de,00,00"),
     REG_SZ,
     {0xc3, 0xa7, 0xf0, 0x9f, 0x98, 0x80, 0}},
    {"string_in_utf16_file",
     utf16_file(u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\k]\r\n"
                u"\"v\"=\"\u00e7\"\r\n"),
     REG_SZ,
     {0xc3, 0xa7, 0}},
    {"later_line_wins", regedit4("\"v\"=\"a\"\n\"v\"=dword:1"), REG_DWORD, {1, 0, 0, 0}},
    {"deleted_and_set_again", regedit4("\"v\"=\"a\"\n\"v\"=-\n\"V\"=hex:05"), REG_BINARY, {5}},
};

class ValueType : public RegistryFile, public testing::WithParamInterface<TypeCase> {};

TEST_P(ValueType, ComesWithItsTypeAndData) {
    store(GetParam().file);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "k", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    // The 64 bytes of '*' are more than any case needs, so the size that comes back is exactly the
    // bytes written.
    std::vector<BYTE> data(64, '*');
    DWORD size = static_cast<DWORD>(data.size());
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, GetParam().type);
    // This check runs before the slice below, so a wrong size cannot read past the buffer.
    ASSERT_LE(size, data.size());
    EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + size), GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueType, testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryFile, AKeyDeletionRemovesTheKeyAndThoseBelowItWhereItStands) {
    // Within the file, lines take effect in order. Deleting a\b takes a\b\c with it but not a\bc.
    // a\b\d, made afterwards, brings a\b back as its parent. Deleting a key that does not exist
    // changes nothing. The last line, a root deletion, cannot be read and is skipped, so it
    // removes nothing.
    store("REGEDIT4\n"
          "[HKEY_CURRENT_USER\\a\\b\\c]\n\"v\"=\"1\"\n"
          "[HKEY_CURRENT_USER\\a\\bc]\n"
          "[HKEY_CURRENT_USER\\p\\q]\n"
          "[-HKEY_CURRENT_USER\\a\\b]\n"
          "[-HKEY_CURRENT_USER\\p\\q]\n"
          "[-HKEY_CURRENT_USER\\nothing]\n"
          "[HKEY_CURRENT_USER\\a\\b\\d]\n"
          "[-HKEY_CURRENT_USER]\n");
    const std::pair<const char*, LONG> cases[] = {
        {"a\\b\\c", ERROR_FILE_NOT_FOUND}, // deleted with its parent
        {"a\\b\\d", ERROR_SUCCESS},        // made after the deletion
        {"a\\b", ERROR_SUCCESS},
        {"a\\bc", ERROR_SUCCESS}, // a name that only starts alike
        {"p\\q", ERROR_FILE_NOT_FOUND},
        {"p", ERROR_SUCCESS}, // the parent of a deleted key stays
        {"nothing", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& [path, result] : cases) {
        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), result) << path;
        // When an open fails, `key` is 0, and closing 0 only returns ERROR_INVALID_HANDLE, which
        // is ignored here.
        RegCloseKey(key);
    }
}

TEST_F(RegistryApi, KeysOpenByPathAndByParentAndAMissingOneIsNotFound) {
    struct OpenCase {
        HKEY root;
        const char* path;
        LONG result;
    };
    // A trailing backslash is accepted, and an empty or null path opens the root itself. "Desk" is
    // only a prefix of "Desktop" and does not match it. The fixture's key can serve as a parent,
    // and 12345 is no handle at all.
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
        // The starting value -7 shows that a failed open writes 0, not that it leaves the output
        // untouched.
        HKEY opened = -7;
        EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, &opened), c.result)
            << c.root << " " << (c.path ? c.path : "null");
        EXPECT_EQ(opened != 0, c.result == ERROR_SUCCESS);
        RegCloseKey(opened);
    }

    // A key opened through another holds the same values.
    HKEY again = 0;
    // Opening with an empty path through `key` gives a second, separate handle to the same key,
    // closed on its own below.
    ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &again), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(again, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    RegCloseKey(again);
}

TEST_F(RegistryApi, AnOpenedKeyKeepsWhatTheFileHeldWhenItWasOpened) {
    // The file changes after SetUp opened `key`, but `key` still answers 4 bytes for "abc": a key
    // holds the file as it was read when it was opened.
    store(desktop("\"Text\"=\"changed\""));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);

    HKEY fresh = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &fresh), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(fresh, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // A key opened after the change sees "changed" plus its zero, which makes 8 bytes.
    EXPECT_EQ(size, 8u);
    RegCloseKey(fresh);
}

TEST_F(RegistryApi, HandlesRunOutAndComeBackAndClosingAnUnknownOneIsHarmless) {
    std::vector<HKEY> keys;
    HKEY opened = 0;
    LONG result = ERROR_SUCCESS;
    // The loop stops at the first failure or after 1000 handles. The check below expects the
    // failure to come before 1000.
    while ((result = RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &opened)) ==
               ERROR_SUCCESS &&
           keys.size() < 1000)
        keys.push_back(opened);
    EXPECT_EQ(result, ERROR_NOT_ENOUGH_MEMORY);
    // A failed open writes 0 into its output even after earlier successes.
    EXPECT_EQ(opened, 0);
    for (HKEY k : keys) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(keys.front()), ERROR_INVALID_HANDLE); // closed twice
    EXPECT_EQ(RegCloseKey(0), ERROR_INVALID_HANDLE);
    // Closing a predefined root is accepted as a no-op success.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    // Once the handles are closed, opening works again. The fixture's own key was opened before
    // the loop and not closed by it, so it still answers.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
}

} // namespace
} // namespace testsupport
