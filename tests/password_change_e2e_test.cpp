// The password change (/A), end to end: the dialog as the user sees it, what it stores, its
// error boxes, cancelling, and the window that owns it.
#include "platform/services/password_hash.h"
#include "tests/password_dialog_fixture.h"
#include "tests/support/root_powers.h"

#include <filesystem>
#include <sys/stat.h>

using namespace testsupport;
namespace fs = std::filesystem;
using platform::services::StoredPassword;

namespace {

// Differs from PasswordChangeUnderAWindowManager only in the flag it hands the fixture, which is
// false here.
class PasswordChange : public PasswordDialogTest {
  protected:
    PasswordChange() : PasswordDialogTest(false) {}
};

class PasswordChangeUnderAWindowManager : public PasswordDialogTest {
  protected:
    PasswordChangeUnderAWindowManager() : PasswordDialogTest(true) {}
};

TEST_F(PasswordChange, TheFirstPasswordIsStoredAsASaltedHashOnly) {
    open();
    // With no password stored, the dialog asks only for the new password and its confirmation: two
    // labels and two empty fields.
    EXPECT_EQ(parts(dialog_, "Static"),
              (std::vector<std::string>{"Yeni parola:", "Yeni parolayı onaylayın:"}));
    EXPECT_EQ(parts(dialog_, "Edit"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(parts(dialog_, "Button"), (std::vector<std::string>{"Tamam", "İptal"}));
    auto g = x_.geometry(dialog_);
    ASSERT_TRUE(g);
    // Centred on the 1280 by 1024 display with integer division; for example, a dialog 300 pixels
    // wide would sit at x 490.
    EXPECT_EQ(g->x, (1280 - g->w) / 2);
    EXPECT_EQ(g->y, (1024 - g->h) / 2);

    fill_in({"Gizli.Parola7", "Gizli.Parola7"});
    expect_exit();
    struct stat st {};
    // lstat, not stat, so a link in the file's place fails S_ISREG instead of reporting on its
    // target.
    ASSERT_EQ(lstat(config_.file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::string bytes = config_.file_bytes().value_or("");
    // The stored bytes hold a hash with the "$y$" prefix and no part of the typed password, and
    // matches() shows that the hash still accepts it.
    EXPECT_NE(bytes.find("$y$"), std::string::npos);
    EXPECT_EQ(bytes.find("Gizli"), std::string::npos);
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"Gizli.Parola7")));
}

TEST_F(PasswordChange, AWrongOldPasswordChangesNothingAndTheDialogStays) {
    ASSERT_TRUE(platform::services::store_password(Typed(U"eski1")));
    const auto before = config_.file_bytes();
    open();
    EXPECT_EQ(
        parts(dialog_, "Static"),
        (std::vector<std::string>{"Eski parola:", "Yeni parola:", "Yeni parolayı onaylayın:"}));
    EXPECT_EQ(parts(dialog_, "Edit").size(), 3u);

    // A wrong old password brings up an error box, leaves the file's bytes as they were, and keeps
    // the process, and so the dialog, running.
    fill_in({"yanlis", "yeni2", "yeni2"});
    EXPECT_EQ(error_box(), "Eski parola yanlış.");
    EXPECT_EQ(config_.file_bytes(), before);
    EXPECT_TRUE(run_->running());
    // The fields were cleared: what is typed now is all they hold.
    fill_in({"eski1", "yeni2", "yeni2"});
    expect_exit();
    StoredPassword stored = StoredPassword::read();
    EXPECT_TRUE(stored.matches(Typed(U"yeni2")));
    // The old password no longer matching shows that the hash was replaced rather than added to.
    EXPECT_FALSE(stored.matches(Typed(U"eski1")));
}

TEST_F(PasswordChange, NewPasswordsThatDifferAreRefused) {
    open();
    fill_in({"bir", "iki"});
    // Refused before anything is written: no file exists afterwards.
    EXPECT_EQ(error_box(), "Yeni parolalar aynı değil.");
    EXPECT_FALSE(fs::exists(config_.file));
    // The dialog survives the error box, so a matching pair typed in the same run is stored.
    fill_in({"uc", "uc"});
    expect_exit();
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"uc")));
}

TEST_F(PasswordChange, AnEmptyNewPasswordRemovesTheOldOne) {
    ASSERT_TRUE(platform::services::store_password(Typed(U"eski1")));
    open();
    // The old password is still required; two empty new fields then delete the file rather than
    // store an empty password, so is_set() turns false.
    fill_in({"eski1", "", ""});
    expect_exit();
    EXPECT_FALSE(fs::exists(config_.file));
    EXPECT_FALSE(StoredPassword::read().is_set());
}

TEST_F(PasswordChange, EditingKeysAndClicksActOnTheFieldWithTheFocus) {
    open();
    // Keys go to the focused field: the first field ends as "abc", Tab moves to the second, which
    // gets "abc", and Shift+Tab returns so that "d" makes the first field "abcd".
    type("abcx");
    x_.press_key(XK_BackSpace); // abc
    x_.press_key(XK_Tab);
    type("abc");
    x_.key_down(XK_Shift_L);
    x_.press_key(XK_Tab); // back to the first field
    x_.key_up(XK_Shift_L);
    type("d"); // abcd
    std::vector<Window> edits;
    for (Window c : x_.children(dialog_))
        if (x_.wm_class(c).value_or(WmClass{}).class_name == "Edit") edits.push_back(c);
    ASSERT_EQ(edits.size(), 2u);
    auto g = x_.geometry(edits[1]);
    // The click must move the focus to the second field; otherwise the last "d" would go to the
    // first field, giving "abcdd" against "abc", and Return would raise a mismatch instead of
    // storing "abcd".
    x_.move_pointer(g->x + 10, g->y + 10);
    x_.click();
    type("d"); // abcd
    x_.press_key(XK_Return);
    expect_exit();
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"abcd")));
}

TEST_F(PasswordChange, ShiftLetGoWhileAnErrorBoxShowsLeavesTabGoingForward) {
    ASSERT_TRUE(platform::services::store_password(Typed(U"eski1")));
    open();
    type_fields({"eski1", "yeni", "yeni"});
    // Shift, held for a last "!", is still down at Enter and comes up in the error box.
    x_.key_down(XK_Shift_L);
    // Shift+1 makes the last field end in "!", so the new passwords differ and Return opens the
    // mismatch box.
    x_.press_key(XK_1);
    x_.press_key(XK_Return);
    auto box = x_.wait_for_window(kBoxTitle, kPatience);
    ASSERT_EQ(box.size(), 1u);
    ASSERT_TRUE(focus_comes_to(box[0]));
    // Shift comes up while the box, not the dialog, has the focus; the Tab used by fill_in below
    // must still move forward to the confirmation field.
    x_.key_up(XK_Shift_L);
    EXPECT_EQ(error_box(), "Yeni parolalar aynı değil.");
    // The new password's field has the focus; Tab goes on to its confirmation.
    fill_in({"yeni2", "yeni2"});
    expect_exit();
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"yeni2")));
}

TEST_F(PasswordChange, CancellingChangesNothing) {
    ASSERT_TRUE(platform::services::store_password(Typed(U"eski1")));
    const auto before = config_.file_bytes();
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"Esc", [this] { x_.press_key(XK_Escape); }},
        {"İptal",
         [this] {
             for (Window c : x_.children(dialog_))
                 if (x_.caption(c) == "İptal") {
                     auto g = x_.geometry(c);
                     x_.move_pointer(g->x + 5, g->y + 5);
                     x_.click();
                 }
         }},
        {"close button", [this] { x_.send_wm_delete(dialog_); }},
        {"Alt+F4",
         [this] {
             x_.key_down(XK_Alt_L);
             x_.press_key(XK_F4);
             x_.key_up(XK_Alt_L);
         }},
    };
    // Each way of cancelling runs in its own process after all three fields are filled, and each
    // must leave the file byte for byte as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        type_fields({"eski1", "yeni", "yeni"});
        c.cancel();
        expect_exit();
        EXPECT_EQ(config_.file_bytes(), before);
    }
}

TEST_F(PasswordChange, TheWindowNamedAfterTheSwitchOwnsTheDialog) {
    // An existing top-level window whose id is handed to /A as the owner.
    Window owner = x_.create_window(50, 50, 300, 200, "Ekran ayarları");
    Window gone = x_.create_window(60, 60, 100, 100, "gone", false);
    // Destroyed at once, so its id names no window and must be ignored, just like an empty or zero
    // argument.
    x_.destroy_window(gone);
    struct Case {
        std::string argument;
        std::optional<std::vector<long>> transient_for;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"0", std::nullopt},
        {std::to_string(owner), std::vector<long>{static_cast<long>(owner)}},
        {std::to_string(gone), std::nullopt}, // a window that does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("/A " + c.argument);
        open(c.argument);
        // The dialog gets WM_TRANSIENT_FOR only for a live window, holding just that window's id;
        // in every other case the property is absent.
        EXPECT_EQ(x_.property_cardinals(dialog_, "WM_TRANSIENT_FOR"), c.transient_for);
        x_.press_key(XK_Escape);
        expect_exit();
    }
    // Every run was cancelled with Escape, so not even the configuration folder was made.
    EXPECT_FALSE(fs::exists(config_.config)) << "nothing stored";
}

// --- a store that cannot be trusted ---

struct DamageCase {
    const char* name;
    // Damages the store in `config`, whose folder exists (0700) and holds the settings file
    // registry.reg; `hash` is a good hash of the password "doğru". Answers why the damage
    // cannot be made here, or nothing when it was made.
    std::string (*damage)(const PrivateConfig& config, const std::string& hash);
    // As the box gives them, with the paths of the folder, the file and the configuration
    // folder as {folder}, {file} and {config}.
    const char* reason;
    const char* advice;
};

// The hash in the file, and the folder made as private as a mode can make it: what is left
// is only the folder's fault.
std::string folder_mode(const PrivateConfig& c, const std::string& hash, mode_t mode) {
    put(c.file, hash + "\n");
    chmod(c.folder.c_str(), mode);
    return "";
}

// Given as the reason to skip when children keep root's powers, because a mode that shuts out the
// owner would not stop them.
constexpr const char* kRootPowersKept = "the program would run with root's powers over files";
constexpr const char* kRemoveTheFile = "Bu dosya silinirse yeni bir parola belirlenebilir.";
// The {folder} placeholder is filled in by with_paths in the test; the expected command puts the
// path in single quotes.
constexpr const char* kMakeItPrivate =
    "Klasörü yalnızca sizin kullanabileceğiniz hale getirmek için şu komutu çalıştırın:\n"
    "chmod 700 '{folder}'";

// A good hash in a file of the given mode, in a folder that others may enter but not write in.
std::string file_mode(const PrivateConfig& c, const std::string& hash, mode_t mode) {
    put(c.file, hash + "\n");
    chmod(c.file.c_str(), mode);
    // Mode 0755 lets others enter the folder but not write in it, so the file's own mode is the
    // only fault left.
    chmod(c.folder.c_str(), 0755);
    return "";
}

const DamageCase kDamages[] = {
    {"ZeroBytes",
     [](const PrivateConfig& c, const std::string&) {
         put(c.file, "");
         return std::string();
     },
     "dosya boş", kRemoveTheFile},
    {"Junk",
     [](const PrivateConfig& c, const std::string&) {
         put(c.file, "doğru\n");
         return std::string();
     },
     "dosyada geçerli bir parola özeti yok", kRemoveTheFile},
    {"TooBig",
     [](const PrivateConfig& c, const std::string& hash) {
         // The good hash is followed by 4096 '#' characters and no line feed, so the file's size
         // is the fault.
         put(c.file, hash + std::string(4096, '#'));
         return std::string();
     },
     "dosya bir parola dosyası olamayacak kadar büyük", kRemoveTheFile},
    {"LinkToAGoodHash",
     [](const PrivateConfig& c, const std::string& hash) {
         put(c.home.file("elsewhere"), hash + "\n");
         // The link points at a file that holds a good hash, so the link itself, not its content,
         // is what must be refused.
         fs::create_symlink(c.home.file("elsewhere"), c.file);
         return std::string();
     },
     "dosya bir sembolik bağlantı", kRemoveTheFile},
    {"FolderInTheFilesPlace",
     [](const PrivateConfig& c, const std::string&) {
         // The advice lists the folder's contents in byte order, which puts the dot file first:
         // ".gizli, notlar.txt".
         fs::create_directory(c.file);
         put(c.file + "/notlar.txt", "");
         put(c.file + "/.gizli", "");
         return std::string();
     },
     "düz bir dosya değil",
     "Bu klasör silinirse yeni bir parola belirlenebilir.\nKlasörle birlikte içindekiler de "
     "silinir: .gizli, notlar.txt."},
    {"FolderTheGroupMayWriteIn",
     [](const PrivateConfig& c, const std::string& hash) { return folder_mode(c, hash, 0770); },
     "bulunduğu klasöre başkaları da yazabiliyor", kMakeItPrivate},
    {"FolderAnyoneMayWriteIn",
     [](const PrivateConfig& c, const std::string& hash) { return folder_mode(c, hash, 0777); },
     "bulunduğu klasöre başkaları da yazabiliyor", kMakeItPrivate},
    {"FolderItsOwnerMayNotRead",
     [](const PrivateConfig& c, const std::string& hash) {
         if (!children_run_as_users()) return std::string(kRootPowersKept);
         return folder_mode(c, hash, 0300);
     },
     "bulunduğu klasörün izinleri onu sizin de açmanıza izin vermiyor", kMakeItPrivate},
    {"FileOthersMayWrite",
     [](const PrivateConfig& c, const std::string& hash) { return file_mode(c, hash, 0666); },
     "dosyaya başkaları da yazabiliyor",
     "Dosyayı yalnızca sizin yazabileceğiniz hale getirmek için şu komutu çalıştırın:\n"
     "chmod 600 '{file}'"},
    {"AnotherUsersFile",
     [](const PrivateConfig& c, const std::string& hash) {
         file_mode(c, hash, 0644);
         // This fails unless the test runs as root, and the returned reason then skips the case.
         if (!give_to_another_user(c.file))
             return std::string("only root may give a file to another user");
         return std::string();
     },
     "dosya başka bir kullanıcıya ait", kRemoveTheFile},
    {"ConfigurationFolderIsAFile",
     [](const PrivateConfig& c, const std::string& hash) {
         // The whole configuration tree is removed and a file with a good hash takes the
         // configuration folder's path, so {config} names a file.
         fs::remove_all(c.config);
         put(c.config, hash + "\n");
         return std::string();
     },
     "yolundaki {config} bir klasör değil",
     "Bu yolda bir klasör olması gerekir: o dosya başka bir yere taşınırsa ya da "
     "XDG_CONFIG_HOME başka bir klasörü gösterirse yeni bir parola belirlenebilir."},
    {"ConfigurationFolderCannotBeEntered",
     [](const PrivateConfig& c, const std::string& hash) {
         if (!children_run_as_users()) return std::string(kRootPowersKept);
         put(c.file, hash + "\n");
         // Mode 0600 takes away the search bit, so the configuration folder cannot be entered; the
         // test sets 0700 again at its end.
         chmod(c.config.c_str(), 0600);
         return std::string();
     },
     "yolundaki {config} klasörüne girilemiyor",
     "Parola dosyasına ulaşılabilmesi için bu klasöre girilebilmesi gerekir: bunu klasörün "
     "sahibi ya da sistem yöneticisi sağlayabilir."},
    {"FolderIsALink",
     [](const PrivateConfig& c, const std::string& hash) {
         fs::create_directory(c.home.file("real"));
         chmod(c.home.file("real").c_str(), 0700);
         put(c.home.file("real/screensaver-password"), hash + "\n");
         // registry.reg moves into the real folder first because fs::remove deletes only an empty
         // directory; the link then takes the folder's place.
         fs::rename(c.folder + "/registry.reg", c.home.file("real/registry.reg"));
         fs::remove(c.folder);
         fs::create_directory_symlink(c.home.file("real"), c.folder);
         return std::string();
     },
     "bulunduğu klasörün yerinde bir sembolik bağlantı var",
     "Bu bağlantı silinirse (gösterdiği yer olduğu gibi kalır), yeni parola belirlenirken "
     "yerine yalnızca sizin kullanabileceğiniz bir klasör yapılır."},
    {"FileInTheFoldersPlace",
     [](const PrivateConfig& c, const std::string& hash) {
         // The folder and everything in it are removed, leaving a plain file at the folder's path.
         fs::remove_all(c.folder);
         put(c.folder, hash + "\n");
         return std::string();
     },
     "bulunduğu klasörün yerinde klasör olmayan bir dosya var",
     "Bu dosya silinirse, yeni parola belirlenirken yerine yalnızca sizin kullanabileceğiniz "
     "bir klasör yapılır."},
    {"AnotherUsersFolder",
     [](const PrivateConfig& c, const std::string& hash) {
         put(c.file, hash + "\n");
         if (!give_to_another_user(c.folder))
             return std::string("only root may give a folder to another user");
         chmod(c.folder.c_str(), 0755); // so that the user may see what is in it
         return std::string();
     },
     "bulunduğu klasör başka bir kullanıcıya ait",
     "Bu klasör silinirse, yeni parola belirlenirken yerine yalnızca sizin kullanabileceğiniz "
     "bir klasör yapılır.\nKlasörle birlikte içindekiler de silinir: registry.reg, "
     "screensaver-password."},
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// What lies at a path, to tell that nothing touched it.
struct Mark {
    // Device and inode tell a replaced entry from the same one, while mode, size and mtime tell a
    // changed one.
    dev_t dev;
    ino_t ino;
    mode_t mode;
    off_t size;
    timespec mtime;
    // timespec has no ==, so its seconds and nanoseconds are compared one by one.
    bool operator==(const Mark& o) const {
        return dev == o.dev && ino == o.ino && mode == o.mode && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

std::optional<Mark> mark_of(const std::string& path) {
    struct stat st {};
    // lstat marks a link as the link itself; a missing path gives nullopt, and two nullopt marks
    // compare equal, so a path absent both before and after counts as untouched.
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    return Mark{st.st_dev, st.st_ino, st.st_mode, st.st_size, st.st_mtim};
}

class DamagedStore : public PasswordDialogTest, public testing::WithParamInterface<DamageCase> {
  protected:
    DamagedStore() : PasswordDialogTest(false) {}
};

TEST_P(DamagedStore, SaysWhichFileAndWhyAndLeavesItAsItIs) {
    const DamageCase& c = GetParam();
    const std::string hash = platform::services::hash_password(Typed(U"doğru"));
    // Checks that the planted hash has the format the store accepts, so each case's only fault is
    // its damage.
    ASSERT_EQ(hash.rfind("$y$", 0), 0u);
    fs::create_directories(config_.folder);
    chmod(config_.folder.c_str(), 0700);
    // Every case starts from this folder, mode 0700 with a registry.reg; FolderIsALink and
    // AnotherUsersFolder count on that file being there.
    put(config_.folder + "/registry.reg", "REGEDIT4\n");
    // A non-empty answer means the damage cannot be made with this test's powers, so the case is
    // skipped rather than failed.
    if (std::string why_not = c.damage(config_, hash); !why_not.empty()) GTEST_SKIP() << why_not;
    // Marks and bytes are taken after the damage, so only what the program does afterwards is
    // compared.
    const auto file_before = mark_of(config_.file), folder_before = mark_of(config_.folder);
    const auto bytes_before = config_.file_bytes();

    start();
    auto box = x_.wait_for_window(kBoxTitle, kPatience);
    ASSERT_EQ(box.size(), 1u) << "no message box\n" << run_->stderr_text();
    // The box has its parts once it shows.
    ASSERT_TRUE(x_.wait_viewable(box[0]));
    // The stop box comes instead of the password dialog; no window captioned kCaption may show.
    EXPECT_TRUE(x_.find_window_by_caption(kCaption).empty()) << "a password dialog shows";
    std::vector<std::string> texts = parts(box[0], "Static");
    ASSERT_EQ(texts.size(), 1u);
    // The box names the file, then "Neden: " with the reason and a full stop, then the advice,
    // with a blank line between them; with_paths fills in the placeholders.
    std::string expected = "Parola dosyası kullanılamıyor:\n" + config_.file +
                           "\n\nNeden: " + c.reason + ".\n\n" + c.advice;
    EXPECT_EQ(texts[0], with_paths(expected, config_));
    // The first 12 characters of the hash are enough to tell whether any of it leaked into the
    // text.
    EXPECT_EQ(texts[0].find(hash.substr(0, 12)), std::string::npos) << "the hash is shown";
    // The text stands on several lines in a box that fits on the screen.
    auto box_size = x_.geometry(box[0]);
    ASSERT_TRUE(box_size);
    EXPECT_LE(box_size->w, 1280);
    for (Window part : x_.children(box[0])) {
        // Only the part whose caption is the whole text is measured.
        if (x_.caption(part) != texts[0]) continue;
        EXPECT_GE(x_.geometry(part)->h, 6 * 10);
    }

    ASSERT_TRUE(focus_comes_to(box[0]));
    x_.press_key(XK_Return);
    expect_exit();
    // Any change of device, inode, mode, size or mtime, or of the bytes, counts as touched.
    EXPECT_EQ(mark_of(config_.file), file_before) << "the file was touched";
    EXPECT_EQ(mark_of(config_.folder), folder_before) << "the folder was touched";
    EXPECT_EQ(config_.file_bytes(), bytes_before);

    // The check still lets no one through.
    StoredPassword stored = [] {
        WithoutRootPowers as_a_user;
        return StoredPassword::read();
    }();
    EXPECT_TRUE(stored.is_set());
    // Even the right password fails against the damaged store while is_set() still reports a
    // password, so nothing gets through.
    EXPECT_FALSE(stored.matches(Typed(U"doğru")));
    // So that a folder its owner may not read goes too.
    chmod(config_.config.c_str(), 0700);
    chmod(config_.folder.c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordChange, RemovingTheDamagedFileLetsANewPasswordBeSet) {
    fs::create_directories(config_.folder);
    chmod(config_.folder.c_str(), 0700);
    // An empty file, the same fault as the ZeroBytes case.
    put(config_.file, "");
    start();
    auto box = x_.wait_for_window(kBoxTitle, kPatience);
    ASSERT_EQ(box.size(), 1u);
    ASSERT_TRUE(focus_comes_to(box[0]));
    x_.press_key(XK_Return);
    expect_exit();

    // Removing the file is what kRemoveTheFile advises; after that no old password is asked for,
    // so two fields are enough.
    fs::remove(config_.file);
    open();
    fill_in({"yeni", "yeni"});
    expect_exit();
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"yeni")));
}

TEST_F(PasswordChangeUnderAWindowManager, CentredFramedAndBackInFocusAfterAnErrorBox) {
    open();
    auto g = x_.geometry(dialog_);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, (1280 - g->w) / 2);
    EXPECT_EQ(g->y, (1024 - g->h) / 2);
    // A window between the dialog and the root shows that the window manager framed it.
    EXPECT_NE(x_.parent(dialog_), x_.root()) << "openbox did not frame the dialog";
    // After the mismatch box closes, the dialog must have the focus back, or the typing below
    // would not reach its fields.
    fill_in({"bir", "iki"});
    EXPECT_EQ(error_box(), "Yeni parolalar aynı değil.");
    fill_in({"uc", "uc"});
    expect_exit();
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"uc")));
}

} // namespace
