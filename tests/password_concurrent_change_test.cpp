// The password change (/A) against a store that changes while its dialog is open: another /A
// that changes the password first, or a store replaced, damaged or removed meanwhile. The
// dialog writes only over the store it checked the old password against, and says so when
// that store is gone; the store's bytes show what was written.
#include "platform/services/password_hash.h"
#include "tests/password_dialog_fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;
using platform::services::store_password;
using platform::services::StoredPassword;

namespace {

const std::string kChangedMeanwhile =
    "Parola bu pencere açıkken başka bir yerden değiştirildi.\n\nHiçbir şey kaydedilmedi. "
    "Parolayı değiştirmek için bu pencereyi yeniden açın.";

class PasswordChangedMeanwhile : public PasswordDialogTest {
  protected:
    PasswordChangedMeanwhile() : PasswordDialogTest(false) {}
};

TEST_F(PasswordChangedMeanwhile, TheOlderOfTwoDialogsDoesNotWriteOverTheNewerPassword) {
    ASSERT_TRUE(store_password(Typed(U"parolaA")));
    open();
    type_fields({"parolaA", "parolaC", "parolaC"}); // right when this dialog opened

    std::optional<ProgramRun> second;
    Window newer = open_another(second);
    ASSERT_NE(newer, 0u) << "no second dialog";
    fill_in({"parolaA", "parolaB", "parolaB"});
    auto status = second->wait_exit(kPatience);
    ASSERT_TRUE(status) << "the second /A did not end";
    EXPECT_EQ(*status, 0) << second->stderr_text();
    ASSERT_TRUE(StoredPassword::read().matches(Typed(U"parolaB")));
    const auto newer_bytes = config_.file_bytes();

    give_focus(dialog_);
    x_.press_key(XK_Return);
    EXPECT_EQ(box_text(), kChangedMeanwhile);
    expect_exit();
    EXPECT_EQ(config_.file_bytes(), newer_bytes) << "the older dialog wrote over the store";
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"parolaB")));
}

// What happens to the store while the dialog is open, and what the user is then told.
struct Meanwhile {
    const char* name;
    bool password_set; // whether a password ("eski") is set when the dialog opens
    void (*change)(const PrivateConfig& config);
    std::string box; // the text of the box, with {file} and {folder} for their paths
};

const Meanwhile kMeanwhile[] = {
    {"ReplacedByAnotherPassword", true,
     [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U"baska"))); }, kChangedMeanwhile},
    {"ReplacedByTheSamePasswordHashedAgain", true,
     [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U"eski"))); }, kChangedMeanwhile},
    {"Removed", true, [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U""))); },
     kChangedMeanwhile},
    {"SetWhereThereWasNone", false,
     [](const PrivateConfig&) { ASSERT_TRUE(store_password(Typed(U"baska"))); }, kChangedMeanwhile},
    {"Damaged", true, [](const PrivateConfig& c) { put(c.file, "bozuk\n"); },
     "Parola dosyası kullanılamıyor:\n{file}\n\nNeden: dosyada geçerli bir parola özeti yok.\n\nBu "
     "dosya silinirse yeni bir parola belirlenebilir."},
    {"FolderOpenedToOthers", true,
     [](const PrivateConfig& c) { ASSERT_EQ(chmod(c.folder.c_str(), 0777), 0); },
     "Parola dosyası kullanılamıyor:\n{file}\n\nNeden: bulunduğu klasöre başkaları da "
     "yazabiliyor.\n\nKlasörü yalnızca sizin kullanabileceğiniz hale getirmek için şu komutu "
     "çalıştırın:\nchmod 700 '{folder}'"},
};

void PrintTo(const Meanwhile& m, std::ostream* os) {
    *os << m.name;
}

class StoreChangedWhileOpen : public PasswordDialogTest,
                              public testing::WithParamInterface<Meanwhile> {
  protected:
    StoreChangedWhileOpen() : PasswordDialogTest(false) {}
};

TEST_P(StoreChangedWhileOpen, NothingIsWrittenAndTheUserIsTold) {
    const Meanwhile& m = GetParam();
    std::vector<std::string> fields{"eski", "yeni", "yeni"};
    if (m.password_set) {
        ASSERT_TRUE(store_password(Typed(U"eski")));
    } else {
        fields.erase(fields.begin());
    }
    open();
    type_fields(fields);
    m.change(config_);
    const auto bytes = config_.file_bytes();
    struct stat before {};
    lstat(config_.folder.c_str(), &before);

    x_.press_key(XK_Return);
    EXPECT_EQ(box_text(), with_paths(m.box, config_));
    expect_exit();
    EXPECT_EQ(config_.file_bytes(), bytes) << "the store was written";
    struct stat after {};
    lstat(config_.folder.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(fs::exists(config_.file), bytes.has_value());
    EXPECT_FALSE(StoredPassword::read().matches(Typed(U"yeni")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreChangedWhileOpen, testing::ValuesIn(kMeanwhile),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a lock that another program keeps, and what a killed change leaves ---

const std::string kBusy = "Parola dosyası şu anda başka bir program tarafından kullanılıyor.\n\n"
                          "Hiçbir şey kaydedilmedi. Biraz sonra yeniden deneyin.";

// The lock on the store's folder, kept as another program (`flock <folder> sleep infinity`)
// would keep it.
class LockKeptElsewhere {
  public:
    explicit LockKeptElsewhere(const std::string& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(flock(fd_, LOCK_EX), 0) << folder;
    }
    ~LockKeptElsewhere() { release(); }
    void release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

TEST_F(PasswordChangedMeanwhile, ALockKeptElsewhereIsReportedAndTheDialogWaitsForTheUser) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "tried again");
        ASSERT_TRUE(store_password(Typed(U"eski")));
        const auto before = config_.file_bytes();
        LockKeptElsewhere lock(config_.folder);
        open();
        fill_in({"eski", "yeni", "yeni"});
        EXPECT_EQ(error_box(), kBusy);
        EXPECT_EQ(x_.find_window_by_caption(kCaption).size(), 1u) << "the dialog is gone";
        EXPECT_EQ(config_.file_bytes(), before);

        if (cancel) {
            x_.press_key(XK_Escape);
            expect_exit();
            lock.release();
            EXPECT_EQ(config_.file_bytes(), before) << "written after the user cancelled";
        } else {
            lock.release();
            x_.press_key(XK_Return); // the fields still hold what was typed
            expect_exit();
            EXPECT_TRUE(StoredPassword::read().matches(Typed(U"yeni")));
        }
    }
}

TEST_F(PasswordChangedMeanwhile, WhatAChangeKilledMidWriteLeftGoesWithTheNextChange) {
    ASSERT_TRUE(store_password(Typed(U"eski")));
    // A change killed between making its file and renaming it leaves it, empty or holding the
    // hash of a password never set; the settings and a file of the user's are not its own.
    put(config_.folder + "/.screensaver-password.4242.1", "");
    put(config_.folder + "/.screensaver-password.4242.2",
        platform::services::hash_password(Typed(U"hic")) + "\n");
    put(config_.folder + "/.screensaver-password.yedek", "kullanıcının\n");
    put(config_.folder + "/registry.reg", "REGEDIT4\n");

    open();
    fill_in({"eski", "yeni", "yeni"});
    expect_exit();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(config_.folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".screensaver-password.yedek", "registry.reg",
                                               "screensaver-password"}));
    EXPECT_TRUE(StoredPassword::read().matches(Typed(U"yeni")));
}

} // namespace
