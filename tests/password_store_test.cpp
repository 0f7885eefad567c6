// The store of the screen-saver password: only a salted hash, owner-only rights, a replace in
// one step, no link followed, and a damaged store that lets no one through.
#include "platform/services/password_hash.h"
#include "platform/services/password_store.h"
#include "tests/password_fixture.h"
#include "tests/support/root_powers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using platform::services::store_password;
using platform::services::StoredPassword;
namespace fs = std::filesystem;

namespace {

// Uses lstat rather than stat, so a symbolic link reports its own type and mode instead of its
// target's; a failed call is recorded as a failed expectation and yields the zeroed mode.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// The file holds only the hash, not the typed text. The configuration folder and the store's
// folder are 0700, the file is a plain 0600 file, and a password that differs in any way does not
// match.
TEST(PasswordStore, KeepsOnlyASaltedHashThatOnlyTheUserMayRead) {
    PrivateConfig config;
    EXPECT_FALSE(StoredPassword::read().is_set()) << "no file, no password";
    ASSERT_TRUE(store_password(Typed(U"Gizli parola 7")));

    // Masking with 07777 drops the file-type bits and keeps the permission bits together with the
    // setuid, setgid and sticky bits, so an extra sticky bit would also fail.
    EXPECT_EQ(mode_of(config.config) & 07777, 0700u);
    EXPECT_EQ(mode_of(config.folder) & 07777, 0700u);
    mode_t mode = mode_of(config.file);
    EXPECT_TRUE(S_ISREG(mode));
    EXPECT_EQ(mode & 07777, 0600u);
    // A missing file gives an empty string, which fails the prefix check below instead of
    // throwing.
    std::string first = config.file_bytes().value_or("");
    // An rfind that starts at position 0 can only match there, so this is a prefix test.
    EXPECT_EQ(first.rfind("$y$", 0), 0u) << "a yescrypt hash";
    EXPECT_EQ(first.find("Gizli"), std::string::npos);

    StoredPassword stored = StoredPassword::read();
    EXPECT_TRUE(stored.is_set());
    EXPECT_TRUE(stored.matches(Typed(U"Gizli parola 7")));
    // Near misses: the case of one letter, a shorter text, one extra character, and the empty
    // text.
    for (const char32_t* other : {U"gizli parola 7", U"Gizli parola", U"Gizli parola 77", U""})
        EXPECT_FALSE(stored.matches(Typed(other)));

    // The same password again gets another salt.
    ASSERT_TRUE(store_password(Typed(U"Gizli parola 7")));
    // Same password, new salt: the file's bytes must change.
    EXPECT_NE(config.file_bytes(), first);
}

// The store is changed by writing a new file and renaming it over the old one. Leftovers named
// like an interrupted change are swept, and a file of the user's with a similar name is kept.
TEST(PasswordStore, ReplacesTheFileInOneStepAndLeavesNothingElse) {
    PrivateConfig config;
    ASSERT_TRUE(store_password(Typed(U"birinci")));
    // A second name for the first file: had the file been written over in place, the old
    // name would show the new hash.
    std::string old_name = config.home.file("old");
    // A hard link shares the file's inode, so it keeps the first hash only if the store gives the
    // new hash a new inode.
    ASSERT_EQ(link(config.file.c_str(), old_name.c_str()), 0);
    std::string first = config.file_bytes().value_or("");

    // What a change that was killed before its rename leaves, and a file of the user's.
    put(config.folder + "/.screensaver-password.4242.1", "");
    // A leftover that holds a real hash must go just as the empty one does.
    put(config.folder + "/.screensaver-password.4242.2", first);
    // Not of the leftover form, so it must survive; the listing below expects it.
    put(config.folder + "/.screensaver-password.yedek", first);

    ASSERT_TRUE(store_password(Typed(U"ikinci")));
    std::ifstream old(old_name);
    std::string old_text((std::istreambuf_iterator<char>(old)), {});
    // The old inode still holds the first hash, so it was never written in place.
    EXPECT_EQ(old_text, first);
    EXPECT_NE(config.file_bytes(), first);
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"ikinci")));
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(config.folder))
        entries.push_back(e.path().filename());
    std::sort(entries.begin(), entries.end());
    // Exactly two names remain: both numbered leftovers were removed and the user's file kept.
    EXPECT_EQ(entries,
              (std::vector<std::string>{".screensaver-password.yedek", "screensaver-password"}));
}

// Storing the empty text deletes the file, after which no password is set.
TEST(PasswordStore, AnEmptyPasswordRemovesIt) {
    PrivateConfig config;
    // With no file yet, the removal still counts as success.
    EXPECT_TRUE(store_password(Typed(U""))) << "nothing to remove";
    ASSERT_TRUE(store_password(Typed(U"eski")));
    ASSERT_TRUE(store_password(Typed(U"")));
    EXPECT_FALSE(fs::exists(config.file));
    EXPECT_FALSE(StoredPassword::read().is_set());
}

// A symbolic link in the file's place is not read through when checking, and the next store
// replaces the link itself with a plain 0600 file.
TEST(PasswordStore, APlantedLinkIsReplacedNotWrittenThrough) {
    PrivateConfig config;
    ASSERT_TRUE(store_password(Typed(U"eski")));
    std::string victim = config.home.file("victim");
    put(victim, "not to be touched");
    fs::remove(config.file);
    // The link points at a file the user owns elsewhere in the home folder.
    fs::create_symlink(victim, config.file);

    // Reading does not follow the link, so the old password no longer matches.
    EXPECT_FALSE(StoredPassword::read().matches(Typed(U"eski")));
    ASSERT_TRUE(store_password(Typed(U"yeni")));
    std::ifstream in(victim);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "not to be touched");
    // lstat sees a regular file here, so the link was replaced, not followed.
    EXPECT_TRUE(S_ISREG(mode_of(config.file)));
    EXPECT_EQ(mode_of(config.file) & 07777, 0600u);
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"yeni")));
}

// Whatever cannot be trusted counts as a password set that nothing matches, and the store
// tells what is wrong with it.
struct DamageCase {
    // Gives the instantiated test its name and is what PrintTo prints.
    const char* name;
    // Damages the store in `config`, whose configuration folder exists; `hash` is a good hash
    // of "doğru". Answers why the damage cannot be made here, or nothing when it was made.
    std::string (*damage)(const PrivateConfig& config, const std::string& hash);
    // The damage the store is expected to report for this case.
    platform::services::StoreDamage why;
    // The part of the path at fault, for a fault above the store's folder.
    std::string (*at)(const PrivateConfig& config) = nullptr;
};

// Found by gtest through argument-dependent lookup, so a failure names the case instead of dumping
// the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// create_directory does nothing if the folder already exists; chmod then sets the mode either way.
// The empty answer means the damage was made.
std::string plant_folder(const PrivateConfig& c, mode_t mode = 0700) {
    fs::create_directory(c.folder);
    chmod(c.folder.c_str(), mode);
    return "";
}

// The folder, private, with `text` in the store's file.
std::string plant_file(const PrivateConfig& c, const std::string& text, mode_t mode = 0700) {
    // The file is put in while the folder is still 0700, and only then is the folder's mode
    // changed. A folder closed to its owner could not take the file afterwards.
    plant_folder(c);
    put(c.file, text);
    chmod(c.folder.c_str(), mode);
    return "";
}

// A good hash in a file of the given mode, in a folder that others may enter but not write in.
std::string plant_file_of_mode(const PrivateConfig& c, const std::string& hash, mode_t mode) {
    // A 0755 folder passes the folder checks, so only the file's own mode is at fault.
    plant_file(c, hash, 0755);
    chmod(c.file.c_str(), mode);
    return "";
}

using platform::services::StoreDamage;
// Each entry plants one kind of damage on top of the configuration folder that the test creates.
const DamageCase kDamages[] = {
    {"EmptyFile", [](const PrivateConfig& c, const std::string&) { return plant_file(c, ""); },
     StoreDamage::file_empty},
    {"ALineFeedAlone",
     [](const PrivateConfig& c, const std::string&) { return plant_file(c, "\n"); },
     StoreDamage::file_empty},
    {"NotAHash",
     [](const PrivateConfig& c, const std::string&) { return plant_file(c, "doğru\n"); },
     StoreDamage::file_not_a_hash},
    {"CutShort",
     [](const PrivateConfig& c, const std::string& hash) {
         // Keeps the "$y$" start that a good hash has (checked in the test) but not the rest, so
         // only the form is wrong.
         return plant_file(c, hash.substr(0, 12));
     },
     StoreDamage::file_not_a_hash},
    {"AnotherKindOfHash",
     [](const PrivateConfig& c, const std::string&) {
         // A well-formed hash of another kind: any prefix but "$y$" is refused.
         return plant_file(c, "$1$abcdefgh$0123456789abcdefghijkl");
     },
     StoreDamage::file_not_a_hash},
    {"HashAndMore",
     [](const PrivateConfig& c, const std::string& hash) { return plant_file(c, hash + "\n#x\n"); },
     StoreDamage::file_not_a_hash},
    {"TooBig",
     [](const PrivateConfig& c, const std::string& hash) {
         // A good hash with 2000 spaces after it, so that size is what is wrong with it.
         return plant_file(c, hash + std::string(2000, ' '));
     },
     StoreDamage::file_too_big},
    {"LinkToAGoodHash",
     [](const PrivateConfig& c, const std::string& hash) {
         // Even a link to a good hash counts as damage: the link itself is the fault.
         plant_folder(c);
         put(c.home.file("elsewhere"), hash);
         fs::create_symlink(c.home.file("elsewhere"), c.file);
         return std::string();
     },
     StoreDamage::file_link},
    {"FolderInTheFilesPlace",
     [](const PrivateConfig& c, const std::string&) {
         plant_folder(c);
         // A folder where the file goes is not a plain file.
         fs::create_directory(c.file);
         return std::string();
     },
     StoreDamage::file_not_plain},
    {"FolderOthersMayWriteIn",
     [](const PrivateConfig& c, const std::string& hash) { return plant_file(c, hash, 0777); },
     StoreDamage::folder_open_to_others},
    {"FolderItsOwnerMayNotRead",
     [](const PrivateConfig& c, const std::string& hash) { return plant_file(c, hash, 0300); },
     StoreDamage::folder_closed},
    {"FolderItsOwnerMayNotEnter",
     [](const PrivateConfig& c, const std::string& hash) { return plant_file(c, hash, 0600); },
     StoreDamage::folder_closed},
    {"FileOthersMayWrite",
     [](const PrivateConfig& c, const std::string& hash) {
         return plant_file_of_mode(c, hash, 0666);
     },
     StoreDamage::file_open_to_others},
    {"FileTheGroupMayWrite",
     [](const PrivateConfig& c, const std::string& hash) {
         // Write access for the group alone is enough to refuse the file.
         return plant_file_of_mode(c, hash, 0620);
     },
     StoreDamage::file_open_to_others},
    {"AnotherUsersFile",
     [](const PrivateConfig& c, const std::string& hash) {
         // give_to_another_user reports failure when the process lacks the powers to do it; the
         // case is then skipped, not failed.
         plant_file_of_mode(c, hash, 0644);
         if (!give_to_another_user(c.file))
             return std::string("only root may give a file to another user");
         return std::string();
     },
     StoreDamage::file_of_another},
    {"ConfigurationFolderIsAFile",
     [](const PrivateConfig& c, const std::string& hash) {
         // The configuration folder is replaced by a file, so the fault lies above the store's
         // folder and is reported at the configuration path.
         fs::remove(c.config);
         put(c.config, hash);
         return std::string();
     },
     StoreDamage::parent_not_a_folder, [](const PrivateConfig& c) { return c.config; }},
    {"ConfigurationFolderCannotBeEntered",
     [](const PrivateConfig& c, const std::string& hash) {
         plant_file(c, hash);
         // Without the execute bit the folder cannot be entered, although it exists and holds a
         // good file.
         chmod(c.config.c_str(), 0600);
         return std::string();
     },
     StoreDamage::parent_closed, [](const PrivateConfig& c) { return c.config; }},
    {"FolderIsALink",
     [](const PrivateConfig& c, const std::string& hash) {
         // The real folder is private and holds a good hash, so only the link in the folder's
         // place is at fault.
         fs::create_directory(c.home.file("real"));
         chmod(c.home.file("real").c_str(), 0700);
         put(c.home.file("real/screensaver-password"), hash);
         fs::create_symlink(c.home.file("real"), c.folder);
         return std::string();
     },
     StoreDamage::folder_link},
    {"FileInTheFoldersPlace",
     [](const PrivateConfig& c, const std::string& hash) {
         // A file in the folder's place, holding a good hash.
         put(c.folder, hash);
         return std::string();
     },
     StoreDamage::folder_not_a_folder},
    {"AnotherUsersFolder",
     [](const PrivateConfig& c, const std::string& hash) {
         plant_file(c, hash);
         if (!give_to_another_user(c.folder))
             return std::string("only root may give a folder to another user");
         return std::string();
     },
     StoreDamage::folder_of_another},
};

class PasswordStoreDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(PasswordStoreDamage, IsSetMatchesNothingAndSaysWhy) {
    // Made by the store's own routine, so a failed match below comes from the damage and not from
    // the hash.
    const std::string hash = platform::services::hash_password(Typed(U"doğru"));
    ASSERT_EQ(hash.rfind("$y$", 0), 0u);
    PrivateConfig config;
    // Every damage function may take it for granted that the configuration folder exists.
    fs::create_directories(config.config);
    if (std::string why_not = GetParam().damage(config, hash); !why_not.empty())
        GTEST_SKIP() << why_not;
    StoredPassword stored = [] {
        // Root passes over permission bits, so the folder_closed and parent_closed cases would
        // read without error unless the read is made as an ordinary user.
        WithoutRootPowers as_a_user;
        return StoredPassword::read();
    }();
    EXPECT_TRUE(stored.is_set());
    EXPECT_FALSE(stored.matches(Typed(U"doğru")));
    EXPECT_EQ(stored.damage(), GetParam().why);
    // Only faults above the folder name a path; for the rest it stays empty.
    EXPECT_EQ(stored.fault().at, GetParam().at ? GetParam().at(config) : "");
    // So that a folder its owner may not read goes too.
    chmod(config.config.c_str(), 0700);
    // The configuration folder is reopened for ConfigurationFolderCannotBeEntered, and the store's
    // folder for the folder_closed cases.
    chmod(config.folder.c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PasswordStoreDamage, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// One trailing line feed after a good hash is accepted, unlike the extra line in HashAndMore.
TEST(PasswordStore, AGoodHashInItsPlaceReadsAsThePassword) {
    PrivateConfig config;
    const std::string hash = platform::services::hash_password(Typed(U"doğru"));
    fs::create_directories(config.folder);
    chmod(config.folder.c_str(), 0700);
    put(config.file, hash + "\n");
    StoredPassword stored = StoredPassword::read();
    EXPECT_TRUE(stored.matches(Typed(U"doğru")));
    EXPECT_EQ(stored.damage(), StoreDamage::none);
}

// Writing is refused into a folder others may write in and through a folder that is a symbolic
// link. In both cases nothing is created.
TEST(PasswordStore, NothingIsWrittenWhereOthersMayWriteOrThroughALinkedFolder) {
    PrivateConfig config;
    fs::create_directories(config.folder);
    chmod(config.folder.c_str(), 0777);
    EXPECT_FALSE(store_password(Typed(U"yeni")));
    EXPECT_FALSE(fs::exists(config.file));

    PrivateConfig linked;
    fs::create_directories(linked.config);
    std::string real = linked.home.file("real");
    fs::create_directory(real);
    fs::create_symlink(real, linked.folder);
    EXPECT_FALSE(store_password(Typed(U"yeni")));
    // The real folder behind the link stays empty: not even a temporary file was left there.
    EXPECT_TRUE(fs::is_empty(real));
}

// password_folder uses XDG_CONFIG_HOME only when it is set to an absolute path, and otherwise HOME
// followed by .config; the program's folder goes below either one.
TEST(PasswordFolder, ConfigurationFolderElseHome) {
    TempDir home;
    ScopedEnv home_env("HOME", home.path().c_str());
    struct Case {
        const char* config_home; // nullptr: unset
        std::string folder;
    };
    const Case cases[] = {
        {"/somewhere/config", "/somewhere/config/tobrenza"},
        {nullptr, home.path() + "/.config/tobrenza"},
        {"", home.path() + "/.config/tobrenza"},
        {"relative/config", home.path() + "/.config/tobrenza"}, // only an absolute path counts
    };
    for (const Case& c : cases) {
        // A new ScopedEnv is made on each pass; a null value unsets the variable.
        ScopedEnv config_env("XDG_CONFIG_HOME", c.config_home);
        EXPECT_EQ(platform::services::password_folder(), c.folder)
            << (c.config_home ? c.config_home : "(unset)");
    }
    ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);
    // store_password writes below the same fallback folder that password_folder answers.
    ASSERT_TRUE(store_password(Typed(U"ev")));
    EXPECT_TRUE(fs::exists(home.path() + "/.config/tobrenza/screensaver-password"));
}

} // namespace
